// Kept apart from the rest of the SDL backend: Xlib's headers define names (None, Window, Bool,
// Status) that would collide with the kits'.
#include <SDLPointer.h>

#include <SDL.h>
#include <SDL_syswm.h>

BPoint sdl_pointer_on_screen(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE
		&& info.subsystem == SDL_SYSWM_X11) {
		::Window root;
		::Window child;
		int rootX, rootY, windowX, windowY;
		unsigned int mask;
		if (XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX,
				&rootY, &windowX, &windowY, &mask)) {
			return BPoint(float(rootX), float(rootY));
		}
	}
#endif
	int x = 0;
	int y = 0;
	SDL_GetGlobalMouseState(&x, &y);
	return BPoint(float(x), float(y));
}
