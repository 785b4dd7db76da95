// Where the pointer is on the screen, now. SDL 2 gives a drop no position, and its own global
// pointer state is only as fresh as the last raw motion it saw, so the pointer is asked of the
// window system itself where SDL can say which one it is (X11), and of SDL elsewhere.
#ifndef SDL_POINTER_H
#define SDL_POINTER_H

#include <Point.h>

struct SDL_Window;

BPoint sdl_pointer_on_screen(SDL_Window* window);

#endif
