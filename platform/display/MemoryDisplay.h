// MemoryDisplay: a screen in memory, for tests and for programs that run their windows with no
// display (a render from the command line). It has no thread of its own: windows draw into
// their surfaces as on the real screen, and a test acts on them the way a person would (clicks,
// keys, typing, drops of files and text, the close button), waits until a window has caught up,
// and reads what the window shows, pixel by pixel or as a PNG.
//
// Install() makes it the screen of every window constructed afterwards, and its clipboard the
// one behind be_clipboard, until it is destroyed (which uninstalls both; its windows must be
// gone by then). Every call is safe from any thread.
// Points are in the window's coordinates; the input calls post their messages and return at
// once (WaitForIdle() waits for the window to handle them). They fail with B_BAD_VALUE for a
// window that is not on this screen.
#ifndef MEMORY_DISPLAY_H
#define MEMORY_DISPLAY_H

#include <Bitmap.h>
#include <ClipboardProvider.h>
#include <DisplayBackend.h>
#include <InterfaceDefs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BMessage;

class MemoryDisplay : public DisplayBackend {
public:
	explicit MemoryDisplay(BRect screen = BRect(0, 0, 1919, 1079));
	~MemoryDisplay() override;

	void Install();

	// The windows on this screen, in the order they came.
	int32 CountWindows() const;
	// The first window with that title, or NULL.
	BWindow* FindWindow(const char* title) const;
	bool IsShown(BWindow* window) const;
	// Whether the window is a pop-up (B_POP_UP_MENU_WINDOW_LOOK), and the pop-up shown now (the
	// one shown last), or NULL. While a pop-up is shown the input calls below send the mouse
	// and keys meant for any other window to it, in its coordinates, as the real screen's
	// pointer grab does.
	bool IsPopUp(BWindow* window) const;
	BWindow* ShownPopUp() const;

	// The mouse. buttons is what is held after the event; Click() is a press and release with
	// the primary button, DragMouse() a press at from, steps moves and a release at to.
	status_t MouseDown(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 clicks = 1, uint32 modifiers = 0);
	status_t MouseUp(BWindow* window, BPoint where, uint32 modifiers = 0);
	status_t MouseMove(BWindow* window, BPoint where);
	status_t Click(BWindow* window, BPoint where, int32 clicks = 1, uint32 modifiers = 0);
	status_t DragMouse(BWindow* window, BPoint from, BPoint to, int32 steps = 4);
	status_t Wheel(BWindow* window, float deltaX, float deltaY);

	// Keys. bytes is one character (UTF-8) or one control byte such as B_DELETE; PressKey() is a
	// key down and up; Type() presses one key for every character of text.
	status_t KeyDown(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
	status_t KeyUp(BWindow* window, const char* bytes, uint32 modifiers = 0, int32 key = 0);
	status_t PressKey(BWindow* window, char byte, uint32 modifiers = 0);
	status_t PressKey(BWindow* window, const char* bytes, uint32 modifiers = 0);
	status_t Type(BWindow* window, const char* text);

	// Drops from another program: files (one message with every path in order) or text, at
	// where. B_BAD_VALUE also for no paths; the drop's statuses of make_file_drop(). The text
	// is any bytes, NUL bytes among them in the std::string form.
	status_t DropFiles(BWindow* window, BPoint where, const std::vector<std::string>& paths);
	status_t DropText(BWindow* window, BPoint where, const char* text);
	status_t DropText(BWindow* window, BPoint where, const std::string& text);

	// The window's close button, and the window becoming (in)active.
	status_t Close(BWindow* window);
	status_t SetActive(BWindow* window, bool active);

	// The screen's clipboard: what the windows copied, and what they paste.
	void SetClipboardText(const std::string& text);
	std::string ClipboardText() const;

	// Returns once the window has handled everything posted so far and drawn its updates;
	// B_TIMED_OUT when it could not within timeout (its lock held elsewhere, for instance);
	// B_BAD_VALUE when the window quit first.
	status_t WaitForIdle(BWindow* window, bigtime_t timeout = 5000000);

	// What the screen shows of the window now: what it has drawn and reported, as the real
	// screen would present it (a view transaction's drawing appears when it ends). PixelAt()
	// gives alpha 255, and (0, 0, 0, 0) outside the window.
	rgb_color PixelAt(BWindow* window, BPoint where) const;
	std::unique_ptr<BBitmap> Snapshot(BWindow* window) const;
	status_t WritePNG(BWindow* window, const char* path) const;
	// The outline of the drag in progress over the window (window coordinates), or an invalid
	// rect.
	BRect DragOutline(BWindow* window) const;
	// How many times the window's changes were presented.
	int32 PresentCount(BWindow* window) const;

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
	BRect ScreenFrame() override { return fScreen; }

private:
	struct Window {
		BWindow* window;
		WindowSurface* surface;
		BRect frame;
		std::string title;
		bool shown = false;
		bool popUp = false;
		int64 shownOrder = 0;
		BRect dragOutline;
		BPoint mouse;
		uint32 buttons = 0;
		std::shared_ptr<BBitmap> presented;
		int32 presentCount = 0;
	};

	// Posts message to window when it is on this screen, or to the pop-up shown instead (input
	// only); mouse messages also update the pointer as GetMouse() reports it.
	status_t Post(BWindow* window, BMessage&& message);
	// With the lock held: the shown pop-up, or NULL.
	Window* FindShownPopUp();
	// The screen's point of a point in window's coordinates; false when it is not here.
	bool ToScreen(BWindow* window, BPoint where, BPoint* screen) const;
	void Present(Window& entry);
	const Window* Find(BWindow* window) const;
	Window* Find(BWindow* window);

	class Clipboard : public ClipboardProvider {
	public:
		explicit Clipboard(MemoryDisplay* display) : fDisplay(display) {}
		status_t GetText(std::string* text) override;
		status_t SetText(const std::string& text) override;

	private:
		MemoryDisplay* fDisplay;
	};

	BRect fScreen;
	mutable std::mutex fLock;
	std::string fClipboardText;
	Clipboard fClipboard{this};
	std::vector<Window> fWindows;
	int64 fShowCount = 0;
	bool fInstalled = false;
};

#endif
