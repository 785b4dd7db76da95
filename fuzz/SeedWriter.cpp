// fuzz_TARGET_seeds FOLDER: writes the seeds of the target it is linked with into FOLDER, one
// file each. A GoogleTest program, so that the seed makers' assertions report and fail it.
#include "FuzzSeeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string gFolder;

TEST(FuzzSeeds, WriteEverySeed)
{
	const std::vector<FuzzSeed> seeds = MakeFuzzSeeds();
	ASSERT_FALSE(seeds.empty());
	for (const FuzzSeed& seed : seeds) {
		const std::string path = gFolder + "/" + seed.name;
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(seed.bytes.data()),
			std::streamsize(seed.bytes.size()));
		ASSERT_TRUE(out.good()) << path;
	}
	std::printf("%zu seeds written to %s\n", seeds.size(), gFolder.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
		return 2;
	}
	gFolder = argv[1];
	return RUN_ALL_TESTS();
}
