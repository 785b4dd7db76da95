/*
 * Exercises BBitmap through its public calls: how rows are padded and aligned, what a new bitmap
 * holds, which sizes and colour spaces are refused, and how raw pixels are copied in. The last
 * test measures how much resident memory BPrivate::PicturePixels takes, by reading the process's
 * own figure before and after. The tests share no variables, but bitmap memory can be handed on
 * within the process, which the fill test provokes on purpose.
 */
#include <Bitmap.h>
#include <DeferredPixels.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(Bitmap, RowsAreWholePixelsPaddedToFourBytes)
{
	// BRect edges are inclusive, so right = 10 means 11 pixels: 11 bytes in B_CMAP8 pad to 12,
	// while 11 * 4 = 44 in B_RGBA32 needs no padding.
	struct Case {
		color_space space;
		float right;
		int32 bytesPerRow;
	} cases[] = {
		{B_RGB32, 319, 1280},
		{B_RGBA32, 10, 44},
		{B_CMAP8, 10, 12},
		{B_GRAY8, 3, 4},
		{B_GRAY8, 4, 8},
	};
	for (const Case& c : cases) {
		BBitmap bitmap(BRect(0, 0, c.right, 9), 0, c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK);
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow) << c.space << " " << c.right;
		EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * 10);
		EXPECT_NE(bitmap.Bits(), nullptr);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(bitmap.Bits()) % 64, 0u);
	}
}

TEST(Bitmap, BoundsNeedNotStartAtOrigin)
{
	// The size comes from the inclusive edges, not from right and bottom alone: 329 - 10 + 1 = 320
	// and 249 - 10 + 1 = 240.
	BBitmap bitmap(BRect(10, 10, 329, 249), B_RGB32);
	ASSERT_TRUE(bitmap.IsValid());
	EXPECT_EQ(bitmap.Bounds(), BRect(10, 10, 329, 249));
	EXPECT_EQ(bitmap.PixelWidth(), 320);
	EXPECT_EQ(bitmap.PixelHeight(), 240);
	EXPECT_EQ(bitmap.ColorSpace(), B_RGB32);
}

// Small and photo-sized ones alike, also when a decoder's bitmap of that size (whose memory is
// kept for the next decoder's) was filled and deleted just before.
TEST(Bitmap, StartsBlackOrWhite)
{
	for (const BRect bounds : {BRect(0, 0, 1, 1), BRect(0, 0, 1919, 1079)}) {
		for (int round = 0; round < 3; round++) {
			std::unique_ptr<BBitmap> filled(BPrivate::new_bitmap_to_fill(bounds, B_RGB32));
			ASSERT_TRUE(filled && filled->IsValid());
			std::memset(filled->Bits(), 0x5a, size_t(filled->BitsLength()));
			// Must be gone before the next two are built, or its 0x5a bytes could not turn up in
			// their memory.
			filled.reset();

			BBitmap black(bounds, 0, B_RGB32);
			BBitmap white(bounds, B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
			ASSERT_TRUE(black.IsValid() && white.IsValid());
			const uint8* blackBits = static_cast<const uint8*>(black.Bits());
			const uint8* whiteBits = static_cast<const uint8*>(white.Bits());
			const int32 length = black.BitsLength();
			EXPECT_EQ(std::count(blackBits, blackBits + length, 0), length) << round;
			EXPECT_EQ(std::count(whiteBits, whiteBits + length, 0xff), length) << round;
			// Dirties both before they are deleted, so the next round also meets used memory if it
			// is handed out again.
			std::memset(black.Bits(), 0x5a, size_t(length));
			std::memset(white.Bits(), 0x5a, size_t(length));
		}
	}
}

TEST(Bitmap, ImpossibleSizesAreInvalidNotFatal)
{
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// The 40000 case needs under 2 MB, so it is refused for its side; 30001 * 30001 * 4 bytes is
	// more than an int32 length can hold.
	const BRect rects[] = {
		BRect(),
		BRect(0, 0, -5, 10),
		BRect(0, 0, 40000, 10),
		BRect(0, 0, 30000, 30000),  // 3.6 GB
		BRect(0, 0, inf, 10),
		BRect(nan, 0, 10, 10),
	};
	for (const BRect& rect : rects) {
		BBitmap bitmap(rect, 0, B_RGB32);
		EXPECT_FALSE(bitmap.IsValid());
		EXPECT_EQ(bitmap.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(bitmap.Bits(), nullptr);
		EXPECT_EQ(bitmap.LockBits(), B_NO_INIT);
	}
	EXPECT_FALSE(BBitmap(BRect(0, 0, 9, 9), 0, color_space(0x7777)).IsValid());
	// Ten pixels of four bytes need 40 bytes a row: 39 is refused, and a larger value such as 64
	// is kept as given.
	EXPECT_EQ(BBitmap(BRect(0, 0, 9, 9), 0, B_RGB32, 39).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BBitmap(BRect(0, 0, 9, 9), 0, B_RGB32, 64).BytesPerRow(), 64);
}

TEST(Bitmap, ImportBitsOfOwnSpaceOnly)
{
	BBitmap bitmap(BRect(0, 0, 1, 0), B_RGB32);
	const uint8 pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	EXPECT_EQ(bitmap.ImportBits(pixels, 8, 8, 0, B_RGB32), B_OK);
	EXPECT_EQ(static_cast<uint8*>(bitmap.Bits())[6], 7);
	EXPECT_EQ(bitmap.ImportBits(pixels, 8, 8, 0, B_CMAP8), B_BAD_VALUE);
	EXPECT_EQ(bitmap.ImportBits(nullptr, 8, 8, 0, B_RGB32), B_BAD_VALUE);
	EXPECT_EQ(bitmap.ImportBits(pixels, 100, 8, 4, B_RGB32), B_OK);  // clipped to the bits
}

// The process's resident memory, in bytes.
int64_t ResidentBytes()
{
	std::ifstream status("/proc/self/status");
	std::string key;
	int64_t kilobytes = 0;
	// Goes word by word until the label, then takes the number after it; the kernel gives it in
	// kB. An unreadable file ends the loop at once and yields 0.
	while (status >> key) {
		if (key == "VmRSS:" && status >> kilobytes)
			return kilobytes * 1024;
	}
	return 0;
}

// A render keeps a preview-sized drawing for every picture read ahead: written all over, such
// pixels take about their own size, not a huge page each.
TEST(PicturePixels, SmallOnesTakeAboutTheirSize)
{
	constexpr int kCount = 32;
	constexpr int32 kWidth = 320, kHeight = 240;
	const int64_t before = ResidentBytes();
	// Keeps every drawing alive until the second reading, so that all of them count.
	std::vector<std::unique_ptr<BPrivate::PicturePixels>> all;
	for (int i = 0; i < kCount; i++) {
		all.push_back(std::make_unique<BPrivate::PicturePixels>(kWidth, kHeight));
		ASSERT_NE(all.back()->pixels, nullptr);
		// Pages become resident only when touched, so every pixel is written.
		std::fill(all.back()->pixels, all.back()->pixels + kWidth * kHeight, uint32(i));
	}
	const int64_t grown = ResidentBytes() - before;
	// 32 * 320 * 240 * 4 = 9,830,400 bytes, so the limit is about 19.7 MB; a 2 MiB page for each
	// would take 67 MB.
	const int64_t theirs = int64_t(kCount) * kWidth * kHeight * 4;
	EXPECT_LT(grown, 2 * theirs) << "grew " << grown << " bytes for " << theirs;
}

}  // namespace
