// The picture list's corner of the program's window on the real screen: a box with a list of
// picture paths in a scroll view with both bars and the fancy border, at the program's frames
// (the list at (10, 20, 304, 243) in a 330 x 269 box), entries 2 and 3 selected. It prints
// "ready" once the window is drawn, "selected I,J,..." whenever the selection changes and
// "invoked I" for an invocation; "top" on its standard input prints "top Y" (the list's scroll
// position), "quit" (or the end of the input) quits.
#include <Application.h>
#include <ListView.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr rgb_color kGray = {216, 216, 216, 255};
constexpr uint32 kInvoked = 'INVK';

class PathList : public BListView {
public:
	PathList(BRect frame)
		: BListView(frame, "list view", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, 0x26000000) {}

	void SelectionChanged() override
	{
		if (Window() == nullptr)
			return;
		std::string line = "selected ";
		for (int32 i = 0, index; (index = CurrentSelection(i)) >= 0; i++)
			line += (i > 0 ? "," : "") + std::to_string(index);
		printf("%s\n", line.c_str());
		fflush(stdout);
	}
};

// Where the list's invocations go by default: the window.
class ListWindow : public BWindow {
public:
	ListWindow()
		: BWindow(BRect(50, 50, 399, 339), "Frameloom list demo", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kInvoked) {
			BWindow::MessageReceived(message);
			return;
		}
		int32 index = -1;
		message->FindInt32("index", &index);
		printf("invoked %d\n", int(index));
		fflush(stdout);
	}
};

// A panel with an etched frame, where the program has its "Picture List" box.
class Box : public BView {
public:
	explicit Box(BRect frame) : BView(frame, "list", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(kGray);
	}

	void Draw(BRect) override
	{
		BRect r = Bounds();
		r.top += 6;
		SetHighColor(255, 255, 255);
		StrokeRect(BRect(r.left + 1, r.top + 1, r.right, r.bottom));
		SetHighColor(152, 152, 152);
		StrokeRect(BRect(r.left, r.top, r.right - 1, r.bottom - 1));
	}
};

class DemoApplication : public BApplication {
public:
	DemoApplication() : BApplication("application/x-vnd.frameloom-list-demo") {}

	~DemoApplication() override
	{
		if (fInput.joinable())
			fInput.join();
	}

	void ReadyToRun() override
	{
		BWindow* window = new ListWindow;
		BView* background = new BView(window->Bounds(), "background view", B_FOLLOW_ALL,
			B_WILL_DRAW);
		background->SetViewColor(kGray);
		window->AddChild(background);
		Box* box = new Box(BRect(10, 10, 340, 279));
		background->AddChild(box);
		PathList* list = new PathList(BRect(10, 20, 304, 243));
		for (int i = 0; i < 60; i++) {
			char path[96];
			snprintf(path, sizeof(path), "/home/user/Pictures/2024/holiday/IMG_%05d.JPG",
				1200 + i * 7);
			list->AddItem(new BStringItem(path));
		}
		list->AddItem(new BStringItem(
			"/home/user/Pictures/2024/a folder with a much longer name/IMG_09999.JPG"), 5);
		list->SetInvocationMessage(new BMessage(kInvoked));
		list->Select(2, 3);
		box->AddChild(new BScrollView("scroll view", list, B_FOLLOW_ALL, 0, true, true,
			B_FANCY_BORDER));
		window->Show();
		if (window->WaitForIdle(5000000) != B_OK) {
			fprintf(stderr, "list_demo: the window did not draw\n");
			exit(2);
		}
		printf("ready\n");
		fflush(stdout);

		fInput = std::thread([window, list] {
			std::string line;
			while (std::getline(std::cin, line) && line != "quit") {
				if (line == "top" && window->Lock()) {
					const float top = list->Bounds().top;
					window->Unlock();
					printf("top %g\n", top);
					fflush(stdout);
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
