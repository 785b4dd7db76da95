/*
 * Hands the window's events to the application's message loop, where the work is done: invoking a
 * list entry queues a preview request.
 */
#include "AppWindow.h"

#include "BitmapWriter.h"

#include <Application.h>

Window::Window(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	: BWindow(frame, title, look, feel, flags, workspace)
{
}

Window::Window(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BWindow(frame, title, type, flags, workspace)
{
}

void Window::MessageReceived(BMessage* msg)
{
	if (msg->what == MSG_INVOKE_ITEM)
		be_app->PostMessage(MSG_DISPLAY_BITMAP);
	BWindow::MessageReceived(msg);
}

bool Window::QuitRequested()
{
	// Posting only queues the request; the window then gives its own answer about closing.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return BWindow::QuitRequested();
}
