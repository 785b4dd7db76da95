/*
 * Checks the pure geometry behind views, without a window or a screen: how a child's frame follows
 * its parent's resize, how a hole is cut out of a rect, and how a fractional rect is widened to
 * whole pixels. Tables of named cases feed each input to one function and compare the result, with
 * the name printed on failure. Flag values are pinned to literal numbers.
 */
#include <InterfaceDefs.h>
#include <ViewGeometry.h>

#include <gtest/gtest.h>

namespace {

TEST(ViewGeometry, ResizingModesFollowTheParentsEdges)
{
	// A child at (10, 20, 29, 39) in a parent that grows by 100 x 50.
	const BRect frame(10, 20, 29, 39);
	// Following only the right edge shifts both sides by 100, so 10 to 29 becomes 110 to 129;
	// following left and right moves only the right side. Centring shifts by half the growth, 50
	// and 25.
	struct Case {
		const char* name;
		uint32 mode;
		BRect expected;
	} cases[] = {
		{"none", B_FOLLOW_NONE, BRect(10, 20, 29, 39)},
		{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 20, 29, 39)},
		{"all", B_FOLLOW_ALL, BRect(10, 20, 129, 89)},
		{"right", B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(110, 20, 129, 39)},
		{"bottom", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 70, 29, 89)},
		{"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 20, 129, 39)},
		{"top bottom", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 20, 29, 89)},
		{"centred", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 45, 79, 64)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(follow_parent_resize(frame, c.mode, 100, 50), c.expected) << c.name;
}

TEST(ViewGeometry, ModeValuesAreBeOSs)
{
	EXPECT_EQ(uint32(B_FOLLOW_ALL), 0x1234u);
	EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP), 0x1212u);
	EXPECT_EQ(uint32(B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS), 0x26000000u);
	EXPECT_EQ(uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS), 0x80042u);
}

TEST(ViewGeometry, SubtractingAHoleLeavesTheRestOfTheRect)
{
	const BRect rect(0, 0, 9, 9);
	// The middle hole removes 4 x 4 of the 100 pixels. The corner one overlaps only in (0, 0, 4,
	// 4) and removes 25.
	struct Case {
		const char* name;
		BRect hole;
		int pixels;
	} cases[] = {
		{"apart", BRect(20, 20, 30, 30), 100},
		{"middle", BRect(3, 3, 6, 6), 84},
		{"corner", BRect(-5, -5, 4, 4), 75},
		{"covering", BRect(-1, -1, 10, 10), 0},
		{"edge row", BRect(0, 9, 9, 9), 90},
	};
	for (const Case& c : cases) {
		const std::vector<BRect> parts = subtract_rect(rect, c.hole);
		int pixels = 0;
		for (const BRect& part : parts) {
			EXPECT_FALSE(part.Intersects(c.hole)) << c.name;
			EXPECT_TRUE(rect.Contains(part)) << c.name;
			pixels += (part.IntegerWidth() + 1) * (part.IntegerHeight() + 1);
		}
		// Parts that overlapped each other would count pixels twice and miss this sum.
		EXPECT_EQ(pixels, c.pixels) << c.name;
	}
}

TEST(ViewGeometry, PixelCoverRoundsOutwards)
{
	// Left and top round down, right and bottom up. An invalid rect must stay invalid.
	EXPECT_EQ(pixel_cover(BRect(0.5, 1.2, 2.5, 3.9)), BRect(0, 1, 3, 4));
	EXPECT_FALSE(pixel_cover(BRect()).IsValid());
}

}  // namespace
