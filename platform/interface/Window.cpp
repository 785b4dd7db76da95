/*
 * Implements a window as a message loop whose thread draws a tree of views into a surface and
 * routes input to them. Display events enter through PostInput(), wait in the queue and reach the
 * views from DispatchMessage(), so the handlers here share the mouse, focus, tracking and drag
 * state without locks of their own. Invalidations gather in one pending rect, and a posted update
 * message later draws it from the top view down. The display connection may be null, after a
 * failed registration or once the window quits, so calls to it are guarded. WaitForIdle() and the
 * destructor settle the waiting threads through a shared latch.
 */
#include <Window.h>

#include <DisplayBackend.h>
#include <Message.h>
#include <MessageDrop.h>
#include <TimedWait.h>
#include <Bitmap.h>
#include <View.h>
#include <WindowSurface.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// The window's own messages: draw the pending updates; and the same followed by a signal to a
// thread waiting in WaitForIdle().
constexpr uint32 kMsgUpdate = '_UPD';
// Carries a latch pointer and a count of rounds; the handler in DispatchMessage() either posts a
// copy or signals the latch.
constexpr uint32 kMsgIdle = '_IDL';
// How often the idle message goes to the back of a queue that keeps filling before it gives up.
constexpr int32 kMaxIdleRounds = 100;

// Shared by the windows of the process and written from their several threads, hence atomic. It
// follows the messages as they are dispatched, so it can lag behind the keyboard while a queue is
// full.
std::atomic<uint32> sModifiers{0};

// Visits a view before its children, which gives NavigateFocus() its order. The child count is
// read again at each step, so a visit that adds or removes children changes what the loop still
// sees.
void ForEachView(BView* view, const auto& visit)
{
	if (view == nullptr)
		return;
	visit(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		ForEachView(view->ChildAt(i), visit);
}

}  // namespace

uint32 modifiers()
{
	// Needs no window lock, since a single atomic load is the whole answer.
	return sModifiers.load();
}

// Shared by the thread that waits and the message that signals (or the window's end, when it
// quits before it gets to the message); whichever lets go last frees it, so a wait that timed
// out leaves nothing dangling.
struct BWindow::IdleLatch {
	std::mutex lock;
	std::condition_variable done;
	bool signalled = false;
	bool gone = false;
	// One reference for the waiting thread and one for whoever signals. Each side lets go exactly
	// once and must not touch the latch afterwards.
	std::atomic<int32> references{2};

	void Signal(bool windowGone)
	{
		{
			// Both flags change under the lock, so the waiter can't see signalled set while gone
			// still has its old value.
			std::lock_guard guard(lock);
			signalled = true;
			gone = windowGone;
		}
		// The notification is sent after the lock is dropped, but before Release(): the
		// signaller's own reference keeps the condition variable alive even if the waiter has
		// already timed out and left.
		done.notify_all();
		Release();
	}

	void Release()
	{
		// fetch_sub() returns the count before the subtraction, so of the two callers the one that
		// reads 1 is the last: the first sees 2 and leaves the latch alone.
		if (references.fetch_sub(1) == 1)
			delete this;
	}
};

struct BWindow::Drag {
	BMessage message;
	// The dragged rect when the drag started, and the pointer then (window coordinates).
	BRect rect;
	BPoint start;
	// Not owned; ViewDetached() clears it when the view leaves the window during the drag.
	BView* source = nullptr;
};

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	:
	BLooper(title)
{
	Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	:
	BLooper(title)
{
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	// Types without a case keep the titled look and the normal feel set above.
	switch (type) {
		case B_MODAL_WINDOW:
			look = B_MODAL_WINDOW_LOOK;
			feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_DOCUMENT_WINDOW:
			look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_BORDERED_WINDOW:
			look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_FLOATING_WINDOW:
			look = B_FLOATING_WINDOW_LOOK;
			feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		default:
			break;
	}
	Init(frame, title, look, feel, flags, workspace);
	// Must follow Init(), which sets a type derived from the look alone and would overwrite this
	// one.
	fType = type;
}

void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
{
	fTitle = title != nullptr ? title : "";
	// A frame that is not finite, inverted or larger than a bitmap can be becomes a small one
	// where it can, rather than a window that cannot draw.
	if (!std::isfinite(frame.left) || !std::isfinite(frame.top))
		frame = BRect(0, 0, frame.right - frame.left, frame.bottom - frame.top);
	// A width or height that cannot be used collapses the frame to its left top corner. As rects
	// include both edges, that is still one pixel, so the surface never gets a size of zero.
	if (!std::isfinite(frame.right) || !std::isfinite(frame.bottom) || !frame.IsValid())
		frame = BRect(frame.left, frame.top, frame.left, frame.top);
	// The edge is inclusive: left plus the limit less one spans exactly the limit in pixels.
	frame.right = std::min(frame.right, frame.left + float(kMaxBitmapDimension - 1));
	frame.bottom = std::min(frame.bottom, frame.top + float(kMaxBitmapDimension - 1));
	fFrame = frame;
	fLook = look;
	fFeel = feel;
	fFlags = flags;
	fWorkspaces = workspace;
	fType = look == B_TITLED_WINDOW_LOOK ? B_TITLED_WINDOW : B_UNTYPED_WINDOW;
	// The application asks its windows before it quits, and quits those still there.
	SetQuitsWithApplication(true);

	BString error;
	fDisplay = DisplayBackend::Default(&error);
	if (fDisplay == nullptr) {
		// Without a screen there is nothing this program can show; it says why and stops.
		fprintf(stderr, "%s: cannot open a window: no graphical display (%s)\n",
			program_invocation_short_name, error.String());
		exit(1);
	}

	// Width() is one less than the number of pixels: a frame from 0 to 99 has width 99 and needs a
	// surface 100 wide. SetSurfaceSize() adds the same one.
	fSurface = std::make_unique<WindowSurface>(this, frame.IntegerWidth() + 1,
		frame.IntegerHeight() + 1);
	fTopView = new BView(Bounds(), "top view", B_FOLLOW_ALL, B_WILL_DRAW);
	fTopView->Attach(this, nullptr);
	fTopView->SetNextHandler(this);

	// Comes last because the display receives the surface here and may start to report input,
	// which needs the top view in place. If it refuses, the window lives on without a screen and
	// the guarded display calls are skipped.
	if (fDisplay->AddWindow(this, fSurface.get(), fFrame, fTitle.String(), fFlags) != B_OK)
		fDisplay = nullptr;
	else
		fSurface->SetDisplay(fDisplay);
}

BWindow::~BWindow()
{
	// Quit() has already done this for a window that ended the usual way, and left fDisplay null
	// as the mark. The surface lets go of the display before the window is removed from it.
	if (fDisplay != nullptr) {
		fSurface->SetDisplay(nullptr);
		fDisplay->RemoveWindow(this);
		fDisplay = nullptr;
	}
	// The idle messages still queued are deleted unread; their waiters learn that the window went.
	std::vector<IdleLatch*> waits;
	{
		// The list is taken over under the lock and signalled outside it, so the latches' locks
		// are not taken while fIdleLock is held.
		std::lock_guard guard(fIdleLock);
		waits.swap(fIdleWaits);
	}
	for (IdleLatch* latch : waits)
		latch->Signal(true);
	fDrag.reset();
	if (fTopView != nullptr) {
		// The views hear of the detaching while the tree and the window's members still exist; the
		// tree is deleted after that.
		fTopView->CallDetached();
		fTopView->Attach(nullptr, nullptr);
		delete fTopView;
		fTopView = nullptr;
	}
}

// #pragma mark - hooks

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::Quit()
{
	// A caller without the lock waits for it, as BLooper::Quit() does, before the window leaves
	// the screen: whoever holds it now keeps a window that shows what it draws.
	if (!IsLocked() && !Lock())
		return;
	if (fDisplay != nullptr) {
		fSurface->SetDisplay(nullptr);
		fDisplay->RemoveWindow(this);
		fDisplay = nullptr;
	}
	BLooper::Quit();
}

void BWindow::InputPosted(const BMessage*) {}

status_t BWindow::PostInput(BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Runs the hook on the calling thread before the message is queued, so a subclass learns of
	// the input even when the queue is not moving.
	InputPosted(message);
	return PostMessage(message);
}

void BWindow::WindowActivated(bool) {}
void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return;
	// Tested before the message code, because a dropped message may carry any code, even one of
	// those handled below.
	if (message->WasDropped()) {
		DispatchDrop(message, handler);
		return;
	}
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			DispatchMouse(message);
			return;
		case B_KEY_DOWN:
		case B_KEY_UP:
			DispatchKey(message);
			return;
		case B_MOUSE_WHEEL_CHANGED:
			DispatchWheel(message);
			return;
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			if (message->FindBool("active", &active) != B_OK)
				return;
			// The state is stored first, so IsActive() already gives the new answer inside the
			// hooks. The window's hook runs before those of the views.
			fActive = active;
			WindowActivated(active);
			ForEachView(fTopView, [active](BView* view) { view->WindowActivated(active); });
			return;
		}
		case B_WINDOW_MOVED: {
			BPoint where;
			// The screen also reports the moves MoveTo() asked for, which have been told.
			if (message->FindPoint("where", &where) != B_OK || where == fFrame.LeftTop())
				return;
			fFrame.OffsetTo(where);
			FrameMoved(where);
			return;
		}
		case B_WINDOW_RESIZED: {
			int32 width;
			int32 height;
			if (message->FindInt32("width", &width) != B_OK
				|| message->FindInt32("height", &height) != B_OK)
				return;
			// Calls SetSurfaceSize() and not ResizeTo(), so the size the display has just reported
			// is not sent back to it.
			SetSurfaceSize(float(width), float(height));
			return;
		}
		case B_QUIT_REQUESTED:
			// A quit request aimed at another handler is no request to close the window and goes
			// on to BLooper.
			if (handler == nullptr || handler == this) {
				if (QuitRequested())
					Quit();
				return;
			}
			break;
		case kMsgUpdate:
			// Cleared before drawing: a view that invalidates from its Draw() then gets a new
			// update message posted instead of relying on the one being handled.
			fUpdatePosted = false;
			DrawPendingUpdates();
			return;
		case kMsgIdle: {
			DrawPendingUpdates();
			// What the messages before this one posted in turn (a drop at the end of a drag)
			// counts too: the window is idle once its queue is empty.
			int32 rounds = 0;
			message->FindInt32("rounds", &rounds);
			// A copy with the same latch goes behind whatever is waiting, and this one ends
			// without signalling. Rounds 0 to 99 may repost; at 100 the latch is signalled even if
			// the queue is not empty. A failed post also falls through to the signal, so the
			// waiter is not left hanging.
			if (IsMessageWaiting() && rounds < kMaxIdleRounds) {
				BMessage again(*message);
				again.ReplaceInt32("rounds", rounds + 1);
				if (PostMessage(&again) == B_OK)
					return;
			}
			void* pointer = nullptr;
			if (message->FindPointer("latch", &pointer) != B_OK || pointer == nullptr)
				return;
			IdleLatch* latch = static_cast<IdleLatch*>(pointer);
			{
				// Taking the latch off the list decides who signals it, this message or the
				// destructor. When it is not on the list the pointer must not be followed, as the
				// latch may be freed.
				std::lock_guard guard(fIdleLock);
				if (std::erase(fIdleWaits, latch) == 0)
					return;
			}
			latch->Signal(false);
			return;
		}
		default:
			break;
	}
	BLooper::DispatchMessage(message, handler);
}

// #pragma mark - input routing

void BWindow::DispatchMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		return;
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);
	int32 held = 0;
	if (message->FindInt32("modifiers", &held) == B_OK)
		sModifiers = uint32(held);
	// Remembered for later use: StartDrag() takes it as the starting point, DispatchWheel() finds
	// its view by it, and GetMouse() falls back on it.
	fMouseWhere = where;
	fMouseButtons = uint32(buttons);

	const BMessage* dragMessage = nullptr;
	// On release TrackDrag() empties fDrag, hence the second test; while the drag lasts, the views
	// get its message along with the mouse moves.
	if (fDrag != nullptr) {
		TrackDrag(message, where, message->what == B_MOUSE_UP);
		if (fDrag != nullptr)
			dragMessage = &fDrag->message;
	}

	BView* under = FindView(where);
	// A tracking view takes presses and releases wherever the pointer is, so a button released
	// outside it still reaches it.
	BView* target = fTrackingView != nullptr ? fTrackingView : under;
	// Turns window coordinates into the view's own: with the view's origin at (10, 20) on the
	// surface, the pointer at (15, 50) becomes (5, 30). The message's "where" is rewritten to
	// match the hook's argument before each call.
	auto local = [where](BView* view) { return where - view->ToSurface(BPoint(0, 0)); };

	switch (message->what) {
		case B_MOUSE_DOWN:
			if (target != nullptr) {
				message->ReplacePoint("where", local(target));
				target->MouseDown(local(target));
			}
			break;
		case B_MOUSE_UP:
			if (target != nullptr) {
				message->ReplacePoint("where", local(target));
				target->MouseUp(local(target));
			}
			// Tracking ends with the last button, after the view has had its MouseUp(). With two
			// buttons held, releasing one leaves the tracking in place.
			if (buttons == 0 && fTrackingView != nullptr) {
				fTrackingView->fEventMask = 0;
				fTrackingView = nullptr;
			}
			break;
		case B_MOUSE_MOVED: {
			BView* exited = nullptr;
			// On a change of view the old one hears of the exit before the new one hears of the
			// entry, and fMouseView changes in between.
			if (under != fMouseView) {
				if (fMouseView != nullptr) {
					exited = fMouseView;
					message->ReplacePoint("where", local(exited));
					exited->MouseMoved(local(exited), B_EXITED_VIEW, dragMessage);
				}
				fMouseView = under;
				if (under != nullptr) {
					message->ReplacePoint("where", local(under));
					under->MouseMoved(local(under), B_ENTERED_VIEW, dragMessage);
				}
			} else if (under != nullptr) {
				message->ReplacePoint("where", local(under));
				under->MouseMoved(local(under), B_INSIDE_VIEW, dragMessage);
			}
			// A tracking view that is not under the pointer still gets its moves, unless it has
			// just been told of the exit by this same message.
			if (fTrackingView != nullptr && fTrackingView != under && fTrackingView != exited) {
				message->ReplacePoint("where", local(fTrackingView));
				fTrackingView->MouseMoved(local(fTrackingView), B_OUTSIDE_VIEW, dragMessage);
			}
			break;
		}
	}
}

void BWindow::DispatchKey(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == '\0')
		return;
	int32 held = 0;
	message->FindInt32("modifiers", &held);
	sModifiers = uint32(held);

	// Shift is left out of the mask because it only picks the direction. The matching key-up is
	// not caught here and goes to the view that has the focus by then.
	if (message->what == B_KEY_DOWN && bytes[0] == B_TAB
		&& (held & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
		NavigateFocus((held & B_SHIFT_KEY) == 0);
		return;
	}
	if (fFocus == nullptr || fFocus->IsHidden())
		return;
	const int32 length = int32(strlen(bytes));
	if (message->what == B_KEY_DOWN)
		fFocus->KeyDown(bytes, length);
	else
		fFocus->KeyUp(bytes, length);
}

void BWindow::DispatchWheel(BMessage* message)
{
	// The position comes from the last mouse message, not from the wheel message.
	BView* target = fTrackingView != nullptr ? fTrackingView : FindView(fMouseWhere);
	if (target != nullptr)
		target->MessageReceived(message);
	else
		MessageReceived(message);
}

void BWindow::DispatchDrop(BMessage* message, BHandler* handler)
{
	// A drop posted to a view of this window goes to that view. For another handler, or a view
	// that has moved to another window, the view is looked up by the drop point, which is in
	// screen coordinates.
	BView* view = dynamic_cast<BView*>(handler);
	if (view == nullptr || view->Window() != this)
		view = FindView(ConvertFromScreen(message->DropPoint()));
	if (view != nullptr)
		view->MessageReceived(message);
	else
		MessageReceived(message);
}

void BWindow::NavigateFocus(bool forward)
{
	std::vector<BView*> order;
	ForEachView(fTopView, [&order](BView* view) {
		if ((view->Flags() & (B_NAVIGABLE | B_NAVIGABLE_JUMP)) != 0 && !view->IsHidden())
			order.push_back(view);
	});
	if (order.empty())
		return;
	const int32 count = int32(order.size());
	// A focus inside a navigable view (a text control's field) stands at that view's place.
	int32 current = -1;
	// Walks up from the focus to the nearest ancestor in the list and stops there, so an inner
	// navigable view wins over one that encloses it.
	for (BView* holder = fFocus; holder != nullptr && current < 0; holder = holder->Parent()) {
		for (int32 i = 0; i < count; i++) {
			if (order[size_t(i)] == holder)
				current = i;
		}
	}
	int32 next;
	if (current < 0)
		next = forward ? 0 : count - 1;
	else
		next = (current + (forward ? 1 : count - 1)) % count;
	order[size_t(next)]->MakeFocus(true);
}

void BWindow::SetFocus(BView* view, bool focus)
{
	if (focus) {
		if (fFocus == view)
			return;
		BView* previous = fFocus;
		// The new focus is stored before the old view is told. If that view answers with
		// SetFocus(this, false), it no longer matches fFocus and the new focus stays.
		fFocus = view;
		if (previous != nullptr)
			previous->MakeFocus(false);
	} else if (fFocus == view) {
		fFocus = nullptr;
	}
}

void BWindow::SetTracking(BView* view, uint32 mask)
{
	// A mask without pointer events ends the tracking only for the view that holds it, so one view
	// cannot cancel another's.
	if ((mask & B_POINTER_EVENTS) != 0)
		fTrackingView = view;
	else if (fTrackingView == view)
		fTrackingView = nullptr;
}

void BWindow::GetMouse(BPoint* where, uint32* buttons)
{
	if (fDisplay != nullptr) {
		fDisplay->GetMouse(this, where, buttons);
		return;
	}
	*where = fMouseWhere;
	*buttons = fMouseButtons;
}

void BWindow::StartDrag(BMessage* message, BRect rect, BView* source, BHandler*)
{
	std::unique_ptr<Drag> drag(new (std::nothrow) Drag);
	if (drag == nullptr)
		return;
	drag->message = *message;
	drag->rect = rect;
	// The last dispatched pointer position, in the same window coordinates as rect. TrackDrag()
	// measures the movement from here.
	drag->start = fMouseWhere;
	drag->source = source;
	fDrag = std::move(drag);
	if (fDisplay != nullptr)
		fDisplay->SetDragOutline(this, rect);
}

void BWindow::TrackDrag(BMessage*, BPoint where, bool released)
{
	// Moves the rect as far as the pointer has gone. With the rect at (10, 10), the start at (15,
	// 12) and the pointer at (40, 30), it lands at (35, 28), and the drop offset below is (5, 2),
	// the same grip as at the start.
	const BRect outline = fDrag->rect.OffsetByCopy(where.x - fDrag->start.x,
		where.y - fDrag->start.y);
	if (!released) {
		if (fDisplay != nullptr)
			fDisplay->SetDragOutline(this, outline);
		return;
	}
	if (fDisplay != nullptr)
		fDisplay->SetDragOutline(this, BRect());
	// The drag is over from here on, even when no view is under the pointer or the drop cannot be
	// posted.
	std::unique_ptr<Drag> drag = std::move(fDrag);
	BView* target = FindView(where);
	if (target == nullptr)
		return;
	// Delivered after the mouse-up that ends the drag, as the next message in the queue.
	BMessage dropped(drag->message);
	if (mark_message_dropped(&dropped, ConvertToScreen(where), where - outline.LeftTop()) != B_OK)
		return;
	PostMessage(&dropped, target);
}

// #pragma mark - views

void BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	for (int32 i = 0; i < fTopView->CountChildren(); i++) {
		if (BView* found = fTopView->ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}

BView* BWindow::FindView(BPoint point) const
{
	// Children added later lie on top of their earlier siblings.
	BView* view = fTopView;
	// A hidden top view, or a point outside its visible part, ends the search at once.
	if (view->fHideLevel > 0 || !view->VisibleSurfaceRect().Contains(point))
		return nullptr;
	while (true) {
		BView* hit = nullptr;
		for (int32 i = view->CountChildren() - 1; i >= 0 && hit == nullptr; i--) {
			BView* child = view->ChildAt(i);
			// Goes down into the first child that matches and does not come back to its siblings,
			// so a view on top hides those below it from the search.
			if (child->fHideLevel == 0 && child->VisibleSurfaceRect().Contains(point))
				hit = child;
		}
		// The bare top view counts as no hit, so callers hand the message to the window itself.
		if (hit == nullptr)
			return view == fTopView ? nullptr : view;
		view = hit;
	}
}

void BWindow::ViewAttached(BView* view)
{
	AddHandler(view);
	// Links view to parent and the topmost view to the window, so a message that a view passes on
	// climbs the tree and ends at the window.
	view->SetNextHandler(view->Parent() != nullptr ? static_cast<BHandler*>(view->Parent())
		: static_cast<BHandler*>(this));
}

void BWindow::ViewDetached(BView* view)
{
	// These pointers are not owned, so each one that names the view must be cleared before the
	// view can be deleted.
	if (fFocus == view)
		fFocus = nullptr;
	if (fMouseView == view)
		fMouseView = nullptr;
	if (fTrackingView == view)
		fTrackingView = nullptr;
	if (fDrag != nullptr && fDrag->source == view)
		fDrag->source = nullptr;
	// Read before RemoveHandler() and set again after it, so the view leaves with the link it had,
	// whatever the removal does to it.
	BHandler* next = view->NextHandler();
	RemoveHandler(view);
	view->SetNextHandler(next);
}

// #pragma mark - showing

void BWindow::Show()
{
	// Callers need not hold the lock, as on BeOS; it nests for those who do.
	if (!Lock())
		return;
	// The level starts at 1, so the first Show() brings it to 0. After an early Hide() it is 2 and
	// two calls are needed; a call on a shown window changes nothing.
	if (fHideLevel == 0 || --fHideLevel > 0) {
		Unlock();
		return;
	}
	if (fDisplay != nullptr)
		fDisplay->ShowWindow(this, true);
	// Before the first Show() this only records the area, as fRunning is still false; the update
	// message is then posted by hand below, ahead of Run().
	InvalidateSurface(Bounds());
	if (!fRunning) {
		fRunning = true;
		fUpdatePosted = true;
		PostMessage(kMsgUpdate);
		// Releases the lock the constructing thread has held since the constructor.
		Run();
	}
	// Balances the Lock() at the top of this call.
	Unlock();
}

void BWindow::Hide()
{
	if (!Lock())
		return;
	// Only the step from shown to hidden reaches the display; deeper levels are just counted.
	if (fHideLevel++ == 0 && fDisplay != nullptr)
		fDisplay->ShowWindow(this, false);
	Unlock();
}

void BWindow::Activate(bool active)
{
	if (active && fDisplay != nullptr)
		fDisplay->ActivateWindow(this);
}

BRect BWindow::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(BPoint(fFrame.left + dx, fFrame.top + dy));
}

void BWindow::MoveTo(BPoint where)
{
	if (where == fFrame.LeftTop())
		return;
	// Stored before the display is told, so that its report of this move matches the frame in
	// DispatchMessage() and FrameMoved() is called once.
	fFrame.OffsetTo(where);
	if (fDisplay != nullptr)
		fDisplay->SetWindowFrame(this, fFrame);
	FrameMoved(where);
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	SetSurfaceSize(width, height);
	// Sends the frame as it now stands, which is the old one when SetSurfaceSize() turned the size
	// down.
	if (fDisplay != nullptr)
		fDisplay->SetWindowFrame(this, fFrame);
}

void BWindow::SetSurfaceSize(float width, float height)
{
	// Written as a negated test so that NaN, for which each comparison is false, is refused too.
	if (!(width >= 0 && height >= 0 && width < kMaxBitmapDimension && height < kMaxBitmapDimension))
		return;
	if (width == fFrame.Width() && height == fFrame.Height())
		return;
	// The surface goes first: if it cannot be resized, the frame and the views keep the old size
	// and still agree with it.
	if (fSurface->Resize(int32(width) + 1, int32(height) + 1) != B_OK)
		return;
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	fTopView->ResizeTo(width, height);
	InvalidateSurface(Bounds());
	FrameResized(width, height);
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title != nullptr ? title : "";
	if (fDisplay != nullptr)
		fDisplay->SetWindowTitle(this, fTitle.String());
}

void BWindow::ConvertToScreen(BPoint* point) const
{
	if (point != nullptr)
		*point = ConvertToScreen(*point);
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return point + fFrame.LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	if (point != nullptr)
		*point = ConvertFromScreen(*point);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fFrame.LeftTop();
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	if (rect != nullptr)
		*rect = ConvertToScreen(*rect);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.left, fFrame.top);
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	if (rect != nullptr)
		*rect = ConvertFromScreen(*rect);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fFrame.left, -fFrame.top);
}

// #pragma mark - updates

void BWindow::BeginViewTransaction()
{
	// Calls nest, and only the outermost pair holds and releases the surface. An End without a
	// Begin is ignored.
	if (fTransactions++ == 0)
		fSurface->Hold();
}

void BWindow::EndViewTransaction()
{
	if (fTransactions == 0)
		return;
	if (--fTransactions == 0)
		fSurface->Release();
}

void BWindow::InvalidateSurface(BRect rect)
{
	// Keeps one enclosing rect rather than a list: (0, 0, 10, 10) and (50, 50, 60, 60) become (0,
	// 0, 60, 60), so the area between them is redrawn too.
	fPendingUpdate = fPendingUpdate.IsValid() ? (fPendingUpdate | rect) : rect;
	if (!fUpdatePosted && fRunning) {
		fUpdatePosted = true;
		PostMessage(kMsgUpdate);
	}
}

void BWindow::UpdateIfNeeded()
{
	DrawPendingUpdates();
}

void BWindow::DrawPendingUpdates()
{
	// A hidden window keeps its pending rect, so nothing is lost until it is shown.
	if (!fPendingUpdate.IsValid() || IsHidden())
		return;
	const BRect update = fPendingUpdate & BRect(0, 0, fSurface->Width() - 1,
		fSurface->Height() - 1);
	// Emptied before drawing, so what a view invalidates during its Draw() is kept for the next
	// update and not wiped afterwards.
	fPendingUpdate = BRect();
	if (!update.IsValid())
		return;
	// The whole update reaches the screen at once.
	fSurface->Hold();
	fCurrentUpdate = update;
	DrawTree(fTopView, update);
	fCurrentUpdate = BRect();
	fSurface->Release();
}

void BWindow::DrawTree(BView* view, BRect update)
{
	if (view->fHideLevel > 0)
		return;
	// An empty overlap skips the whole subtree, not just this view.
	const BRect visible = view->VisibleSurfaceRect() & update;
	if (!visible.IsValid())
		return;
	const BPoint origin = view->ToSurface(BPoint(0, 0));
	// Draw() may change the tree; the children are the ones there when it returns.
	fCurrentUpdate = visible;
	// The view gets the rect in its own coordinates, while fCurrentUpdate holds the same area in
	// window coordinates.
	view->DrawForUpdate(visible.OffsetByCopy(-origin.x, -origin.y));
	// Put back to the full update, as each child is clipped against that and not against its
	// parent's share.
	fCurrentUpdate = update;
	for (int32 i = 0; i < view->CountChildren(); i++)
		DrawTree(view->ChildAt(i), update);
}

void BWindow::Flush() const
{
	if (fDisplay != nullptr)
		fDisplay->SurfaceChanged(const_cast<BWindow*>(this));
}

void BWindow::Sync() const
{
	Flush();
}

status_t BWindow::WaitForIdle(bigtime_t timeout)
{
	// The window's own thread would wait for a message that only it can handle, so it draws at
	// once instead. Messages still queued stay there.
	if (Thread() == find_thread(nullptr)) {
		DrawPendingUpdates();
		return B_OK;
	}
	IdleLatch* latch = new (std::nothrow) IdleLatch;
	if (latch == nullptr)
		return B_NO_MEMORY;
	// Registered before it is posted: the window may answer, or quit, as soon as it is.
	try {
		std::lock_guard guard(fIdleLock);
		fIdleWaits.push_back(latch);
	} catch (const std::bad_alloc&) {
		// Deleted directly, since the message that would own the second reference was never
		// posted.
		delete latch;
		return B_NO_MEMORY;
	}
	BMessage message(kMsgIdle);
	message.AddPointer("latch", latch);
	message.AddInt32("rounds", 0);
	if (PostMessage(&message) != B_OK) {
		std::lock_guard guard(fIdleLock);
		std::erase(fIdleWaits, latch);
		delete latch;
		return B_ERROR;
	}
	// From here on the window may be gone; only the latch is touched.
	bool signalled;
	bool gone;
	{
		std::unique_lock lock(latch->lock);
		// The predicate covers a signal that came before the wait began as well as spurious
		// wake-ups.
		signalled = BPrivate::wait_with_timeout(latch->done, lock, timeout,
			[latch] { return latch->signalled; });
		gone = latch->gone;
	}
	// After a timeout the latch stays on the window's list, and the later signal frees it. The
	// results were copied out above because the latch may be gone after this.
	latch->Release();
	if (!signalled)
		return B_TIMED_OUT;
	return gone ? B_BAD_VALUE : B_OK;
}
