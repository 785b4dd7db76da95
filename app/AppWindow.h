// Window: Frameloom's main window. It turns an invoked picture-list entry into a preview request
// for the application, and ends the application when it is closed. Escape and the close button
// stop a movie being rendered: the render holds the window's lock, so they are seen as the
// screen hands them over, not when the window's thread gets to them.
#ifndef APP_WINDOW_H
#define APP_WINDOW_H

#include <Window.h>

class Window : public BWindow {
public:
	Window(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	Window(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);

	virtual void MessageReceived(BMessage* msg);
	virtual bool QuitRequested();

protected:
	virtual void InputPosted(const BMessage* msg);
};

#endif
