// Kept apart from the rest of the SDL backend: Xlib's headers define names (None, Window, Bool,
// Status) that would collide with the kits'.
#include <SDLPopUp.h>

#include <SDL.h>
#include <SDL_syswm.h>

void sdl_keep_pointer_crossings_away(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE
		|| info.subsystem != SDL_SYSWM_X11)
		return;
	XWindowAttributes attributes;
	if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
		return;
	XSelectInput(info.info.x11.display, info.info.x11.window,
		attributes.your_event_mask & ~(EnterWindowMask | LeaveWindowMask | PropertyChangeMask));
#else
	(void)window;
#endif
}
