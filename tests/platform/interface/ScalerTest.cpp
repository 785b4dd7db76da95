// The scaler's threads: bands run on workers kept between scales, as many as the cores this
// process may use, and scales from several threads at once share them without mixing results.
#include <Scaler.h>

#include <gtest/gtest.h>

#include <sched.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A source with detail everywhere, so that a band computed from the wrong rows would show.
struct Picture {
	int32 width;
	int32 height;
	std::vector<uint8> bits;

	Picture(int32 w, int32 h)
		:
		width(w),
		height(h),
		bits(size_t(w) * size_t(h) * 4)
	{
		for (int32 y = 0; y < h; y++) {
			for (int32 x = 0; x < w; x++) {
				// Rows are packed with no padding, so pixel (x, y) starts at byte (y * w + x) * 4.
				// The casts keep the low eight bits: at x = 100, y = 10 the first byte is 710
				// modulo 256, or 198.
				uint8* p = &bits[(size_t(y) * size_t(w) + size_t(x)) * 4];
				p[0] = uint8(x * 7 + y);
				p[1] = uint8(x ^ y);
				p[2] = uint8(y * 3);
				p[3] = uint8(x + 2 * y);
			}
		}
	}

	// The whole picture into dstWidth x dstHeight, rows dstWidth * 4 bytes apart.
	std::vector<uint8> Scale(int32 dstWidth, int32 dstHeight, ScaleAlpha alpha) const
	{
		std::vector<uint8> out(size_t(dstWidth) * size_t(dstHeight) * 4);
		const ScaleSource source{bits.data(), width, height, width * 4};
		// EXPECT_EQ rather than ASSERT_EQ, because an ASSERT returns without a value and does not
		// compile in a function that returns one.
		EXPECT_EQ(scale_pixels(source, 0, 0, width, height, dstWidth, dstHeight,
			ScaleWindow{0, 0, dstWidth, dstHeight}, out.data(), dstWidth * 4, alpha), B_OK);
		return out;
	}
};

// The process's threads, or only those of a name.
int Threads(const char* name = nullptr)
{
	int count = 0;
	// Linux lists one directory per thread here, named by its id. If the listing cannot be opened
	// the count stays 0.
	if (DIR* tasks = opendir("/proc/self/task")) {
		while (dirent* entry = readdir(tasks)) {
			if (entry->d_name[0] == '.')
				continue;
			if (name != nullptr) {
				char comm[64] = {};
				const std::string path = std::string("/proc/self/task/") + entry->d_name
					+ "/comm";
				// A thread can end between readdir() and fopen(). Its name then stays empty and it
				// does not match the one asked for.
				if (FILE* file = std::fopen(path.c_str(), "r")) {
					if (std::fgets(comm, sizeof comm, file) == nullptr)
						comm[0] = 0;
					std::fclose(file);
				}
				// The kernel ends the name with a newline, which would make strcmp() fail.
				comm[std::strcspn(comm, "\n")] = 0;
				if (std::strcmp(comm, name) != 0)
					continue;
			}
			count++;
		}
		closedir(tasks);
	}
	return count;
}

int UsableCores()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Large enough for every thread the scaler may use.
constexpr int32 kWidth = 1920, kHeight = 1080;
constexpr int32 kOutWidth = 1280, kOutHeight = 720;

TEST(Scaler, WorkersAreKeptAndNoMoreThanTheUsableCores)
{
	const int cores = UsableCores();
	if (cores < 2)
		GTEST_SKIP() << "one usable core: the scaler runs on the caller alone";
	const Picture picture(kWidth, kHeight);
	set_scale_threads(8);
	picture.Scale(kOutWidth, kOutHeight, ScaleAlpha::kOpaque);
	// The caller runs a band itself; the workers are the support kit's pool's, which starts one
	// more while none is idle, up to the usable cores. How many that makes depends on how soon
	// the first ones are idle again, so only the first one is sure.
	const int workers = Threads("worker");
	EXPECT_GE(workers, 1);
	EXPECT_LE(workers, cores);
	// Scaling again starts no thread but the pool's (others of the process may end meanwhile).
	const int others = Threads() - workers;
	for (int i = 0; i < 10; i++)
		picture.Scale(kOutWidth, kOutHeight, ScaleAlpha::kOpaque);
	const int kept = Threads("worker");
	EXPECT_GE(kept, workers);
	EXPECT_LE(kept, cores);
	EXPECT_LE(Threads() - kept, others);
}

TEST(Scaler, OneUsableCoreStartsNoThread)
{
	cpu_set_t one;
	CPU_ZERO(&one);
	cpu_set_t all;
	ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
	int first = 0;
	while (!CPU_ISSET(first, &all))
		first++;
	CPU_SET(first, &one);
	// Pid 0 means the calling thread: workers left by an earlier test keep their own mask, and so
	// the count below is compared before and after instead of with zero.
	ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
	const Picture picture(kWidth, kHeight);
	const int before = Threads();
	const std::vector<uint8> pinned = picture.Scale(kOutWidth, kOutHeight, ScaleAlpha::kOpaque);
	EXPECT_EQ(Threads(), before);
	// The full mask has to be back before the last scale, which may then use several cores and
	// must give the same bytes.
	ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
	EXPECT_EQ(picture.Scale(kOutWidth, kOutHeight, ScaleAlpha::kOpaque), pinned);
}

TEST(Scaler, ScalesFromSeveralThreadsAtOnceGiveTheirOwnPixels)
{
	const Picture large(kWidth, kHeight);
	const Picture other(1500, 1100);
	struct Case {
		const Picture* picture;
		int32 width, height;
		ScaleAlpha alpha;
	};
	const Case cases[] = {{&large, kOutWidth, kOutHeight, ScaleAlpha::kOpaque},
		{&large, 700, 400, ScaleAlpha::kStraight}, {&other, 900, 640, ScaleAlpha::kKeyed},
		{&other, 1100, 999, ScaleAlpha::kOpaque}};
	// The reference pictures come from one thread, one after the other, before any scales overlap.
	set_scale_threads(1);
	std::vector<std::vector<uint8>> expected;
	for (const Case& c : cases)
		expected.push_back(c.picture->Scale(c.width, c.height, c.alpha));
	set_scale_threads(8);
	std::vector<std::thread> callers;
	// One int per case: each caller writes its own element, so no lock is needed. A
	// std::vector<bool> would pack neighbours into shared bytes.
	std::vector<int> wrong(std::size(cases), 0);
	for (size_t i = 0; i < std::size(cases); i++) {
		// i is captured by value because the loop goes on changing it; the rest is captured by
		// reference and outlives the threads, which are joined below.
		callers.emplace_back([&, i] {
			for (int round = 0; round < 5; round++) {
				const Case& c = cases[i];
				wrong[i] += c.picture->Scale(c.width, c.height, c.alpha) != expected[i];
			}
		});
	}
	for (std::thread& caller : callers)
		caller.join();
	for (size_t i = 0; i < std::size(cases); i++)
		EXPECT_EQ(wrong[i], 0) << "case " << i;
}

// Every pass gives the same pixels: opaque pixels (two or four at a time, and the outputs left
// over) as the keyed pass gives a picture without its transparent colour, and a window of the
// destination as the same part of the whole, whatever was scaled before it.
TEST(Scaler, OpaquePassesAndWindowsGiveTheSamePixels)
{
	struct Case {
		int32 width, height, dstWidth, dstHeight;
		ScaleWindow window;
	};
	const Case cases[] = {
		{160, 120, 320, 240, {0, 0, 320, 240}},  // a small picture doubled
		{160, 120, 320, 240, {3, 5, 318, 240}},  // a window of it, an odd number of columns
		{1919, 1081, 1281, 719, {0, 0, 1281, 719}},  // shrunk, on several threads
		{1919, 1081, 1281, 719, {640, 0, 643, 719}},  // three columns: only outputs left over
		{37, 5, 7, 3, {0, 0, 7, 3}},
		{5, 9, 1, 1, {0, 0, 1, 1}},
		{640, 480, 333, 2000, {1, 100, 330, 140}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.dstWidth
			<< "x" << c.dstHeight << " window " << c.window.left << "," << c.window.top);
		Picture picture(c.width, c.height);
		// No pixel of the keyed pass's transparent colour.
		for (size_t i = 0; i < picture.bits.size(); i += 4) {
			if (picture.bits[i] == 0x77 && picture.bits[i + 1] == 0x74
				&& picture.bits[i + 2] == 0x77)
				picture.bits[i] = 0x76;
		}
		const ScaleSource source{picture.bits.data(), c.width, c.height, c.width * 4};
		const int32 columns = c.window.right - c.window.left;
		const int32 rows = c.window.bottom - c.window.top;
		auto scale = [&](const ScaleWindow& window, ScaleAlpha alpha) {
			const int32 width = window.right - window.left;
			std::vector<uint8> out(size_t(width) * size_t(window.bottom - window.top) * 4);
			EXPECT_EQ(scale_pixels(source, 0, 0, c.width, c.height, c.dstWidth, c.dstHeight,
				window, out.data(), width * 4, alpha), B_OK);
			return out;
		};
		const std::vector<uint8> opaque = scale(c.window, ScaleAlpha::kOpaque);
		EXPECT_EQ(opaque, scale(c.window, ScaleAlpha::kKeyed));
		const std::vector<uint8> whole
			= scale(ScaleWindow{0, 0, c.dstWidth, c.dstHeight}, ScaleAlpha::kOpaque);
		std::vector<uint8> part;
		for (int32 y = 0; y < rows; y++) {
			const auto row = whole.begin()
				+ std::ptrdiff_t((size_t(y + c.window.top) * size_t(c.dstWidth)
					+ size_t(c.window.left)) * 4);
			part.insert(part.end(), row, row + std::ptrdiff_t(columns) * 4);
		}
		EXPECT_EQ(opaque, part);
		EXPECT_EQ(opaque, scale(c.window, ScaleAlpha::kOpaque));

		// From only the rows of the source the window reads, the same pixels; a row fewer is
		// refused.
		int32 first = 0, end = 0;
		ASSERT_EQ(scale_source_rows(c.width, c.height, 0, 0, c.width, c.height, c.dstWidth,
					  c.dstHeight, c.window.top, c.window.bottom, ScaleFilter::kCubic, &first,
					  &end),
			B_OK);
		ASSERT_TRUE(0 <= first && first < end && end <= c.height);
		std::vector<uint8> band(
			picture.bits.begin() + std::ptrdiff_t(size_t(first) * size_t(c.width) * 4),
			picture.bits.begin() + std::ptrdiff_t(size_t(end) * size_t(c.width) * 4));
		std::vector<uint8> fromBand(opaque.size());
		const ScaleSource rowsOnly{band.data(), c.width, c.height, c.width * 4, first, end};
		EXPECT_EQ(scale_pixels(rowsOnly, 0, 0, c.width, c.height, c.dstWidth, c.dstHeight,
					  c.window, fromBand.data(), columns * 4, ScaleAlpha::kOpaque),
			B_OK);
		EXPECT_EQ(fromBand, opaque);
		const ScaleSource lacking{band.data(), c.width, c.height, c.width * 4, first, end - 1};
		if (end - 1 > first) {
			EXPECT_EQ(scale_pixels(lacking, 0, 0, c.width, c.height, c.dstWidth, c.dstHeight,
						  c.window, fromBand.data(), columns * 4, ScaleAlpha::kOpaque),
				B_BAD_VALUE);
		}
	}
	// The screen's shrink to half or less halves all of the source first: no band of it does.
	int32 first = 0, end = 0;
	EXPECT_EQ(scale_source_rows(640, 480, 0, 0, 640, 480, 320, 240, 0, 10, ScaleFilter::kArea,
				  &first, &end),
		B_NOT_ALLOWED);
}

// The screen's shrinking is the mean of the source under each output: whole blocks (the
// source halved, then halved again) within a step of rounding of their exact mean; a smooth
// picture at any scale within two steps of its exact area mean; a flat one flat; a window the
// same part of the whole.
TEST(Scaler, AreaShrinkingIsTheMeanUnderEachOutput)
{
	struct Case {
		int32 width, height, dstWidth, dstHeight;
		bool smooth;  // a gradient, else detail everywhere (only whole blocks)
		int tolerance;
	};
	const Case cases[] = {
		{640, 480, 320, 240, false, 1},  // halved once: the mean of each two by two
		{640, 480, 160, 120, false, 1},  // halved twice
		// Odd: the last column and row repeated when halved; a steep gradient (28 steps a
		// pixel), which the halves' means blur by up to a sixth of a step.
		{9, 9, 4, 4, true, 4},
		{768, 576, 320, 240, true, 2},  // halved, then shrunk by 1.2
		{1000, 10, 3, 1, true, 2},
		{300, 200, 299, 150, true, 2},  // less than twice: the mean alone
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.dstWidth
			<< "x" << c.dstHeight);
		Picture picture(c.width, c.height);
		if (c.smooth) {
			for (int32 y = 0; y < c.height; y++) {
				for (int32 x = 0; x < c.width; x++) {
					uint8* p = &picture.bits[(size_t(y) * size_t(c.width) + size_t(x)) * 4];
					p[0] = uint8(255 * x / c.width);
					p[1] = uint8(255 * y / c.height);
					p[2] = uint8(255 * (x + y) / (c.width + c.height));
				}
			}
		}
		const ScaleSource source{picture.bits.data(), c.width, c.height, c.width * 4};
		std::vector<uint8> out(size_t(c.dstWidth) * size_t(c.dstHeight) * 4);
		ASSERT_EQ(scale_pixels(source, 0, 0, c.width, c.height, c.dstWidth, c.dstHeight,
			ScaleWindow{0, 0, c.dstWidth, c.dstHeight}, out.data(), c.dstWidth * 4,
			ScaleAlpha::kOpaque, ScaleFilter::kArea), B_OK);
		const double sx = double(c.width) / c.dstWidth;
		const double sy = double(c.height) / c.dstHeight;
		int worst = 0;
		for (int32 oy = 0; oy < c.dstHeight; oy++) {
			for (int32 ox = 0; ox < c.dstWidth; ox++) {
				for (int channel = 0; channel < 4; channel++) {
					// The exact mean over the output's footprint.
					double sum = 0;
					for (int32 y = int32(oy * sy); y < c.height && y < (oy + 1) * sy; y++) {
						const double h = std::min(y + 1.0, (oy + 1) * sy) - std::max(double(y), oy * sy);
						for (int32 x = int32(ox * sx); x < c.width && x < (ox + 1) * sx; x++) {
							const double w = std::min(x + 1.0, (ox + 1) * sx)
								- std::max(double(x), ox * sx);
							const uint8 value = channel == 3 ? 255
								: picture.bits[(size_t(y) * size_t(c.width) + size_t(x)) * 4
									+ size_t(channel)];
							sum += w * h * value;
						}
					}
					const int got = out[(size_t(oy) * size_t(c.dstWidth) + size_t(ox)) * 4
						+ size_t(channel)];
					worst = std::max(worst, std::abs(got - int(std::lround(sum / (sx * sy)))));
				}
			}
		}
		EXPECT_LE(worst, c.tolerance);

		// A window of the destination is that part of the whole.
		const ScaleWindow window{c.dstWidth / 3, c.dstHeight / 2, c.dstWidth, c.dstHeight};
		const int32 columns = window.right - window.left;
		std::vector<uint8> part(size_t(columns) * size_t(window.bottom - window.top) * 4);
		ASSERT_EQ(scale_pixels(source, 0, 0, c.width, c.height, c.dstWidth, c.dstHeight, window,
			part.data(), columns * 4, ScaleAlpha::kOpaque, ScaleFilter::kArea), B_OK);
		for (int32 y = window.top; y < window.bottom; y++) {
			EXPECT_EQ(std::memcmp(&part[size_t(y - window.top) * size_t(columns) * 4],
				&out[(size_t(y) * size_t(c.dstWidth) + size_t(window.left)) * 4],
				size_t(columns) * 4), 0) << "row " << y;
		}
	}
}

}  // namespace
