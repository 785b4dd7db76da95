// SDLDisplay: the real screen, through SDL2. One thread of its own owns SDL: it creates and shows
// the windows, pumps SDL's events and turns them into messages for the windows' queues (mouse,
// wheel, keys and typed text, drops of files and of text, the close button, activation, moves), and
// presents what the windows have drawn as soon as they report changes. While it is open, the
// desktop's clipboard (through SDL, on that thread) is the one behind be_clipboard. The windows
// never call SDL themselves, so a window whose thread waits for its lock is still shown.
#ifndef SDL_DISPLAY_H
#define SDL_DISPLAY_H

#include <DisplayBackend.h>

#include <memory>

class SDLDisplay : public DisplayBackend {
public:
	// Starts the thread and SDL's video; NULL, with SDL's reason in error, when there is no
	// screen to show windows on.
	static SDLDisplay* Open(BString* error);
	~SDLDisplay() override;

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
	struct Thread;
	class Clipboard;

	SDLDisplay();

	std::unique_ptr<Thread> fThread;
	std::unique_ptr<Clipboard> fClipboard;
};

#endif
