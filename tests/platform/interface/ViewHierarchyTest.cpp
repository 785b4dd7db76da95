// The view tree: parents and children, attachment hooks, coordinates and resizing.
#include "ScreenTest.h"

#include <limits>

namespace {

using ViewHierarchy = ScreenTest;

TEST_F(ViewHierarchy, ChildrenAreFoundByIndexAndNameAndKnowTheirWindow)
{
	ProbeView* box = new ProbeView(BRect(10, 10, 109, 89), "box");
	ProbeView* a = new ProbeView(BRect(0, 0, 9, 9), "a");
	ProbeView* b = new ProbeView(BRect(10, 0, 19, 9), "b");
	Add(box);
	Locked([&] {
		box->AddChild(b);
		// The second argument is the sibling to insert before, so a takes index 0 although b was
		// added first.
		box->AddChild(a, b);
		EXPECT_EQ(box->CountChildren(), 2);
		EXPECT_EQ(box->ChildAt(0), a);
		EXPECT_EQ(box->ChildAt(1), b);
		EXPECT_EQ(box->ChildAt(2), nullptr);
		EXPECT_EQ(box->ChildAt(-1), nullptr);
		EXPECT_EQ(a->NextSibling(), b);
		EXPECT_EQ(b->PreviousSibling(), a);
		EXPECT_EQ(a->Parent(), box);
		EXPECT_EQ(a->Window(), fWindow);
		EXPECT_EQ(a->Looper(), fWindow);
		EXPECT_EQ(fWindow->FindView("b"), b);
		EXPECT_EQ(box->FindView("box"), box);
		EXPECT_EQ(fWindow->FindView("nothing"), nullptr);
		// The cast chooses the overload that takes a name over the one that takes a point.
		EXPECT_EQ(fWindow->FindView(static_cast<const char*>(nullptr)), nullptr);
		// Less the box's origin (10, 10), this is (15, 5), inside b. The point (60, 60) is beyond
		// both children, so the box itself is found.
		EXPECT_EQ(fWindow->FindView(BPoint(25, 15)), b);
		EXPECT_EQ(fWindow->FindView(BPoint(60, 60)), box);

		// A view that has a parent is refused elsewhere.
		ProbeView* other = new ProbeView(BRect(0, 0, 9, 9), "other");
		fWindow->AddChild(other);
		// The refused call must leave a where it is. The event list checked at the end, with one
		// attach and one detach, shows that it ran no hooks either.
		fWindow->AddChild(a);
		EXPECT_EQ(a->Parent(), box);

		EXPECT_TRUE(box->RemoveChild(a));
		EXPECT_FALSE(box->RemoveChild(a));
		EXPECT_EQ(a->Parent(), nullptr);
		EXPECT_EQ(a->Window(), nullptr);
		EXPECT_EQ(fWindow->FindView("a"), nullptr);
		EXPECT_TRUE(other->RemoveSelf());
		delete other;
	});
	EXPECT_EQ(a->events, (std::vector<std::string>{"attached", "detached"}));
	// A removed view belongs to the caller again.
	delete a;
}

TEST_F(ViewHierarchy, AttachingATreeCallsEveryViewsHooks)
{
	ProbeView* box = new ProbeView(BRect(10, 10, 109, 89), "box");
	ProbeView* inner = new ProbeView(BRect(0, 0, 9, 9), "inner");
	// The box is not in a window yet, so its child gets no window and no hook. Adding the box
	// later attaches the whole tree.
	box->AddChild(inner);
	EXPECT_EQ(inner->Window(), nullptr);
	EXPECT_TRUE(inner->events.empty());
	Add(box);
	EXPECT_EQ(inner->Window(), fWindow);
	EXPECT_EQ(inner->events, std::vector<std::string>{"attached"});
}

TEST_F(ViewHierarchy, ADeletedViewLeavesItsWindow)
{
	ProbeView* box = new ProbeView(BRect(10, 10, 109, 89), "box", B_WILL_DRAW | B_NAVIGABLE);
	Add(box);
	Show();
	Locked([&] {
		box->MakeFocus();
		// The view is deleted while attached and focused, so the window has to forget it both in
		// its tree and as its focus.
		delete box;
		EXPECT_EQ(fWindow->FindView("box"), nullptr);
		EXPECT_EQ(fWindow->CurrentFocus(), nullptr);
	});
	// The click lands where the view was. A pointer still kept by the window would now lead to
	// freed memory.
	fScreen.Click(fWindow, BPoint(20, 20));
	Idle();
}

TEST_F(ViewHierarchy, CoordinatesConvertThroughParentsToTheScreen)
{
	ProbeView* box = new ProbeView(BRect(10, 20, 109, 89), "box");
	ProbeView* inner = new ProbeView(BRect(5, 6, 24, 25), "inner");
	Add(box);
	Add(inner, box);
	Locked([&] {
		EXPECT_EQ(inner->Bounds(), BRect(0, 0, 19, 19));
		// The frame's origin (5, 6) is added. On the way to the screen the box's (10, 20) and the
		// window's (100, 50) follow: 100 + 10 + 5 + 1 = 116 and 50 + 20 + 6 + 2 = 78.
		EXPECT_EQ(inner->ConvertToParent(BPoint(1, 2)), BPoint(6, 8));
		EXPECT_EQ(inner->ConvertFromParent(BPoint(6, 8)), BPoint(1, 2));
		// The window's content starts at (100, 50) on the screen.
		EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 2)), BPoint(116, 78));
		EXPECT_EQ(inner->ConvertFromScreen(BPoint(116, 78)), BPoint(1, 2));
		EXPECT_EQ(inner->ConvertToScreen(inner->Bounds()), BRect(115, 76, 134, 95));
		EXPECT_EQ(fWindow->ConvertToScreen(BPoint(0, 0)), BPoint(100, 50));
		// Scrolling changes the origin of the bounds but not the frame, so the view's point (10,
		// 0) now sits at the screen position that (0, 0) had.
		inner->ScrollTo(10, 0);
		EXPECT_EQ(inner->Bounds(), BRect(10, 0, 29, 19));
		EXPECT_EQ(inner->ConvertToScreen(BPoint(10, 0)), BPoint(115, 76));
	});
}

TEST_F(ViewHierarchy, ResizingAParentMovesItsChildrenByTheirModes)
{
	ProbeView* panel = new ProbeView(BRect(0, 0, 99, 49), "panel");
	ProbeView* all = new ProbeView(BRect(10, 10, 89, 39), "all", B_WILL_DRAW, B_FOLLOW_ALL);
	ProbeView* corner = new ProbeView(BRect(80, 30, 89, 39), "corner", B_WILL_DRAW,
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	ProbeView* fixed = new ProbeView(BRect(10, 10, 19, 19), "fixed", B_WILL_DRAW,
		B_FOLLOW_LEFT | B_FOLLOW_TOP);
	Add(panel);
	Add(all, panel);
	Add(corner, panel);
	Add(fixed, panel);
	Locked([&] {
		// The panel grows from 100 x 50 to 120 x 60. The first child stretches by 20 and 10, the
		// corner one keeps its size and shifts by as much, and the fixed one stays.
		panel->ResizeBy(20, 10);
		EXPECT_EQ(all->Frame(), BRect(10, 10, 109, 49));
		EXPECT_EQ(corner->Frame(), BRect(100, 40, 109, 49));
		EXPECT_EQ(fixed->Frame(), BRect(10, 10, 19, 19));
	});
}

TEST_F(ViewHierarchy, AResizedWindowResizesItsViewsAndDrawsTheNewArea)
{
	ProbeView* corner = new ProbeView(BRect(180, 80, 199, 99), "corner", B_WILL_DRAW,
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	corner->SetViewColor(255, 0, 0);
	Add(corner);
	Show();
	// The fixture's window has B_NOT_RESIZABLE, which does not keep the program itself from
	// resizing it. It goes from 200 x 100 to 300 x 150.
	Locked([&] { fWindow->ResizeBy(100, 50); });
	Idle();
	Locked([&] {
		EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 299, 149));
		EXPECT_EQ(fBackground->Frame(), BRect(0, 0, 299, 149));
		EXPECT_EQ(corner->Frame(), BRect(280, 130, 299, 149));
	});
	EXPECT_EQ(Pixel(299, 149), make_color(255, 0, 0));
	// This pixel lies outside the old window, so grey here means that the background grew and was
	// drawn there.
	EXPECT_EQ(Pixel(250, 100), kGray);
}

TEST(WindowLooks, TheLookAndFeelConstructorKeepsThem)
{
	MemoryDisplay screen;
	screen.Install();
	BWindow* window = new BWindow(BRect(10, 10, 109, 109), "floating", B_FLOATING_WINDOW_LOOK,
		B_FLOATING_APP_WINDOW_FEEL, B_NOT_ZOOMABLE, B_ALL_WORKSPACES);
	EXPECT_EQ(window->Look(), B_FLOATING_WINDOW_LOOK);
	EXPECT_EQ(window->Feel(), B_FLOATING_APP_WINDOW_FEEL);
	EXPECT_EQ(window->Flags(), uint32(B_NOT_ZOOMABLE));
	EXPECT_EQ(window->Workspaces(), uint32(B_ALL_WORKSPACES));
	// Never shown: Quit() deletes it at once.
	window->Quit();
	EXPECT_EQ(screen.CountWindows(), 0);
}

TEST_F(ViewHierarchy, WindowPropertiesAreThoseItWasMadeWith)
{
	Locked([&] {
		// Frame is in screen coordinates and Bounds starts at (0, 0); both describe the same 200 x
		// 100 area. A new window is hidden until Show().
		EXPECT_STREQ(fWindow->Title(), "test");
		EXPECT_EQ(fWindow->Frame(), BRect(100, 50, 299, 149));
		EXPECT_EQ(fWindow->Bounds(), BRect(0, 0, 199, 99));
		EXPECT_EQ(fWindow->Type(), B_TITLED_WINDOW);
		EXPECT_EQ(fWindow->Flags(), uint32(B_NOT_RESIZABLE));
		EXPECT_TRUE(fWindow->IsHidden());
	});
	Show();
	EXPECT_TRUE(fScreen.IsShown(fWindow));
	EXPECT_EQ(fScreen.FindWindow("test"), fWindow);
	Locked([&] {
		EXPECT_FALSE(fWindow->IsHidden());
		fWindow->SetTitle("renamed");
	});
	EXPECT_EQ(fScreen.FindWindow("renamed"), fWindow);
}

// Counts FrameMoved() and keeps the last position it gave.
class MovingWindow : public BWindow {
public:
	MovingWindow() : BWindow(BRect(100, 50, 199, 149), "moving", B_TITLED_WINDOW, 0) {}
	void FrameMoved(BPoint where) override
	{
		moves++;
		last = where;
	}

	int moves = 0;
	BPoint last;
};

// A move is reported once: the screen's own report of a move the window asked for (as the real
// screen sends one) is not a second move; a move the screen made is.
TEST(WindowMoves, EachMoveIsReportedOnce)
{
	MemoryDisplay screen;
	screen.Install();
	MovingWindow* window = new MovingWindow;
	window->Show();
	ASSERT_TRUE(window->Lock());
	window->MoveTo(300, 200);
	window->Unlock();
	BMessage moved(B_WINDOW_MOVED);
	moved.AddPoint("where", BPoint(300, 200));
	// The message repeats the position that MoveTo() has already set, so the count must stay at 1.
	// PostMessage() sends a copy, which is why the same message can be changed and posted again
	// below.
	window->PostMessage(&moved);
	ASSERT_EQ(screen.WaitForIdle(window), B_OK);
	EXPECT_EQ(window->moves, 1);

	moved.ReplacePoint("where", BPoint(320, 210));
	window->PostMessage(&moved);
	// No limit means waiting for as long as it takes, not a deadline past the clock's end.
	ASSERT_EQ(screen.WaitForIdle(window, B_INFINITE_TIMEOUT), B_OK);
	EXPECT_EQ(window->moves, 2);
	EXPECT_EQ(window->last, BPoint(320, 210));
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Frame().LeftTop(), BPoint(320, 210));
	// Quit() on a running window needs the lock held and does not return it, so no Unlock()
	// follows.
	window->Quit();
}

TEST(BadGeometry, ImpossibleFramesNeitherCrashNorDraw)
{
	MemoryDisplay screen;
	screen.Install();
	// NaN makes ordered comparisons false, so it can slip through a clamp, and 1e30 does not fit
	// in an integer, where the conversion is undefined in C++. The second frame has its right and
	// bottom before its left and top.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float huge = 1e30f;
	const BRect frames[] = {BRect(nan, nan, nan, nan), BRect(50, 50, 10, 10),
		BRect(0, 0, huge, huge), BRect(-huge, -huge, huge, huge)};
	for (const BRect& frame : frames) {
		BWindow* window = new BWindow(frame, "odd", B_TITLED_WINDOW, 0);
		ProbeView* view = new ProbeView(frame, "odd view");
		view->onDraw = [](BView* v, BRect) {
			v->FillRect(BRect(0, 0, 1e9, 1e9));
			v->StrokeLine(BPoint(-1e9, 0), BPoint(1e9, 0));
		};
		window->AddChild(view);
		window->Show();
		screen.Click(window, BPoint(5, 5));
		screen.DropText(window, BPoint(nan, nan), "x");
		// Reaching idle shows that the window's thread got through the drawing, the click and the
		// drop at a NaN position.
		EXPECT_EQ(screen.WaitForIdle(window), B_OK);
		ASSERT_TRUE(window->Lock());
		// The same kinds of values now go to a view that is already attached and shown, through
		// invalidating, resizing and moving.
		view->Invalidate(BRect(nan, 0, 10, 10));
		view->ResizeBy(nan, huge);
		view->MoveTo(huge, nan);
		window->Quit();
	}
}

}  // namespace
