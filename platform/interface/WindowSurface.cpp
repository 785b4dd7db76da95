/*
 * Keeps a window's bitmap, the area changed since the display last took it and a count of holds,
 * all under one mutex. EndDrawing() and the last Release() call the display after unlocking;
 * ReadChanges() then hands over the area and empties it. BeginDrawing() returns with the mutex
 * held, so the same thread must call EndDrawing() before any other locking method.
 */
#include <WindowSurface.h>

#include <DisplayBackend.h>

#include <new>

namespace {

std::unique_ptr<BBitmap> MakePixels(int32 width, int32 height)
{
	// BRect edges are inclusive: 640 pixels run from 0 to 639.
	std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(
		BRect(0, 0, width - 1, height - 1), B_BITMAP_CLEAR_TO_WHITE, B_RGB32));
	if (bitmap == nullptr || !bitmap->IsValid())
		return nullptr;
	return bitmap;
}

BRect Whole(const BBitmap* bitmap)
{
	return bitmap != nullptr ? bitmap->Bounds() : BRect();
}

}  // namespace

WindowSurface::WindowSurface(BWindow* window, int32 width, int32 height)
	:
	fWindow(window),
	fBitmap(MakePixels(width < 1 ? 1 : width, height < 1 ? 1 : height))
{
	fChanged = Whole(fBitmap.get());
}

BBitmap* WindowSurface::BeginDrawing()
{
	// Stays locked even when the result is null, so EndDrawing() is still due.
	fLock.lock();
	return fBitmap.get();
}

void WindowSurface::EndDrawing(BRect changed)
{
	bool notify = false;
	if (changed.IsValid() && fBitmap != nullptr) {
		// On a 100 x 100 surface, (90, 90, 120, 120) becomes (90, 90, 99, 99); a rect wholly
		// outside turns invalid and is dropped.
		changed = changed & fBitmap->Bounds();
		if (changed.IsValid()) {
			fChanged = fChanged.IsValid() ? (fChanged | changed) : changed;
			notify = fHolds == 0;
		}
	}
	DisplayBackend* display = fDisplay;
	fLock.unlock();
	// Outside the lock: the display may read the surface at once from its own thread.
	if (notify && display != nullptr)
		display->SurfaceChanged(fWindow);
}

void WindowSurface::Hold()
{
	std::lock_guard lock(fLock);
	fHolds++;
}

void WindowSurface::Release()
{
	bool notify = false;
	DisplayBackend* display;
	{
		std::lock_guard lock(fLock);
		// With two holds, the first release only lowers the count to 1; a surplus release leaves
		// it at 0.
		if (fHolds > 0 && --fHolds == 0)
			notify = fChanged.IsValid();
		display = fDisplay;
	}
	if (notify && display != nullptr)
		display->SurfaceChanged(fWindow);
}

status_t WindowSurface::Resize(int32 width, int32 height)
{
	// Allocated before locking, so failure leaves the old pixels and changes untouched.
	std::unique_ptr<BBitmap> pixels = MakePixels(width < 1 ? 1 : width, height < 1 ? 1 : height);
	if (pixels == nullptr)
		return B_NO_MEMORY;
	std::lock_guard lock(fLock);
	fBitmap = std::move(pixels);
	fChanged = fBitmap->Bounds();
	return B_OK;
}

bool WindowSurface::ReadChanges(const Reader& reader, bool all)
{
	std::lock_guard lock(fLock);
	if (fBitmap == nullptr)
		return false;
	if (all)
		fChanged = fBitmap->Bounds();
	// A full read goes through even during a hold.
	if (!fChanged.IsValid() || (fHolds > 0 && !all))
		return false;
	const BRect changed = fChanged;
	fChanged = BRect();
	reader(*fBitmap, changed);
	return true;
}

void WindowSurface::Read(const Reader& reader)
{
	// Leaves fChanged alone, so a later ReadChanges() still reports it.
	std::lock_guard lock(fLock);
	if (fBitmap != nullptr)
		reader(*fBitmap, fBitmap->Bounds());
}

void WindowSurface::SetDisplay(DisplayBackend* display)
{
	std::lock_guard lock(fLock);
	fDisplay = display;
}

int32 WindowSurface::Width() const
{
	std::lock_guard lock(fLock);
	return fBitmap != nullptr ? fBitmap->PixelWidth() : 0;
}

int32 WindowSurface::Height() const
{
	std::lock_guard lock(fLock);
	return fBitmap != nullptr ? fBitmap->PixelHeight() : 0;
}
