// Presses a window's close button the way a window manager does: sends WM_DELETE_WINDOW to the
// top-level window whose name is the one given. For the end-to-end test, whose X server has no
// window manager.
//
//   close_window NAME
//
// Exit status 0 once the message was sent; 1 when no such window is on the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// The window named name among root's children and their descendants, or None.
Window FindNamed(Display* display, Window window, const char* name)
{
	char* windowName = nullptr;
	if (XFetchName(display, window, &windowName) != 0 && windowName != nullptr) {
		const bool match = strcmp(windowName, name) == 0;
		XFree(windowName);
		if (match)
			return window;
	}
	Window root;
	Window parent;
	Window* children = nullptr;
	unsigned int count = 0;
	if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
		return None;
	Window found = None;
	for (unsigned int i = 0; i < count && found == None; i++)
		found = FindNamed(display, children[i], name);
	if (children != nullptr)
		XFree(children);
	return found;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: close_window NAME\n");
		return 1;
	}
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return 1;
	const Window target = FindNamed(display, DefaultRootWindow(display), argv[1]);
	if (target == None) {
		XCloseDisplay(display);
		return 1;
	}
	XEvent event;
	memset(&event, 0, sizeof(event));
	event.xclient.type = ClientMessage;
	event.xclient.window = target;
	event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
	event.xclient.data.l[1] = CurrentTime;
	XSendEvent(display, target, False, NoEventMask, &event);
	XFlush(display);
	XCloseDisplay(display);
	return 0;
}
