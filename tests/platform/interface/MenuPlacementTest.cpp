// Where a pop-up menu goes: its anchor over the opening point, kept on the screen, and a menu
// taller than the screen filling it and scrolled to put the anchor as near its place as it can.
#include <MenuPlacement.h>

#include <gtest/gtest.h>

namespace {

// One row of the pop-up table; size, anchor and where go to the call as they stand, and expected
// is compared member by member.
struct Case {
	const char* name;
	// BRect edges are inclusive, so a right edge of 149 means 150 pixels.
	BRect size;
	// In the menu's own coordinates: with no edge in the way the frame's corner is where minus
	// anchor, as in 300 - 18 = 282 and 200 - 60 = 140.
	BPoint anchor;
	BPoint where;
	MenuPlacement expected;
};

const BRect kScreen(0, 0, 639, 479);
// Height kept free at each end of a scrolling menu. Content then starts 14 down, so an anchor at
// 500 meant for 200 needs a scroll of 500 - 200 + 14 = 314. The largest scroll is 1000 - (480 - 2
// * 14) = 548.
constexpr float kArrow = 14;

// A menu 150 wide and 200 high unless a case says otherwise.
const Case kCases[] = {
	{"anchor over the point", BRect(0, 0, 149, 199), BPoint(18, 60), BPoint(300, 200),
		{BRect(282, 140, 431, 339), false, 0}},
	{"past the bottom moves up", BRect(0, 0, 149, 199), BPoint(18, 15), BPoint(300, 400),
		{BRect(282, 280, 431, 479), false, 0}},
	{"past the top moves down", BRect(0, 0, 149, 199), BPoint(18, 180), BPoint(300, 100),
		{BRect(282, 0, 431, 199), false, 0}},
	{"past the right moves left", BRect(0, 0, 149, 199), BPoint(18, 15), BPoint(600, 100),
		{BRect(490, 85, 639, 284), false, 0}},
	{"past the left moves right", BRect(0, 0, 149, 199), BPoint(18, 15), BPoint(5, 100),
		{BRect(0, 85, 149, 284), false, 0}},
	{"exactly the screen's height", BRect(0, 0, 149, 479), BPoint(18, 300), BPoint(100, 100),
		{BRect(82, 0, 231, 479), false, 0}},
	{"taller: scrolled to put the anchor at the point", BRect(0, 0, 149, 999),
		BPoint(18, 500), BPoint(100, 200), {BRect(82, 0, 231, 479), true, 314}},
	{"taller, anchor near the top: not scrolled", BRect(0, 0, 149, 999), BPoint(18, 20),
		BPoint(100, 300), {BRect(82, 0, 231, 479), true, 0}},
	{"taller, anchor near the end: scrolled to the end", BRect(0, 0, 149, 999),
		BPoint(18, 990), BPoint(100, 20), {BRect(82, 0, 231, 479), true, 548}},
	{"wider than the screen", BRect(0, 0, 899, 99), BPoint(18, 15), BPoint(100, 100),
		{BRect(0, 85, 639, 184), false, 0}},
	{"fractions round to whole pixels", BRect(0, 0, 149.5, 199), BPoint(18.25, 60.5),
		BPoint(300.5, 200.25), {BRect(282, 140, 432, 339), false, 0}},
};

}  // namespace

TEST(MenuPlacement, FollowsTheTableOfCases)
{
	for (const Case& test : kCases) {
		SCOPED_TRACE(test.name);
		const MenuPlacement got = place_pop_up_menu(test.size, test.anchor, test.where, kScreen,
			kArrow);
		// Exact comparison works because the expected edges are whole pixels, even for fractional
		// input.
		EXPECT_EQ(got.frame, test.expected.frame) << got.frame.left << "," << got.frame.top
			<< " " << got.frame.right << "," << got.frame.bottom;
		// Checked apart from the offset, since a menu taller than the screen scrolls even when its
		// offset is 0.
		EXPECT_EQ(got.scrolls, test.expected.scrolls);
		EXPECT_EQ(got.scroll, test.expected.scroll);
	}
}

TEST(MenuPlacement, ScreensNotAtTheOrigin)
{
	// Both origin coordinates are nonzero, so clamping to 0 or to the screen's size instead of its
	// edges would fail.
	const BRect screen(1920, 100, 2559, 579);
	// Unclamped, the corner would be (1907, 545); the left edge moves up to 1920 and the top back
	// to 579 - 199 = 380.
	const MenuPlacement got = place_pop_up_menu(BRect(0, 0, 149, 199), BPoint(18, 15),
		BPoint(1925, 560), screen, kArrow);
	EXPECT_EQ(got.frame, BRect(1920, 380, 2069, 579));
}

// A context menu: its corner at the pointer, opening to the left or upwards where the screen
// ends, moved onto it where neither side has room.
TEST(MenuPlacement, AContextMenuOpensAtThePointerAndTurnsAtTheScreensEdges)
{
	struct ContextCase {
		const char* name;
		BRect size;
		BPoint where;
		// A flipped menu ends one pixel before the pointer: at x 600 it spans 450 to 599. With
		// room on neither side it is pushed back from the far edge, as in 639 - 399 = 240.
		MenuPlacement expected;
	};
	const ContextCase cases[] = {
		{"corner at the pointer", BRect(0, 0, 149, 199), BPoint(300, 200),
			{BRect(300, 200, 449, 399), false, 0}},
		{"fits exactly to the right and below", BRect(0, 0, 149, 199), BPoint(490, 280),
			{BRect(490, 280, 639, 479), false, 0}},
		{"no room to the right: to the pointer's left", BRect(0, 0, 149, 199),
			BPoint(600, 100), {BRect(450, 100, 599, 299), false, 0}},
		{"no room below: above the pointer", BRect(0, 0, 149, 199), BPoint(100, 400),
			{BRect(100, 200, 249, 399), false, 0}},
		{"the bottom-right corner: left and above", BRect(0, 0, 149, 199), BPoint(639, 479),
			{BRect(489, 279, 638, 478), false, 0}},
		{"room on neither side: moved onto the screen", BRect(0, 0, 399, 299),
			BPoint(320, 240), {BRect(240, 180, 639, 479), false, 0}},
		{"taller than the screen: its height, from the first item", BRect(0, 0, 149, 999),
			BPoint(100, 300), {BRect(100, 0, 249, 479), true, 0}},
		{"fractions round to whole pixels", BRect(0, 0, 149, 199), BPoint(300.4f, 199.6f),
			{BRect(300, 200, 449, 399), false, 0}},
	};
	for (const ContextCase& test : cases) {
		SCOPED_TRACE(test.name);
		// No anchor or arrow height is passed here, and the one row that scrolls expects an offset
		// of 0.
		const MenuPlacement got = place_context_menu(test.size, test.where, kScreen);
		EXPECT_EQ(got.frame, test.expected.frame) << got.frame.left << "," << got.frame.top
			<< " " << got.frame.right << "," << got.frame.bottom;
		EXPECT_EQ(got.scrolls, test.expected.scrolls);
		EXPECT_EQ(got.scroll, test.expected.scroll);
	}
}
