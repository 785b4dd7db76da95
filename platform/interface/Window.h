// BWindow: a window on the screen, and a looper with a thread of its own. Its views draw into the
// window's surface, which the display shows; the display's input arrives as messages in the
// window's queue, and DispatchMessage() routes them: mouse messages to the view under the pointer
// (or the view tracking the mouse), keys to the focus view (Tab and Shift-Tab move the focus among
// B_NAVIGABLE views, in the order of the view tree, a focus inside a navigable view counting as
// that view's; with Command, Control or Option held, Tab goes to the focus view), the wheel to the
// view under the pointer's MessageReceived(), dropped messages to the view under the drop point,
// everything else to the handler it was posted to (the window's own MessageReceived() by default).
//
// While another thread holds the window's lock the window's thread waits and its queue fills, but
// whatever that thread draws still reaches the screen.
//
// The window comes to the screen when it is constructed and shows with the first Show(), which
// also starts its thread. When no display can be had the program cannot show a window: the
// constructor says so in one line on standard error and ends the program with status 1.
#ifndef WINDOW_H
#define WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>
#include <String.h>

#include <memory>
#include <mutex>
#include <vector>

class BMessage;
class BView;
class DisplayBackend;
class WindowSurface;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	// Deletes the views. Windows are ended with Quit(), not deleted.
	virtual ~BWindow();

	// Hooks.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	// Asked when the close button is pressed; true lets the window quit. The default says true.
	virtual bool QuitRequested();
	// Takes the window off the screen and ends it as BLooper::Quit() does; a caller that does not
	// hold the lock waits for it first.
	virtual void Quit();
	virtual void WindowActivated(bool active);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);

	// Views. The window has a top view filling its bounds; these add to it.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest shown view under point (window coordinates), or NULL.
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const { return fFocus; }

	// Show() and Hide() nest as a view's do; a window starts hidden.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const { return fHideLevel > 0; }
	bool IsActive() const { return fActive; }
	void Activate(bool active = true);

	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);

	const char* Title() const { return fTitle.String(); }
	void SetTitle(const char* title);
	window_type Type() const { return fType; }
	window_look Look() const { return fLook; }
	window_feel Feel() const { return fFeel; }
	uint32 Flags() const { return fFlags; }
	uint32 Workspaces() const { return fWorkspaces; }

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Drawing between these two calls reaches the screen as one update.
	void BeginViewTransaction();
	void EndViewTransaction();
	// Draws the pending updates now, on the calling thread (which holds the lock).
	void UpdateIfNeeded();
	void Flush() const;
	void Sync() const;
	bool NeedsUpdate() const { return fPendingUpdate.IsValid(); }

	// Platform: returns once the window's thread has handled every message posted before this call
	// (and those they posted in turn) and drawn the pending updates; B_TIMED_OUT when that took
	// longer than timeout (microseconds), for instance because another thread holds the lock;
	// B_BAD_VALUE when the window quit first (it is gone when this returns). Tests and the display
	// use it to see what a person would see once the window has caught up.
	status_t WaitForIdle(bigtime_t timeout);

	// Platform: how the display hands the window what happens on the screen (input, drops, the
	// close button, activation, moves), on the display's own thread: InputPosted() sees the
	// message, then it is queued as PostMessage() queues it, with its statuses.
	status_t PostInput(BMessage* message);

protected:
	// Platform hook: called by PostInput() on the display's thread, before the message is
	// queued, also while another thread holds the window's lock for long work (a movie being
	// rendered) and the window's own thread will not get to the message until that work is
	// done. A window whose long work can be stopped (by Escape, by the close button) sees the
	// request here. It runs without the window's lock: it must be quick, touch no view and take
	// no lock that the lock's holder may wait for. The default does nothing.
	virtual void InputPosted(const BMessage* message);

private:
	friend class BView;

	void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace);

	// Updates: the union of what was invalidated (window coordinates), drawn by the window's
	// thread when it gets to the update message, posted once for many Invalidate() calls.
	void InvalidateSurface(BRect rect);
	void DrawPendingUpdates();

	void DispatchMouse(BMessage* message);
	void DispatchKey(BMessage* message);
	void DispatchDrop(BMessage* message, BHandler* handler);
	void DispatchWheel(BMessage* message);
	void SetMouseTarget(BView* view, BPoint where, BMessage* message);
	void StartDrag(BMessage* message, BRect rect, BView* source, BHandler* replyTo);
	void TrackDrag(BMessage* message, BPoint where, bool released);
	void NavigateFocus(bool forward);

	// Called by views.
	void ViewAttached(BView* view);
	void ViewDetached(BView* view);
	void SetFocus(BView* view, bool focus);
	void SetTracking(BView* view, uint32 mask);
	void GetMouse(BPoint* where, uint32* buttons);
	void DrawTree(BView* view, BRect update);
	void SetSurfaceSize(float width, float height);

	BString fTitle;
	BRect fFrame;
	window_type fType = B_TITLED_WINDOW;
	window_look fLook = B_TITLED_WINDOW_LOOK;
	window_feel fFeel = B_NORMAL_WINDOW_FEEL;
	uint32 fFlags = 0;
	uint32 fWorkspaces = B_CURRENT_WORKSPACE;
	int32 fHideLevel = 1;
	bool fActive = false;
	bool fRunning = false;

	std::unique_ptr<WindowSurface> fSurface;
	DisplayBackend* fDisplay = nullptr;
	BView* fTopView = nullptr;
	BView* fFocus = nullptr;

	// The mouse as last seen: where (window coordinates), buttons held, the view under it (for
	// transits), the view tracking it.
	BPoint fMouseWhere;
	uint32 fMouseButtons = 0;
	BView* fMouseView = nullptr;
	BView* fTrackingView = nullptr;

	BRect fPendingUpdate;
	bool fUpdatePosted = false;
	// The update being drawn (window coordinates); views clip to it.
	BRect fCurrentUpdate;
	int32 fTransactions = 0;

	struct Drag;
	std::unique_ptr<Drag> fDrag;

	// The waits in WaitForIdle() whose message the window has not answered yet; any thread adds
	// to them.
	struct IdleLatch;
	std::mutex fIdleLock;
	std::vector<IdleLatch*> fIdleWaits;
};

#endif
