/*
 * Passes window calls on to another screen while keeping its own list of windows, with their
 * titles and whether they are shown. Changes to that list wake threads blocked in WaitForWindow().
 * fLock guards the list, the stop flag and the watcher, and is released during calls to the screen
 * or the watcher.
 */
#include <WatchedDisplay.h>

#include <algorithm>
#include <utility>

WatchedDisplay::WatchedDisplay(DisplayBackend* screen)
	:
	fScreen(screen)
{
}

WatchedDisplay::~WatchedDisplay()
{
	if (fInstalled)
		DisplayBackend::SetDefault(nullptr);
}

void WatchedDisplay::Install()
{
	DisplayBackend::SetDefault(this);
	fInstalled = true;
}

BWindow* WatchedDisplay::WaitForWindow(const char* title)
{
	std::unique_lock lock(fLock);
	BWindow* found = nullptr;
	// The test runs before the first sleep, so a window already shown is returned at once. With
	// duplicate titles the one added earliest wins.
	fChanged.wait(lock, [&] {
		for (const Window& entry : fWindows) {
			if (entry.shown && entry.title == title) {
				found = entry.window;
				return true;
			}
		}
		return fStopped;
	});
	// A stop takes precedence, even when a match was found.
	return fStopped ? nullptr : found;
}

void WatchedDisplay::StopWaiting()
{
	std::lock_guard lock(fLock);
	fStopped = true;
	fChanged.notify_all();
}

void WatchedDisplay::SetChangeWatcher(ChangeWatcher watcher)
{
	std::lock_guard lock(fLock);
	fWatcher = std::move(watcher);
}

status_t WatchedDisplay::AddWindow(BWindow* window, WindowSurface* surface, BRect frame,
	const char* title, uint32 flags)
{
	const status_t status = fScreen->AddWindow(window, surface, frame, title, flags);
	if (status == B_OK) {
		std::lock_guard lock(fLock);
		// Recorded only once the screen has accepted it. The entry starts as not shown, so no
		// waiter needs waking yet.
		fWindows.push_back({window, title != nullptr ? title : ""});
	}
	return status;
}

void WatchedDisplay::RemoveWindow(BWindow* window)
{
	{
		// Forgotten before the screen drops it, so a waiter cannot find a window that is halfway
		// removed.
		std::lock_guard lock(fLock);
		std::erase_if(fWindows, [window](const Window& entry) { return entry.window == window; });
	}
	fScreen->RemoveWindow(window);
}

void WatchedDisplay::ShowWindow(BWindow* window, bool show)
{
	fScreen->ShowWindow(window, show);
	std::lock_guard lock(fLock);
	for (Window& entry : fWindows) {
		if (entry.window == window)
			entry.shown = show;
	}
	fChanged.notify_all();
}

void WatchedDisplay::SetWindowTitle(BWindow* window, const char* title)
{
	fScreen->SetWindowTitle(window, title);
	std::lock_guard lock(fLock);
	for (Window& entry : fWindows) {
		if (entry.window == window)
			entry.title = title != nullptr ? title : "";
	}
	// A window already shown may match a waiter's title only after being renamed.
	fChanged.notify_all();
}

void WatchedDisplay::SetWindowFrame(BWindow* window, BRect frame)
{
	fScreen->SetWindowFrame(window, frame);
}

void WatchedDisplay::ActivateWindow(BWindow* window)
{
	fScreen->ActivateWindow(window);
}

void WatchedDisplay::SurfaceChanged(BWindow* window)
{
	// The watcher is copied under the lock and called without it, so it may call back into this
	// object without deadlocking, and replacing it meanwhile leaves the running copy intact.
	ChangeWatcher watcher;
	{
		std::lock_guard lock(fLock);
		watcher = fWatcher;
	}
	if (watcher)
		watcher(window);
	fScreen->SurfaceChanged(window);
}

void WatchedDisplay::SetDragOutline(BWindow* window, BRect rect)
{
	fScreen->SetDragOutline(window, rect);
}

void WatchedDisplay::GetMouse(BWindow* window, BPoint* where, uint32* buttons)
{
	fScreen->GetMouse(window, where, buttons);
}

BRect WatchedDisplay::ScreenFrame()
{
	return fScreen->ScreenFrame();
}
