#include "AppWindow.h"

#include "BitmapWriter.h"
#include "RenderStop.h"

#include <Application.h>
#include <InterfaceDefs.h>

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
	be_app->PostMessage(B_QUIT_REQUESTED);
	return BWindow::QuitRequested();
}

void Window::InputPosted(const BMessage* msg)
{
	// Seen whether or not a movie is being rendered: "Create Movie" forgets what came before it.
	if (msg->what == B_QUIT_REQUESTED) {
		RenderStop::Request();
		return;
	}
	const char* bytes = NULL;
	if (msg->what == B_KEY_DOWN && msg->FindString("bytes", &bytes) == B_OK && bytes != NULL
		&& bytes[0] == B_ESCAPE && bytes[1] == '\0')
		RenderStop::Request();
}
