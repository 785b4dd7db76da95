// Text fields on the in-memory screen: focus and Tab order, typing and editing keys, disallowed
// characters, the mouse, the clipboard, a disabled field, the caret, horizontal scrolling, the
// control's messages, and the labels of the main window's fields.
#include "ScreenTest.h"

#include <Looper.h>
#include <TextControl.h>
#include <TextView.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kNavigationBlue = {0, 0, 229, 255};

// The characters the main window's number fields refuse: all of ASCII but the digits.
void DisallowAllButDigits(BTextView* view)
{
	for (uint32 c = 0; c <= 47; c++)
		view->DisallowChar(c);
	for (uint32 c = 58; c <= 127; c++)
		view->DisallowChar(c);
}

// Counts the messages it gets, by what.
class Catcher : public BLooper {
public:
	Catcher() : BLooper("catcher") {}
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard guard(fLock);
		fWhats.push_back(message->what);
	}
	std::vector<uint32> Whats()
	{
		std::lock_guard guard(fLock);
		return fWhats;
	}

private:
	std::mutex fLock;
	std::vector<uint32> fWhats;
};

// Waits up to five seconds, looking every few milliseconds, for what another thread does.
template<typename Predicate>
bool Eventually(Predicate predicate)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (!predicate()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

class TextControlTest : public ScreenTest {
protected:
	// A control of the window, 180 x 21, with its divider at 60.
	BTextControl* AddField(float top, const char* label, const char* text)
	{
		auto* control = new BTextControl(BRect(10, top, 189, top + 20), label, label, text,
			nullptr);
		control->SetDivider(60);
		Add(control);
		return control;
	}

	std::string TextOf(BTextControl* control)
	{
		std::string text;
		Locked([&] { text = control->Text(); });
		return text;
	}

	std::pair<int32, int32> SelectionOf(BTextControl* control)
	{
		int32 start = -1;
		int32 finish = -1;
		Locked([&] { control->TextView()->GetSelection(&start, &finish); });
		return {start, finish};
	}

	bool HasFocus(BTextControl* control)
	{
		bool focus = false;
		Locked([&] { focus = control->TextView()->IsFocus(); });
		return focus;
	}

	// The window's point on the line of text, at the caret position before offset, moved by dx.
	BPoint PointOf(BTextControl* control, int32 offset, float dx = 0)
	{
		BPoint point;
		Locked([&] {
			BTextView* view = control->TextView();
			float height = 0;
			point = view->PointAt(offset, &height);
			point.x += dx;
			point.y += height / 2;
			point = fWindow->ConvertFromScreen(view->ConvertToScreen(point));
		});
		return point;
	}

	void Press(char byte, uint32 modifiers = 0) { fScreen.PressKey(fWindow, byte, modifiers); }

	// The field's frame where its navigation mark shows (the inner border's top edge).
	rgb_color MarkPixel(BTextControl* control)
	{
		BRect frame;
		Locked([&] { frame = control->Frame(); });
		return Pixel(frame.left + 60 + 10, frame.top + 1);
	}
};

}  // namespace

TEST_F(TextControlTest, TabGoesThroughTheFieldsInOrderAndSkipsADisabledOne)
{
	BTextControl* first = AddField(5, "First:", "one");
	BTextControl* disabled = AddField(30, "Off:", "two");
	BTextControl* last = AddField(55, "Last:", "three");
	Locked([&] { disabled->SetEnabled(false); });
	Show();

	Press(B_TAB);
	Idle();
	EXPECT_TRUE(HasFocus(first));
	EXPECT_EQ(SelectionOf(first), std::make_pair(0, 3)) << "a field reached by Tab is selected";
	EXPECT_EQ(MarkPixel(first), kNavigationBlue);
	EXPECT_NE(MarkPixel(last), kNavigationBlue);

	Press(B_TAB);
	Idle();
	EXPECT_TRUE(HasFocus(last)) << "the disabled field is skipped";
	EXPECT_FALSE(HasFocus(first));
	EXPECT_NE(MarkPixel(first), kNavigationBlue) << "the mark goes with the focus";
	EXPECT_EQ(MarkPixel(last), kNavigationBlue);

	Press(B_TAB);
	Idle();
	EXPECT_TRUE(HasFocus(first)) << "round again";
	Press(B_TAB, B_SHIFT_KEY);
	Idle();
	EXPECT_TRUE(HasFocus(last)) << "Shift-Tab goes back";

	// Enabled again, it takes its place in the order.
	Locked([&] { disabled->SetEnabled(true); });
	Press(B_TAB, B_SHIFT_KEY);
	Idle();
	EXPECT_TRUE(HasFocus(disabled));
}

TEST_F(TextControlTest, EditingKeysAndTyping)
{
	struct Step {
		const char* type;  // typed text, or NULL for the key
		char key;
		uint32 modifiers;
	};
	auto type = [](const char* text) { return Step{text, 0, 0}; };
	auto key = [](char byte, uint32 modifiers = 0) { return Step{nullptr, byte, modifiers}; };
	struct Case {
		const char* what;
		const char* initial;
		std::vector<Step> steps;
		const char* text;
		int32 selectionStart;
		int32 selectionEnd;
	};
	const Case cases[] = {
		{"typing replaces the selection Tab made", "768", {type("1024")}, "1024", 4, 4},
		{"Backspace at the end", "768", {key(B_END), key(B_BACKSPACE)}, "76", 2, 2},
		{"Delete at the start", "768", {key(B_HOME), key(B_DELETE)}, "68", 0, 0},
		{"Backspace at the start does nothing", "ab", {key(B_HOME), key(B_BACKSPACE)}, "ab", 0,
			0},
		{"Delete at the end does nothing", "ab", {key(B_END), key(B_DELETE)}, "ab", 2, 2},
		{"typing at the caret", "ac", {key(B_HOME), key(B_RIGHT_ARROW), type("b")}, "abc", 2, 2},
		{"Shift-Right selects, typing replaces", "abc",
			{key(B_HOME), key(B_RIGHT_ARROW), key(B_RIGHT_ARROW, B_SHIFT_KEY), type("X")}, "aXc",
			2, 2},
		{"Shift-Left twice, Backspace", "abc",
			{key(B_END), key(B_LEFT_ARROW, B_SHIFT_KEY), key(B_LEFT_ARROW, B_SHIFT_KEY),
				key(B_BACKSPACE)}, "a", 1, 1},
		{"Shift-Home selects to the start", "abc", {key(B_END), key(B_HOME, B_SHIFT_KEY)}, "abc",
			0, 3},
		{"Shift-End selects to the end", "abc",
			{key(B_HOME), key(B_RIGHT_ARROW), key(B_END, B_SHIFT_KEY)}, "abc", 1, 3},
		{"Left ends a selection at its start", "abcd",
			{key(B_LEFT_ARROW), type("x")}, "xabcd", 1, 1},
		{"Right ends a selection at its end", "abcd",
			{key(B_RIGHT_ARROW), type("x")}, "abcdx", 5, 5},
		{"Command-A selects all", "abcd", {key(B_END), key('a', B_COMMAND_KEY)}, "abcd", 0, 4},
		{"a character of two bytes is one step", "h\xc3\xa9llo",
			{key(B_HOME), key(B_RIGHT_ARROW), key(B_RIGHT_ARROW), key(B_BACKSPACE)}, "hllo", 1,
			1},
		{"Delete takes a whole character", "h\xc3\xa9llo",
			{key(B_HOME), key(B_RIGHT_ARROW), key(B_DELETE)}, "hllo", 1, 1},
		{"a key of several bytes is one character", "ab",
			{key(B_END), type("\xe2\x82\xac"), key(B_LEFT_ARROW), type("-")}, "ab-\xe2\x82\xac",
			3, 3},
		{"Enter, Escape and control keys are not text", "ab",
			{key(B_END), key(B_ENTER), key(B_ESCAPE), key(B_INSERT), key(B_PAGE_UP),
				key(B_UP_ARROW)}, "ab", 0, 2},
		{"Command with another letter types nothing", "ab",
			{key(B_END), key('q', B_COMMAND_KEY)}, "ab", 2, 2},
	};
	BTextControl* field = AddField(5, "Field:", "");
	Show();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		Locked([&] {
			field->SetText(c.initial);
			field->MakeFocus(false);
		});
		Press(B_TAB);
		for (const Step& step : c.steps) {
			if (step.type != nullptr)
				fScreen.KeyDown(fWindow, step.type);
			else
				Press(step.key, step.modifiers);
		}
		Idle();
		EXPECT_EQ(TextOf(field), c.text);
		EXPECT_EQ(SelectionOf(field), std::make_pair(c.selectionStart, c.selectionEnd));
	}
}

TEST_F(TextControlTest, DisallowedCharactersAreRefusedTypedPastedAndInserted)
{
	BTextControl* width = AddField(5, "Width:", "");
	BTextControl* next = AddField(30, "Next:", "");
	Locked([&] { DisallowAllButDigits(width->TextView()); });
	Show();
	Press(B_TAB);
	ASSERT_EQ(fScreen.Type(fWindow, "1a2-3. 4"), B_OK);
	Idle();
	EXPECT_EQ(TextOf(width), "1234");

	fScreen.SetClipboardText("12a3");
	Press('v', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(TextOf(width), "1234123");

	// Keys are not characters: they still work.
	Press(B_BACKSPACE);
	Press(B_HOME);
	Press(B_DELETE);
	Press(B_RIGHT_ARROW);
	fScreen.Type(fWindow, "9");
	Idle();
	EXPECT_EQ(TextOf(width), "293412");
	Press(B_TAB);
	Idle();
	EXPECT_TRUE(HasFocus(next));

	// Codes from 128 up are kept; AllowChar() lets one back in; SetText() takes what it is given.
	Locked([&] {
		BTextView* view = width->TextView();
		view->SetText("");
		view->Insert("5\xc3\xa9x");
		EXPECT_STREQ(view->Text(), "5\xc3\xa9");
		view->AllowChar('x');
		view->Insert("x-");
		EXPECT_STREQ(view->Text(), "5\xc3\xa9x");
		view->SetText("a-1");
		EXPECT_STREQ(view->Text(), "a-1");
	});
}

TEST_F(TextControlTest, CutCopyAndPasteGoThroughTheScreensClipboard)
{
	BTextControl* field = AddField(5, "Field:", "hello world");
	Show();
	// A double-click selects the word.
	const BPoint onWorld = PointOf(field, 8);
	fScreen.Click(fWindow, onWorld, 1);
	fScreen.Click(fWindow, onWorld, 2);
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(6, 11));
	Press('c', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(fScreen.ClipboardText(), "world");
	EXPECT_EQ(TextOf(field), "hello world");

	Press(B_LEFT_ARROW, B_SHIFT_KEY);
	Press('x', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(fScreen.ClipboardText(), "worl");
	EXPECT_EQ(TextOf(field), "hello d");

	Press(B_HOME);
	Press('v', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(TextOf(field), "worlhello d");
	EXPECT_EQ(SelectionOf(field), std::make_pair(4, 4)) << "the caret after what was pasted";

	// What another program copied; a line break cannot be part of one line.
	fScreen.SetClipboardText("two\nlines");
	Press('a', B_COMMAND_KEY);
	Press('v', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(TextOf(field), "two lines");

	// Copying nothing leaves the clipboard alone.
	Press(B_END);
	Press('c', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(fScreen.ClipboardText(), "two\nlines");
}

TEST_F(TextControlTest, TheMouseSetsTheCaretAndSelects)
{
	BTextControl* field = AddField(5, "Field:", "0123456789 abc");
	Show();
	struct Click {
		int32 offset;
		float dx;
		int32 caret;
	};
	// Halfway across a digit is about 3.5 pixels in this font; the caret goes to the nearer side.
	const Click clicks[] = {
		{0, 0, 0},
		{3, 0, 3},
		{3, 2, 3},
		{3, -2, 3},
		{10, 0, 10},
		{14, 0, 14},
		{14, 4, 14},  // past the end of the text
		{0, -1, 0},   // in the margin before it
	};
	for (const Click& click : clicks) {
		SCOPED_TRACE("offset " + std::to_string(click.offset) + " dx "
			+ std::to_string(click.dx));
		fScreen.Click(fWindow, PointOf(field, click.offset, click.dx));
		Idle();
		EXPECT_EQ(SelectionOf(field), std::make_pair(click.caret, click.caret));
	}
	EXPECT_TRUE(HasFocus(field)) << "a click focuses the field";

	fScreen.DragMouse(fWindow, PointOf(field, 2), PointOf(field, 6));
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(2, 6));
	fScreen.DragMouse(fWindow, PointOf(field, 6), PointOf(field, 1));
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(1, 6)) << "dragged backwards";

	fScreen.Click(fWindow, PointOf(field, 4));
	fScreen.Click(fWindow, PointOf(field, 8), 1, B_SHIFT_KEY);
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(4, 8)) << "Shift-click extends";
	fScreen.Click(fWindow, PointOf(field, 2), 1, B_SHIFT_KEY);
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(2, 4)) << "from where the first click was";

	// A double-click selects a word, spaces or one mark, and a drag after it goes by words.
	fScreen.Click(fWindow, PointOf(field, 12));
	fScreen.Click(fWindow, PointOf(field, 12), 2);
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(11, 14));
	fScreen.Click(fWindow, PointOf(field, 5));
	fScreen.MouseDown(fWindow, PointOf(field, 5), B_PRIMARY_MOUSE_BUTTON, 2);
	fScreen.MouseMove(fWindow, PointOf(field, 12));
	fScreen.MouseUp(fWindow, PointOf(field, 12));
	Idle();
	EXPECT_EQ(SelectionOf(field), std::make_pair(0, 14));
}

TEST_F(TextControlTest, ADisabledFieldIgnoresInputAndLooksIt)
{
	BTextControl* field = AddField(5, "Field:", "768");
	Show();
	fScreen.Click(fWindow, PointOf(field, 1));
	Idle();
	ASSERT_TRUE(HasFocus(field));
	Locked([&] { field->SetEnabled(false); });
	Idle();
	EXPECT_FALSE(HasFocus(field)) << "disabling drops the focus";

	fScreen.Click(fWindow, PointOf(field, 1));
	fScreen.Click(fWindow, BPoint(15, 15));  // the label
	fScreen.Type(fWindow, "12");
	Press(B_BACKSPACE);
	Press(B_TAB);
	fScreen.SetClipboardText("5");
	Press('v', B_COMMAND_KEY);
	Idle();
	EXPECT_FALSE(HasFocus(field));
	EXPECT_EQ(TextOf(field), "768");
	Locked([&] { EXPECT_FALSE(field->TextView()->IsEditable()); });

	// Gray text on the panel's gray, where it was black on white; the label lighter.
	auto darkest = [&](BRect area) {
		int darkest = 255;
		for (float y = area.top; y <= area.bottom; y++) {
			for (float x = area.left; x <= area.right; x++)
				darkest = std::min(darkest, int(Pixel(x, y).red));
		}
		return darkest;
	};
	const BRect text(10 + 60 + 4, 5 + 3, 10 + 60 + 30, 5 + 17);
	const BRect label(10, 5, 10 + 40, 25);
	EXPECT_EQ(Pixel(10 + 60 + 3, 5 + 3), kGray) << "the field's background";
	EXPECT_GE(darkest(text), 100);
	EXPECT_GE(darkest(label), 100);
	Locked([&] { field->SetEnabled(true); });
	Idle();
	EXPECT_EQ(Pixel(10 + 60 + 3, 5 + 3), kWhite);
	EXPECT_LT(darkest(text), 60);
	EXPECT_LT(darkest(label), 60);
}

TEST_F(TextControlTest, TheCaretShowsWhereTheClickPutItAndBlinksOnlyInAFocusedField)
{
	// The caret goes between two spaces, where no letter's ink is near it.
	BTextControl* field = AddField(5, "Field:", "ab    cd");
	BTextControl* other = AddField(30, "Other:", "x");
	Show();
	fScreen.SetActive(fWindow, true);
	const int32 presents = [&] {
		Idle();
		return fScreen.PresentCount(fWindow);
	}();
	// No field has the focus: nothing wakes the window.
	std::this_thread::sleep_for(std::chrono::milliseconds(1200));
	Idle();
	EXPECT_EQ(fScreen.PresentCount(fWindow), presents);

	const BPoint at = PointOf(field, 4);
	fScreen.Click(fWindow, at);
	Idle();
	// The caret is the column at the caret position, from the line's top to its bottom.
	EXPECT_EQ(Pixel(std::floor(at.x), at.y), kBlack);
	EXPECT_EQ(Pixel(std::floor(at.x), at.y - 5), kBlack);
	EXPECT_TRUE(Eventually([&] { return Pixel(std::floor(at.x), at.y) != kBlack; }))
		<< "the caret blinks off";
	EXPECT_TRUE(Eventually([&] { return Pixel(std::floor(at.x), at.y) == kBlack; }))
		<< "and on";

	// Its focus gone, the field's caret stays off and its window sleeps.
	fScreen.Click(fWindow, PointOf(other, 1));
	Idle();
	EXPECT_NE(Pixel(std::floor(at.x), at.y), kBlack);
	Locked([&] { other->TextView()->MakeFocus(false); });
	Idle();
	const int32 after = fScreen.PresentCount(fWindow);
	std::this_thread::sleep_for(std::chrono::milliseconds(1200));
	Idle();
	EXPECT_EQ(fScreen.PresentCount(fWindow), after);

	// In an inactive window no caret is shown.
	fScreen.Click(fWindow, at);
	fScreen.SetActive(fWindow, false);
	Idle();
	EXPECT_NE(Pixel(std::floor(at.x), at.y), kBlack);
}

TEST_F(TextControlTest, TextWiderThanTheFieldScrollsToKeepTheCaretInSight)
{
	const char* kLong = "/boot/home/a/rather/long/path/to/the/movie.avi";
	BTextControl* field = AddField(5, "File:", kLong);
	Show();
	BRect fieldFrame;
	Locked([&] {
		fieldFrame = field->ConvertToParent(field->TextView()->Frame());
	});
	auto caretVisible = [&](int32 offset) {
		const BPoint caret = PointOf(field, offset);
		return caret.x >= fieldFrame.left && caret.x <= fieldFrame.right;
	};
	Press(B_TAB);
	Press(B_END);
	Idle();
	EXPECT_TRUE(caretVisible(int32(strlen(kLong))));
	EXPECT_FALSE(caretVisible(0)) << "the start has scrolled out";

	Press(B_HOME);
	Idle();
	EXPECT_TRUE(caretVisible(0));
	Locked([&] { EXPECT_EQ(field->TextView()->Bounds().left, 0); });

	// Deleting from the end brings the text back: no room is left empty after it.
	Press(B_END);
	for (int i = 0; i < 40; i++)
		Press(B_BACKSPACE);
	Idle();
	Locked([&] { EXPECT_EQ(field->TextView()->Bounds().left, 0); });
	EXPECT_TRUE(caretVisible(0));
}

TEST_F(TextControlTest, TheMessageGoesOnEnterOrFocusLossAfterAChange)
{
	auto* catcher = new Catcher;
	ASSERT_GT(catcher->Run(), 0);
	BTextControl* field = AddField(5, "Field:", "25");
	BTextControl* silent = AddField(30, "Silent:", "576");
	Locked([&] {
		field->SetMessage(new BMessage('Invk'));
		field->SetModificationMessage(new BMessage('Modf'));
		field->SetTarget(catcher);
		silent->SetTarget(catcher);
	});
	Show();

	Press(B_TAB);
	Press(B_ENTER);
	Idle();
	EXPECT_TRUE(catcher->Whats().empty()) << "Enter without a change";

	fScreen.Type(fWindow, "30");
	Press(B_ENTER);
	Press(B_ENTER);
	fScreen.Type(fWindow, "4");
	Press(B_TAB);
	// The field without a message, changed and left: nothing is sent, nothing breaks.
	fScreen.Type(fWindow, "1");
	Press(B_ENTER);
	Press(B_TAB);
	Locked([&] { field->SetText("12"); });
	Idle();
	BMessenger(catcher).SendMessage('Last');
	ASSERT_TRUE(Eventually([&] {
		return !catcher->Whats().empty() && catcher->Whats().back() == 'Last';
	}));
	EXPECT_EQ(catcher->Whats(),
		(std::vector<uint32>{'Modf', 'Invk', 'Modf', 'Invk', 'Last'}));
	EXPECT_EQ(TextOf(silent), "1");
	ASSERT_TRUE(catcher->Lock());
	catcher->Quit();
}

TEST_F(TextControlTest, AReadOnlyViewIsSelectedAndCopiedButNotChanged)
{
	auto* view = new BTextView(BRect(10, 10, 150, 30), "read only", BRect(2, 0, 138, 20),
		B_FOLLOW_NONE, B_WILL_DRAW);
	Locked([&] {
		view->SetText("fixed");
		view->MakeEditable(false);
	});
	Add(view);
	Show();
	fScreen.Click(fWindow, BPoint(20, 20));
	fScreen.Type(fWindow, "xy");
	Press(B_BACKSPACE);
	fScreen.SetClipboardText("pasted");
	Press('v', B_COMMAND_KEY);
	Press('a', B_COMMAND_KEY);
	Press('x', B_COMMAND_KEY);
	Idle();
	Locked([&] { EXPECT_STREQ(view->Text(), "fixed"); });
	EXPECT_EQ(fScreen.ClipboardText(), "pasted") << "cutting takes nothing from it";
	int ink = 0;
	int darkest = 255;
	for (float y = 10; y <= 30; y++) {
		for (float x = 12; x <= 60; x++) {
			const int red = Pixel(x, y).red;
			ink += red < 160;  // darker than the selection behind it
			darkest = std::min(darkest, red);
		}
	}
	EXPECT_GT(ink, 20) << "the text is drawn";
	EXPECT_GE(darkest, 100) << "in gray";
	Press('c', B_COMMAND_KEY);
	Idle();
	EXPECT_EQ(fScreen.ClipboardText(), "fixed");
}

TEST_F(TextControlTest, DroppedTextGoesWhereItIsDroppedWithoutDisallowedCharacters)
{
	BTextControl* field = AddField(5, "Field:", "1256");
	Locked([&] { DisallowAllButDigits(field->TextView()); });
	Show();
	ASSERT_EQ(fScreen.DropText(fWindow, PointOf(field, 2), "3x4"), B_OK);
	Idle();
	EXPECT_EQ(TextOf(field), "123456");
}

// Text fields at the frames and dividers of the main window's four: each label fits before its
// field in the font it is drawn in, and no label's ink reaches the field. (The window's own
// fields are looked at by the application's tests.)
TEST(TextControlLabels, TheMainWindowsLabelsFitBeforeTheirDividers)
{
	MemoryDisplay screen;
	screen.Install();
	BWindow* window = new BWindow(BRect(50, 50, 748, 459), "labels", B_TITLED_WINDOW,
		B_NOT_RESIZABLE);
	auto* background = new BView(window->Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewColor(216, 216, 216);
	window->AddChild(background);
	// The format box's and the output box's insides, where the fields are.
	auto* format = new BView(BRect(10, 289, 349, 399), "format", B_FOLLOW_NONE, B_WILL_DRAW);
	auto* output = new BView(BRect(359, 289, 689, 399), "output", B_FOLLOW_NONE, B_WILL_DRAW);
	format->SetViewColor(216, 216, 216);
	output->SetViewColor(216, 216, 216);
	background->AddChild(format);
	background->AddChild(output);

	struct Field {
		BView* parent;
		BRect frame;
		const char* label;
		const char* text;
		float offset;
		BTextControl* control = nullptr;
	};
	Field fields[] = {
		{format, BRect(10, 80, 108, 100), "Width:", "768", -5},
		{format, BRect(118, 80, 221, 100), "Height:", "576", -5},
		{format, BRect(231, 80, 329, 100), "FPS:", "25", -10},
		{output, BRect(10, 20, 320, 40), "Output File:", "/boot/home/test.avi", -90},
	};
	for (Field& field : fields) {
		field.control = new BTextControl(field.frame, field.label, field.label, field.text,
			nullptr, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
		field.parent->AddChild(field.control);
		EXPECT_EQ(field.control->Divider(), field.frame.Width() / 2) << field.label;
		field.control->SetDivider(field.control->Divider() + field.offset);
	}
	window->Show();
	ASSERT_EQ(screen.WaitForIdle(window), B_OK);

	ASSERT_TRUE(window->Lock());
	for (const Field& field : fields) {
		SCOPED_TRACE(field.label);
		BFont font;
		field.control->GetFont(&font);
		const float divider = field.control->Divider();
		EXPECT_LE(font.StringWidth(field.label) + 2, std::floor(divider));
		EXPECT_GE(font.Size(), 9);
		std::printf("%-13s divider %5.1f, label %4.1f px wide at %4.1f px\n", field.label,
			divider, font.StringWidth(field.label), font.Size());
		const BRect frame = field.control->ConvertToScreen(field.control->Bounds());
		const BRect inWindow = window->ConvertFromScreen(frame);
		// The label's ink: some, and none in the two columns before the field.
		int ink = 0;
		int late = 0;
		for (float y = inWindow.top; y <= inWindow.bottom; y++) {
			for (float x = inWindow.left; x < inWindow.left + std::floor(divider); x++) {
				const bool dark = screen.PixelAt(window, BPoint(x, y)).red < 160;
				ink += dark;
				late += dark && x >= inWindow.left + std::floor(divider) - 2;
			}
		}
		EXPECT_GT(ink, 20) << "the label is drawn";
		EXPECT_EQ(late, 0) << "the label keeps off the field";
		EXPECT_STREQ(field.control->Text(), field.text);
	}
	window->Unlock();
	if (window->Lock())
		window->Quit();
}
