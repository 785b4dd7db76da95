// Scroll views and scroll bars: where a scroll view puts its target and bars, and bars that
// follow a list of 1,000 entries on the in-memory screen: range, proportion, the thumb as it
// shows, the wheel, the track, the thumb dragged and the arrows held.
#include "ListTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

TEST(ScrollView, TakesOverTheTargetsFrameGrownByTheBorderAndTheBars)
{
	// BRect edges are inclusive, so 297 to 310 is a bar 14 pixels wide that starts right after the
	// target's last column, 296. For the first case the width adds up as 2 for the border, 294 for
	// the list, 14 for the bar and 2 for the border: 312, which is 320 - 8. The frame starts at 8
	// and the target at 2 inside it, so the list stays at 10 in the parent.
	struct Case {
		border_style border;
		bool horizontal;
		bool vertical;
		BRect scrollView;
		BRect target;
		BRect verticalBar;
		BRect horizontalBar;
	} cases[] = {
		// The program's list: (10, 20, 304, 243) in its box.
		{B_FANCY_BORDER, true, true, BRect(8, 18, 320, 259), BRect(2, 2, 296, 225),
			BRect(297, 2, 310, 225), BRect(2, 226, 296, 239)},
		{B_PLAIN_BORDER, false, true, BRect(9, 19, 319, 244), BRect(1, 1, 295, 224),
			BRect(296, 1, 309, 224), BRect()},
		{B_NO_BORDER, true, false, BRect(10, 20, 304, 257), BRect(0, 0, 294, 223), BRect(),
			BRect(0, 224, 294, 237)},
		{B_FANCY_BORDER, false, false, BRect(8, 18, 306, 245), BRect(2, 2, 296, 225), BRect(),
			BRect()},
	};
	for (const Case& c : cases) {
		// Made with new because the scroll view becomes its parent, and a BView deletes its
		// children when it is destroyed. The scroll view itself lives on the stack for one round.
		BListView* list = new BListView(BRect(10, 20, 304, 243), "list");
		BScrollView scrollView("scroll view", list, B_FOLLOW_ALL, 0, c.horizontal, c.vertical,
			c.border);
		SCOPED_TRACE(testing::Message() << "border " << c.border << " bars " << c.horizontal
			<< c.vertical);
		EXPECT_EQ(scrollView.Frame(), c.scrollView);
		EXPECT_EQ(scrollView.Target(), list);
		EXPECT_EQ(list->Parent(), &scrollView);
		EXPECT_EQ(list->Frame(), c.target);
		EXPECT_EQ(scrollView.Border(), c.border);
		BScrollBar* vertical = scrollView.ScrollBar(B_VERTICAL);
		BScrollBar* horizontal = scrollView.ScrollBar(B_HORIZONTAL);
		// The bars asked for must exist and the others must be null. The two comparisons after
		// this also hold for a missing bar, where both sides are null.
		ASSERT_EQ(vertical != nullptr, c.vertical);
		ASSERT_EQ(horizontal != nullptr, c.horizontal);
		EXPECT_EQ(list->ScrollBar(B_VERTICAL), vertical);
		EXPECT_EQ(list->ScrollBar(B_HORIZONTAL), horizontal);
		if (vertical != nullptr) {
			EXPECT_EQ(vertical->Frame(), c.verticalBar);
			EXPECT_EQ(vertical->Target(), list);
			EXPECT_EQ(vertical->Orientation(), B_VERTICAL);
		}
		if (horizontal != nullptr) {
			EXPECT_EQ(horizontal->Frame(), c.horizontalBar);
			EXPECT_EQ(horizontal->Orientation(), B_HORIZONTAL);
		}
	}
}

TEST(ScrollView, ResizedItLaysOutTheTargetAndTheBarsAgain)
{
	BListView* list = new BListView(BRect(10, 20, 304, 243), "list");
	BScrollView scrollView("scroll view", list, B_FOLLOW_ALL, 0, true, true);
	// The target takes the whole change: its right edge goes from 296 to 316 and its bottom from
	// 225 to 215. The bars keep their thickness of 14 and move along with its edges.
	scrollView.ResizeBy(20, -10);
	EXPECT_EQ(list->Frame(), BRect(2, 2, 316, 215));
	EXPECT_EQ(scrollView.ScrollBar(B_VERTICAL)->Frame(), BRect(317, 2, 330, 215));
	EXPECT_EQ(scrollView.ScrollBar(B_HORIZONTAL)->Frame(), BRect(2, 216, 316, 229));
	// The outer frame stays as it is, so the two pixels freed on each side go to the target: its
	// width grows from 314 to 318 and its height from 213 to 217.
	scrollView.SetBorder(B_NO_BORDER);
	EXPECT_EQ(list->Frame(), BRect(0, 0, 318, 217));
}

// A 200 x 200 list at (22, 22) in the window, in a scroll view with both bars.
class ListScrolling : public ListScreen {
protected:
	void Build(int count)
	{
		BListView* list = new BListView(BRect(22, 22, 221, 221), "list");
		for (int i = 0; i < count; i++) {
			const std::string text = "entry " + std::to_string(i);
			list->AddItem(new BStringItem(text.c_str()));
		}
		ShowInScrollView(list);
		Locked([&] {
			fBar = fList->ScrollBar(B_VERTICAL);
			// Height() is the distance between the first and last pixel row, so one is added to
			// get from one entry's top to the next.
			fRow = fList->ItemFrame(0).Height() + 1;
			// Pixel() and the mouse calls take window coordinates, so the window's screen position
			// is taken off again. The bar has to be in the window by now for the conversion to
			// mean anything.
			fBarFrame = fBar->ConvertToScreen(fBar->Bounds()).OffsetByCopy(
				-fWindow->Frame().left, -fWindow->Frame().top);
		});
	}

	float Value(BScrollBar* bar = nullptr)
	{
		// Locked() gives up with a fatal failure when the lock is not got, but this method still
		// returns, with the 0 set here.
		float value = 0;
		Locked([&] { value = (bar != nullptr ? bar : fBar)->Value(); });
		return value;
	}

	float ListTop()
	{
		float top = 0;
		Locked([&] { top = fList->Bounds().top; });
		return top;
	}

	void Range(float* max, float* proportion, BScrollBar* bar = nullptr)
	{
		// A null bar stands for the vertical one. min starts at -1 so that a GetRange() that
		// leaves it untouched fails the check for 0.
		Locked([&] {
			bar = bar != nullptr ? bar : fBar;
			float min = -1;
			bar->GetRange(&min, max);
			EXPECT_EQ(min, 0);
			*proportion = bar->Proportion();
		});
	}

	// The thumb as it shows down the middle of the vertical bar: from the first to the last
	// pixel of its dark outline, between the arrows; false when there is none.
	bool Thumb(float* top, float* bottom)
	{
		// A bar 14 pixels wide has its middle between two columns; floor() picks the left one, so
		// that a whole pixel is read.
		const float x = std::floor((fBarFrame.left + fBarFrame.right) / 2);
		const rgb_color outline = tint_color(kGray, B_DARKEN_4_TINT);
		*top = -1;
		// The 14 pixels at each end belong to the arrows, whose own dark lines must not be taken
		// for the thumb. The first match sets top and every match moves bottom, which stays unset
		// when nothing matches.
		for (float y = fBarFrame.top + 14; y <= fBarFrame.bottom - 14; y++) {
			if (Pixel(x, y) == outline) {
				if (*top < 0)
					*top = y;
				*bottom = y;
			}
		}
		return *top >= 0;
	}

	// The inclusive height plus one, less the two arrows: a bar 200 pixels tall leaves a track of
	// 172.
	float TrackLength() const { return fBarFrame.Height() + 1 - 2 * 14; }

	BScrollBar* fBar = nullptr;
	float fRow = 0;
	BRect fBarFrame;
};

TEST_F(ListScrolling, TheBarsRangeAndProportionFollowTheListsContent)
{
	Build(1000);
	float max = 0;
	float proportion = 0;
	Range(&max, &proportion);
	// The range is the content's height less the 200 pixels in sight. With rows of 16 pixels that
	// is 16000 - 200 = 15800, and the proportion is 200 / 16000 = 0.0125.
	EXPECT_EQ(max, 1000 * fRow - 200);
	EXPECT_FLOAT_EQ(proportion, 200 / (1000 * fRow));
	float small = 0;
	float large = 0;
	Locked([&] { fBar->GetSteps(&small, &large); });
	EXPECT_EQ(small, fRow);
	EXPECT_EQ(large, 200);

	// Entries shorter than the list leave nothing to scroll across; a long one does.
	BScrollBar* horizontal = nullptr;
	float wide = 0;
	Locked([&] { horizontal = fList->ScrollBar(B_HORIZONTAL); });
	Range(&max, &proportion, horizontal);
	EXPECT_EQ(max, 0);
	EXPECT_EQ(proportion, 1);
	Locked([&] {
		BStringItem* item = new BStringItem(
			"/home/user/Pictures/2024/holiday/a very long folder name/IMG_01234.JPG");
		// Index 2 keeps this entry among the five that survive the removals from the end further
		// down.
		fList->AddItem(item, 2);
		wide = item->Width();
	});
	Range(&max, &proportion, horizontal);
	// The range is rounded up so that the last part of a pixel can be reached, while the
	// proportion uses the exact width. A width of 430.4 gives a range of 231 and a proportion of
	// 200 / 430.4.
	EXPECT_EQ(max, std::ceil(wide) - 200);
	EXPECT_FLOAT_EQ(proportion, 200 / wide);

	// Scrolled to the end, then most entries removed: the list scrolls back with the bar.
	Locked([&] { fList->ScrollTo(BPoint(0, 1e6)); });
	Idle();
	// 1001 rows, as the long entry was added to the thousand.
	EXPECT_EQ(ListTop(), 1001 * fRow - 200) << "ScrollTo() stays inside the bar's range";
	EXPECT_EQ(Value(), ListTop());
	Locked([&] {
		// RemoveItem() hands the entry back to the caller, who has to delete it.
		while (fList->CountItems() > 5)
			delete fList->RemoveItem(fList->CountItems() - 1);
	});
	Idle();
	Range(&max, &proportion);
	EXPECT_EQ(max, 0);
	EXPECT_EQ(proportion, 1);
	// Five rows fit into the 200 pixels, so the old position lies beyond the new range and both
	// list and bar must return to 0.
	EXPECT_EQ(ListTop(), 0);
	EXPECT_EQ(Value(), 0);
	Range(&max, &proportion, horizontal);
	EXPECT_EQ(max, std::ceil(wide) - 200) << "the long entry is still there";
	Locked([&] { delete fList->RemoveItem(int32(2)); });
	Range(&max, &proportion, horizontal);
	EXPECT_EQ(max, 0);
}

TEST_F(ListScrolling, TheThumbShowsWhereTheListIsAndHowMuchOfItIsInSight)
{
	Build(1000);
	float max = 0;
	float proportion = 0;
	Range(&max, &proportion);
	// 200 of 1,000 rows' pixels is less than the 12 pixels a thumb keeps at least.
	const float length = 12;
	// With a track of 172 and a thumb of 12 there are 160 pixels to travel. Halfway through the
	// range the thumb starts 80 pixels below the upper arrow, and at the end its last pixel is the
	// one just above the lower arrow.
	struct Case {
		float value;
		float top;
	} cases[] = {
		{0, fBarFrame.top + 14},
		{max / 2, fBarFrame.top + 14 + std::round((TrackLength() - length) / 2)},
		{max, fBarFrame.bottom - 14 - length + 1},
	};
	for (const Case& c : cases) {
		Locked([&] { fList->ScrollTo(BPoint(0, c.value)); });
		Idle();
		float top = 0;
		float bottom = 0;
		ASSERT_TRUE(Thumb(&top, &bottom)) << "at " << c.value;
		EXPECT_EQ(top, c.top) << "at " << c.value;
		EXPECT_EQ(bottom - top + 1, length) << "at " << c.value;
		EXPECT_EQ(Value(), c.value);
	}
}

TEST_F(ListScrolling, AShortListsThumbIsAsLongAsThePartInSight)
{
	Build(25);
	float max = 0;
	float proportion = 0;
	Range(&max, &proportion);
	// The thumb has the same share of the track as the sight has of the content. With rows of 16
	// pixels, 25 entries are 400 pixels tall, so half of a 172 pixel track is 86, well above the
	// minimum.
	const float length = std::round(TrackLength() * 200 / (25 * fRow));
	float top = 0;
	float bottom = 0;
	ASSERT_TRUE(Thumb(&top, &bottom));
	EXPECT_EQ(bottom - top + 1, length);
	EXPECT_EQ(top, fBarFrame.top + 14);
	Locked([&] { fList->ScrollTo(BPoint(0, max)); });
	Idle();
	ASSERT_TRUE(Thumb(&top, &bottom));
	EXPECT_EQ(bottom, fBarFrame.bottom - 14);
}

TEST_F(ListScrolling, WithNothingToScrollTheBarShowsNoThumbAndTakesNoClicks)
{
	Build(5);
	float top = 0;
	float bottom = 0;
	EXPECT_FALSE(Thumb(&top, &bottom));
	EXPECT_EQ(Pixel(fBarFrame.left + 7, fBarFrame.top + 100), kGray) << "a flat track";
	// Five pixels from the bottom is on the lower arrow, and the next click is on the track.
	fScreen.Click(fWindow, BPoint(fBarFrame.left + 7, fBarFrame.bottom - 5));
	fScreen.Click(fWindow, BPoint(fBarFrame.left + 7, fBarFrame.top + 100));
	// The wheel acts on the view under the pointer, so the pointer goes from the bar to the list
	// first.
	fScreen.MouseMove(fWindow, BPoint(100, 100));
	fScreen.Wheel(fWindow, 0, 3);
	Idle();
	EXPECT_EQ(Value(), 0);
	EXPECT_EQ(ListTop(), 0);
}

TEST_F(ListScrolling, TheWheelScrollsThreeRowsANotch)
{
	Build(1000);
	fScreen.MouseMove(fWindow, BPoint(100, 100));
	fScreen.Wheel(fWindow, 0, 1);
	Idle();
	EXPECT_EQ(Value(), 3 * fRow);
	EXPECT_EQ(ListTop(), 3 * fRow);
	// Two notches up would be six rows from a position of three, so the value is cut off at 0.
	fScreen.Wheel(fWindow, 0, -2);
	Idle();
	EXPECT_EQ(ListTop(), 0) << "not above the first entry";
	// Over the bar itself as well.
	fScreen.MouseMove(fWindow, BPoint(fBarFrame.left + 7, fBarFrame.top + 100));
	fScreen.Wheel(fWindow, 0, 2);
	Idle();
	EXPECT_EQ(ListTop(), 6 * fRow);

	// Sideways, once there is something to see there.
	BScrollBar* horizontal = nullptr;
	// The wide entry goes in at index 0, above the rows in sight, and the vertical position is
	// still expected to be six rows at the end.
	Locked([&] {
		horizontal = fList->ScrollBar(B_HORIZONTAL);
		fList->AddItem(new BStringItem("a line of text much wider than the list is, so that "
			"it can be scrolled across"), 0);
	});
	fScreen.MouseMove(fWindow, BPoint(100, 100));
	fScreen.Wheel(fWindow, 1, 0);
	Idle();
	float small = 0;
	Locked([&] { horizontal->GetSteps(&small, nullptr); });
	// Sideways the bar's small step takes the place of the row height, again three to a notch.
	EXPECT_EQ(Value(horizontal), 3 * small);
	Locked([&] { EXPECT_EQ(fList->Bounds().left, 3 * small); });
	EXPECT_EQ(ListTop(), 6 * fRow) << "a sideways turn leaves the rows where they are";
}

TEST_F(ListScrolling, AClickOnTheTrackPagesTowardsThePointer)
{
	Build(1000);
	const float x = fBarFrame.left + 7;
	// Thirty pixels from the bottom is above the arrow and still far below the thumb, which sits
	// near the top of so long a list. A page is the 200 pixels in sight.
	fScreen.Click(fWindow, BPoint(x, fBarFrame.bottom - 30));
	Idle();
	EXPECT_EQ(Value(), 200);
	EXPECT_EQ(ListTop(), 200);
	fScreen.Click(fWindow, BPoint(x, fBarFrame.bottom - 30));
	Idle();
	EXPECT_EQ(Value(), 400);
	// Above the thumb, back up.
	fScreen.Click(fWindow, BPoint(x, fBarFrame.top + 16));
	Idle();
	// With a range of 15800 and 160 pixels of travel, a value of 400 puts the thumb about 4 pixels
	// into the track. The click was 2 pixels into it, and so just above the thumb.
	EXPECT_EQ(Value(), 200);
}

TEST_F(ListScrolling, DraggingTheThumbScrollsTheList)
{
	Build(1000);
	float max = 0;
	float proportion = 0;
	Range(&max, &proportion);
	float top = 0;
	float bottom = 0;
	ASSERT_TRUE(Thumb(&top, &bottom));
	const float x = fBarFrame.left + 7;
	const float grab = std::floor((top + bottom) / 2);
	fScreen.DragMouse(fWindow, BPoint(x, grab), BPoint(x + 30, grab + 50), 5);
	Idle();
	// Each pixel of the thumb's way is range / room of the list; sideways makes no difference.
	const float room = TrackLength() - (bottom - top + 1);
	// Dragging by 50 pixels with a range of 15800 and a room of 160 gives about 4938. One pixel's
	// worth, about 99, is allowed either way for rounding.
	EXPECT_NEAR(Value(), 50 * max / room, max / room);
	EXPECT_EQ(ListTop(), Value());
	float movedTop = 0;
	ASSERT_TRUE(Thumb(&movedTop, &bottom));
	EXPECT_EQ(movedTop, top + 50);

	// Pulled past the end, the list stops at its last entry.
	ASSERT_TRUE(Thumb(&top, &bottom));
	// Top and bottom were measured again because the thumb has moved; a press at the old place
	// would miss it and page instead.
	fScreen.DragMouse(fWindow, BPoint(x, top + 2), BPoint(x, fBarFrame.bottom + 100));
	Idle();
	EXPECT_EQ(Value(), max);
	EXPECT_EQ(ListTop(), max);
}

TEST_F(ListScrolling, AnArrowStepsOneRowAndRepeatsWhileHeld)
{
	Build(1000);
	const BPoint down(fBarFrame.left + 7, fBarFrame.bottom - 6);
	const BPoint up(fBarFrame.left + 7, fBarFrame.top + 6);
	fScreen.Click(fWindow, down);
	Idle();
	EXPECT_EQ(Value(), fRow);
	fScreen.Click(fWindow, up);
	Idle();
	EXPECT_EQ(Value(), 0);

	// Held: the arrow shows pressed, and the list keeps going until the button is released.
	const rgb_color face = Pixel(down.x - 4, down.y + 3);
	fScreen.MouseDown(fWindow, down);
	Idle();
	EXPECT_NE(Pixel(down.x - 4, down.y + 3), face) << "pressed";
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	// Polls instead of sleeping for a fixed time, so a slow machine only takes longer. Value()
	// gives the lock back on each round, which lets the window handle the repeats in between.
	while (Value() < 4 * fRow && std::chrono::steady_clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	EXPECT_GE(Value(), 4 * fRow) << "repeated while held";
	fScreen.MouseUp(fWindow, down);
	Idle();
	// Read after Idle(), so that a repeat already under way at the release is part of the value
	// compared below.
	const float released = Value();
	EXPECT_EQ(Pixel(down.x - 4, down.y + 3), face) << "up again";
	// Several repeat intervals later nothing has moved.
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	Idle();
	EXPECT_EQ(Value(), released);
	EXPECT_EQ(ListTop(), released);
}

TEST_F(ListScrolling, AViewThatScrollsItselfMovesItsBars)
{
	Build(1000);
	float before = 0;
	float after = 0;
	// Only the thumb's top matters in this test; after just receives its bottom edge.
	ASSERT_TRUE(Thumb(&before, &after));
	Locked([&] { fList->ScrollBy(0, 5000); });
	Idle();
	EXPECT_EQ(Value(), 5000);
	float top = 0;
	ASSERT_TRUE(Thumb(&top, &after));
	EXPECT_GT(top, before) << "the thumb moved down with the list";
	Locked([&] { fList->Select(2); fList->ScrollToSelection(); });
	Idle();
	// At 5000 the selected row lies above the part in sight, so the list scrolls up just far
	// enough to put that row at its top.
	EXPECT_EQ(Value(), 2 * fRow);
}

}  // namespace
