#include <SDLDisplay.h>

#include <AppDefs.h>
#include <ClipboardProvider.h>
#include <InputMessages.h>
#include <InterfaceDefs.h>
#include <SDLInput.h>
#include <SDLPointer.h>
#include <SDLPopUp.h>
#include <SDLXErrors.h>
#include <Window.h>
#include <WindowSurface.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long the thread sleeps in SDL's event queue when nobody wakes it; windows wake it when they
// draw, so this only bounds how late a missed wake-up could be.
constexpr int kEventTimeoutMs = 50;
// For this long after it last had something to show the thread keeps looking at every showing's
// time instead of sleeping: a window that draws again meanwhile (a render's next frame) need not
// wake it, which costs the drawing thread an X round of its own each time.
constexpr Uint64 kTickingMs = 100;
// What windows drew is shown at most this often (a screen's refresh at 120 Hz): a program that
// draws thousands of times a second (a movie of small pictures) would otherwise keep this thread
// copying to the screen, each copy holding the window's surface from its next drawing, for
// frames no screen shows. Input is handled as it comes.
constexpr Uint64 kPresentIntervalMs = 8;

}  // namespace

struct SDLDisplay::Thread {
	struct Window {
		BWindow* window = nullptr;
		WindowSurface* surface = nullptr;
		SDL_Window* sdl = nullptr;
		bool shown = false;
		bool popUp = false;
		bool presentAll = true;
		BRect outline;
		bool outlineShown = false;
	};

	struct Mouse {
		BPoint where;
		uint32 buttons = 0;
	};

	std::thread thread;
	std::atomic<bool> quit{false};
	Uint32 wakeEvent = 0;
	std::atomic<bool> wakePending{false};

	// Shared with the windows' threads, under lock.
	std::mutex lock;
	std::deque<std::function<void()>> commands;
	std::set<BWindow*> changed;
	// The thread sleeps until woken: a drawing must wake it.
	bool sleeping = false;
	std::map<BWindow*, Mouse> mice;
	BRect screen;

	// The SDL thread's own.
	std::map<Uint32, Window> windows;
	std::map<BWindow*, Uint32> ids;
	uint32 buttons = 0;
	// The text each held key typed, so that its key-up carries the same bytes as its key-down
	// ("B", not "b", for Shift-B); the key whose text input is still to come.
	std::map<int32, std::string> keyText;
	int32 keyAwaitingText = -1;
	// The pop-up shown now, which takes all input, and the window that had the keyboard before
	// it (0 for none).
	Uint32 popUp = 0;
	Uint32 focusBeforePopUp = 0;
	Uint32 dropWindow = 0;
	std::vector<std::string> dropFiles;
	std::string dropText;
	bool dropHasText = false;

	void Main(std::promise<std::string>* started);
	void Wake();
	// Runs command on the SDL thread; with wait, returns once it has run.
	void Run(std::function<void()> command, bool wait);
	void RunCommands();
	void Present();
	void PresentWindow(Window& window);
	void Handle(const SDL_Event& event);
	void HandleWindowEvent(const SDL_WindowEvent& event);
	// Input of the kinds the names say; `modifiers` as held when the event was taken.
	void HandleMouseMotion(const SDL_Event& event, uint32 modifiers);
	void HandleMouseButton(const SDL_Event& event, uint32 modifiers);
	void HandleMouseWheel(const SDL_Event& event, uint32 modifiers);
	void HandleKey(const SDL_Event& event);
	void HandleTextInput(const SDL_Event& event, uint32 modifiers);
	// The events of one drop, gathered until it is complete.
	void HandleDrop(const SDL_Event& event);
	void FinishDrop();
	Window* FindWindow(Uint32 id);
	Window* FindWindow(BWindow* window);
	void Post(Uint32 id, const BMessage& message);
	// The window that input reported for window id goes to: the pop-up while one is shown.
	Uint32 InputWindow(Uint32 id) const { return popUp != 0 ? popUp : id; }
	// A pointer position SDL gave for window id, in the coordinates of InputWindow(id).
	BPoint InputPoint(Uint32 id, BPoint where);
	void ShowPopUp(Window& window);
	void EndPopUp();
	void SetMouse(BWindow* window, BPoint where, uint32 held);
};

void SDLDisplay::Thread::Main(std::promise<std::string>* started)
{
	// The program handles its own signals; SDL must not turn Control-C into a quit event.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	// Windows are drawn in software and only their changes are copied to the screen, which SDL's
	// own framebuffer does directly (MIT-SHM on X11). Left to choose, SDL 2.26 stages the copy
	// in an OpenGL texture, which without a GPU is Mesa's llvmpipe: two threads of its own,
	// 100 MB, and more time per frame than the copy. SDL_FRAMEBUFFER_ACCELERATION still decides.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// Only a desktop's display will do. Left to itself SDL would fall back to its offscreen
	// driver and show windows to nobody; a driver named in SDL_VIDEODRIVER is still honoured.
	if (getenv("SDL_VIDEODRIVER") == nullptr) {
		std::string drivers;
		if (getenv("DISPLAY") != nullptr)
			drivers = "x11";
		if (getenv("WAYLAND_DISPLAY") != nullptr)
			drivers += drivers.empty() ? "wayland" : ",wayland";
		if (drivers.empty()) {
			started->set_value("neither DISPLAY nor WAYLAND_DISPLAY is set");
			return;
		}
		SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
	}
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		const std::string reason = SDL_GetError();
		SDL_Quit();
		started->set_value(reason);
		return;
	}
	sdl_tolerate_events_to_vanished_windows();
	wakeEvent = SDL_RegisterEvents(1);
	SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
	SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
	SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
	SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
	SDL_StartTextInput();
	SDL_Rect bounds;
	{
		std::lock_guard guard(lock);
		if (SDL_GetDisplayBounds(0, &bounds) == 0)
			screen = BRect(bounds.x, bounds.y, bounds.x + bounds.w - 1, bounds.y + bounds.h - 1);
	}
	started->set_value(std::string());

	Uint64 presented = 0;
	Uint64 lastBusy = 0;
	while (!quit) {
		// Until the next showing is due while something waits to be shown or lately did;
		// otherwise until an event, a command or a drawing wakes it.
		const Uint64 now = SDL_GetTicks64();
		bool toShow = std::any_of(windows.begin(), windows.end(),
			[](const auto& entry) { return entry.second.presentAll; });
		bool ticking;
		{
			std::lock_guard guard(lock);
			toShow = toShow || !changed.empty();
			if (toShow)
				lastBusy = now;
			ticking = now - lastBusy < kTickingMs;
			sleeping = !ticking;
		}
		const Uint64 sincePresented = now - presented;
		int timeout = kEventTimeoutMs;
		if (ticking) {
			timeout = sincePresented < kPresentIntervalMs
				? int(kPresentIntervalMs - sincePresented) : toShow ? 0 : int(kPresentIntervalMs);
		}
		SDL_Event event;
		if (SDL_WaitEventTimeout(&event, timeout) != 0) {
			Handle(event);
			while (SDL_PollEvent(&event) != 0)
				Handle(event);
		}
		RunCommands();
		if (const Uint64 later = SDL_GetTicks64(); later - presented >= kPresentIntervalMs) {
			Present();
			presented = later;
		}
	}

	RunCommands();
	for (auto& [id, window] : windows)
		SDL_DestroyWindow(window.sdl);
	windows.clear();
	ids.clear();
	SDL_Quit();
}

void SDLDisplay::Thread::Wake()
{
	if (wakePending.exchange(true))
		return;
	SDL_Event event = {};
	event.type = wakeEvent;
	SDL_PushEvent(&event);
}

void SDLDisplay::Thread::Run(std::function<void()> command, bool wait)
{
	if (!wait) {
		{
			std::lock_guard guard(lock);
			commands.push_back(std::move(command));
		}
		Wake();
		return;
	}
	std::promise<void> done;
	std::future<void> finished = done.get_future();
	{
		std::lock_guard guard(lock);
		commands.push_back([&command, &done] {
			command();
			done.set_value();
		});
	}
	// A wake-up already pending may be consumed before this command is queued; wake regardless.
	wakePending = false;
	Wake();
	finished.wait();
}

void SDLDisplay::Thread::RunCommands()
{
	while (true) {
		std::function<void()> command;
		{
			std::lock_guard guard(lock);
			if (commands.empty())
				return;
			command = std::move(commands.front());
			commands.pop_front();
		}
		command();
	}
}

SDLDisplay::Thread::Window* SDLDisplay::Thread::FindWindow(Uint32 id)
{
	auto found = windows.find(id);
	if (found != windows.end())
		return &found->second;
	// Some drops name no window; the only window is then meant.
	if (id == 0 && windows.size() == 1)
		return &windows.begin()->second;
	return nullptr;
}

SDLDisplay::Thread::Window* SDLDisplay::Thread::FindWindow(BWindow* window)
{
	auto found = ids.find(window);
	return found != ids.end() ? &windows[found->second] : nullptr;
}

void SDLDisplay::Thread::Post(Uint32 id, const BMessage& message)
{
	Window* window = FindWindow(id);
	if (window == nullptr)
		return;
	BMessage copy(message);
	window->window->PostInput(&copy);
}

void SDLDisplay::Thread::SetMouse(BWindow* window, BPoint where, uint32 held)
{
	std::lock_guard guard(lock);
	Mouse& mouse = mice[window];
	mouse.where = where;
	mouse.buttons = held;
}

BPoint SDLDisplay::Thread::InputPoint(Uint32 id, BPoint where)
{
	if (popUp == 0 || id == popUp)
		return where;
	// Input that reached another window (or none) while the pop-up is up, where the grab did
	// not hold: where the pointer is, seen from the pop-up.
	Window* target = FindWindow(popUp);
	if (target == nullptr)
		return where;
	int x = 0;
	int y = 0;
	SDL_GetWindowPosition(target->sdl, &x, &y);
	return sdl_pointer_on_screen(target->sdl) - BPoint(float(x), float(y));
}

void SDLDisplay::Thread::ShowPopUp(Window& window)
{
	const Uint32 id = SDL_GetWindowID(window.sdl);
	if (popUp != 0 && popUp != id)
		EndPopUp();
	SDL_Window* focused = SDL_GetKeyboardFocus();
	if (popUp == 0)
		focusBeforePopUp = focused != nullptr ? SDL_GetWindowID(focused) : 0;
	popUp = id;
	SDL_ShowWindow(window.sdl);
	SDL_RaiseWindow(window.sdl);
	// SDL gives a shown pop-up menu the keyboard, and captures the pointer for the window with
	// the keyboard; the focus arrives as an event, waited for (briefly) so that the pop-up holds
	// the pointer from the start. A focus that never comes leaves that to the focus event.
	SDL_SetWindowInputFocus(window.sdl);
	for (int i = 0; i < 20 && SDL_GetKeyboardFocus() != window.sdl; i++) {
		SDL_PumpEvents();
		if (SDL_GetKeyboardFocus() != window.sdl)
			SDL_Delay(5);
	}
	if (SDL_GetKeyboardFocus() == window.sdl)
		SDL_CaptureMouse(SDL_TRUE);
}

void SDLDisplay::Thread::EndPopUp()
{
	popUp = 0;
	SDL_CaptureMouse(SDL_FALSE);
	// The keyboard goes back to the window that had it.
	if (Window* previous = FindWindow(focusBeforePopUp); previous != nullptr && previous->shown)
		SDL_SetWindowInputFocus(previous->sdl);
	focusBeforePopUp = 0;
}

void SDLDisplay::Thread::Present()
{
	std::set<BWindow*> windowsChanged;
	{
		std::lock_guard guard(lock);
		windowsChanged.swap(changed);
	}
	for (auto& [id, window] : windows) {
		if (window.presentAll || windowsChanged.count(window.window) != 0)
			PresentWindow(window);
	}
}

void SDLDisplay::Thread::PresentWindow(Window& window)
{
	if (!window.shown)
		return;
	SDL_Surface* target = SDL_GetWindowSurface(window.sdl);
	if (target == nullptr)
		return;
	// An outline, or one that just went, needs the pixels under it back: copy everything.
	const bool all = window.presentAll || window.outline.IsValid() || window.outlineShown;
	bool copied = false;
	if (SDL_MUSTLOCK(target))
		SDL_LockSurface(target);
	window.surface->ReadChanges([&](const BBitmap& pixels, BRect changed) {
		const int32 left = std::max<int32>(int32(changed.left), 0);
		const int32 top = std::max<int32>(int32(changed.top), 0);
		const int32 right = std::min<int32>(int32(changed.right),
			std::min(pixels.PixelWidth(), target->w) - 1);
		const int32 bottom = std::min<int32>(int32(changed.bottom),
			std::min(pixels.PixelHeight(), target->h) - 1);
		if (right < left || bottom < top)
			return;
		const uint8* source = static_cast<const uint8*>(pixels.Bits())
			+ size_t(top) * size_t(pixels.BytesPerRow()) + size_t(left) * 4;
		uint8* destination = static_cast<uint8*>(target->pixels)
			+ size_t(top) * size_t(target->pitch)
			+ size_t(left) * size_t(target->format->BytesPerPixel);
		// B_RGB32 is SDL's XRGB8888 on this little-endian layout.
		SDL_ConvertPixels(right - left + 1, bottom - top + 1, SDL_PIXELFORMAT_RGB888, source,
			pixels.BytesPerRow(), target->format->format, destination, target->pitch);
		copied = true;
	}, all);
	if (SDL_MUSTLOCK(target))
		SDL_UnlockSurface(target);
	if (!copied && !window.presentAll)
		return;

	window.outlineShown = window.outline.IsValid();
	if (window.outlineShown) {
		const BRect o = window.outline;
		const Uint32 color = SDL_MapRGB(target->format, 0, 0, 0);
		const int x = int(o.left);
		const int y = int(o.top);
		const int w = int(o.IntegerWidth()) + 1;
		const int h = int(o.IntegerHeight()) + 1;
		const SDL_Rect edges[4] = {{x, y, w, 1}, {x, y + h - 1, w, 1}, {x, y, 1, h},
			{x + w - 1, y, 1, h}};
		SDL_FillRects(target, edges, 4, color);
	}
	SDL_UpdateWindowSurface(window.sdl);
	window.presentAll = false;
}

void SDLDisplay::Thread::Handle(const SDL_Event& event)
{
	if (event.type == wakeEvent) {
		wakePending = false;
		return;
	}
	const uint32 modifiers = translate_sdl_modifiers(SDL_GetModState());
	switch (event.type) {
		case SDL_WINDOWEVENT:
			HandleWindowEvent(event.window);
			break;
		case SDL_MOUSEMOTION:
			HandleMouseMotion(event, modifiers);
			break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			HandleMouseButton(event, modifiers);
			break;
		case SDL_MOUSEWHEEL:
			HandleMouseWheel(event, modifiers);
			break;
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			HandleKey(event);
			break;
		case SDL_TEXTINPUT:
			HandleTextInput(event, modifiers);
			break;
		case SDL_DROPBEGIN:
		case SDL_DROPFILE:
		case SDL_DROPTEXT:
		case SDL_DROPCOMPLETE:
			HandleDrop(event);
			break;
		default:
			break;
	}
}

void SDLDisplay::Thread::HandleMouseMotion(const SDL_Event& event, uint32 modifiers)
{
	const Uint32 id = InputWindow(event.motion.windowID);
	Window* window = FindWindow(id);
	if (window == nullptr)
		return;
	const BPoint where = InputPoint(event.motion.windowID,
		BPoint(float(event.motion.x), float(event.motion.y)));
	const uint32 held = translate_sdl_buttons(event.motion.state);
	SetMouse(window->window, where, held);
	Post(id, make_mouse_message(B_MOUSE_MOVED, where, held, modifiers));
}

void SDLDisplay::Thread::HandleMouseButton(const SDL_Event& event, uint32 modifiers)
{
	const Uint32 id = InputWindow(event.button.windowID);
	Window* window = FindWindow(id);
	const uint32 button = translate_sdl_button(event.button.button);
	if (window == nullptr || button == 0)
		return;
	const bool down = event.type == SDL_MOUSEBUTTONDOWN;
	buttons = down ? (buttons | button) : (buttons & ~button);
	const BPoint where = InputPoint(event.button.windowID,
		BPoint(float(event.button.x), float(event.button.y)));
	SetMouse(window->window, where, buttons);
	Post(id, make_mouse_message(down ? B_MOUSE_DOWN : B_MOUSE_UP,
		where, buttons, modifiers, event.button.clicks));
}

void SDLDisplay::Thread::HandleMouseWheel(const SDL_Event& event, uint32 modifiers)
{
	float dx = event.wheel.preciseX;
	// SDL counts away from the user as positive; BeOS counts scrolling down.
	float dy = -event.wheel.preciseY;
	if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
		dx = -dx;
		dy = -dy;
	}
	Post(InputWindow(event.wheel.windowID), make_wheel_message(dx, dy, modifiers));
}

void SDLDisplay::Thread::HandleKey(const SDL_Event& event)
{
	const SDL_Keysym& key = event.key.keysym;
	KeyTranslation translation = translate_sdl_key(key.sym, key.scancode, key.mod);
	const uint32 held = translate_sdl_modifiers(key.mod);
	if (event.type == SDL_KEYDOWN) {
		if (!translation.bytes.empty()) {
			Post(InputWindow(event.key.windowID), make_key_message(B_KEY_DOWN,
				translation.bytes, translation.key, held));
		} else {
			keyAwaitingText = key.scancode;
		}
		return;
	}
	if (translation.bytes.empty()) {
		auto typed = keyText.find(key.scancode);
		if (typed != keyText.end()) {
			translation.bytes = typed->second;
			keyText.erase(typed);
		} else if (key.sym >= 0x20 && key.sym < 0x7f) {
			translation.bytes.assign(1, char(key.sym));
		}
	}
	if (!translation.bytes.empty()) {
		Post(InputWindow(event.key.windowID), make_key_message(B_KEY_UP,
			translation.bytes, translation.key, held));
	}
}

void SDLDisplay::Thread::HandleTextInput(const SDL_Event& event, uint32 modifiers)
{
	const std::vector<std::string> characters = split_utf8(event.text.text);
	if (keyAwaitingText >= 0 && characters.size() == 1)
		keyText[keyAwaitingText] = characters[0];
	for (const std::string& character : characters) {
		Post(InputWindow(event.text.windowID), make_key_message(B_KEY_DOWN, character,
			keyAwaitingText >= 0 ? keyAwaitingText : 0, modifiers));
	}
	keyAwaitingText = -1;
}

void SDLDisplay::Thread::HandleDrop(const SDL_Event& event)
{
	switch (event.type) {
		case SDL_DROPBEGIN:
			dropWindow = event.drop.windowID;
			dropFiles.clear();
			dropText.clear();
			dropHasText = false;
			break;
		case SDL_DROPFILE:
			if (dropWindow == 0)
				dropWindow = event.drop.windowID;
			if (event.drop.file != nullptr)
				dropFiles.emplace_back(event.drop.file);
			SDL_free(event.drop.file);
			break;
		case SDL_DROPTEXT:
			if (dropWindow == 0)
				dropWindow = event.drop.windowID;
			// SDL hands an X11 text drop over one line an event (the line breaks taken out);
			// the drop keeps its lines, joined again in the order given.
			if (event.drop.file != nullptr) {
				if (dropHasText)
					dropText += '\n';
				dropText += event.drop.file;
				dropHasText = true;
			}
			SDL_free(event.drop.file);
			break;
		case SDL_DROPCOMPLETE:
			if (dropWindow == 0)
				dropWindow = event.drop.windowID;
			FinishDrop();
			break;
		default:
			break;
	}
}

void SDLDisplay::Thread::FinishDrop()
{
	// SDL 2 gives a drop no position; the pointer is where the drop happened.
	Window* target = FindWindow(dropWindow);
	const BPoint where = sdl_pointer_on_screen(target != nullptr ? target->sdl : nullptr);
	BMessage drop;
	status_t status = B_BAD_VALUE;
	if (!dropFiles.empty())
		status = make_file_drop(dropFiles, where, &drop);
	else if (dropHasText)
		status = make_text_drop(dropText, where, &drop);
	if (status == B_OK)
		Post(dropWindow, drop);
	dropWindow = 0;
	dropFiles.clear();
	dropText.clear();
	dropHasText = false;
}

void SDLDisplay::Thread::HandleWindowEvent(const SDL_WindowEvent& event)
{
	Window* window = FindWindow(event.windowID);
	if (window == nullptr)
		return;
	switch (event.event) {
		case SDL_WINDOWEVENT_CLOSE:
			Post(event.windowID, BMessage(B_QUIT_REQUESTED));
			break;
		case SDL_WINDOWEVENT_FOCUS_GAINED:
			// The pop-up can hold the pointer once it has the keyboard (SDL captures the
			// pointer for the window with the keyboard focus).
			if (event.windowID == popUp)
				SDL_CaptureMouse(SDL_TRUE);
			// A window stays active while its pop-up menu is open, as on BeOS.
			if (popUp == 0 && !window->popUp)
				Post(event.windowID, make_activation_message(true));
			break;
		case SDL_WINDOWEVENT_FOCUS_LOST:
			if (popUp == 0 && !window->popUp)
				Post(event.windowID, make_activation_message(false));
			break;
		case SDL_WINDOWEVENT_MOVED: {
			BMessage moved(B_WINDOW_MOVED);
			moved.AddInt64("when", int64(SDL_GetTicks64()) * 1000);
			moved.AddPoint("where", BPoint(float(event.data1), float(event.data2)));
			Post(event.windowID, moved);
			break;
		}
		case SDL_WINDOWEVENT_SIZE_CHANGED: {
			BMessage resized(B_WINDOW_RESIZED);
			resized.AddInt64("when", int64(SDL_GetTicks64()) * 1000);
			resized.AddInt32("width", event.data1 - 1);
			resized.AddInt32("height", event.data2 - 1);
			Post(event.windowID, resized);
			window->presentAll = true;
			break;
		}
		case SDL_WINDOWEVENT_SHOWN:
		case SDL_WINDOWEVENT_EXPOSED:
		case SDL_WINDOWEVENT_RESTORED:
			window->presentAll = true;
			break;
		case SDL_WINDOWEVENT_LEAVE: {
			// While a pop-up holds the pointer, the window it left gets nothing more.
			if (popUp != 0)
				break;
			uint32 held;
			{
				std::lock_guard guard(lock);
				held = mice[window->window].buttons;
			}
			// Outside every view: the view under the pointer last gets its exit.
			Post(event.windowID, make_mouse_message(B_MOUSE_MOVED, BPoint(-1, -1), held, 0));
			break;
		}
		default:
			break;
	}
}

// #pragma mark - clipboard

// The desktop's clipboard, read and written on the SDL thread, which owns SDL's video.
class SDLDisplay::Clipboard : public ClipboardProvider {
public:
	explicit Clipboard(Thread* thread) : fThread(thread) {}

	status_t GetText(std::string* text) override
	{
		status_t status = B_OK;
		fThread->Run([&] {
			char* copied = SDL_GetClipboardText();
			if (copied == nullptr) {
				status = B_ERROR;
				return;
			}
			try {
				text->assign(copied);
			} catch (const std::bad_alloc&) {
				status = B_NO_MEMORY;
			}
			SDL_free(copied);
		}, true);
		return status;
	}

	status_t SetText(const std::string& text) override
	{
		status_t status = B_OK;
		fThread->Run([&] {
			if (SDL_SetClipboardText(text.c_str()) != 0)
				status = B_ERROR;
		}, true);
		return status;
	}

private:
	Thread* fThread;
};

// #pragma mark - SDLDisplay

SDLDisplay::SDLDisplay()
	:
	fThread(std::make_unique<Thread>())
{
}

SDLDisplay* SDLDisplay::Open(BString* error)
{
	std::unique_ptr<SDLDisplay> display(new (std::nothrow) SDLDisplay);
	if (display == nullptr) {
		if (error != nullptr)
			*error = "out of memory";
		return nullptr;
	}
	std::promise<std::string> started;
	std::future<std::string> result = started.get_future();
	Thread* thread = display->fThread.get();
	thread->thread = std::thread([thread, &started] { thread->Main(&started); });
	const std::string failure = result.get();
	if (!failure.empty()) {
		thread->thread.join();
		if (error != nullptr)
			*error = failure.c_str();
		return nullptr;
	}
	display->fClipboard.reset(new (std::nothrow) Clipboard(thread));
	if (display->fClipboard != nullptr)
		ClipboardProvider::Install(display->fClipboard.get());
	return display.release();
}

SDLDisplay::~SDLDisplay()
{
	if (fClipboard != nullptr)
		ClipboardProvider::Uninstall(fClipboard.get());
	fThread->quit = true;
	fThread->wakePending = false;
	fThread->Wake();
	if (fThread->thread.joinable())
		fThread->thread.join();
}

status_t SDLDisplay::AddWindow(BWindow* window, WindowSurface* surface, BRect frame,
	const char* title, uint32 flags)
{
	if (window == nullptr || surface == nullptr)
		return B_BAD_VALUE;
	const std::string name = title != nullptr ? title : "";
	const bool popUp = window->Look() == B_POP_UP_MENU_WINDOW_LOOK;
	status_t status = B_ERROR;
	fThread->Run([&] {
		Uint32 sdlFlags = SDL_WINDOW_HIDDEN;
		if (popUp) {
			// Override-redirect on X11: no frame, no window manager placing it.
			sdlFlags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS;
		}
		const bool fixed = popUp || (flags & B_NOT_RESIZABLE) != 0
			|| (flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
				== (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
		if (!fixed)
			sdlFlags |= SDL_WINDOW_RESIZABLE;
		SDL_Window* sdl = SDL_CreateWindow(name.c_str(), int(frame.left), int(frame.top),
			frame.IntegerWidth() + 1, frame.IntegerHeight() + 1, sdlFlags);
		if (sdl == nullptr)
			return;
		if (popUp) {
			// SDL may make the window anew for its first surface; the X window that shows is
			// the one to keep from hearing the pointer.
			SDL_GetWindowSurface(sdl);
			sdl_keep_pointer_crossings_away(sdl);
		}
		const Uint32 id = SDL_GetWindowID(sdl);
		Thread::Window& entry = fThread->windows[id];
		entry.window = window;
		entry.surface = surface;
		entry.sdl = sdl;
		entry.popUp = popUp;
		fThread->ids[window] = id;
		status = B_OK;
	}, true);
	return status;
}

void SDLDisplay::RemoveWindow(BWindow* window)
{
	fThread->Run([&] {
		auto found = fThread->ids.find(window);
		if (found == fThread->ids.end())
			return;
		if (found->second == fThread->popUp)
			fThread->EndPopUp();
		SDL_DestroyWindow(fThread->windows[found->second].sdl);
		fThread->windows.erase(found->second);
		fThread->ids.erase(found);
		std::lock_guard guard(fThread->lock);
		fThread->changed.erase(window);
		fThread->mice.erase(window);
	}, true);
}

void SDLDisplay::ShowWindow(BWindow* window, bool show)
{
	Thread* thread = fThread.get();
	thread->Run([thread, window, show] {
		Thread::Window* entry = thread->FindWindow(window);
		if (entry == nullptr)
			return;
		entry->shown = show;
		entry->presentAll = true;
		if (show && entry->popUp) {
			thread->ShowPopUp(*entry);
		} else if (show) {
			SDL_ShowWindow(entry->sdl);
			SDL_RaiseWindow(entry->sdl);
		} else {
			if (SDL_GetWindowID(entry->sdl) == thread->popUp)
				thread->EndPopUp();
			SDL_HideWindow(entry->sdl);
		}
	}, false);
}

void SDLDisplay::SetWindowTitle(BWindow* window, const char* title)
{
	Thread* thread = fThread.get();
	const std::string name = title != nullptr ? title : "";
	thread->Run([thread, window, name] {
		if (Thread::Window* entry = thread->FindWindow(window))
			SDL_SetWindowTitle(entry->sdl, name.c_str());
	}, false);
}

void SDLDisplay::SetWindowFrame(BWindow* window, BRect frame)
{
	Thread* thread = fThread.get();
	thread->Run([thread, window, frame] {
		Thread::Window* entry = thread->FindWindow(window);
		if (entry == nullptr)
			return;
		SDL_SetWindowPosition(entry->sdl, int(frame.left), int(frame.top));
		SDL_SetWindowSize(entry->sdl, frame.IntegerWidth() + 1, frame.IntegerHeight() + 1);
		entry->presentAll = true;
	}, false);
}

void SDLDisplay::ActivateWindow(BWindow* window)
{
	Thread* thread = fThread.get();
	thread->Run([thread, window] {
		if (Thread::Window* entry = thread->FindWindow(window))
			SDL_RaiseWindow(entry->sdl);
	}, false);
}

void SDLDisplay::SurfaceChanged(BWindow* window)
{
	bool wake;
	{
		std::lock_guard guard(fThread->lock);
		fThread->changed.insert(window);
		wake = fThread->sleeping;
		fThread->sleeping = false;
	}
	// Unless it sleeps, the thread shows the change when its time comes: waking it for every
	// drawing would only cost this thread, and SDL wakes a waiting thread with an X event sent to
	// one of its windows, which may be a pop-up being closed at that moment.
	if (wake)
		fThread->Wake();
}

void SDLDisplay::SetDragOutline(BWindow* window, BRect rect)
{
	Thread* thread = fThread.get();
	thread->Run([thread, window, rect] {
		Thread::Window* entry = thread->FindWindow(window);
		if (entry == nullptr)
			return;
		entry->outline = rect;
		std::lock_guard guard(thread->lock);
		thread->changed.insert(window);
	}, false);
}

void SDLDisplay::GetMouse(BWindow* window, BPoint* where, uint32* buttons)
{
	std::lock_guard guard(fThread->lock);
	auto found = fThread->mice.find(window);
	if (where != nullptr)
		*where = found != fThread->mice.end() ? found->second.where : BPoint();
	if (buttons != nullptr)
		*buttons = found != fThread->mice.end() ? found->second.buttons : 0;
}

BRect SDLDisplay::ScreenFrame()
{
	std::lock_guard guard(fThread->lock);
	return fThread->screen;
}
