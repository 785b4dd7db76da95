// An X error that SDL 2 can cause and that does no harm must not end the program. SDL wakes its
// event thread with an X event sent to one of the program's windows, and answers a drop with
// one sent to the window it came from; when that window is destroyed in the meantime (a pop-up
// menu closing as the window draws, a drag source gone), the server answers BadWindow, which
// Xlib's default handling makes fatal. Such an event had no one left to reach, so that error is
// let pass; every other error goes to the handler there was before (SDL's).
#ifndef SDL_X_ERRORS_H
#define SDL_X_ERRORS_H

// After SDL_Init(), on the X11 video driver; once per process.
void sdl_tolerate_events_to_vanished_windows();

#endif
