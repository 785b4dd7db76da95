// DisplayBackend: the screen under the windows, as the interface kit sees it. A backend shows each
// window's surface, draws the outline of a drag in progress, and posts the screen's input to the
// windows as BMessages (mouse, wheel, keys, drops, the close button, activation), each through
// BWindow::PostInput(). The display kit provides the backends: a real one and an in-memory one
// for tests.
//
// Windows call the backend from their own threads (or from a thread that holds their lock);
// every call must be safe from any thread and must not wait for a window's lock.
#ifndef DISPLAY_BACKEND_H
#define DISPLAY_BACKEND_H

#include <Rect.h>
#include <String.h>

class BWindow;
class WindowSurface;

class DisplayBackend {
public:
	virtual ~DisplayBackend();

	// A window comes to the screen (hidden) with its surface, frame (screen coordinates), title
	// and window flags. B_OK, or a status when the screen cannot take it.
	//
	// A window whose Look() is B_POP_UP_MENU_WINDOW_LOOK is a pop-up: borderless, over every
	// other window, and while it is shown it holds the input as an X pointer grab does: every
	// press, release, motion and key of the screen goes to it, in its coordinates (a click
	// elsewhere on the screen arrives outside its bounds), until it is hidden or removed.
	virtual status_t AddWindow(BWindow* window, WindowSurface* surface, BRect frame,
		const char* title, uint32 flags) = 0;
	// The window leaves the screen. When this returns the backend no longer reads its surface
	// nor posts it messages.
	virtual void RemoveWindow(BWindow* window) = 0;

	virtual void ShowWindow(BWindow* window, bool show) = 0;
	virtual void SetWindowTitle(BWindow* window, const char* title) = 0;
	// New frame in screen coordinates (the surface has been resized to match).
	virtual void SetWindowFrame(BWindow* window, BRect frame) = 0;
	virtual void ActivateWindow(BWindow* window) = 0;

	// The window's surface has changes to show (WindowSurface::ReadChanges gives them).
	virtual void SurfaceChanged(BWindow* window) = 0;
	// Shows the outline of rect (window coordinates) over the window while a drag goes on; an
	// invalid rect removes it.
	virtual void SetDragOutline(BWindow* window, BRect rect) = 0;

	// The pointer as the screen last saw it over the window: where (window coordinates) and the
	// buttons held (B_PRIMARY_MOUSE_BUTTON ...).
	virtual void GetMouse(BWindow* window, BPoint* where, uint32* buttons) = 0;

	// The whole screen, in screen coordinates.
	virtual BRect ScreenFrame() = 0;

	// The backend windows use. SetDefault() installs one (the caller keeps ownership; NULL
	// uninstalls). When none is installed, Default() opens the real display once, through the
	// opener that the display kit registers; NULL when there is none or it cannot open (the
	// reason is in error).
	static DisplayBackend* Default(BString* error = nullptr);
	static void SetDefault(DisplayBackend* backend);

	using Opener = DisplayBackend* (*)(BString* error);
	static void SetOpener(Opener opener);
};

#endif
