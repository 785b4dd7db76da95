// The replay driver of one fuzz target (FUZZ_SUITE, e.g. FuzzGetBitmap): runs the empty input,
// every seed and every crasher kept in the source tree (FUZZ_CRASHERS) through the target's
// LLVMFuzzerTestOneInput, as libFuzzer would. A fault aborts the test with the sanitizer's
// report; the input being replayed is named on standard error just before.
#include "FuzzSeeds.h"
#include "FuzzTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Optional in a target, as in libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

void Replay(const std::string& what, const std::vector<uint8_t>& bytes)
{
	std::fprintf(stderr, "replaying %s (%zu bytes)\n", what.c_str(), bytes.size());
	// A buffer of exactly the input's size, as libFuzzer gives, so that a read past its end is
	// seen by AddressSanitizer.
	std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
	std::copy(bytes.begin(), bytes.end(), exact.get());
	// What the target returns says nothing (libFuzzer wants 0 of every target, and each gives
	// it): the checks are the target's own aborts and the sanitizers'.
	LLVMFuzzerTestOneInput(exact.get(), bytes.size());
}

class FUZZ_SUITE : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (LLVMFuzzerInitialize != nullptr) {
			static char name[] = "replay";
			static char* arguments[] = {name, nullptr};
			int count = 1;
			char** vector = arguments;
			LLVMFuzzerInitialize(&count, &vector);
		}
	}
};

TEST_F(FUZZ_SUITE, ReplaysEverySeed)
{
	Replay("the empty input", {});
	const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
	ASSERT_FALSE(seeds.empty());
	for (const FuzzSeed& seed : seeds)
		Replay("seed " + seed.name, seed.bytes);
}

TEST_F(FUZZ_SUITE, ReplaysEveryKeptCrasher)
{
	std::vector<std::filesystem::path> kept;
	for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CRASHERS)) {
		if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
			kept.push_back(entry.path());
	}
	if (kept.empty())
		GTEST_SKIP() << "no crashers kept in " << FUZZ_CRASHERS;
	std::sort(kept.begin(), kept.end());
	for (const std::filesystem::path& path : kept) {
		std::ifstream in(path, std::ios::binary);
		ASSERT_TRUE(in.good()) << path;
		Replay(path.string(), std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
	}
}

}  // namespace
