// Input on the in-memory screen: where clicks, moves, keys, wheels, drags and drops arrive.
#include "ScreenTest.h"

#include <Application.h>
#include <InputMessages.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

using ViewInput = ScreenTest;

// Drives windows on an in-memory display with simulated input and checks which view hears of it,
// and in which coordinates. The input tests build a few probe views, show the window, inject
// events through fScreen in window coordinates, let the window go idle and then compare what the
// probes recorded; reading before Idle() could miss events still on their way. The close tests
// install a display of their own and watch its window count while a window refuses, agrees or is
// quit from elsewhere.
TEST_F(ViewInput, ClicksGoToTheFrontmostViewUnderThePointerInItsCoordinates)
{
	ProbeView* left = new ProbeView(BRect(0, 0, 49, 49), "left");
	ProbeView* right = new ProbeView(BRect(50, 0, 99, 49), "right");
	ProbeView* inner = new ProbeView(BRect(10, 10, 19, 19), "inner");
	Add(left);
	Add(right);
	Add(inner, right);
	Show();

	fScreen.Click(fWindow, BPoint(5, 6));
	fScreen.Click(fWindow, BPoint(55, 7));
	// (62, 13) is (12, 13) in right, which begins at x 50, and (2, 3) in inner, which begins at
	// (10, 10) there. The checks below allow right one press, so a click on a child must not reach
	// its parent too.
	fScreen.Click(fWindow, BPoint(62, 13));
	Idle();
	EXPECT_EQ(left->Events("down"), std::vector<std::string>{"down 5,6"});
	EXPECT_EQ(left->Events("up"), std::vector<std::string>{"up 5,6"});
	EXPECT_EQ(right->Events("down"), std::vector<std::string>{"down 5,7"});
	EXPECT_EQ(inner->Events("down"), std::vector<std::string>{"down 2,3"});
}

TEST_F(ViewInput, MovesReportEnteringBeingInsideAndLeaving)
{
	ProbeView* a = new ProbeView(BRect(0, 0, 49, 49), "a");
	ProbeView* b = new ProbeView(BRect(50, 0, 99, 49), "b");
	Add(a);
	Add(b);
	Show();
	fScreen.MouseMove(fWindow, BPoint(10, 10));
	fScreen.MouseMove(fWindow, BPoint(20, 10));
	fScreen.MouseMove(fWindow, BPoint(60, 10));
	Idle();
	// The move that leaves a is still reported to it, with a point past its right edge at 49. For
	// b the same move is the first, at 60 - 50 = 10.
	EXPECT_EQ(a->Events("moved"),
		(std::vector<std::string>{"moved 10,10 entered", "moved 20,10 inside",
			"moved 60,10 exited"}));
	EXPECT_EQ(b->Events("moved"), std::vector<std::string>{"moved 10,10 entered"});
}

TEST_F(ViewInput, ATrackingViewGetsTheMouseUntilTheButtonsAreReleased)
{
	ProbeView* slider = new ProbeView(BRect(0, 0, 49, 49), "slider");
	ProbeView* other = new ProbeView(BRect(50, 0, 99, 49), "other");
	slider->onMouseDown = [](BView* v, BPoint) {
		v->SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	};
	Add(slider);
	Add(other);
	Show();
	fScreen.MouseDown(fWindow, BPoint(10, 10));
	fScreen.MouseMove(fWindow, BPoint(70, 10));
	fScreen.MouseUp(fWindow, BPoint(80, 10));
	// Both releases happen at x 80, but the first belongs to slider, as "up 80,10". Just this
	// second one may reach other, where x is 80 - 50 = 30.
	fScreen.Click(fWindow, BPoint(80, 10));
	Idle();
	EXPECT_EQ(slider->Events("moved 70,10"), std::vector<std::string>{"moved 70,10 outside"});
	EXPECT_EQ(slider->Events("up"), std::vector<std::string>{"up 80,10"});
	EXPECT_TRUE(other->Events("up 30").size() == 1) << "after the release the mouse is free";
	EXPECT_EQ(other->Events("down"), std::vector<std::string>{"down 30,10"});
}

TEST_F(ViewInput, GetMouseReportsThePointerInViewCoordinates)
{
	ProbeView* view = new ProbeView(BRect(20, 10, 69, 49), "view");
	Add(view);
	Show();
	// The button stays down, because GetMouse() is to report it as held. The view begins at (20,
	// 10), so (30, 15) becomes (10, 5).
	fScreen.MouseDown(fWindow, BPoint(30, 15), B_SECONDARY_MOUSE_BUTTON);
	Idle();
	Locked([&] {
		BPoint where;
		uint32 buttons = 0;
		view->GetMouse(&where, &buttons);
		EXPECT_EQ(where, BPoint(10, 5));
		EXPECT_EQ(buttons, uint32(B_SECONDARY_MOUSE_BUTTON));
	});
}

// Builds the tree for the focus tests: box holds first, plain and second, and third is added after
// box, outside it. Neither box nor plain is navigable, so a walk has to go into box, pass over
// plain and come out to third.
class FocusOrder : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		box = new ProbeView(BRect(0, 0, 99, 99), "box", B_WILL_DRAW);
		first = new ProbeView(BRect(0, 0, 9, 9), "first", B_WILL_DRAW | B_NAVIGABLE);
		plain = new ProbeView(BRect(10, 0, 19, 9), "plain", B_WILL_DRAW);
		second = new ProbeView(BRect(20, 0, 29, 9), "second", B_WILL_DRAW | B_NAVIGABLE);
		third = new ProbeView(BRect(30, 30, 39, 39), "third", B_WILL_DRAW | B_NAVIGABLE);
		Add(box);
		Add(first, box);
		Add(plain, box);
		Add(second, box);
		Add(third);
		Show();
	}

	BView* Focus()
	{
		BView* focus = nullptr;
		Locked([&] { focus = fWindow->CurrentFocus(); });
		return focus;
	}

	ProbeView* box;
	ProbeView* first;
	ProbeView* plain;
	ProbeView* second;
	ProbeView* third;
};

TEST_F(FocusOrder, TabAndShiftTabWalkTheNavigableViewsInTreeOrder)
{
	struct Step {
		uint32 modifiers;
		const char* expected;
	} steps[] = {
		{0, "first"}, {0, "second"}, {0, "third"}, {0, "first"},
		{B_SHIFT_KEY, "third"}, {B_SHIFT_KEY, "second"},
	};
	// Each step starts from the focus the last one left. The fourth wraps from third to first, and
	// the fifth, with Shift, wraps back from first to third.
	for (const Step& step : steps) {
		fScreen.PressKey(fWindow, B_TAB, step.modifiers);
		Idle();
		BView* focus = Focus();
		ASSERT_NE(focus, nullptr);
		EXPECT_STREQ(focus->Name(), step.expected);
	}
	EXPECT_EQ(first->Events("focus"), (std::vector<std::string>{"focus on", "focus off",
		"focus on", "focus off"}));
	EXPECT_TRUE(first->Events("key ").empty()) << "Tab is not a key for the focus view";
}

TEST_F(FocusOrder, KeysAndTypedTextGoToTheFocusView)
{
	Locked([&] { second->MakeFocus(); });
	// Three bytes but two characters: the accented e takes two bytes in UTF-8 and must arrive as
	// one key. With the delete key that makes three keys down and three up.
	fScreen.Type(fWindow, "a\xc3\xa9");
	fScreen.PressKey(fWindow, B_DELETE);
	Idle();
	EXPECT_EQ(second->Events("key "),
		(std::vector<std::string>{"key a", "key \xc3\xa9", "key \x7f"}));
	EXPECT_EQ(second->Events("keyup").size(), 3u);
	EXPECT_TRUE(first->Events("key").empty());
	Locked([&] {
		EXPECT_TRUE(second->IsFocus());
		second->MakeFocus(false);
		EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	});
}

TEST_F(FocusOrder, HiddenViewsAreSkipped)
{
	// The first Tab reaches first; the second would stop at second if that were visible, and has
	// to go on to third.
	Locked([&] { second->Hide(); });
	fScreen.PressKey(fWindow, B_TAB);
	fScreen.PressKey(fWindow, B_TAB);
	Idle();
	EXPECT_STREQ(Focus()->Name(), "third");
}

TEST_F(ViewInput, TheWheelGoesToTheViewUnderThePointer)
{
	ProbeView* list = new ProbeView(BRect(0, 0, 49, 49), "list");
	Add(list);
	Show();
	// Wheel() is given no position, so this move decides which view is under the pointer.
	fScreen.MouseMove(fWindow, BPoint(10, 10));
	fScreen.Wheel(fWindow, 0, 2);
	Idle();
	ASSERT_EQ(list->received.size(), 1u);
	EXPECT_EQ(list->received[0].what, uint32(B_MOUSE_WHEEL_CHANGED));
	float delta = 0;
	EXPECT_EQ(list->received[0].FindFloat("be:wheel_delta_y", &delta), B_OK);
	EXPECT_EQ(delta, 2);
}

TEST_F(ViewInput, ADragArrivesAtTheViewUnderTheReleaseWithItsDropPoint)
{
	ProbeView* source = new ProbeView(BRect(0, 0, 49, 49), "source");
	ProbeView* target = new ProbeView(BRect(100, 0, 149, 49), "target");
	source->onMouseDown = [](BView* v, BPoint where) {
		BMessage drag('DRSO');
		drag.AddInt32("index", 3);
		// The outline's corner is put at the press, so it spans (10, 10) to (110, 30). The move to
		// (60, 20) shifts it by (50, 10), which gives the rectangle checked below.
		v->DragMessage(&drag, BRect(0, 0, 100, 20).OffsetToCopy(where));
	};
	Add(source);
	Add(target);
	Show();

	fScreen.MouseDown(fWindow, BPoint(10, 10));
	fScreen.MouseMove(fWindow, BPoint(60, 20));
	Idle();
	// The outline follows the pointer: it started at the press and moved with it.
	EXPECT_EQ(fScreen.DragOutline(fWindow), BRect(60, 20, 160, 40));
	fScreen.MouseMove(fWindow, BPoint(120, 30));
	fScreen.MouseUp(fWindow, BPoint(120, 30));
	Idle();

	EXPECT_FALSE(fScreen.DragOutline(fWindow).IsValid());
	// The view hears of the drag in its own coordinates, 120 - 100 = 20, while the drop point
	// below is in screen coordinates.
	EXPECT_FALSE(target->Events("moved 20,30 entered dragging").empty());
	ASSERT_EQ(target->received.size(), 1u);
	const BMessage& drop = target->received[0];
	EXPECT_EQ(drop.what, uint32('DRSO'));
	EXPECT_TRUE(drop.WasDropped());
	BPoint point;
	ASSERT_EQ(drop.FindPoint("_drop_point_", &point), B_OK);
	// The window is at (100, 50) on the screen.
	EXPECT_EQ(point, BPoint(220, 80));
	int32 index = 0;
	EXPECT_EQ(drop.FindInt32("index", &index), B_OK);
	EXPECT_EQ(index, 3);
	EXPECT_TRUE(source->received.empty());
}

class Drops : public ScreenTest {
protected:
	void SetUp() override
	{
		ScreenTest::SetUp();
		list = new ProbeView(BRect(20, 20, 119, 79), "list");
		Add(list);
		Show();
		folder = testing::TempDir();
		// The names are not in alphabetical order, so a drop that sorted its files would fail the
		// check of their order.
		for (const char* name : {"c.jpg", "a.jpg", "b.png"}) {
			std::ofstream(folder + "/" + name) << name;
			paths.push_back(folder + "/" + name);
		}
	}

	void TearDown() override
	{
		for (const std::string& path : paths)
			std::remove(path.c_str());
		ScreenTest::TearDown();
	}

	ProbeView* list;
	std::string folder;
	std::vector<std::string> paths;
};

TEST_F(Drops, DroppedFilesArriveAsOneMessageWithEveryRefInOrder)
{
	ASSERT_EQ(fScreen.DropFiles(fWindow, BPoint(30, 40), paths), B_OK);
	Idle();
	ASSERT_EQ(list->received.size(), 1u);
	const BMessage& drop = list->received[0];
	EXPECT_EQ(drop.what, uint32(B_SIMPLE_DATA));
	EXPECT_TRUE(drop.WasDropped());
	BPoint point;
	ASSERT_EQ(drop.FindPoint("_drop_point_", &point), B_OK);
	EXPECT_EQ(point, BPoint(130, 90));
	for (size_t i = 0; i < paths.size(); i++) {
		entry_ref ref;
		ASSERT_EQ(drop.FindRef("refs", int32(i), &ref), B_OK);
		EXPECT_EQ(std::string(ref.directory_path()) + "/" + ref.name, paths[i]);
	}
	entry_ref extra;
	// Three paths take the indexes 0 to 2, so a ref at 3 would be one too many.
	EXPECT_EQ(drop.FindRef("refs", 3, &extra), B_BAD_INDEX);
}

TEST_F(Drops, DroppedTextArrivesAsPlainTextData)
{
	ASSERT_EQ(fScreen.DropText(fWindow, BPoint(30, 40), "/tmp/x.jpg\n/tmp/y.jpg\n"), B_OK);
	Idle();
	ASSERT_EQ(list->received.size(), 1u);
	const BMessage& drop = list->received[0];
	EXPECT_EQ(drop.what, uint32(B_MIME_DATA));
	EXPECT_TRUE(drop.WasDropped());
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(drop.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	// The string is built from the reported size, so a terminating zero counted in it would make
	// the two differ.
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)),
		"/tmp/x.jpg\n/tmp/y.jpg\n");
}

TEST_F(Drops, ADropBesideTheListGoesToTheViewUnderIt)
{
	ASSERT_EQ(fScreen.DropText(fWindow, BPoint(150, 90), "text"), B_OK);
	Idle();
	EXPECT_TRUE(list->received.empty());
	EXPECT_FALSE(fBackground->received.empty());
}

TEST_F(Drops, BadDropsAreRefused)
{
	EXPECT_EQ(fScreen.DropFiles(fWindow, BPoint(30, 40), {}), B_BAD_VALUE);
	EXPECT_EQ(fScreen.DropFiles(fWindow, BPoint(30, 40), {"/no/such/folder/x.jpg"}),
		B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fScreen.DropText(fWindow, BPoint(30, 40), nullptr), B_BAD_VALUE);
	EXPECT_EQ(fScreen.DropText(nullptr, BPoint(30, 40), "x"), B_BAD_VALUE);
	EXPECT_EQ(fScreen.Click(nullptr, BPoint(1, 1)), B_BAD_VALUE);
}

// Asks once whether it may close, and agrees the second time.
// (The count lives outside: the window is gone once it agrees.)
class ReluctantWindow : public BWindow {
public:
	explicit ReluctantWindow(int* asked)
		: BWindow(BRect(0, 0, 99, 99), "reluctant", B_TITLED_WINDOW, 0), fAsked(asked) {}
	// The count goes up before it is compared, so its start value sets the answers: from 0 the
	// window refuses once and then agrees, from 1 it agrees at once.
	bool QuitRequested() override { return ++*fAsked > 1; }

private:
	int* fAsked;
};

TEST(WindowClose, TheCloseButtonAsksQuitRequested)
{
	MemoryDisplay screen;
	screen.Install();
	int asked = 0;
	ReluctantWindow* window = new ReluctantWindow(&asked);
	window->Show();
	ASSERT_EQ(screen.CountWindows(), 1);
	EXPECT_TRUE(screen.IsShown(window));
	screen.Close(window);
	ASSERT_EQ(screen.WaitForIdle(window), B_OK);
	EXPECT_EQ(asked, 1);
	EXPECT_EQ(screen.CountWindows(), 1);
	screen.Close(window);
	// The window may be gone at any moment from here on, so the test polls the display's count and
	// leaves the window pointer alone. 500 turns of 10 ms give it about five seconds.
	for (int i = 0; i < 500 && screen.CountWindows() > 0; i++)
		snooze(10000);
	EXPECT_EQ(screen.CountWindows(), 0);
}

// Quit() from a thread without the lock waits for it, as a looper's does: whoever holds the
// lock keeps a window that is on the screen and shows what it draws until it lets go.
TEST(WindowClose, QuitFromAnotherThreadWaitsForTheLockHolder)
{
	MemoryDisplay screen;
	screen.Install();
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "held", B_TITLED_WINDOW, 0);
	ProbeView* view = new ProbeView(BRect(0, 0, 99, 99), "view");
	window->AddChild(view);
	window->Show();
	ASSERT_EQ(screen.WaitForIdle(window), B_OK);

	ASSERT_TRUE(window->Lock());
	// Quit() ends the window, so the pointer may be used only while this thread holds the lock,
	// and not after the Unlock() below.
	std::thread quitter([window] { window->Quit(); });
	// Long enough for a Quit() that does not wait to have taken the window off the screen.
	snooze(100000);
	EXPECT_EQ(screen.CountWindows(), 1);
	view->SetHighColor(make_color(0, 0, 200));
	view->FillRect(BRect(0, 0, 9, 9));
	EXPECT_EQ(screen.PixelAt(window, BPoint(5, 5)), make_color(0, 0, 200));
	window->Unlock();
	quitter.join();
	EXPECT_EQ(screen.CountWindows(), 0);
}

// On 'quit', asks itself to quit once another message waits behind that one, as a button that
// closes its window does while someone waits for the window to catch up.
class SelfClosingWindow : public BWindow {
public:
	SelfClosingWindow() : BWindow(BRect(0, 0, 99, 99), "closing", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'quit') {
			BWindow::MessageReceived(message);
			return;
		}
		// This loop has no limit and ends only when another message is queued, so whoever posts
		// 'quit' must follow it with something that reaches the window's queue.
		while (!IsMessageWaiting())
			snooze(1000);
		PostMessage(B_QUIT_REQUESTED);
	}
};

TEST(WindowClose, WaitingForAWindowThatQuitsEndsWhenItIsGone)
{
	MemoryDisplay screen;
	screen.Install();
	BWindow* window = new SelfClosingWindow;
	window->Show();
	ASSERT_EQ(screen.WaitForIdle(window), B_OK);
	window->PostMessage('quit');
	// The window goes away during this wait, which has to end with B_BAD_VALUE instead of lasting
	// until its limit.
	EXPECT_EQ(screen.WaitForIdle(window, 10000000), B_BAD_VALUE);
	EXPECT_EQ(screen.CountWindows(), 0);
}

TEST(WindowClose, QuittingTheApplicationQuitsItsWindows)
{
	MemoryDisplay screen;
	screen.Install();
	BApplication application("application/x-vnd.frameloom-window-test");
	// Starting at 1, the window agrees to the first request, and the 2 at the end shows that it
	// was asked exactly once.
	int asked = 1;
	ReluctantWindow* window = new ReluctantWindow(&asked);
	window->Show();
	application.PostMessage(B_QUIT_REQUESTED);
	application.Run();
	EXPECT_EQ(asked, 2);
	EXPECT_EQ(screen.CountWindows(), 0);
}

// The application asks its windows before it quits, and its end quits them, asked or not.
TEST(WindowClose, TheApplicationAsksItsWindowsAndItsEndQuitsThem)
{
	MemoryDisplay screen;
	screen.Install();
	// So far below 1 that the window refuses whenever it is asked here. The one request makes it
	// -999, and the same value after the block shows that the application's destructor quit the
	// window without asking. The count stands outside the block to outlive the window.
	int asked = -1000;
	{
		BApplication application("application/x-vnd.frameloom-window-end-test");
		ReluctantWindow* window = new ReluctantWindow(&asked);
		window->Show();
		EXPECT_FALSE(application.QuitRequested());
		EXPECT_EQ(asked, -999);
		EXPECT_EQ(screen.CountWindows(), 1);
	}
	EXPECT_EQ(asked, -999);
	EXPECT_EQ(screen.CountWindows(), 0);
}

}  // namespace
