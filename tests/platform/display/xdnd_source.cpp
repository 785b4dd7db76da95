// Drops files or text on whatever window is under a point of the X screen, the way a file manager
// does: the XDND protocol, version 5, as the dragging side. For the display's drop test.
//
//   xdnd_source X Y files PATH...   offers text/uri-list with one file: URI a path
//   xdnd_source X Y text TEXT       offers text/plain
//
// Exit status 0 once the target has taken the drop and said it is finished; 1 on any failure.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

std::string FileURI(const std::string& path)
{
	static const char* const kHex = "0123456789ABCDEF";
	std::string uri = "file://";
	// The unsigned type matters: a UTF-8 byte such as 0xC3 would be negative as a plain char,
	// which isalnum does not accept and which would index kHex out of range.
	for (unsigned char c : path) {
		if (std::isalnum(c) || std::strchr("/-_.~", c) != nullptr) {
			uri += char(c);
		} else {
			uri += '%';
			uri += kHex[c >> 4];
			uri += kHex[c & 15];
		}
	}
	return uri;
}

// The top-level window under the pointer that takes drops (has XdndAware), or None.
Window FindTarget(Display* display, Window root, Atom aware)
{
	Window rootReturn;
	Window child = None;
	int rootX, rootY, x, y;
	unsigned int mask;
	// Reports the child of root that holds the pointer. Window managers often wrap a program's
	// window in a frame of their own, so the property may sit deeper, and the loop goes down one
	// level per pass until a window has it or no child is left.
	XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
	while (child != None) {
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		// One 32-bit unit is enough, since only the property's presence counts and its value is
		// not compared with the version used here.
		if (XGetWindowProperty(display, child, aware, 0, 1, False, AnyPropertyType, &type,
				&format, &count, &after, &data) == Success && data != nullptr) {
			XFree(data);
			// The call also succeeds for a property that does not exist; the type None tells that
			// case apart.
			if (type != None)
				return child;
		}
		Window next = None;
		XQueryPointer(display, child, &rootReturn, &next, &rootX, &rootY, &x, &y, &mask);
		child = next;
	}
	return None;
}

// Sends one XDND step as a client message. All the messages of the protocol have this form: five
// 32-bit values, the first of them the sender's window.
void SendClientMessage(Display* display, Window target, Atom type, const long data[5])
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.display = display;
	event.xclient.window = target;
	event.xclient.message_type = type;
	// Xlib passes format 32 data as an array of long, even where long has 64 bits.
	event.xclient.format = 32;
	for (int i = 0; i < 5; i++)
		event.xclient.data.l[i] = data[i];
	// With an empty event mask the event goes to the client that created the target window,
	// whatever events it selected. The flush sends it at once instead of leaving it in the output
	// buffer.
	XSendEvent(display, target, False, NoEventMask, &event);
	XFlush(display);
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 5) {
		fprintf(stderr, "usage: %s X Y files PATH... | X Y text TEXT\n", argv[0]);
		return 1;
	}
	const int x = atoi(argv[1]);
	const int y = atoi(argv[2]);
	const bool files = strcmp(argv[3], "files") == 0;
	std::string payload;
	// In text/uri-list each URI ends with CR LF, so two paths give two terminated lines. Text
	// arguments are joined with nothing between them.
	for (int i = 4; i < argc; i++)
		payload += files ? FileURI(argv[i]) + "\r\n" : std::string(argv[i]);

	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		fprintf(stderr, "xdnd_source: no X display\n");
		return 1;
	}
	const Window root = DefaultRootWindow(display);
	const Atom aware = XInternAtom(display, "XdndAware", False);
	const Atom enter = XInternAtom(display, "XdndEnter", False);
	const Atom position = XInternAtom(display, "XdndPosition", False);
	const Atom status = XInternAtom(display, "XdndStatus", False);
	const Atom drop = XInternAtom(display, "XdndDrop", False);
	const Atom finished = XInternAtom(display, "XdndFinished", False);
	const Atom selection = XInternAtom(display, "XdndSelection", False);
	const Atom copy = XInternAtom(display, "XdndActionCopy", False);
	const Atom offered = XInternAtom(display, files ? "text/uri-list" : "text/plain", False);

	// This window is never mapped. It gives the source an identity: it owns the selection, and the
	// target addresses its status and finished messages to it.
	const Window source = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
	// The target fetches the data from the owner of XdndSelection, so ownership has to be taken
	// before the target hears of the drag.
	XSetSelectionOwner(display, selection, source, CurrentTime);
	// FindTarget looks under the real pointer, so the pointer must be at the requested point
	// first.
	XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
	XSync(display, False);
	const Window target = FindTarget(display, root, aware);
	if (target == None) {
		fprintf(stderr, "xdnd_source: no window that takes drops at %d, %d\n", x, y);
		return 1;
	}

	// The top byte of the second value is the protocol version, 5. Its lowest bit is clear, which
	// says that the list of types fits in the last three values; one is used here.
	const long enterData[5] = {long(source), 5L << 24, long(offered), 0, 0};
	SendClientMessage(display, target, enter, enterData);
	// The point is in root coordinates, x in the upper 16 bits and y in the lower: 100, 50 is sent
	// as 100 * 65536 + 50 = 6553650.
	const long positionData[5] = {long(source), 0, (long(x) << 16) | y, CurrentTime,
		long(copy)};
	SendClientMessage(display, target, position, positionData);

	bool dropped = false;
	// The ten seconds cover the whole exchange, not each step of it.
	const time_t deadline = time(nullptr) + 10;
	while (time(nullptr) < deadline) {
		// XNextEvent blocks while the queue is empty, so the loop polls every 10 ms and calls it
		// only when an event is waiting. Otherwise a silent target would hold the program past the
		// deadline.
		while (XPending(display) == 0 && time(nullptr) < deadline) {
			struct timespec pause = {0, 10000000};
			nanosleep(&pause, nullptr);
		}
		if (XPending(display) == 0)
			break;
		XEvent event;
		XNextEvent(display, &event);
		// A target may send more than one status, but the drop must go out once, hence the flag.
		// Bit 0 of the second value says whether the target would accept the drop here.
		if (event.type == ClientMessage && event.xclient.message_type == status && !dropped) {
			if ((event.xclient.data.l[1] & 1) == 0) {
				fprintf(stderr, "xdnd_source: the target refuses the drop\n");
				return 1;
			}
			const long dropData[5] = {long(source), 0, CurrentTime, 0, 0};
			SendClientMessage(display, target, drop, dropData);
			dropped = true;
		} else if (event.type == SelectionRequest) {
			// The target asks for the data through the ordinary selection mechanism, and may do so
			// before or after the drop.
			const XSelectionRequestEvent& request = event.xselectionrequest;
			XEvent reply = {};
			reply.xselection.type = SelectionNotify;
			reply.xselection.display = display;
			reply.xselection.requestor = request.requestor;
			reply.xselection.selection = request.selection;
			reply.xselection.target = request.target;
			reply.xselection.time = request.time;
			// A property of None in the reply means refusal. It stays so unless the requested type
			// is the one offered.
			reply.xselection.property = None;
			if (request.target == offered) {
				// The data must be in the requestor's property before the notification is sent,
				// because the notification tells it to read.
				XChangeProperty(display, request.requestor, request.property, request.target, 8,
					PropModeReplace, reinterpret_cast<const unsigned char*>(payload.data()),
					int(payload.size()));
				reply.xselection.property = request.property;
			}
			XSendEvent(display, request.requestor, False, NoEventMask, &reply);
			XFlush(display);
		} else if (event.type == ClientMessage && event.xclient.message_type == finished) {
			XCloseDisplay(display);
			return 0;
		}
	}
	fprintf(stderr, "xdnd_source: the target did not finish the drop\n");
	return 1;
}
