/*
 * Keeps one record per window in fWindows, guarded by fLock, and moves data two ways through it.
 * Input calls build a message and hand it to Post(), which picks the receiving window, notes the
 * mouse state and posts. Drawing comes back through SurfaceChanged() and Present(), which copy
 * changed pixels into a bitmap of the record; PixelAt(), Snapshot() and WritePNG() read that copy,
 * not the surface. fLock is not recursive, so Find(), FindShownPopUp() and Present() expect the
 * caller to hold it, while calls that take it themselves must be made without it.
 */
#include <MemoryDisplay.h>

#include <InputMessages.h>
#include <Window.h>
#include <WindowSurface.h>

#include <cairo.h>

#include <algorithm>
#include <new>
#include <cstring>
#include <utility>

MemoryDisplay::MemoryDisplay(BRect screen)
	:
	fScreen(screen)
{
}

MemoryDisplay::~MemoryDisplay()
{
	// A display that was never installed must leave the current default alone, which may be
	// another display.
	if (fInstalled) {
		DisplayBackend::SetDefault(nullptr);
		ClipboardProvider::Uninstall(&fClipboard);
	}
}

void MemoryDisplay::Install()
{
	DisplayBackend::SetDefault(this);
	ClipboardProvider::Install(&fClipboard);
	fInstalled = true;
}

void MemoryDisplay::SetClipboardText(const std::string& text)
{
	std::lock_guard lock(fLock);
	fClipboardText = text;
}

std::string MemoryDisplay::ClipboardText() const
{
	std::lock_guard lock(fLock);
	return fClipboardText;
}

status_t MemoryDisplay::Clipboard::GetText(std::string* text)
{
	// Running out of memory becomes a status here. The copy is complete before it is moved into
	// *text, so on failure *text keeps its old value.
	try {
		*text = fDisplay->ClipboardText();
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t MemoryDisplay::Clipboard::SetText(const std::string& text)
{
	try {
		fDisplay->SetClipboardText(text);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

// Call with fLock held. The result points into fWindows, so it is good only until the lock is
// released or a window is added or removed.
const MemoryDisplay::Window* MemoryDisplay::Find(BWindow* window) const
{
	for (const Window& entry : fWindows) {
		if (entry.window == window)
			return &entry;
	}
	return nullptr;
}

MemoryDisplay::Window* MemoryDisplay::Find(BWindow* window)
{
	// std::as_const selects the const overload; without it this would call itself forever. Casting
	// const away is fine because this object is not const here.
	return const_cast<Window*>(std::as_const(*this).Find(window));
}

int32 MemoryDisplay::CountWindows() const
{
	std::lock_guard lock(fLock);
	return int32(fWindows.size());
}

BWindow* MemoryDisplay::FindWindow(const char* title) const
{
	std::lock_guard lock(fLock);
	for (const Window& entry : fWindows) {
		// The null check comes first because a std::string must not be compared with a null
		// pointer.
		if (title != nullptr && entry.title == title)
			return entry.window;
	}
	return nullptr;
}

bool MemoryDisplay::IsShown(BWindow* window) const
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	return entry != nullptr && entry->shown;
}

bool MemoryDisplay::IsPopUp(BWindow* window) const
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	return entry != nullptr && entry->popUp;
}

BWindow* MemoryDisplay::ShownPopUp() const
{
	std::lock_guard lock(fLock);
	Window* popUp = const_cast<MemoryDisplay*>(this)->FindShownPopUp();
	return popUp != nullptr ? popUp->window : nullptr;
}

MemoryDisplay::Window* MemoryDisplay::FindShownPopUp()
{
	// The last one shown is on top.
	Window* top = nullptr;
	for (Window& entry : fWindows) {
		// Each showing takes a higher number from fShowCount. With pop-ups numbered 3 and 5 shown,
		// 5 is on top; once it is hidden, 3 is again.
		if (entry.popUp && entry.shown && (top == nullptr || entry.shownOrder > top->shownOrder))
			top = &entry;
	}
	return top;
}

status_t MemoryDisplay::Post(BWindow* window, BMessage&& message)
{
	std::lock_guard lock(fLock);
	Window* entry = Find(window);
	// The named window must be on this screen even when a pop-up would receive the message in its
	// place.
	if (entry == nullptr)
		return B_BAD_VALUE;
	const bool mouse = message.what == B_MOUSE_DOWN || message.what == B_MOUSE_UP
		|| message.what == B_MOUSE_MOVED;
	// Drops, close requests and activation are not input, so they reach the named window even
	// while a pop-up is shown.
	const bool input = mouse || message.what == B_KEY_DOWN || message.what == B_KEY_UP
		|| message.what == B_MOUSE_WHEEL_CHANGED;
	if (Window* popUp = FindShownPopUp(); input && popUp != nullptr && popUp != entry) {
		BPoint where;
		if (mouse && message.FindPoint("where", &where) == B_OK) {
			// Goes through screen coordinates: (60, 40) in a window at (100, 100) is (160, 140) on
			// the screen, which is (10, 10) in a pop-up at (150, 130).
			message.ReplacePoint("where",
				where + entry->frame.LeftTop() - popUp->frame.LeftTop());
		}
		entry = popUp;
		window = popUp->window;
	}
	// entry is the receiver by now, so a redirected event is recorded for the pop-up, in its
	// coordinates. Recording before posting lets GetMouse() already agree with the message when
	// the window handles it.
	if (mouse) {
		message.FindPoint("where", &entry->mouse);
		int32 buttons = 0;
		message.FindInt32("buttons", &buttons);
		entry->buttons = uint32(buttons);
	}
	// Posting never waits for the window's lock, so this is safe while a test holds it.
	return window->PostInput(&message);
}

status_t MemoryDisplay::MouseDown(BWindow* window, BPoint where, uint32 buttons, int32 clicks,
	uint32 modifiers)
{
	return Post(window, make_mouse_message(B_MOUSE_DOWN, where, buttons, modifiers, clicks));
}

status_t MemoryDisplay::MouseUp(BWindow* window, BPoint where, uint32 modifiers)
{
	return Post(window, make_mouse_message(B_MOUSE_UP, where, 0, modifiers));
}

status_t MemoryDisplay::MouseMove(BWindow* window, BPoint where)
{
	uint32 buttons = 0;
	{
		// A move repeats the buttons last recorded for this window, which makes moves after a
		// press a drag. The block ends before Post(), which locks fLock again.
		std::lock_guard lock(fLock);
		if (const Window* entry = Find(window))
			buttons = entry->buttons;
	}
	return Post(window, make_mouse_message(B_MOUSE_MOVED, where, buttons, 0));
}

status_t MemoryDisplay::Click(BWindow* window, BPoint where, int32 clicks, uint32 modifiers)
{
	// clicks is only the count carried by the press: 2 sends one press and one release, not two
	// pairs.
	status_t status = MouseDown(window, where, B_PRIMARY_MOUSE_BUTTON, clicks, modifiers);
	if (status == B_OK)
		status = MouseUp(window, where, modifiers);
	return status;
}

status_t MemoryDisplay::DragMouse(BWindow* window, BPoint from, BPoint to, int32 steps)
{
	status_t status = MouseDown(window, from);
	// At least one move is sent, even for zero or negative steps. Counting from 1 makes the last
	// move land on the end point: (0, 0) to (100, 40) in 4 steps gives (25, 10), (50, 20), (75,
	// 30) and (100, 40).
	steps = std::max<int32>(steps, 1);
	for (int32 i = 1; status == B_OK && i <= steps; i++) {
		const float t = float(i) / float(steps);
		status = MouseMove(window, BPoint(from.x + (to.x - from.x) * t,
			from.y + (to.y - from.y) * t));
	}
	if (status == B_OK)
		status = MouseUp(window, to);
	return status;
}

status_t MemoryDisplay::Wheel(BWindow* window, float deltaX, float deltaY)
{
	return Post(window, make_wheel_message(deltaX, deltaY, 0));
}

status_t MemoryDisplay::KeyDown(BWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
	// An empty string has no character to send; this also turns away PressKey() with a NUL byte.
	if (bytes == nullptr || bytes[0] == '\0')
		return B_BAD_VALUE;
	return Post(window, make_key_message(B_KEY_DOWN, bytes, key, modifiers));
}

status_t MemoryDisplay::KeyUp(BWindow* window, const char* bytes, uint32 modifiers, int32 key)
{
	if (bytes == nullptr || bytes[0] == '\0')
		return B_BAD_VALUE;
	return Post(window, make_key_message(B_KEY_UP, bytes, key, modifiers));
}

status_t MemoryDisplay::PressKey(BWindow* window, char byte, uint32 modifiers)
{
	const char bytes[2] = {byte, '\0'};
	return PressKey(window, bytes, modifiers);
}

status_t MemoryDisplay::PressKey(BWindow* window, const char* bytes, uint32 modifiers)
{
	status_t status = KeyDown(window, bytes, modifiers);
	if (status == B_OK)
		status = KeyUp(window, bytes, modifiers);
	return status;
}

status_t MemoryDisplay::Type(BWindow* window, const char* text)
{
	if (text == nullptr)
		return B_BAD_VALUE;
	// Stops at the first character that fails; those before it stay posted.
	for (const std::string& character : split_utf8(text)) {
		status_t status = PressKey(window, character.c_str());
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

bool MemoryDisplay::ToScreen(BWindow* window, BPoint where, BPoint* screen) const
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	if (entry == nullptr)
		return false;
	*screen = where + entry->frame.LeftTop();
	return true;
}

status_t MemoryDisplay::DropFiles(BWindow* window, BPoint where,
	const std::vector<std::string>& paths)
{
	BPoint screen;
	// A drop carries a screen point, unlike the mouse messages. ToScreen() releases fLock on
	// return, so Post() can take it and look the window up again.
	if (!ToScreen(window, where, &screen))
		return B_BAD_VALUE;
	BMessage drop;
	status_t status = make_file_drop(paths, screen, &drop);
	if (status != B_OK)
		return status;
	return Post(window, std::move(drop));
}

status_t MemoryDisplay::DropText(BWindow* window, BPoint where, const char* text)
{
	if (text == nullptr)
		return B_BAD_VALUE;
	// The explicit std::string picks the other overload; passing text itself would call this one
	// again.
	return DropText(window, where, std::string(text));
}

status_t MemoryDisplay::DropText(BWindow* window, BPoint where, const std::string& text)
{
	BPoint screen;
	if (!ToScreen(window, where, &screen))
		return B_BAD_VALUE;
	BMessage drop;
	status_t status = make_text_drop(text, screen, &drop);
	if (status != B_OK)
		return status;
	return Post(window, std::move(drop));
}

status_t MemoryDisplay::Close(BWindow* window)
{
	return Post(window, BMessage(B_QUIT_REQUESTED));
}

status_t MemoryDisplay::SetActive(BWindow* window, bool active)
{
	return Post(window, make_activation_message(active));
}

status_t MemoryDisplay::WaitForIdle(BWindow* window, bigtime_t timeout)
{
	{
		// The lock covers only the lookup. Held during the wait, it would block the window in
		// SurfaceChanged() and keep it from finishing its drawing.
		std::lock_guard lock(fLock);
		if (Find(window) == nullptr)
			return B_BAD_VALUE;
	}
	return window->WaitForIdle(timeout);
}

rgb_color MemoryDisplay::PixelAt(BWindow* window, BPoint where) const
{
	rgb_color color = {0, 0, 0, 0};
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	if (entry == nullptr || entry->presented == nullptr)
		return color;
	const BBitmap& pixels = *entry->presented;
	// Fractions are cut off, so 12.9 reads column 12.
	const int32 x = int32(where.x);
	const int32 y = int32(where.y);
	if (x < 0 || y < 0 || x >= pixels.PixelWidth() || y >= pixels.PixelHeight())
		return color;
	// Four bytes a pixel, in the order blue, green, red, unused. With 1280 bytes a row, (3, 2)
	// starts at byte 2 * 1280 + 3 * 4 = 2572.
	const uint8* pixel = static_cast<const uint8*>(pixels.Bits())
		+ size_t(y) * size_t(pixels.BytesPerRow()) + size_t(x) * 4;
	return make_color(pixel[2], pixel[1], pixel[0], 255);
}

std::unique_ptr<BBitmap> MemoryDisplay::Snapshot(BWindow* window) const
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	if (entry == nullptr || entry->presented == nullptr)
		return nullptr;
	const BBitmap& pixels = *entry->presented;
	// Asking for the source's row length gives both bitmaps the same layout, so one memcpy() moves
	// everything. The copy belongs to the caller and later drawing does not alter it.
	std::unique_ptr<BBitmap> copy(new (std::nothrow) BBitmap(pixels.Bounds(), 0, B_RGB32,
		pixels.BytesPerRow()));
	if (copy == nullptr || !copy->IsValid())
		return nullptr;
	std::memcpy(copy->Bits(), pixels.Bits(), size_t(pixels.BitsLength()));
	return copy;
}

status_t MemoryDisplay::WritePNG(BWindow* window, const char* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	// Encoding and writing work on a snapshot, so fLock is not held during file access.
	std::unique_ptr<BBitmap> pixels = Snapshot(window);
	if (pixels == nullptr)
		return B_BAD_VALUE;
	// Cairo borrows the bitmap's memory, so pixels must outlive the surface. A failed creation
	// yields a surface in an error state, which the write below reports.
	cairo_surface_t* surface = cairo_image_surface_create_for_data(
		static_cast<unsigned char*>(pixels->Bits()), CAIRO_FORMAT_RGB24, pixels->PixelWidth(),
		pixels->PixelHeight(), pixels->BytesPerRow());
	const cairo_status_t written = cairo_surface_write_to_png(surface, path);
	cairo_surface_destroy(surface);
	return written == CAIRO_STATUS_SUCCESS ? B_OK : B_IO_ERROR;
}

BRect MemoryDisplay::DragOutline(BWindow* window) const
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	return entry != nullptr ? entry->dragOutline : BRect();
}

status_t MemoryDisplay::AddWindow(BWindow* window, WindowSurface* surface, BRect frame,
	const char* title, uint32)
{
	if (window == nullptr || surface == nullptr)
		return B_BAD_VALUE;
	std::lock_guard lock(fLock);
	Window entry;
	entry.window = window;
	entry.surface = surface;
	entry.frame = frame;
	entry.title = title != nullptr ? title : "";
	// Read once, here: a later change of the window's look does not alter how input is routed.
	entry.popUp = window->Look() == B_POP_UP_MENU_WINDOW_LOOK;
	fWindows.push_back(entry);
	// Picks up what the surface already holds, without waiting for the first SurfaceChanged().
	Present(fWindows.back());
	return B_OK;
}

void MemoryDisplay::RemoveWindow(BWindow* window)
{
	// Present() runs under the same lock, so once this returns the display no longer reads the
	// window's surface.
	std::lock_guard lock(fLock);
	std::erase_if(fWindows, [window](const Window& entry) { return entry.window == window; });
}

void MemoryDisplay::ShowWindow(BWindow* window, bool show)
{
	std::lock_guard lock(fLock);
	if (Window* entry = Find(window)) {
		entry->shown = show;
		// Showing a window again, even one already shown, gives it a new number and so puts a
		// pop-up on top.
		if (show)
			entry->shownOrder = ++fShowCount;
	}
}

void MemoryDisplay::SetWindowTitle(BWindow* window, const char* title)
{
	std::lock_guard lock(fLock);
	if (Window* entry = Find(window))
		entry->title = title != nullptr ? title : "";
}

void MemoryDisplay::SetWindowFrame(BWindow* window, BRect frame)
{
	std::lock_guard lock(fLock);
	if (Window* entry = Find(window))
		entry->frame = frame;
}

void MemoryDisplay::ActivateWindow(BWindow* window)
{
	// Only this window is told; no other window receives a deactivation.
	SetActive(window, true);
}

void MemoryDisplay::SurfaceChanged(BWindow* window)
{
	std::lock_guard lock(fLock);
	if (Window* entry = Find(window))
		Present(*entry);
}

void MemoryDisplay::Present(Window& entry)
{
	// Called on the drawing thread, which holds no lock of the surface's.
	entry.surface->ReadChanges([&entry](const BBitmap& pixels, BRect changed) {
		BBitmap* screen = entry.presented.get();
		// A first showing or a new size needs a fresh bitmap, which holds nothing drawn earlier,
		// so the whole area is copied and not just the change.
		if (screen == nullptr || screen->Bounds() != pixels.Bounds()) {
			entry.presented = std::make_shared<BBitmap>(pixels.Bounds(), 0, B_RGB32,
				pixels.BytesPerRow());
			screen = entry.presented.get();
			changed = pixels.Bounds();
		}
		// Both bitmaps are addressed with the same row offsets below, so their row lengths must
		// match.
		if (!screen->IsValid() || screen->BytesPerRow() != pixels.BytesPerRow())
			return;
		const size_t row = size_t(pixels.BytesPerRow());
		const size_t left = size_t(changed.left) * 4;
		// The edges of a BRect are inclusive: left 10 and right 19 give an IntegerWidth() of 9, so
		// 10 pixels or 40 bytes, starting at byte 40. Nothing is clipped here; changed must lie
		// within the bitmap.
		const size_t width = size_t(changed.IntegerWidth() + 1) * 4;
		for (int32 y = int32(changed.top); y <= int32(changed.bottom); y++) {
			std::memcpy(static_cast<uint8*>(screen->Bits()) + size_t(y) * row + left,
				static_cast<const uint8*>(pixels.Bits()) + size_t(y) * row + left, width);
		}
		entry.presentCount++;
	});
}

int32 MemoryDisplay::PresentCount(BWindow* window) const
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	return entry != nullptr ? entry->presentCount : 0;
}

void MemoryDisplay::SetDragOutline(BWindow* window, BRect rect)
{
	std::lock_guard lock(fLock);
	// The outline is only stored for DragOutline(); it is not drawn into the presented pixels.
	if (Window* entry = Find(window))
		entry->dragOutline = rect;
}

void MemoryDisplay::GetMouse(BWindow* window, BPoint* where, uint32* buttons)
{
	std::lock_guard lock(fLock);
	const Window* entry = Find(window);
	// Either pointer may be null when the caller wants just the other value.
	if (where != nullptr)
		*where = entry != nullptr ? entry->mouse : BPoint();
	if (buttons != nullptr)
		*buttons = entry != nullptr ? entry->buttons : 0;
}
