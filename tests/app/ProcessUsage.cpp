/*
 * Takes a snapshot of the calling process from Linux's /proc, and looks through a process's
 * descriptor table for a file open for writing under a folder. Two snapshots taken around some
 * work give its cost by subtraction. A missing key adds a test failure and leaves -1 in the
 * snapshot, so take one inside a running test.
 */
#include "ProcessUsage.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The number after `key` in a "key: value" file, times unit; -1 when the key is missing.
int64_t Field(const char* file, const std::string& key, int64_t unit)
{
	std::ifstream in(file);
	std::string line;
	while (std::getline(in, line)) {
		if (line.starts_with(key))
			return std::stoll(line.substr(key.size())) * unit;
	}
	ADD_FAILURE() << "no " << key << " in " << file;
	return -1;
}

int CountEntries(const char* folder)
{
	int count = 0;
	for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
		count++;
	return count;
}

}  // namespace

ProcessUsage ProcessUsage::Now()
{
	ProcessUsage usage;
	usage.residentBytes = Field("/proc/self/status", "VmRSS:", 1024);
	usage.peakResidentBytes = Field("/proc/self/status", "VmHWM:", 1024);
	// The folder's own descriptor, open while it is listed, is not counted.
	usage.openFiles = CountEntries("/proc/self/fd") - 1;
	usage.threads = CountEntries("/proc/self/task");
	usage.bytesRead = Field("/proc/self/io", "rchar:", 1);
	return usage;
}

bool writes_into(pid_t pid, const std::string& folder)
{
	const std::string process = "/proc/" + (pid == 0 ? std::string("self") : std::to_string(pid));
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
		// A descriptor closed since the listing sets error here and is passed over.
		const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
		if (error || !target.starts_with(folder + "/"))
			continue;
		std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
		std::string line;
		while (std::getline(info, line)) {
			// The flags are octal: 0100001 has access mode 1 (O_WRONLY) and counts, 0100000 has 0
			// (O_RDONLY) and does not.
			if (line.starts_with("flags:")
				&& (std::stoi(line.substr(6), nullptr, 8) & O_ACCMODE) != O_RDONLY)
				return true;
		}
	}
	return false;
}
