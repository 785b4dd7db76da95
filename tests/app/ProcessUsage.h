// What this process holds and has done, as the kernel counts it: for tests that a fault or a
// repeated task takes no more than it should.
#ifndef PROCESS_USAGE_H
#define PROCESS_USAGE_H

#include <cstdint>
#include <string>

#include <sys/types.h>

struct ProcessUsage {
	int64_t residentBytes = 0;  // VmRSS
	int64_t peakResidentBytes = 0;  // VmHWM
	int openFiles = 0;  // entries of /proc/self/fd
	int threads = 0;  // entries of /proc/self/task
	int64_t bytesRead = 0;  // rchar: every read(), from the disk or the page cache

	static ProcessUsage Now();
};

// Whether process pid (0: this one) holds a file open for writing in folder: a movie being
// written there, whether or not its file has a name yet.
bool writes_into(pid_t pid, const std::string& folder);

#endif
