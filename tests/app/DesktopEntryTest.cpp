// Frameloom installed into a fresh prefix, as a desktop finds it: the command "frameloom", the
// desktop entry that opens pictures with it ("Open With Frameloom" for every picture type the
// translation kit reads, as the desktop's own MIME database names the files), and the manual
// page as man shows it.
#include <PictureFormats.h>
#include <ShellCommand.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace test_pictures;

std::string EntryValue(const std::string& path, const std::string& key)
{
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line)) {
		if (line.compare(0, key.size() + 1, key + "=") == 0)
			return line.substr(key.size() + 1);
	}
	return "";
}

class DesktopEntry : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sPrefix = new TempFolder;
		const std::string command = std::string("'") + FRAMELOOM_CMAKE + "' --install '"
			+ FRAMELOOM_BUILD_DIR + "' --prefix '" + sPrefix->Path() + "' >/dev/null";
		sInstalled = system(command.c_str()) == 0;
	}
	static void TearDownTestSuite()
	{
		delete sPrefix;
		sPrefix = nullptr;
	}
	void SetUp() override { ASSERT_TRUE(sInstalled); }

	static std::string Installed(const std::string& path) { return sPrefix->File(path); }

	static TempFolder* sPrefix;
	static bool sInstalled;
};

TempFolder* DesktopEntry::sPrefix = nullptr;
bool DesktopEntry::sInstalled = false;

TEST_F(DesktopEntry, TheEntryStartsTheCommandWithTheFilesAndOffersItForEveryPicture)
{
	// The command people type is the program.
	const std::string command = Installed("bin/frameloom");
	ASSERT_EQ(access(command.c_str(), X_OK), 0);
	EXPECT_EQ(std::filesystem::canonical(command),
		std::filesystem::canonical(Installed("bin/Frameloom")));
	int status;
	EXPECT_EQ(command_output(shell_quoted(command) + " --version", &status), "0.1.0\n");
	EXPECT_EQ(status, 0);

	const std::string entry = Installed("share/applications/frameloom.desktop");
	EXPECT_EQ(EntryValue(entry, "Exec"), "frameloom %F");
	EXPECT_EQ(EntryValue(entry, "TryExec"), "frameloom");
	std::set<std::string> offered;
	std::istringstream types(EntryValue(entry, "MimeType"));
	for (std::string type; std::getline(types, type, ';');)
		offered.insert(type);

	// Each type is one the desktop's MIME database knows, by its name or an alias.
	const std::string database = "/usr/share/mime";
	if (!std::filesystem::exists(database + "/aliases"))
		GTEST_SKIP() << "no MIME database here (package shared-mime-info)";
	const std::string aliases = command_output("cat " + database + "/aliases");
	for (const std::string& type : offered) {
		EXPECT_TRUE(std::filesystem::exists(database + "/" + type + ".xml")
			|| aliases.find("\n" + type + " ") != std::string::npos
			|| aliases.compare(0, type.size() + 1, type + " ") == 0) << type;
	}

	// Every picture format the translation kit reads, named as the file manager names it.
	if (system("command -v gio >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "gio is missing (package libglib2.0-bin)";
	StartVips();
	TempFolder folder;
	for (const PictureFormat& format : PictureFormats()) {
		SCOPED_TRACE(format.name);
		const std::string path = format.write(folder, 24, 16);
		std::string type = command_output("gio info -a standard::content-type " + shell_quoted(path)
			+ " 2>/dev/null | sed -n 's/^ *standard::content-type: //p'");
		while (!type.empty() && type.back() == '\n')
			type.pop_back();
		ASSERT_FALSE(type.empty()) << path;
		// A file the database names by no type of its own, or as text by its name (a VIPS
		// picture's ".v" reads as Verilog, Radiance's ".hdr" as subtitles), cannot be offered
		// to a picture program without offering it for every such file.
		if (type == "application/octet-stream" || type.compare(0, 5, "text/") == 0)
			continue;
		EXPECT_EQ(offered.count(type), 1u) << path << " is " << type;
	}
}

TEST_F(DesktopEntry, TheManualPageShowsEveryOptionAndTheExitStatuses)
{
	if (system("command -v man >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "man is missing (package man-db)";
	const std::string page = Installed("share/man/man1/frameloom.1.gz");
	ASSERT_TRUE(std::filesystem::exists(page));
	int status;
	const std::string shown = command_output("MANWIDTH=80 man -l " + shell_quoted(page) + " 2>&1", &status);
	EXPECT_EQ(status, 0) << shown;
	// man's own check of the page: nothing to say.
	EXPECT_EQ(command_output("MANWIDTH=80 man --warnings -l " + shell_quoted(page) + " 2>&1 >/dev/null"), "");
	for (const char* part : {"NAME", "SYNOPSIS", "DESCRIPTION", "THE WINDOW", "OPTIONS",
		"EXIT STATUS", "EXAMPLES", "--render OUTPUT", "--format NAME", "--codec NAME",
		"--size WIDTHxHEIGHT", "--fps N", "--quality N", "--list", "--help", "--version",
		"find . -name '*.jpg' | sort | frameloom --render out.mp4 -"})
		EXPECT_NE(shown.find(part), std::string::npos) << part;
	// The program's other name has the same page.
	EXPECT_EQ(std::filesystem::canonical(Installed("share/man/man1/Frameloom.1.gz")),
		std::filesystem::canonical(page));
}

}  // namespace
