// WindowSurface: the pixels a window shows, shared between the thread that draws (the window's
// own, or whichever thread holds the window's lock) and the display that presents them. Drawing
// marks what it changed; the display takes the changes and shows them. A view transaction holds
// the changes back so that they reach the screen as one.
#ifndef WINDOW_SURFACE_H
#define WINDOW_SURFACE_H

#include <Bitmap.h>
#include <Rect.h>

#include <functional>
#include <memory>
#include <mutex>

class DisplayBackend;
class BWindow;

class WindowSurface {
public:
	// A B_RGB32 surface of width x height pixels, white.
	WindowSurface(BWindow* window, int32 width, int32 height);

	WindowSurface(const WindowSurface&) = delete;
	WindowSurface& operator=(const WindowSurface&) = delete;

	BWindow* Window() const { return fWindow; }

	// Drawing side. BeginDrawing() returns the bitmap to draw into and keeps the surface locked
	// against the display until EndDrawing(), which marks changed (surface coordinates) and, unless
	// a transaction holds the changes, tells the display.
	BBitmap* BeginDrawing();
	void EndDrawing(BRect changed);

	// Transactions nest; the changes reach the display when the last one ends.
	void Hold();
	void Release();

	// Gives the surface new dimensions, white, all changed. B_NO_MEMORY leaves the old one.
	status_t Resize(int32 width, int32 height);

	// Display side. Calls reader with the pixels and the changed rect, under the lock, and clears
	// the changes; with all true the whole surface counts as changed. Returns false without
	// calling reader when nothing changed or a transaction holds the changes.
	using Reader = std::function<void(const BBitmap& pixels, BRect changed)>;
	bool ReadChanges(const Reader& reader, bool all = false);
	// Calls reader with the pixels as they are now, changed or not, held or not.
	void Read(const Reader& reader);

	// The display to tell about changes; NULL for none.
	void SetDisplay(DisplayBackend* display);

	int32 Width() const;
	int32 Height() const;

private:
	void Notify();

	BWindow* fWindow;
	mutable std::mutex fLock;
	std::unique_ptr<BBitmap> fBitmap;
	BRect fChanged;
	int32 fHolds = 0;
	DisplayBackend* fDisplay = nullptr;
};

#endif
