// Kept apart from the rest of the SDL backend: Xlib's headers define names (None, Window, Bool,
// Status) that would collide with the kits'.
#include <SDLXErrors.h>

#include <SDL.h>

#include <cstring>
#include <mutex>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler sPrevious = nullptr;

int LetVanishedWindowsPass(Display* display, XErrorEvent* error)
{
	if (error->error_code == BadWindow && error->request_code == X_SendEvent)
		return 0;
	return sPrevious != nullptr ? sPrevious(display, error) : 0;
}

}  // namespace
#endif

void sdl_tolerate_events_to_vanished_windows()
{
#if defined(SDL_VIDEO_DRIVER_X11)
	const char* driver = SDL_GetCurrentVideoDriver();
	if (driver == nullptr || std::strcmp(driver, "x11") != 0)
		return;
	static std::once_flag once;
	std::call_once(once, [] { sPrevious = XSetErrorHandler(LetVanishedWindowsPass); });
#endif
}
