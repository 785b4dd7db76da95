// A window laid out as the program's format box is: a "Format:" field and a "Codec:" field at the
// same frames and dividers, the codec menu holding 20 items, its items targeted at the
// application object. It prints "menu <items> <width> <height>" (the codec menu's preferred
// size) and "ready" once drawn, "chosen <code> <index> <label>" for every item chosen, and reads
// commands from its standard input: "paint R G B" paints the window's corner panel from the
// application's thread (locking the window), "ping" is answered "pong" by the application
// (behind every message sent to it before), "quit" quits.
#include <Application.h>
#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr rgb_color kGray = {216, 216, 216, 255};
constexpr uint32 kMsgFormat = 'Ffmt';
constexpr uint32 kMsgCodec = 'Codc';
constexpr uint32 kMsgPaint = 'pant';
constexpr uint32 kMsgPing = 'ping';
constexpr int32 kCodecs = 20;

class MenuDemo : public BApplication {
public:
	MenuDemo() : BApplication("application/x-vnd.frameloom-menu-demo") {}

	~MenuDemo() override
	{
		if (fInput.joinable())
			fInput.join();
	}

	void ReadyToRun() override
	{
		// The program's window frame, and its format box.
		fWindow = new BWindow(BRect(50, 50, 748, 459), "Frameloom", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
		BView* background = new BView(fWindow->Bounds(), "background view", B_FOLLOW_ALL,
			B_WILL_DRAW);
		background->SetViewColor(kGray);
		fWindow->AddChild(background);
		fPanel = new BView(BRect(600, 10, 689, 99), "panel", B_FOLLOW_NONE, B_WILL_DRAW);
		fPanel->SetViewColor(255, 255, 255);
		background->AddChild(fPanel);
		BView* box = new BView(BRect(10, 289, 349, 399), "Format Settings", B_FOLLOW_ALL,
			B_WILL_DRAW);
		box->SetViewColor(kGray);
		background->AddChild(box);

		BPopUpMenu* formats = new BPopUpMenu("AVI (Audio Video Interleaved)", true, true,
			B_ITEMS_IN_COLUMN);
		for (const char* name : {"AVI (Audio Video Interleaved)", "QuickTime", "MPEG-4 (MP4)",
				"Matroska"}) {
			formats->AddItem(new BMenuItem(name, new BMessage(kMsgFormat)));
		}
		formats->ItemAt(0)->SetMarked(true);
		BMenuField* format = new BMenuField(BRect(10, 20, 164.5, 40), "format", "Format:",
			formats, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
		format->SetDivider(format->Divider() - 30);
		box->AddChild(format);
		formats->SetTargetForItems(this);

		BPopUpMenu* codecs = new BPopUpMenu("Codec Menu", true, true, B_ITEMS_IN_COLUMN);
		for (int32 i = 0; i < kCodecs; i++) {
			const std::string name = "Codec " + std::to_string(i + 1);
			codecs->AddItem(new BMenuItem(name.c_str(), new BMessage(kMsgCodec)));
		}
		codecs->ItemAt(0)->SetMarked(true);
		BMenuField* codec = new BMenuField(BRect(10, 50, 164.5, 70), "codec", "Codec:", codecs,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
		codec->SetDivider(codec->Divider() - 30);
		box->AddChild(codec);
		codecs->SetTargetForItems(this);

		float width;
		float height;
		codecs->GetPreferredSize(&width, &height);
		printf("menu %d %d %d\n", int(kCodecs), int(width), int(height));

		fWindow->Show();
		if (fWindow->WaitForIdle(5000000) != B_OK) {
			fprintf(stderr, "menu_demo: the window did not draw\n");
			exit(2);
		}
		printf("ready\n");
		fflush(stdout);

		fInput = std::thread([] {
			std::string line;
			while (std::getline(std::cin, line) && line != "quit") {
				std::istringstream words(line);
				std::string command;
				int red = 0;
				int green = 0;
				int blue = 0;
				if (line == "ping") {
					be_app_messenger.SendMessage(kMsgPing);
				} else if (words >> command >> red >> green >> blue && command == "paint") {
					BMessage paint(kMsgPaint);
					paint.AddInt32("red", red);
					paint.AddInt32("green", green);
					paint.AddInt32("blue", blue);
					be_app_messenger.SendMessage(&paint);
				}
			}
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		});
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kMsgFormat:
			case kMsgCodec: {
				int32 index = -1;
				message->FindInt32("index", &index);
				void* source = nullptr;
				message->FindPointer("source", &source);
				const char code[5] = {char(message->what >> 24), char(message->what >> 16),
					char(message->what >> 8), char(message->what), '\0'};
				printf("chosen %s %d %s\n", code, int(index),
					source != nullptr ? static_cast<BMenuItem*>(source)->Label() : "?");
				fflush(stdout);
				return;
			}
			case kMsgPing:
				printf("pong\n");
				fflush(stdout);
				return;
			case kMsgPaint: {
				int32 red = 0;
				int32 green = 0;
				int32 blue = 0;
				message->FindInt32("red", &red);
				message->FindInt32("green", &green);
				message->FindInt32("blue", &blue);
				// As the program draws its progress: from this thread, with the window locked.
				if (fWindow->Lock()) {
					fPanel->SetViewColor(uint8(red), uint8(green), uint8(blue));
					fPanel->Invalidate();
					fWindow->Unlock();
				}
				printf("painted\n");
				fflush(stdout);
				return;
			}
			default:
				BApplication::MessageReceived(message);
		}
	}

private:
	BWindow* fWindow = nullptr;
	BView* fPanel = nullptr;
	std::thread fInput;
};

}  // namespace

int main()
{
	MenuDemo application;
	application.Run();
	return 0;
}
