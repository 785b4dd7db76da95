// The same list of 500 pictures rendered 20 times in one run of the program: what the process
// holds (resident memory, open files, threads) is the same after the last render as after the
// first few, and every movie is whole.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MovieReader.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

class RepeatedRender : public AppHarness {};

TEST_F(RepeatedRender, FiveHundredPicturesTwentyTimesHoldNothingMore)
{
	std::string list;
	for (int i = 0; i < 500; i++) {
		list += Picture("picture" + std::to_string(i) + ".png",
			{i % 256, (i * 7) % 256, (i * 13) % 256}, 40 + i % 7, 30 + i % 5) + "\n";
	}
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), list), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	ASSERT_EQ(Entries().size(), 500u);
	SetFrame("32", "24", "25");
	const std::string movie = fFolder.File("again.avi");
	Type("filename", movie);

	// The first renders fill what is made once (the encoder's tables, the decoders' state,
	// caches of a fixed size, worker threads, which end again when idle); from then on nothing
	// may grow.
	constexpr int kSettled = 3;
	constexpr int kRenders = 20;
	ProcessUsage settled;
	int mostThreads = 0;
	for (int i = 1; i <= kRenders; i++) {
		CreateMovie();
		const ProcessUsage now = ProcessUsage::Now();
		std::printf("render %2d: %lld kB resident, %d files, %d threads\n", i,
			(long long)(now.residentBytes / 1024), now.openFiles, now.threads);
		if (i <= kSettled)
			mostThreads = std::max(mostThreads, now.threads);
		if (i == kSettled)
			settled = now;
		if (i == kSettled || i == kRenders) {
			const ReadMovie read = read_movie(movie);
			ASSERT_TRUE(read.opened) << read.error;
			EXPECT_EQ(read.frames, 500) << "render " << i;
		}
		if (i > kSettled) {
			EXPECT_EQ(now.openFiles, settled.openFiles) << "render " << i;
			EXPECT_LE(now.threads, mostThreads) << "render " << i;
		}
	}
	const ProcessUsage last = ProcessUsage::Now();
	RecordProperty("resident_growth_kb",
		std::to_string((last.residentBytes - settled.residentBytes) / 1024));
	// Seventeen renders of 500 frames: keeping even 1 kB of every frame would be 8 MB.
	EXPECT_LT(last.residentBytes - settled.residentBytes, 8 << 20);
	EXPECT_TRUE(AnswersAtOnce());
}

}  // namespace
