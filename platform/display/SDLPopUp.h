// What a pop-up window needs of the window system beyond SDL 2, which makes it an
// override-redirect window on X11 but keeps no pointer grab for it: SDL releases any grab of its
// own each time it sees the pointer enter one of its windows, and a grab's own crossing events
// make it see that at once. A pop-up that hears no crossings keeps the grab that
// SDL_CaptureMouse() gives it.
#ifndef _SDL_POP_UP_H
#define _SDL_POP_UP_H

struct SDL_Window;

// Stops the window hearing the pointer enter and leave it (X11; elsewhere nothing).
void sdl_keep_pointer_crossings_away(SDL_Window* window);

#endif
