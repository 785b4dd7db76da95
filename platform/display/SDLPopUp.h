// What a pop-up window needs of the window system beyond SDL 2, which makes it an
// override-redirect window on X11 but keeps no pointer grab for it: SDL releases any grab of its
// own each time it sees the pointer enter one of its windows (and a grab's own crossing events
// make it see that at once), and each time a property change makes it think the window was
// mapped again. A pop-up that hears neither keeps the grab that SDL_CaptureMouse() gives it.
// SDL may make a window anew (a new X window) for its first surface: ask for the surface first.
#ifndef SDL_POP_UP_H
#define SDL_POP_UP_H

struct SDL_Window;

// Stops the window hearing the pointer enter and leave it, and its properties change (X11;
// elsewhere nothing).
void sdl_keep_pointer_crossings_away(SDL_Window* window);

#endif
