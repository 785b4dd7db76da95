// Window: Frameloom's main window. It turns an invoked picture-list entry into a preview request
// for the application, opens the preview's context menu on the secondary mouse button, and ends
// the application when it is closed. Escape and the close button stop a movie being rendered: the
// render holds the window's lock, so they are seen as the screen hands them over, not when the
// window's thread gets to them.
#ifndef APP_WINDOW_H
#define APP_WINDOW_H

#include <Window.h>

class BPopUpMenu;

class Window : public BWindow {
public:
	Window(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	Window(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);

	virtual ~Window();

	virtual void DispatchMessage(BMessage* msg, BHandler* handler);
	virtual void MessageReceived(BMessage* msg);
	virtual bool QuitRequested();

	// The menu (owned by the window from now on) that a secondary click on view opens.
	void SetPreviewMenu(BView* view, BPopUpMenu* menu);

protected:
	virtual void InputPosted(const BMessage* msg);

private:
	bool OpenPreviewMenu(BMessage* mouseDown);

	BView* mPreview;
	BPopUpMenu* mPreviewMenu;
};

#endif
