// The same list of 500 pictures rendered 20 times in one run of the program: what the process
// holds (resident memory, open files, threads) is the same after the last render as after the
// first few, and every movie is whole.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MovieReader.h>

#include <algorithm>
#include <cstdint>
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
	constexpr int kSettled = 5;
	constexpr int kRenders = 20;
	ProcessUsage settled;
	int mostThreads = 0;
	std::vector<double> residentAfterSettling;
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
			residentAfterSettling.push_back(double(now.residentBytes));
			EXPECT_EQ(now.openFiles, settled.openFiles) << "render " << i;
			EXPECT_LE(now.threads, mostThreads) << "render " << i;
		}
	}
	// One sample moves by megabytes either way (the allocator's quarantine and caches give back
	// and take memory in large pieces), so the growth is the trend over the later renders: the
	// least-squares slope of resident memory against the render's number.
	const double n = double(residentAfterSettling.size());
	double meanX = 0, meanY = 0;
	for (size_t k = 0; k < residentAfterSettling.size(); k++) {
		meanX += double(k) / n;
		meanY += residentAfterSettling[k] / n;
	}
	double covariance = 0, variance = 0;
	for (size_t k = 0; k < residentAfterSettling.size(); k++) {
		covariance += (double(k) - meanX) * (residentAfterSettling[k] - meanY);
		variance += (double(k) - meanX) * (double(k) - meanX);
	}
	const double bytesPerRender = covariance / variance;
	RecordProperty("resident_growth_bytes_per_render", std::to_string(int64_t(bytesPerRender)));
	// Keeping even 1 kB of every frame rendered would show as 500 kB a render.
	EXPECT_LT(bytesPerRender, 500.0 * 1024) << "resident memory grows by "
		<< int64_t(bytesPerRender / 1024) << " kB a render";
	EXPECT_TRUE(AnswersAtOnce());
}

}  // namespace
