// frameloom-rsrc: packs the resources a description names (ResourceDescription.h) into a resource
// archive, which the build then puts into an executable's ".frameloom.rsrc" section.
//
//   frameloom-rsrc -o ARCHIVE [-d DEPFILE] DESCRIPTION
//
// With -d it also writes, in make's form, the files the archive was made from.
#include "../ResourceArchiveWriter.h"
#include "ResourceDescription.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage()
{
	fprintf(stderr, "usage: frameloom-rsrc -o ARCHIVE [-d DEPFILE] DESCRIPTION\n");
	return 2;
}

// A path as make reads it in a dependency list.
std::string Escaped(const std::string& path)
{
	std::string escaped;
	for (char c : path) {
		if (c == ' ' || c == '#' || c == '\\')
			escaped += '\\';
		else if (c == '$')
			escaped += '$';
		escaped += c;
	}
	return escaped;
}

// Writes beside the path and renames, so that a failed run leaves no half-written file that
// the build would take for done.
bool WriteFile(const std::string& path, const void* data, size_t size)
{
	const std::string temporary = path + ".part";
	std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
	out.write(static_cast<const char*>(data), std::streamsize(size));
	out.close();
	std::error_code error;
	if (out.good())
		std::filesystem::rename(temporary, path, error);
	if (!out.good() || error) {
		std::filesystem::remove(temporary, error);
		return false;
	}
	return true;
}

}  // namespace

int main(int argc, char** argv)
{
	std::string output;
	std::string depfile;
	std::string description;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "-o") == 0 && i + 1 < argc)
			output = argv[++i];
		else if (strcmp(argv[i], "-d") == 0 && i + 1 < argc)
			depfile = argv[++i];
		else if (argv[i][0] != '-' && description.empty())
			description = argv[i];
		else
			return Usage();
	}
	if (output.empty() || description.empty())
		return Usage();

	std::ifstream in(description, std::ios::binary);
	if (!in.is_open()) {
		fprintf(stderr, "frameloom-rsrc: cannot read %s\n", description.c_str());
		return 1;
	}
	std::stringstream text;
	text << in.rdbuf();
	const size_t slash = description.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : description.substr(0, slash);

	BPrivate::ResourceArchiveWriter writer;
	std::vector<std::string> inputs{description};
	std::string error;
	if (BPrivate::parse_resource_description(text.str(), description, folder, &writer, &inputs,
			&error) != B_OK) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	std::vector<uint8> archive;
	if (status_t status = writer.Flatten(&archive); status != B_OK) {
		fprintf(stderr, "frameloom-rsrc: %s: %s\n", output.c_str(), strerror(status));
		return 1;
	}
	if (!WriteFile(output, archive.data(), archive.size())) {
		fprintf(stderr, "frameloom-rsrc: cannot write %s\n", output.c_str());
		return 1;
	}
	if (!depfile.empty()) {
		std::string rule = Escaped(output) + ":";
		for (const std::string& input : inputs)
			rule += " " + Escaped(input);
		rule += "\n";
		if (!WriteFile(depfile, rule.data(), rule.size())) {
			fprintf(stderr, "frameloom-rsrc: cannot write %s\n", depfile.c_str());
			return 1;
		}
	}
	return 0;
}
