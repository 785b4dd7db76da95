// WatchedDisplay: a screen that shows windows on another one (the real screen, or one in
// memory) and lets the program watch them from outside: wait for a window to be shown, and be
// told of every change a window draws. It is how a program drives its own window as a person
// would, from a thread of its own.
//
// Install() makes it the screen of every window constructed afterwards, until it is destroyed
// (its windows must be gone by then). Every call is safe from any thread.
#ifndef WATCHED_DISPLAY_H
#define WATCHED_DISPLAY_H

#include <DisplayBackend.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class WatchedDisplay : public DisplayBackend {
public:
	// screen: where the windows are shown; it outlives this.
	explicit WatchedDisplay(DisplayBackend* screen);
	~WatchedDisplay() override;

	void Install();

	// The first window with that title once it is shown; NULL when StopWaiting() came first.
	BWindow* WaitForWindow(const char* title);
	// Ends every wait, now and later, with NULL.
	void StopWaiting();

	// Called for every change a window reports, on the thread that drew it (it holds the
	// window's lock), before the change is shown. It must not wait for another thread.
	using ChangeWatcher = std::function<void(BWindow* window)>;
	void SetChangeWatcher(ChangeWatcher watcher);

	// DisplayBackend.
	status_t AddWindow(BWindow* window, WindowSurface* surface, BRect frame, const char* title,
		uint32 flags) override;
	void RemoveWindow(BWindow* window) override;
	void ShowWindow(BWindow* window, bool show) override;
	void SetWindowTitle(BWindow* window, const char* title) override;
	void SetWindowFrame(BWindow* window, BRect frame) override;
	void ActivateWindow(BWindow* window) override;
	void SurfaceChanged(BWindow* window) override;
	void SetDragOutline(BWindow* window, BRect rect) override;
	void GetMouse(BWindow* window, BPoint* where, uint32* buttons) override;
	BRect ScreenFrame() override;

private:
	struct Window {
		BWindow* window;
		std::string title;
		bool shown = false;
	};

	DisplayBackend* fScreen;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Window> fWindows;
	bool fStopped = false;
	bool fInstalled = false;
	ChangeWatcher fWatcher;
};

#endif
