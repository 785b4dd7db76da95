// Menus on the real screen: the menu demonstration runs on a private X server, and the test
// opens its pop-ups with xdotool as a person would, asks X where the pop-up window is and what
// kind it is, looks at the screen, and reads what the program was told was chosen.
#include "XvfbProgram.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// A window as X sees it (xwininfo).
struct XWindow {
	bool found = false;
	int x = 0;
	int y = 0;
	int width = 0;
	int height = 0;
	bool overrideRedirect = false;
	bool viewable = false;
};

XWindow FindXWindow(const std::string& display, const std::string& name)
{
	XWindow window;
	std::istringstream lines(output_with_display(display, "xwininfo -all -name '" + name + "'"));
	std::string line;
	auto value = [&line](const char* key, int* into) {
		const size_t at = line.find(key);
		if (at != std::string::npos)
			*into = atoi(line.c_str() + at + strlen(key));
	};
	while (std::getline(lines, line)) {
		window.found = true;
		value("Absolute upper-left X:", &window.x);
		value("Absolute upper-left Y:", &window.y);
		value("Width:", &window.width);
		value("Height:", &window.height);
		if (line.find("Override Redirect State: yes") != std::string::npos)
			window.overrideRedirect = true;
		if (line.find("Map State: IsViewable") != std::string::npos)
			window.viewable = true;
	}
	return window;
}

class MenusOnTheRealScreen : public ::testing::Test {
protected:
	// The codec field's box on the screen: the window at (50, 50), the format box at
	// (10, 289) in it, the field at (10, 50) in that, its box from the divider (47.25) on.
	static constexpr int kBoxLeft = 50 + 10 + 10 + 48;
	static constexpr int kBoxTop = 50 + 289 + 50;
	static constexpr int kBoxMiddleX = kBoxLeft + 50;
	static constexpr int kBoxMiddleY = kBoxTop + 10;

	void SetUp() override
	{
		if (!fServer.Start(kScreenWidth, kScreenHeight))
			GTEST_SKIP() << "no X server for this test: " << fServer.Error();
		fShot = testing::TempDir() + "/frameloom-menus-" + std::to_string(getpid()) + ".png";
		ASSERT_TRUE(fDemo.Start(fServer.Display(), {MENU_DEMO}));
		std::istringstream menu(fDemo.ReadLine(kLineWaitMs));
		std::string word;
		menu >> word >> fItems >> fMenuWidth >> fMenuHeight;
		ASSERT_EQ(word, "menu");
		ASSERT_EQ(fDemo.ReadLine(kLineWaitMs), "ready");
		// The box's dark outline is on the screen.
		ASSERT_TRUE(WaitForPixel(kBoxLeft, kBoxMiddleY, 0x606060)) << "the codec field";
	}

	void TearDown() override
	{
		if (fServer.Display().empty())
			return;
		fDemo.Send("quit\n");
		EXPECT_EQ(fDemo.Wait(), 0);
		std::remove(fShot.c_str());
	}

	bool WaitForPixel(int x, int y, uint32_t color)
	{
		return fScreenshot.WaitForPixel(fServer.Display(), fShot, x, y, color);
	}

	// The pop-up of the codec menu once it is shown, or not found.
	XWindow WaitForPopUp(const char* name = "Codec Menu")
	{
		XWindow window;
		const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
		while (std::chrono::steady_clock::now() < deadline) {
			window = FindXWindow(fServer.Display(), name);
			if (window.found && window.viewable)
				return window;
			if (fDemo.Gone())
				break;
			usleep(50000);
		}
		return window;
	}

	bool WaitForPopUpGone(const char* name = "Codec Menu")
	{
		const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
		while (std::chrono::steady_clock::now() < deadline) {
			if (!FindXWindow(fServer.Display(), name).found)
				return true;
			if (fDemo.Gone())
				break;
			usleep(50000);
		}
		return false;
	}

	void Run(const std::string& command)
	{
		ASSERT_EQ(run_with_display(fServer.Display(), command), 0) << command;
	}

	XWindow OpenByClick()
	{
		Run("xdotool mousemove " + std::to_string(kBoxMiddleX) + " "
			+ std::to_string(kBoxMiddleY) + " click 1");
		return WaitForPopUp();
	}

	// The middle of item index's row in the pop-up, on the screen.
	int ItemY(const XWindow& popUp, int index) const
	{
		const int itemHeight = (fMenuHeight + 1 - 4) / fItems;
		return popUp.y + 2 + index * itemHeight + itemHeight / 2;
	}

	// Nothing was chosen: the answer to a ping, which comes behind every message sent to the
	// application before it, is the next line.
	bool Silent()
	{
		fDemo.Send("ping\n");
		const std::string line = fDemo.ReadLine(kLineWaitMs);
		EXPECT_EQ(line, "pong");
		return line == "pong";
	}

	XvfbServer fServer;
	XvfbProgram fDemo;
	XvfbScreenshot fScreenshot;
	std::string fShot;
	int fItems = 0;
	int fMenuWidth = 0;
	int fMenuHeight = 0;
};

TEST_F(MenusOnTheRealScreen, TwentyItemsFromAFieldNearTheBottomAllShowAndAClickChooses)
{
	ASSERT_EQ(fItems, 20);
	const XWindow popUp = OpenByClick();
	ASSERT_TRUE(popUp.found) << "the pop-up window";
	EXPECT_TRUE(popUp.overrideRedirect);
	// The whole menu, on the screen, reaching further down than the window does.
	EXPECT_EQ(popUp.height, fMenuHeight + 1);
	EXPECT_GE(popUp.width, fMenuWidth + 1);
	EXPECT_GE(popUp.x, 0);
	EXPECT_GE(popUp.y, 0);
	EXPECT_LE(popUp.x + popUp.width, kScreenWidth);
	EXPECT_LE(popUp.y + popUp.height, kScreenHeight);
	EXPECT_GT(popUp.y + popUp.height, 460);
	EXPECT_LE(popUp.x, kBoxLeft);

	// Every item's label is on the screen.
	const std::string shot = testing::TempDir() + "/frameloom-menu-popup.png";
	ASSERT_TRUE(fScreenshot.Take(fServer.Display(), shot));
	std::printf("screenshot of the open pop-up: %s\n", shot.c_str());
	for (int i = 0; i < fItems; i++) {
		int ink = 0;
		for (int y = ItemY(popUp, i) - 6; y <= ItemY(popUp, i) + 6; y++) {
			for (int x = popUp.x + 18; x < popUp.x + 70; x++)
				ink += fScreenshot.IsDark(x, y);
		}
		EXPECT_GT(ink, 20) << "item " << i;
	}

	// The program's window goes on drawing while the pop-up is open.
	fDemo.Send("paint 0 160 0\n");
	ASSERT_EQ(fDemo.ReadLine(kLineWaitMs), "painted");
	EXPECT_TRUE(WaitForPixel(50 + 640, 50 + 50, 0x00a000)) << "the panel, painted";
	EXPECT_TRUE(FindXWindow(fServer.Display(), "Codec Menu").found);

	Run("xdotool mousemove " + std::to_string(popUp.x + 40) + " "
		+ std::to_string(ItemY(popUp, 15)) + " click 1");
	EXPECT_EQ(fDemo.ReadLine(kLineWaitMs), "chosen Codc 15 Codec 16");
	EXPECT_TRUE(WaitForPopUpGone());
}

TEST_F(MenusOnTheRealScreen, KeysChooseAndEscapeOrAClickElsewhereCloses)
{
	// Escape closes without a choice.
	ASSERT_TRUE(OpenByClick().found);
	Run("xdotool key Escape");
	EXPECT_TRUE(WaitForPopUpGone());
	EXPECT_TRUE(Silent());

	// Keys move in an open pop-up.
	ASSERT_TRUE(OpenByClick().found);
	Run("xdotool key Home Down Return");
	EXPECT_EQ(fDemo.ReadLine(kLineWaitMs), "chosen Codc 1 Codec 2");
	EXPECT_TRUE(WaitForPopUpGone());

	// The keyboard is back with the window: Tab to the codec field, Down opens it with the
	// marked item selected, and Down and Return choose the next.
	Run("xdotool key Tab Tab Down");
	ASSERT_TRUE(WaitForPopUp().found);
	Run("xdotool key Down Return");
	EXPECT_EQ(fDemo.ReadLine(kLineWaitMs), "chosen Codc 2 Codec 3");
	EXPECT_TRUE(WaitForPopUpGone());

	// A click outside every window closes it, and so does one in the window.
	ASSERT_TRUE(OpenByClick().found);
	Run("xdotool mousemove 780 580 click 1");
	EXPECT_TRUE(WaitForPopUpGone());
	ASSERT_TRUE(OpenByClick().found);
	Run("xdotool mousemove 600 300 click 1");
	EXPECT_TRUE(WaitForPopUpGone());
	EXPECT_TRUE(Silent());

	// The window takes clicks again: the format field opens, and a press dragged to an item
	// and released there chooses it.
	const int formatY = kBoxTop - 30 + 10;
	Run("xdotool mousemove " + std::to_string(kBoxMiddleX) + " " + std::to_string(formatY)
		+ " mousedown 1");
	const XWindow formats = WaitForPopUp("AVI (Audio Video Interleaved)");
	ASSERT_TRUE(formats.found);
	const int itemHeight = (formats.height - 4) / 4;
	Run("xdotool mousemove " + std::to_string(formats.x + 40) + " "
		+ std::to_string(formats.y + 2 + itemHeight + itemHeight / 2) + " mouseup 1");
	EXPECT_EQ(fDemo.ReadLine(kLineWaitMs), "chosen Ffmt 1 QuickTime");
	EXPECT_TRUE(WaitForPopUpGone("AVI (Audio Video Interleaved)"));
}

}  // namespace
