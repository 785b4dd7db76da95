// The main window's text fields on the real screen: width, height and frames per second (digits
// only) and the output file, at their frames and dividers, in gray panels where the window's boxes
// are. It prints "ready" once the window is drawn; "texts" on its standard input prints the four
// texts on one line ("texts 768|576|25|/boot/home/test.avi"); "quit" (or the end of the input)
// quits.
#include <Application.h>
#include <TextControl.h>
#include <TextView.h>
#include <Window.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr rgb_color kGray = {216, 216, 216, 255};

// A panel with an etched border, where the window has a box.
class Panel : public BView {
public:
	explicit Panel(BRect frame) : BView(frame, "panel", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(kGray);
	}

	void Draw(BRect) override
	{
		const BRect bounds = Bounds();
		SetHighColor(255, 255, 255);
		StrokeRect(BRect(bounds.left + 1, bounds.top + 1, bounds.right, bounds.bottom));
		SetHighColor(152, 152, 152);
		StrokeRect(BRect(bounds.left, bounds.top, bounds.right - 1, bounds.bottom - 1));
	}
};

class TextDemo : public BApplication {
public:
	TextDemo() : BApplication("application/x-vnd.frameloom-text-demo") {}

	~TextDemo() override
	{
		if (fInput.joinable())
			fInput.join();
	}

	void ReadyToRun() override
	{
		fWindow = new BWindow(BRect(50, 50, 748, 459), "Frameloom text fields",
			B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
		BView* background = new BView(fWindow->Bounds(), "background", B_FOLLOW_ALL,
			B_WILL_DRAW);
		background->SetViewColor(kGray);
		fWindow->AddChild(background);
		BView* format = new Panel(BRect(10, 289, 349, 399));
		BView* output = new Panel(BRect(359, 289, 689, 399));
		background->AddChild(format);
		background->AddChild(output);

		struct Field {
			BView* parent;
			BRect frame;
			const char* name;
			const char* label;
			const char* text;
			float offset;
			bool digits;
		};
		const Field fields[] = {
			{format, BRect(10, 80, 108, 100), "format width", "Width:", "768", -5, true},
			{format, BRect(118, 80, 221, 100), "format height", "Height:", "576", -5, true},
			{format, BRect(231, 80, 329, 100), "fps", "FPS:", "25", -10, true},
			{output, BRect(10, 20, 320, 40), "filename", "Output File:", "/boot/home/test.avi",
				-90, false},
		};
		for (const Field& field : fields) {
			auto* control = new BTextControl(field.frame, field.name, field.label, field.text,
				nullptr, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE);
			field.parent->AddChild(control);
			control->SetDivider(control->Divider() + field.offset);
			if (field.digits) {
				for (uint32 c = 0; c <= 47; c++)
					control->TextView()->DisallowChar(c);
				for (uint32 c = 58; c <= 127; c++)
					control->TextView()->DisallowChar(c);
			}
			fControls.push_back(control);
		}
		fWindow->Show();
		if (fWindow->WaitForIdle(5000000) != B_OK) {
			fprintf(stderr, "text_demo: the window did not draw\n");
			exit(2);
		}
		printf("ready\n");
		fflush(stdout);

		fInput = std::thread([this] {
			std::string line;
			while (std::getline(std::cin, line) && line != "quit") {
				if (line == "texts")
					PrintTexts();
			}
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		});
	}

private:
	void PrintTexts()
	{
		std::string texts;
		if (fWindow->Lock()) {
			for (BTextControl* control : fControls)
				texts += (texts.empty() ? "" : "|") + std::string(control->Text());
			fWindow->Unlock();
		}
		printf("texts %s\n", texts.c_str());
		fflush(stdout);
	}

	BWindow* fWindow = nullptr;
	std::vector<BTextControl*> fControls;
	std::thread fInput;
};

}  // namespace

int main()
{
	TextDemo application;
	application.Run();
	return 0;
}
