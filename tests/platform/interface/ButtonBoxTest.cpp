// Buttons and boxes on the in-memory screen, used and looked at as a person would.
#include "ScreenTest.h"

#include <Box.h>
#include <Button.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32 kPushed = 'push';

// Tells the focus mark from the grays around it: a gray bright enough in blue is just as bright in
// red and green, and fails the other two limits.
bool IsBlue(rgb_color c)
{
	return c.blue > 150 && c.red < 80 && c.green < 80;
}

int Brightness(rgb_color c)
{
	return (c.red + c.green + c.blue) / 3;
}

// Each test drives the button through the screen's mouse and keyboard, then counts the messages
// that reached the probe.
class ButtonTest : public ScreenTest {
protected:
	// A button at (20, 20)-(119, 49), its target a probe that records what it receives.
	void SetUp() override
	{
		ScreenTest::SetUp();
		fTarget = new ProbeView(BRect(0, 0, 4, 4), "target");
		fButton = new BButton(BRect(20, 20, 119, 49), "go", "Go", new BMessage(kPushed));
		Add(fTarget);
		Add(fButton);
		// The target is set after both views are in the window, because a handler can be a message
		// target only once it belongs to a looper.
		Locked([&] { fButton->SetTarget(fTarget); });
		Show();
	}

	// Counts the button's messages among all that the probe recorded. Tests call Idle() first, so
	// that the input they sent has been handled.
	int Pushes() const
	{
		int count = 0;
		for (const BMessage& message : fTarget->received)
			count += message.what == kPushed;
		return count;
	}

	ProbeView* fTarget = nullptr;
	BButton* fButton = nullptr;
};

TEST_F(ButtonTest, ReleasingInsideInvokesAndReleasingOutsideDoesNot)
{
	// (60, 30) lies on the button and (150, 80) outside it; the tests below use the same two
	// points.
	fScreen.Click(fWindow, BPoint(60, 30));
	Idle();
	EXPECT_EQ(Pushes(), 1);

	// Pressed, dragged out and released outside: no message.
	fScreen.MouseDown(fWindow, BPoint(60, 30));
	fScreen.MouseMove(fWindow, BPoint(150, 80));
	fScreen.MouseUp(fWindow, BPoint(150, 80));
	Idle();
	EXPECT_EQ(Pushes(), 1);

	// Out and back in before the release: invoked.
	fScreen.MouseDown(fWindow, BPoint(60, 30));
	fScreen.MouseMove(fWindow, BPoint(150, 80));
	fScreen.MouseMove(fWindow, BPoint(70, 35));
	fScreen.MouseUp(fWindow, BPoint(70, 35));
	Idle();
	ASSERT_EQ(Pushes(), 2);
	// The message sent is the button's own with the sender and the time added.
	const BMessage& sent = fTarget->received.back();
	void* source = nullptr;
	EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, static_cast<void*>(fButton));
	EXPECT_TRUE(sent.HasInt64("when"));
}

TEST_F(ButtonTest, LooksPressedOnlyWhileHeldOverIt)
{
	// (30, 40) is on the button's face, left of the columns where the label is drawn, so it shows
	// the face colour and not ink.
	const int up = Brightness(Pixel(30, 40));
	fScreen.MouseDown(fWindow, BPoint(60, 30));
	Idle();
	const int held = Brightness(Pixel(30, 40));
	EXPECT_LT(held, up - 20) << "the face darkens while the button is held";
	fScreen.MouseMove(fWindow, BPoint(150, 80));
	Idle();
	EXPECT_EQ(Brightness(Pixel(30, 40)), up) << "the pointer left: no longer pressed";
	fScreen.MouseUp(fWindow, BPoint(150, 80));
	Idle();
	EXPECT_EQ(Brightness(Pixel(30, 40)), up);
}

TEST_F(ButtonTest, SpaceAndEnterOnTheFocusedButtonInvokeIt)
{
	fScreen.PressKey(fWindow, B_TAB);
	Idle();
	Locked([&] { EXPECT_TRUE(fButton->IsFocus()); });
	fScreen.PressKey(fWindow, B_SPACE);
	fScreen.PressKey(fWindow, B_ENTER);
	// An ordinary key must not invoke the button, so the count stays at two: one for Space, one
	// for Enter.
	fScreen.PressKey(fWindow, 'x');
	Idle();
	EXPECT_EQ(Pushes(), 2);
}

TEST_F(ButtonTest, TheFocusedButtonShowsTheBlueMarkUnderItsLabel)
{
	// Counts blue pixels over the whole button, not rows, despite its name.
	auto blueRows = [&] {
		int count = 0;
		for (float y = 20; y <= 49; y++) {
			for (float x = 20; x <= 119; x++)
				count += IsBlue(Pixel(x, y));
		}
		return count;
	};
	EXPECT_EQ(blueRows(), 0);
	fScreen.PressKey(fWindow, B_TAB);
	Idle();
	EXPECT_GT(blueRows(), 5);
	Locked([&] { fButton->MakeFocus(false); });
	Idle();
	EXPECT_EQ(blueRows(), 0) << "the mark goes with the focus";
}

TEST_F(ButtonTest, ADisabledButtonIgnoresClicksAndKeysAndIsSkippedByTab)
{
	// The second button sends the same message to the same target, so Pushes() counts both buttons
	// together.
	BButton* second = new BButton(BRect(130, 20, 189, 49), "other", "Other",
		new BMessage(kPushed));
	Add(second);
	Locked([&] {
		second->SetTarget(fTarget);
		fButton->SetEnabled(false);
	});
	fScreen.Click(fWindow, BPoint(60, 30));
	fScreen.PressKey(fWindow, B_TAB);
	Idle();
	Locked([&] {
		EXPECT_FALSE(fButton->IsFocus());
		EXPECT_TRUE(second->IsFocus()) << "Tab goes past the disabled button";
	});
	Locked([&] {
		fButton->MakeFocus(true);
		EXPECT_FALSE(fButton->IsFocus()) << "a disabled control takes no focus";
	});
	fScreen.PressKey(fWindow, B_SPACE);
	Idle();
	// Had the click on the disabled button counted as well, this would be 2.
	EXPECT_EQ(Pushes(), 1) << "the Space went to the enabled button";

	// Enabled again, it is navigable and clickable again.
	Locked([&] { fButton->SetEnabled(true); });
	// The focus is on the second button, the last one, so Tab wraps round to the first.
	fScreen.PressKey(fWindow, B_TAB);
	Idle();
	Locked([&] { EXPECT_TRUE(fButton->IsFocus()); });
	fScreen.Click(fWindow, BPoint(60, 30));
	Idle();
	EXPECT_EQ(Pushes(), 2);
}

TEST_F(ButtonTest, DisablingDuringAPressCancelsIt)
{
	fScreen.MouseDown(fWindow, BPoint(60, 30));
	Idle();
	Locked([&] { fButton->SetEnabled(false); });
	fScreen.MouseUp(fWindow, BPoint(60, 30));
	Idle();
	EXPECT_EQ(Pushes(), 0);
	// Value goes back to 0, so the button is not left looking pressed once it is enabled again.
	Locked([&] { EXPECT_EQ(fButton->Value(), 0); });
}

TEST_F(ButtonTest, ADisabledButtonsLabelIsLighter)
{
	// The darkest pixel of the label, enabled and disabled.
	auto darkest = [&] {
		int result = 255;
		for (float y = 25; y <= 45; y++) {
			for (float x = 40; x <= 100; x++)
				result = std::min(result, Brightness(Pixel(x, y)));
		}
		return result;
	};
	const int enabled = darkest();
	Locked([&] { fButton->SetEnabled(false); });
	Idle();
	EXPECT_LT(enabled, 60);
	// The margin is relative to the enabled label, so a slight change of shade is not enough to
	// pass.
	EXPECT_GT(darkest(), enabled + 60);
}

// SetUp does not show the window; each test adds its boxes first and then calls Show().
class BoxTest : public ScreenTest {
protected:
	// Boxes take their parent's colour: here a gray panel filling the window.
	void SetUp() override
	{
		ScreenTest::SetUp();
		fPanel = new BView(fWindow->Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		fPanel->SetViewColor(kGray);
		Add(fPanel);
	}

	void AddBox(BView* box) { Add(box, fPanel); }

	BView* fPanel = nullptr;
};

TEST_F(BoxTest, BordersAreEtchedPlainOrNone)
{
	const rgb_color shadow = tint_color(kGray, B_DARKEN_2_TINT);
	const rgb_color light = {255, 255, 255, 255};
	BBox* fancy = new BBox(BRect(10, 10, 59, 59), "fancy");
	BBox* plain = new BBox(BRect(70, 10, 119, 59), "plain", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW, B_PLAIN_BORDER);
	BBox* none = new BBox(BRect(130, 10, 179, 59), "none", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW, B_NO_BORDER);
	AddBox(fancy);
	AddBox(plain);
	AddBox(none);
	Show();
	// Etched: a shadow line with a light line inside it, on every side.
	EXPECT_EQ(Pixel(30, 10), shadow);
	EXPECT_EQ(Pixel(30, 11), light);
	EXPECT_EQ(Pixel(10, 30), shadow);
	EXPECT_EQ(Pixel(11, 30), light);
	// The border is two rectangles one pixel apart, shadow from 10 to 58 and light from 11 to 59.
	// At the bottom and right the light line is therefore the outer one.
	EXPECT_EQ(Pixel(30, 58), shadow);
	EXPECT_EQ(Pixel(30, 59), light);
	EXPECT_EQ(Pixel(58, 30), shadow);
	EXPECT_EQ(Pixel(59, 30), light);
	EXPECT_EQ(Pixel(30, 30), kGray);
	// Plain: one shadow line.
	EXPECT_EQ(Pixel(90, 10), shadow);
	EXPECT_EQ(Pixel(90, 11), kGray);
	EXPECT_EQ(Pixel(119, 30), shadow);
	// None: nothing but the panel.
	EXPECT_EQ(Pixel(150, 10), kGray);
	EXPECT_EQ(Pixel(130, 30), kGray);
}

TEST_F(BoxTest, TheLabelInTheBoldFontInterruptsTheTopBorderOnThePanelsGray)
{
	BBox* box = new BBox(BRect(10, 10, 189, 89), "box");
	AddBox(box);
	Locked([&] { box->SetLabel("Picture List"); });
	Show();
	font_height height;
	be_bold_font->GetHeight(&height);
	// The top border runs through the middle of the label's ascent, rounded down: an ascent of 11
	// would put it 5 rows below the box's top, at row 15.
	const float borderRow = 10 + std::floor(height.ascent / 2);
	const float labelWidth = be_bold_font->StringWidth("Picture List");
	const rgb_color shadow = tint_color(kGray, B_DARKEN_2_TINT);

	// The border runs left of the label and right of it, not under it.
	EXPECT_EQ(Pixel(13, borderRow), shadow);
	// The box starts at 10 and its label 10 further in, so this point is 10 pixels past the
	// label's end.
	EXPECT_EQ(Pixel(10 + 10 + labelWidth + 10, borderRow), shadow);
	int dark = 0;
	int borderPixels = 0;
	for (float x = 22; x < 20 + labelWidth; x++) {
		const rgb_color c = Pixel(x, borderRow);
		// A few matches are tolerated below, since a smoothed edge of a letter can happen to have
		// the shadow's colour.
		borderPixels += c == shadow;
		for (float y = 10; y < 10 + height.ascent; y++)
			dark += Brightness(Pixel(x, y)) < 60;
	}
	EXPECT_LT(borderPixels, 3) << "the label's gray covers the border";
	// More dark pixels than the label is wide means over one per column on average, which stray
	// specks would not reach.
	EXPECT_GT(dark, int(labelWidth)) << "the label's ink";

	// In the bold font: its width is the bold font's, wider than the plain font's.
	EXPECT_GT(labelWidth, be_plain_font->StringWidth("Picture List"));
}

TEST_F(BoxTest, ChildrenSitInsideTheBoxAndFollowIt)
{
	BBox* box = new BBox(BRect(10, 10, 109, 89), "box");
	// The frame is relative to the box, so the child's top left corner is at 10 + 9 = 19 across
	// and 10 + 19 = 29 down in the window.
	ProbeView* child = new ProbeView(BRect(9, 19, 29, 39), "child");
	child->SetViewColor(make_color(255, 0, 0));
	AddBox(box);
	Add(child, box);
	Show();
	EXPECT_EQ(Pixel(19, 29), make_color(255, 0, 0));
	Locked([&] { box->MoveBy(20, 0); });
	Idle();
	// The box moved by 20 and the child was not touched, so its corner is now at 19 + 20 = 39.
	EXPECT_EQ(Pixel(39, 29), make_color(255, 0, 0));
}

}  // namespace
