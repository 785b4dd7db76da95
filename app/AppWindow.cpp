#include "AppWindow.h"

#include "BitmapWriter.h"
#include "RenderStop.h"

#include <Application.h>
#include <InterfaceDefs.h>
#include <PopUpMenu.h>

Window::Window(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	: BWindow(frame, title, look, feel, flags, workspace),
	  mPreview(NULL),
	  mPreviewMenu(NULL)
{
}

Window::Window(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
	: BWindow(frame, title, type, flags, workspace),
	  mPreview(NULL),
	  mPreviewMenu(NULL)
{
}

Window::~Window()
{
	delete mPreviewMenu;
}

void Window::DispatchMessage(BMessage* msg, BHandler* handler)
{
	if (msg != NULL && msg->what == B_MOUSE_DOWN && OpenPreviewMenu(msg))
		return;
	BWindow::DispatchMessage(msg, handler);
}

void Window::SetPreviewMenu(BView* view, BPopUpMenu* menu)
{
	delete mPreviewMenu;
	mPreview = view;
	mPreviewMenu = menu;
}

// The preview is a plain view: its secondary click is caught here, before it reaches it.
bool Window::OpenPreviewMenu(BMessage* mouseDown)
{
	int32 buttons = 0;
	BPoint where;
	if (mPreviewMenu == NULL || mouseDown->FindInt32("buttons", &buttons) != B_OK
		|| (buttons & B_SECONDARY_MOUSE_BUTTON) == 0
		|| mouseDown->FindPoint("where", &where) != B_OK || FindView(where) != mPreview)
		return false;
	// Asynchronously: the window goes on drawing and taking its messages meanwhile, and the
	// chosen item's message goes to the application.
	mPreviewMenu->Go(ConvertToScreen(where), true, false, true);
	return true;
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
