// A small window on the real screen: coloured panels, a line of text and a panel that turns green
// when clicked; it prints the keys, wheel turns and drops it gets. A drag from the red panel
// carries a message to it. It prints "ready" once the window is drawn, and quits on "quit" from its
// standard input (or at its end). "hold" locks the window from another thread, as a long task
// does ("held" once it has the lock), and "release" unlocks it; the key presses and close
// requests the screen hands over meanwhile are printed as they come ("posted key 0x1b", "posted
// close").
// Without a display it says so and exits with status 1, as every program of this platform does.
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr rgb_color kGray = {216, 216, 216, 255};

// Whether another thread holds the window's lock ("hold").
std::atomic<bool> sHeld{false};

class Panel : public BView {
public:
	Panel(BRect frame, const char* name, rgb_color color)
		: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(color);
	}

	void MouseDown(BPoint) override
	{
		// Clicked: green, focused, and a message on standard output for whoever watches.
		SetViewColor(0, 200, 0);
		Invalidate();
		MakeFocus();
		printf("clicked %s\n", Name());
		fflush(stdout);
	}

	// "key a", or for a control byte "key 0x7f"; "keyup B" for a released key.
	void KeyDown(const char* bytes, int32 length) override { PrintKey("key", bytes, length); }
	void KeyUp(const char* bytes, int32 length) override { PrintKey("keyup", bytes, length); }

	static void PrintKey(const char* what, const char* bytes, int32 length)
	{
		if (length == 1 && (uint8(bytes[0]) < 0x20 || bytes[0] == 0x7f))
			printf("%s 0x%02x\n", what, uint8(bytes[0]));
		else
			printf("%s %.*s\n", what, int(length), bytes);
		fflush(stdout);
	}

	// Dropped files and text, on one line: "dropped files PATH|PATH at X,Y" (screen
	// coordinates) or "dropped text TEXT at X,Y" (a line break in TEXT as \n).
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_MOUSE_WHEEL_CHANGED) {
			float delta = 0;
			message->FindFloat("be:wheel_delta_y", &delta);
			printf("wheel %g\n", delta);
			fflush(stdout);
			return;
		}
		if (!message->WasDropped()) {
			BView::MessageReceived(message);
			return;
		}
		std::string line;
		if (message->what == B_SIMPLE_DATA) {
			line = "dropped files ";
			entry_ref ref;
			for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
				line += i > 0 ? "|" : "";
				line += std::string(ref.directory_path()) + "/" + ref.name;
			}
		} else if (message->what == B_MIME_DATA) {
			const void* data = nullptr;
			ssize_t size = 0;
			message->FindData("text/plain", B_MIME_TYPE, &data, &size);
			line = "dropped text ";
			// The text's line breaks show as \n, so that it prints on one line.
			for (char c : std::string(static_cast<const char*>(data),
					data != nullptr ? size_t(size) : 0))
				line += c == '\n' ? std::string("\\n") : std::string(1, c);
		} else {
			const char code[5] = {char(message->what >> 24), char(message->what >> 16),
				char(message->what >> 8), char(message->what), '\0'};
			line = std::string("dropped message ") + code;
		}
		const BPoint where = message->DropPoint();
		printf("%s at %d,%d\n", line.c_str(), int(where.x), int(where.y));
		fflush(stdout);
	}
};

// Starts a drag on a press, as a list starts reordering its entries: a message and a 101 x 21
// outline whose left-top is at the pointer.
class DragSource : public BView {
public:
	DragSource(BRect frame, const char* name, rgb_color color)
		: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(color);
	}

	void MouseDown(BPoint where) override
	{
		BMessage drag('DRSO');
		DragMessage(&drag, BRect(0, 0, 100, 20).OffsetToCopy(where), nullptr);
	}
};

class Caption : public BView {
public:
	explicit Caption(BRect frame)
		: BView(frame, "caption", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(kGray);
	}

	void Draw(BRect) override
	{
		SetHighColor(0, 0, 0);
		DrawString("Frameloom: views on a real screen", BPoint(4, 20));
		SetHighColor(0, 0, 160);
		StrokeLine(BPoint(4, 26), BPoint(Bounds().right - 4, 26));
		SetHighColor(200, 120, 0);
		FillEllipse(BRect(250, 2, 270, 22));
		FillTriangle(BPoint(280, 22), BPoint(290, 2), BPoint(300, 22));
	}
};

// While another thread holds the window's lock, prints the key presses and close requests the
// screen hands over, as they come, on the display's thread.
class DemoWindow : public BWindow {
public:
	DemoWindow(BRect frame, const char* title, window_type type, uint32 flags)
		: BWindow(frame, title, type, flags)
	{
	}

protected:
	void InputPosted(const BMessage* message) override
	{
		if (!sHeld)
			return;
		const char* bytes = nullptr;
		if (message->what == B_KEY_DOWN && message->FindString("bytes", &bytes) == B_OK)
			Panel::PrintKey("posted key", bytes, int32(strlen(bytes)));
		else if (message->what == B_QUIT_REQUESTED)
			printf("posted close\n");
		fflush(stdout);
	}
};

// Built the way the program builds its window: by the application object, once it runs.
class DemoApplication : public BApplication {
public:
	DemoApplication() : BApplication("application/x-vnd.frameloom-display-demo") {}

	~DemoApplication() override
	{
		if (fInput.joinable())
			fInput.join();
	}

	void ReadyToRun() override
	{
		BWindow* window = new DemoWindow(BRect(50, 50, 369, 289), "Frameloom display demo",
			B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
		BView* background = new BView(window->Bounds(), "background", B_FOLLOW_ALL,
			B_WILL_DRAW);
		background->SetViewColor(kGray);
		window->AddChild(background);
		background->AddChild(new DragSource(BRect(10, 10, 109, 89), "red", {220, 0, 0, 255}));
		background->AddChild(new Panel(BRect(120, 10, 219, 89), "blue", {0, 0, 220, 255}));
		background->AddChild(new Panel(BRect(230, 10, 309, 89), "target",
			{255, 255, 255, 255}));
		background->AddChild(new Caption(BRect(10, 100, 309, 139)));
		window->Show();
		if (window->WaitForIdle(5000000) != B_OK) {
			fprintf(stderr, "display_demo: the window did not draw\n");
			exit(2);
		}
		printf("ready\n");
		fflush(stdout);

		// "quit" (or the end of the input) quits the application, which quits the window.
		BMessenger target(window);
		fInput = std::thread([target] {
			std::string line;
			while (std::getline(std::cin, line) && line != "quit") {
				BLooper* looper = nullptr;
				target.Target(&looper);
				if (line == "hold" && target.LockTarget()) {
					sHeld = true;
					printf("held\n");
					fflush(stdout);
				} else if (line == "release" && looper != nullptr) {
					sHeld = false;
					looper->Unlock();
				}
			}
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		});
	}

private:
	std::thread fInput;
};

}  // namespace

int main()
{
	DemoApplication application;
	application.Run();
	return 0;
}
