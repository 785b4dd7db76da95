// Sliders and status bars on the in-memory screen.
#include "ScreenTest.h"

#include <Slider.h>
#include <StatusBar.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// The slider sends kMoved while its thumb is dragged and kChanged when a value is settled, so
// Count() can tell the two apart.
constexpr uint32 kMoved = 'movd';
constexpr uint32 kChanged = 'chng';

// Both halves are needed: the window's gray (216, 216, 216) passes the blue test and is turned
// down only by its red.
bool IsBlue(rgb_color c)
{
	return c.blue > 150 && c.red < 120;
}

// The slider's messages go to fTarget, a ProbeView that keeps a copy of each one, so a test can
// count them and read their fields.
class SliderTest : public ScreenTest {
protected:
	// Quality's slider: 1 to 100, triangle thumb, in a 155 x 51 frame at (20, 20).
	void SetUp() override
	{
		ScreenTest::SetUp();
		fTarget = new ProbeView(BRect(0, 0, 4, 4), "target");
		fSlider = new BSlider(BRect(20, 20, 174, 70), "Quality", "Quality",
			new BMessage(kChanged), 1, 100, B_TRIANGLE_THUMB);
		Add(fTarget);
		Add(fSlider);
		Locked([&] {
			fSlider->SetTarget(fTarget);
			fSlider->SetModificationMessage(new BMessage(kMoved));
			fSlider->SetLimitLabels("1%", "100%");
			fSlider->SetHashMarks(B_HASH_MARKS_BOTTOM);
			fSlider->SetHashMarkCount(10);
			fSlider->SetValue(80);
		});
		// Show() puts the gray background behind the views added so far and waits for the window
		// to settle, so each test starts from a drawn slider at 80.
		Show();
	}

	int32 Value()
	{
		int32 value = 0;
		Locked([&] { value = fSlider->Value(); });
		return value;
	}

	// A point of the slider's bar in window coordinates, at the given value's place.
	BPoint BarPoint(float position)
	{
		BRect bar;
		Locked([&] { bar = fSlider->BarFrame(); });
		// BarFrame() is in the slider's own coordinates, and the 20s are the slider's left and top
		// in the window. The position is a fraction from 0 to 1, not a slider value.
		return BPoint(20 + bar.left + position * (bar.right - bar.left),
			20 + (bar.top + bar.bottom) / 2);
	}

	// Reads the received messages without taking the window lock, so call it after Idle(), when
	// the window has handled its input.
	int Count(uint32 what) const
	{
		int count = 0;
		for (const BMessage& message : fTarget->received)
			count += message.what == what;
		return count;
	}

	ProbeView* fTarget = nullptr;
	BSlider* fSlider = nullptr;
};

TEST_F(SliderTest, ValuesStayInsideTheRange)
{
	struct Case {
		int32 set;
		int32 expected;
	};
	const Case cases[] = {{80, 80}, {0, 1}, {-5, 1}, {101, 100}, {500, 100}, {1, 1}, {100, 100}};
	for (const Case& c : cases) {
		Locked([&] { fSlider->SetValue(c.set); });
		EXPECT_EQ(Value(), c.expected) << c.set;
	}
	Locked([&] {
		// Halfway is 1 + 49.5 = 50.5, which rounds up to 51. Narrowing the limits to 10 to 20 then
		// pulls that 51 down to 20.
		fSlider->SetPosition(0.5f);
		EXPECT_EQ(fSlider->Value(), 51) << "1 + 0.5 * 99, rounded";
		fSlider->SetLimits(10, 20);
		EXPECT_EQ(fSlider->Value(), 20);
	});
}

TEST_F(SliderTest, DraggingTheThumbFollowsThePointerAndInvokesOnRelease)
{
	BRect thumb;
	Locked([&] { thumb = fSlider->ThumbFrame(); });
	// Two pixels above the thumb's bottom edge, at its middle, where the triangle is wide.
	const BPoint grab(20 + (thumb.left + thumb.right) / 2, 20 + thumb.bottom - 2);
	fScreen.MouseDown(fWindow, grab);
	fScreen.MouseMove(fWindow, BPoint(grab.x - 30, grab.y + 40));
	Idle();
	EXPECT_LT(Value(), 80);
	EXPECT_GT(Count(kMoved), 0) << "the modification message while dragging";
	EXPECT_EQ(Count(kChanged), 0) << "the message only when let go";
	// Far past the right end, outside the view: the maximum.
	fScreen.MouseMove(fWindow, BPoint(grab.x + 400, grab.y));
	fScreen.MouseUp(fWindow, BPoint(grab.x + 400, grab.y));
	Idle();
	EXPECT_EQ(Value(), 100);
	// Fatal on failure, because back() below needs a message to be there, and it must be the one
	// sent on release.
	ASSERT_EQ(Count(kChanged), 1);
	int32 sent = 0;
	EXPECT_EQ(fTarget->received.back().FindInt32("be:value", &sent), B_OK);
	EXPECT_EQ(sent, 100);
}

TEST_F(SliderTest, AClickOnTheBarMovesTheThumbThere)
{
	fScreen.Click(fWindow, BarPoint(0.25f));
	Idle();
	// A quarter of the way is 25.75, so 25 and 26 both pass; the click lands on a pixel, not on an
	// exact value.
	EXPECT_NEAR(Value(), 1 + 0.25 * 99, 1);
	fScreen.Click(fWindow, BarPoint(0));
	Idle();
	EXPECT_EQ(Value(), 1);
	EXPECT_EQ(Count(kChanged), 2);
}

TEST_F(SliderTest, ArrowKeysHomeAndEnd)
{
	// Keys go to the view with the focus. The target view is not navigable, so Tab lands on the
	// slider.
	fScreen.PressKey(fWindow, B_TAB);
	Idle();
	struct Case {
		char key;
		int32 expected;
	};
	// Each row starts from the value the row before left, so their order matters.
	const Case cases[] = {{B_RIGHT_ARROW, 81}, {B_UP_ARROW, 82}, {B_LEFT_ARROW, 81},
		{B_DOWN_ARROW, 80}, {B_END, 100}, {B_RIGHT_ARROW, 100}, {B_HOME, 1}, {B_LEFT_ARROW, 1}};
	for (const Case& c : cases) {
		fScreen.PressKey(fWindow, c.key);
		Idle();
		EXPECT_EQ(Value(), c.expected) << int(c.key);
	}
	// Eight keys less two that met a limit: Right at 100 and Left at 1 send nothing.
	EXPECT_EQ(Count(kChanged), 6) << "every key that changed the value";
}

TEST_F(SliderTest, ADisabledSliderTakesNoInput)
{
	Locked([&] { fSlider->SetEnabled(false); });
	fScreen.Click(fWindow, BarPoint(0.1f));
	fScreen.PressKey(fWindow, B_TAB);
	// Home would set the value to 1 if the slider had taken the focus from Tab.
	fScreen.PressKey(fWindow, B_HOME);
	Idle();
	EXPECT_EQ(Value(), 80);
	EXPECT_EQ(Count(kChanged), 0);
	Locked([&] { EXPECT_FALSE(fSlider->IsFocus()); });
}

TEST_F(SliderTest, DrawsItsHashMarksAndAThumbAtItsValue)
{
	BRect hashes;
	BRect thumb;
	Locked([&] {
		hashes = fSlider->HashMarksFrame();
		thumb = fSlider->ThumbFrame();
	});
	// Ten ticks from the bar's left end to its right end, on the hash marks' first row.
	const float row = 20 + hashes.top + 1;
	int ticks = 0;
	bool inTick = false;
	// Starts one column before the marks, so that a tick on the very edge still counts as a change
	// from light to dark.
	for (float x = 20 + hashes.left - 1; x <= 20 + hashes.right + 1; x++) {
		const rgb_color c = Pixel(x, row);
		const bool dark = c.red < 150;
		// Only where the thumb does not cover the row.
		if (x >= 20 + thumb.left && x <= 20 + thumb.right)
			continue;
		// A tick is counted at its first dark column only, however wide it is drawn.
		if (dark && !inTick)
			ticks++;
		inTick = dark;
	}
	// The thumb may hide up to two of the ten marks.
	EXPECT_GE(ticks, 8);
	EXPECT_LE(ticks, 10);
	// The thumb at 80 sits at 80 % along the bar: found by its pixels, the triangle's base a
	// dark run below the bar far wider than a hash mark.
	BRect bar;
	Locked([&] { bar = fSlider->BarFrame(); });
	// The range starts at 1, so 80 lies (80 - 1) / (100 - 1) of the way along, about 0.798.
	const float expected = bar.left + (79.0f / 99.0f) * (bar.right - bar.left);
	float baseLeft = -1;
	float baseRight = -1;
	for (float y = 20 + bar.bottom + 1; y <= 20 + bar.bottom + 16 && baseLeft < 0; y++) {
		float runStart = -1;
		for (float x = 20 + bar.left - 8; x <= 20 + bar.right + 9; x++) {
			// The last column always counts as light, which closes a run that reaches the end of
			// the row.
			const bool dark = x <= 20 + bar.right + 8 && Pixel(x, y).red < 150;
			if (dark && runStart < 0)
				runStart = x;
			if (!dark && runStart >= 0) {
				// Here x is the first light column after the run, so a run from 100 with x at 112
				// is 12 wide and ends at 111. Narrower runs are hash marks and are dropped.
				if (x - runStart >= 9) {
					// Back to the slider's coordinates, to compare with BarFrame() and
					// ThumbFrame(). A value of 0 or more also ends the outer loop, as the break
					// leaves only the inner one.
					baseLeft = runStart - 20;
					baseRight = x - 1 - 20;
					break;
				}
				runStart = -1;
			}
		}
	}
	ASSERT_GE(baseLeft, 0) << "no thumb drawn below the bar";
	EXPECT_NEAR((baseLeft + baseRight) / 2, expected, 1);
	// BRect's Width() is right minus left, one less than the columns covered, hence the 1 added on
	// both sides.
	EXPECT_NEAR(baseRight - baseLeft + 1, thumb.Width() + 1, 1);
}

class StatusBarTest : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		fBar = new BStatusBar(BRect(10, 10, 160, 30), "mStatus", "Progress:");
		Add(fBar);
		Show();
	}

	// The bar's fill ends where the blue ends, along the bar's middle row (window x).
	float FillEnd()
	{
		BRect frame;
		Locked([&] { frame = fBar->Frame(); });
		const float row = frame.bottom - 5;
		// Stays -1 when the row has no blue, which the tests read as an empty bar.
		float end = -1;
		for (float x = frame.left; x <= frame.right; x++) {
			if (IsBlue(Pixel(x, row)))
				end = x;
		}
		return end;
	}

	BStatusBar* fBar = nullptr;
};

TEST_F(StatusBarTest, GrowsToFitItsLabelLineAndBar)
{
	BRect frame;
	Locked([&] { frame = fBar->Frame(); });
	font_height height;
	be_plain_font->GetHeight(&height);
	// The frame was given 21 rows; it must hold a line of the plain font and at least 10 rows
	// more, while its corner and width stay as given.
	EXPECT_GE(frame.Height() + 1, height.ascent + height.descent + 10);
	EXPECT_EQ(frame.LeftTop(), BPoint(10, 10));
	EXPECT_EQ(frame.Width(), 150);
}

TEST_F(StatusBarTest, CountsUpToItsMaximumAndResetsEmpty)
{
	EXPECT_LT(FillEnd(), 0) << "empty at first";
	Locked([&] {
		fBar->SetMaxValue(4);
		fBar->Update(1);
		fBar->Update(1);
		EXPECT_EQ(fBar->CurrentValue(), 2);
	});
	Idle();
	const float half = FillEnd();
	// 2 of 4 fills half of the 150-wide frame that starts at x = 10, so the fill ends near 85.
	EXPECT_NEAR(half, 10 + 75, 4);
	Locked([&] {
		// 2 + 5 would be 7, past the maximum of 4.
		fBar->Update(5, "done", "100%");
		EXPECT_EQ(fBar->CurrentValue(), 4) << "kept at the maximum";
		EXPECT_STREQ(fBar->Text(), "done");
		EXPECT_STREQ(fBar->TrailingText(), "100%");
	});
	Idle();
	EXPECT_NEAR(FillEnd(), 158, 2);

	Locked([&] {
		fBar->Reset(nullptr, nullptr);
		EXPECT_EQ(fBar->CurrentValue(), 0);
		// Reset() also drops the maximum of 4 set above and goes back to 100.
		EXPECT_EQ(fBar->MaxValue(), 100);
		EXPECT_STREQ(fBar->Label(), "");
		EXPECT_STREQ(fBar->Text(), "");
		EXPECT_STREQ(fBar->TrailingText(), "");
	});
	Idle();
	EXPECT_LT(FillEnd(), 0);
}

// Counted on a frame at a time, the bar redraws only what moved: it ends as the whole bar drawn
// afresh, going up and coming back down.
TEST_F(StatusBarTest, ABarRedrawnWhereItMovedIsTheWholeBarDrawn)
{
	BRect frame;
	Locked([&] { frame = fBar->Frame(); });
	const auto pixels = [&] {
		std::vector<rgb_color> all;
		for (float y = frame.top; y <= frame.bottom; y++) {
			for (float x = frame.left; x <= frame.right; x++)
				all.push_back(Pixel(x, y));
		}
		return all;
	};
	const auto same = [](const std::vector<rgb_color>& a, const std::vector<rgb_color>& b) {
		// The sizes are compared first because this form of std::equal reads as many elements from
		// b as a has.
		return a.size() == b.size()
			&& std::equal(a.begin(), a.end(), b.begin(), [](rgb_color p, rgb_color q) {
				   return p.red == q.red && p.green == q.green && p.blue == q.blue;
			   });
	};
	Locked([&] { fBar->SetMaxValue(97); });
	// The running values are 1, 2, 5, 6, 13, 14, 54, 41, 11 and 13, all within 0 to 97.
	for (const float step : {1.0f, 1.0f, 3.0f, 1.0f, 7.0f, 1.0f, 40.0f, -13.0f, -30.0f, 2.0f}) {
		SCOPED_TRACE(step);
		Locked([&] { fBar->Update(step); });
		Idle();
		const std::vector<rgb_color> updated = pixels();
		// Redraws the whole bar at the same value, as the reference for the pixels saved just
		// before.
		Locked([&] { fBar->Invalidate(); });
		Idle();
		EXPECT_TRUE(same(updated, pixels()));
	}
}

TEST_F(StatusBarTest, AnUpdateByAThreadHoldingTheLockReachesTheScreenAtOnce)
{
	// A long job holds the window for its whole length; its progress must still be seen.
	ASSERT_TRUE(fWindow->Lock());
	fBar->SetMaxValue(2);
	// The window's thread cannot draw while this one holds the lock, so the update itself must
	// reach the screen. Calling Idle() here would defeat the test.
	fBar->Update(1);
	// FillEnd() locks the window again, which the thread already holding the lock may do; its
	// unlock leaves the outer lock in place.
	const float during = FillEnd();
	fBar->Update(1);
	const float end = FillEnd();
	fWindow->Unlock();
	EXPECT_NEAR(during, 10 + 75, 4);
	EXPECT_NEAR(end, 158, 2);
}

}  // namespace
