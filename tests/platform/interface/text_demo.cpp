// A window of file paths in many scripts, for looking at text on a real screen: each path as
// it is, then shortened in its middle to a column as a list shortens its entries, with the
// caret stops of a name marked under it. It prints "ready" once the window is drawn, and quits on
// "quit" from its standard input (or at its end).
//
//   Xvfb :5 -screen 0 800x600x24 & DISPLAY=:5 text_demo & DISPLAY=:5 import -window root shot.png
#include <Application.h>
#include <Font.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

const char* const kPaths[] = {
	"/home/anna/Pictures/Holiday in Lisbon/IMG_0042.jpg",
	"/home/li/\xe5\x81\x87\xe6\x9c\x9f\xe7\x85\xa7\xe7\x89\x87/\xe5\x8c\x97\xe4\xba\xac 2019/"
	"IMG_0001.jpg",  // 假期照片/北京 2019
	"/home/yuki/\xe5\x86\x99\xe7\x9c\x9f\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab"
	"\xe3\x83\x80/\xe6\xa1\x9c.png",  // 写真のフォルダ/桜
	"/home/minji/\xec\x82\xac\xec\xa7\x84\xec\xb2\xa9/\xea\xb0\x80\xec\xa1\xb1.heic",  // 사진첩/가족
	"/home/omar/\xd8\xb5\xd9\x88\xd8\xb1 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb7\xd9\x84\xd8\xa9/"
	"\xd8\xa7\xd9\x84\xd8\xa8\xd8\xad\xd8\xb1.jpg",  // صور العطلة/البحر
	"/home/noa/\xd7\xaa\xd7\x9e\xd7\x95\xd7\xa0\xd7\x95\xd7\xaa/\xd7\x99\xd7\x9d 2020.jpg",  // תמונות/ים
	"\xd7\xaa\xd7\x9e\xd7\x95\xd7\xa0\xd7\x95\xd7\xaa \xd7\xa9\xd7\x9c \xd7\xa1\xd7\x91\xd7\x90"
	".jpg",  // תמונות של סבא.jpg
	"/home/priya/\xe0\xa4\x9b\xe0\xa5\x81\xe0\xa4\x9f\xe0\xa5\x8d\xe0\xa4\x9f\xe0\xa4\xbf\xe0"
	"\xa4\xaf\xe0\xa4\xbe\xe0\xa4\x81/\xe0\xa4\xb6\xe0\xa4\xbe\xe0\xa4\xa6\xe0\xa5\x80.jpg",
	"/home/som/\xe0\xb8\xa3\xe0\xb8\xb9\xe0\xb8\x9b\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\x9e/"
	"\xe0\xb8\x97\xe0\xb8\xb0\xe0\xb9\x80\xe0\xb8\xa5.jpg",  // รูปภาพ/ทะเล
	"/home/anna/Cafe\xcc\x81 \xf0\x9f\x8e\x89/\xf0\x9f\x8f\xb3\xef\xb8\x8f\xe2\x80\x8d\xf0\x9f"
	"\x8c\x88 parade.jpg",  // Café (e and a combining accent), party popper, rainbow flag
	"/home/ivan/\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe/\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1.jpg",
};

constexpr float kRowHeight = 20;
constexpr float kColumn = 190;

class PathsView : public BView {
public:
	explicit PathsView(BRect frame)
		: BView(frame, "paths", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override
	{
		font_height height;
		GetFontHeight(&height);
		float y = 16;
		SetHighColor(0, 0, 0);
		DrawString("As they are:", BPoint(8, y));
		y += kRowHeight;
		for (const char* path : kPaths) {
			DrawString(path, BPoint(8, y));
			y += kRowHeight;
		}
		y += 6;
		DrawString("Shortened in the middle to 190 pixels, with the caret stops of each:",
			BPoint(8, y));
		y += kRowHeight;
		BFont font;
		GetFont(&font);
		for (const char* path : kPaths) {
			BString shortened(path);
			font.TruncateString(&shortened, B_TRUNCATE_MIDDLE, kColumn);
			SetHighColor(0, 0, 0);
			DrawString(shortened.String(), BPoint(8, y));
			SetHighColor(220, 0, 0);
			const int32 length = shortened.Length();
			for (int32 offset = 0;; offset = font.NextCaretOffset(shortened.String(), length,
					 offset)) {
				const float x = 8 + font.CaretX(shortened.String(), length, offset);
				StrokeLine(BPoint(x, y + height.descent), BPoint(x, y + height.descent + 1));
				if (offset >= length)
					break;
			}
			SetHighColor(0, 0, 220);
			StrokeLine(BPoint(8 + kColumn, y - height.ascent), BPoint(8 + kColumn, y));
			y += kRowHeight;
		}
	}
};

class DemoApplication : public BApplication {
public:
	DemoApplication() : BApplication("application/x-vnd.frameloom-text-demo") {}

	~DemoApplication() override
	{
		if (fInput.joinable())
			fInput.join();
	}

	void ReadyToRun() override
	{
		BWindow* window = new BWindow(BRect(20, 20, 619, 519), "Frameloom text demo",
			B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
		window->AddChild(new PathsView(window->Bounds()));
		window->Show();
		if (window->WaitForIdle(5000000) != B_OK) {
			fprintf(stderr, "text_demo: the window did not draw\n");
			exit(2);
		}
		printf("ready\n");
		fflush(stdout);
		fInput = std::thread([] {
			std::string line;
			while (std::getline(std::cin, line) && line != "quit") {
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
