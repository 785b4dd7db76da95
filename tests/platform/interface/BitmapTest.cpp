/*
 * Checks how BBitmap sizes, aligns, clears and fills its pixel memory, and which requests it turns
 * down. Every test builds its own bitmaps, so the tests share no state and can run in any order.
 * Rectangles include both edges: 0 to 319 is 320 pixels.
 */
#include <Bitmap.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Bitmap, RowsAreWholePixelsPaddedToFourBytes)
{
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
	// B_CMAP8 with right edge 10 has 11 one-byte pixels, padded to 12. B_GRAY8 with right edge 4
	// has 5, padded to 8.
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
	BBitmap bitmap(BRect(10, 10, 329, 249), B_RGB32);
	ASSERT_TRUE(bitmap.IsValid());
	EXPECT_EQ(bitmap.Bounds(), BRect(10, 10, 329, 249));
	EXPECT_EQ(bitmap.PixelWidth(), 320);
	EXPECT_EQ(bitmap.PixelHeight(), 240);
	EXPECT_EQ(bitmap.ColorSpace(), B_RGB32);
}

TEST(Bitmap, StartsBlackOrWhite)
{
	BBitmap black(BRect(0, 0, 1, 1), 0, B_RGB32);
	BBitmap white(BRect(0, 0, 1, 1), B_BITMAP_CLEAR_TO_WHITE, B_RGB32);
	// Byte 5 belongs to the second pixel of the first row, so it is picture data, not padding.
	EXPECT_EQ(static_cast<uint8*>(black.Bits())[5], 0);
	EXPECT_EQ(static_cast<uint8*>(white.Bits())[5], 0xff);
}

TEST(Bitmap, ImpossibleSizesAreInvalidNotFatal)
{
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// The rectangle 40001 pixels wide would need under 2 MB, so it is refused for its width, not
	// its memory.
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
	// Ten pixels of four bytes need 40 bytes a row: 39 is refused, while 64 is more than enough
	// and is kept as given.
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
	// The bitmap holds 8 bytes, so from offset 4 there is room for only 4 of the 100 claimed.
	EXPECT_EQ(bitmap.ImportBits(pixels, 100, 8, 4, B_RGB32), B_OK);  // clipped to the bits
}

}  // namespace
