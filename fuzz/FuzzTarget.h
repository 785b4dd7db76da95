// What every fuzz target source provides: one function that takes one input and returns 0.
// libFuzzer calls it in the fuzzing build; the replay test of the normal build calls the same
// function for every seed and every kept crasher. A fault shows as a sanitizer report or as a
// failed FUZZ_CHECK, which aborts the same way in both.
#ifndef FUZZ_TARGET_H
#define FUZZ_TARGET_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// An invariant of the code under test: when it does not hold, the input is a crasher.
#define FUZZ_CHECK(condition) \
	do { \
		if (!(condition)) { \
			std::fprintf(stderr, "%s:%d: FUZZ_CHECK failed: %s\n", __FILE__, __LINE__, \
				#condition); \
			std::abort(); \
		} \
	} while (false)

// A folder of this process's own under the temporary folder (workers of one campaign run side
// by side), removed with what it holds when it goes.
class FuzzScratchFolder {
public:
	FuzzScratchFolder()
	{
		std::string pattern = std::filesystem::temp_directory_path() / "frameloom-fuzz-XXXXXX";
		FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
		fPath = pattern;
	}

	~FuzzScratchFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fPath, ignored);
	}

	FuzzScratchFolder(const FuzzScratchFolder&) = delete;
	FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

#endif
