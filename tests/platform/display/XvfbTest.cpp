// The real screen: the demonstration window runs on a private X server, and the test looks at the
// X screen as a person would (a screenshot), clicks it with xdotool, and checks that a program
// without any display says so and stops.
#include "XvfbProgram.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A demonstration program on the X server (or, display empty, without any).
bool StartDemo(XvfbProgram& demo, const std::string& display, const char* program = DISPLAY_DEMO)
{
	return demo.Start(display, {program});
}

class RealScreen : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fServer.Start(640, 480))
			GTEST_SKIP() << "no X server for this test: " << fServer.Error();
		fShot = testing::TempDir() + "/frameloom-xvfb-" + std::to_string(getpid()) + ".png";
	}

	void TearDown() override { std::remove(fShot.c_str()); }

	// Takes screenshots until the pixel at x, y has the colour, for up to five seconds.
	bool WaitForPixel(int x, int y, uint32_t color)
	{
		return fScreenshot.WaitForPixel(fServer.Display(), fShot, x, y, color);
	}

	XvfbServer fServer;
	XvfbScreenshot fScreenshot;
	std::string fShot;
};

TEST_F(RealScreen, TheWindowShowsWhatItsViewsDrewAndTakesClicks)
{
	XvfbProgram demo;
	ASSERT_TRUE(StartDemo(demo, fServer.Display()));
	ASSERT_EQ(demo.ReadLine(kLineWaitMs), "ready");

	// The window's content is at (50, 50) on a screen without a window manager.
	EXPECT_TRUE(WaitForPixel(50 + 50, 50 + 50, 0xdc0000)) << "red panel";
	EXPECT_EQ(fScreenshot.Pixel(50 + 150, 50 + 50), 0x0000dcu) << "blue panel";
	EXPECT_EQ(fScreenshot.Pixel(50 + 5, 50 + 5), 0xd8d8d8u) << "gray background";
	EXPECT_EQ(fScreenshot.Pixel(50 + 270, 50 + 50), 0xffffffu) << "white target";
	EXPECT_EQ(fScreenshot.Pixel(50 + 10 + 100, 50 + 100 + 26), 0x0000a0u) << "caption line";
	int ink = 0;
	for (int y = 150; y < 175; y++) {
		for (int x = 64; x < 250; x++)
			ink += (fScreenshot.Pixel(x, y) & 0x808080) == 0;
	}
	EXPECT_GT(ink, 50) << "caption text";

	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool mousemove 320 100 click 1"), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs), "clicked target");
	EXPECT_TRUE(WaitForPixel(320, 100, 0x00c800)) << "the clicked panel turns green";

	// The clicked panel took the focus: typed text and control keys reach it, as does the wheel.
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool type aB"), 0);
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool key Delete Left"), 0);
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool click 5"), 0);
	for (const char* expected : {"key a", "keyup a", "key B", "keyup B", "key 0x7f",
			"keyup 0x7f", "key 0x1c", "keyup 0x1c", "wheel 1"})
		EXPECT_EQ(demo.ReadLine(kLineWaitMs), expected);

	demo.Send("quit\n");
	EXPECT_EQ(demo.Wait(), 0) << demo.Errors();
}

TEST_F(RealScreen, AKeyIsSeenAsItComesWhileAnotherThreadHoldsTheWindowAndStillArrives)
{
	XvfbProgram demo;
	ASSERT_TRUE(StartDemo(demo, fServer.Display()));
	ASSERT_EQ(demo.ReadLine(10000), "ready");
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool mousemove 220 100 click 1"), 0);
	ASSERT_EQ(demo.ReadLine(5000), "clicked blue");

	// Held as a long task holds it: the window's thread cannot take the key, but the window
	// sees it as the screen hands it over.
	demo.Send("hold\n");
	ASSERT_EQ(demo.ReadLine(5000), "held");
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool key Escape"), 0);
	EXPECT_EQ(demo.ReadLine(5000), "posted key 0x1b");

	// Released, the window's thread takes the key that waited, and its release.
	demo.Send("release\n");
	EXPECT_EQ(demo.ReadLine(5000), "key 0x1b");
	EXPECT_EQ(demo.ReadLine(5000), "keyup 0x1b");

	demo.Send("quit\n");
	EXPECT_EQ(demo.Wait(), 0) << demo.Errors();
}

TEST_F(RealScreen, FilesAndTextDroppedByAnotherProgramArriveAsOneMessage)
{
	XvfbProgram demo;
	ASSERT_TRUE(StartDemo(demo, fServer.Display()));
	ASSERT_EQ(demo.ReadLine(kLineWaitMs), "ready");
	ASSERT_TRUE(WaitForPixel(320, 100, 0xffffff)) << "the window is on the screen";

	// Another program (as a file manager would) drops three files, one with a space in its name.
	const std::string folder = testing::TempDir();
	const std::string paths[] = {folder + "/c.jpg", folder + "/a b.png", folder + "/list.txt"};
	for (const std::string& path : paths)
		fclose(fopen(path.c_str(), "w"));
	const std::string files = std::string(XDND_SOURCE) + " 320 100 files '" + paths[0] + "' '"
		+ paths[1] + "' '" + paths[2] + "'";
	ASSERT_EQ(run_with_display(fServer.Display(), files), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs),
		"dropped files " + paths[0] + "|" + paths[1] + "|" + paths[2] + " at 320,100");

	const std::string text = std::string(XDND_SOURCE) + " 300 80 text 'two words'";
	ASSERT_EQ(run_with_display(fServer.Display(), text), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs), "dropped text two words at 300,80");

	// Text of several lines (paths, as a text editor's drag gives them, one line ended the
	// Windows way) keeps its lines, in order, in one message.
	const std::string lines = std::string(XDND_SOURCE)
		+ " 310 90 text '/home/user/a.jpg\n/home/user/b c.png\r\n/home/user/d.gif'";
	ASSERT_EQ(run_with_display(fServer.Display(), lines), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs),
		"dropped text /home/user/a.jpg\\n/home/user/b c.png\\n/home/user/d.gif at 310,90");

	for (const std::string& path : paths)
		std::remove(path.c_str());
	demo.Send("quit\n");
	EXPECT_EQ(demo.Wait(), 0) << demo.Errors();
}

TEST_F(RealScreen, ADragShowsItsOutlineAndDropsWhereTheButtonIsReleased)
{
	XvfbProgram demo;
	ASSERT_TRUE(StartDemo(demo, fServer.Display()));
	ASSERT_EQ(demo.ReadLine(kLineWaitMs), "ready");
	ASSERT_TRUE(WaitForPixel(100, 100, 0xdc0000)) << "the red panel is on the screen";

	// Pressed at (100, 100) on the screen: the outline's left-top starts there.
	ASSERT_EQ(run_with_display(fServer.Display(),
		"xdotool mousemove 100 100 mousedown 1 mousemove 120 110 mousemove 150 120"), 0);
	// Moved by (50, 20): the outline runs from (150, 120) to (250, 140), one pixel wide. Wait for
	// its right edge, which no outline of the intermediate pointer positions covers.
	EXPECT_TRUE(WaitForPixel(250, 135, 0x000000)) << "right edge";
	EXPECT_EQ(fScreenshot.Pixel(150, 130), 0x000000u) << "left edge";
	EXPECT_EQ(fScreenshot.Pixel(200, 120), 0x000000u) << "top edge";
	EXPECT_EQ(fScreenshot.Pixel(200, 130), 0x0000dcu) << "inside: the blue panel";
	EXPECT_EQ(fScreenshot.Pixel(149, 130), 0xdc0000u) << "outside: the red panel";

	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool mousemove 320 100 mouseup 1"), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs), "dropped message DRSO at 320,100");
	EXPECT_TRUE(WaitForPixel(150, 130, 0xdc0000)) << "the outline is gone";

	demo.Send("quit\n");
	EXPECT_EQ(demo.Wait(), 0) << demo.Errors();
}

TEST_F(RealScreen, AListInAScrollViewShowsItsPathsAndScrollsWithTheMouse)
{
	XvfbProgram demo;
	ASSERT_TRUE(StartDemo(demo, fServer.Display(), LIST_DEMO));
	ASSERT_EQ(demo.ReadLine(kLineWaitMs), "ready");
	// The window's content is at (50, 50); the list 20 pixels in and 30 down, 295 x 224, rows
	// of 16 pixels (12 pixel DejaVu Sans: ascent 12, descent 3, and one pixel more).
	const int left = 50 + 20;
	const int top = 50 + 30;
	const int row = 16;
	ASSERT_TRUE(WaitForPixel(left + 280, top + row / 2, 0xffffff)) << "the list's white";
	if (const char* keep = getenv("FRAMELOOM_KEEP_SCREENSHOT"))
		fScreenshot.Take(fServer.Display(), keep);
	EXPECT_EQ(fScreenshot.Pixel(left + 280, top + 2 * row + row / 2), 0xbebebeu) << "selected";
	EXPECT_EQ(fScreenshot.Pixel(left + 280, top + 3 * row + row / 2), 0xbebebeu) << "selected";
	EXPECT_EQ(fScreenshot.Pixel(left + 280, top + 4 * row + row / 2), 0xffffffu);
	int ink = 0;
	for (int x = left; x < left + 280; x++)
		ink += (fScreenshot.Pixel(x, top + row / 2) & 0x808080) == 0;
	EXPECT_GT(ink, 40) << "the first path's text";
	// The vertical bar right of the list: its thumb's dark outline at the top of the track,
	// below the 14 pixel arrow.
	const int bar = left + 295 + 7;
	EXPECT_EQ(fScreenshot.Pixel(bar, top + 14), 0x606060u) << "thumb";
	EXPECT_EQ(fScreenshot.Pixel(bar, top + 224 - 20), 0x989898u) << "track";

	// A click selects one entry; the wheel scrolls three rows a notch.
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool mousemove " + std::to_string(left
		+ 100) + " " + std::to_string(top + 6 * row + 8) + " click 1"), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs), "selected 6");
	// A double-click further down selects and invokes; the invocation reaches the window.
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool mousemove " + std::to_string(left
		+ 100) + " " + std::to_string(top + 11 * row + 8) + " click --repeat 2 --delay 80 1"), 0);
	EXPECT_EQ(demo.ReadLine(kLineWaitMs), "selected 11");
	EXPECT_EQ(demo.ReadLine(kLineWaitMs), "invoked 11");
	ASSERT_EQ(run_with_display(fServer.Display(), "xdotool click 5"), 0);
	// Asked again until the window has caught up, for up to kScreenWait.
	auto listTop = [&demo] {
		demo.Send("top\n");
		const std::string line = demo.ReadLine(kLineWaitMs);
		return line.compare(0, 4, "top ") == 0 ? std::stof(line.substr(4)) : -1.0f;
	};
	float scrolled = listTop();
	for (auto deadline = std::chrono::steady_clock::now() + kScreenWait;
		scrolled != 48 && std::chrono::steady_clock::now() < deadline;) {
		usleep(20000);
		scrolled = listTop();
	}
	EXPECT_EQ(scrolled, 48);

	// Dragging the thumb down scrolls further. The thumb is 45 pixels of the 196 pixel track
	// (224 of 976 pixels of rows are in sight) and 10 pixels down it now.
	const std::string drag = "xdotool mousemove " + std::to_string(bar) + " "
		+ std::to_string(top + 40) + " mousedown 1 mousemove " + std::to_string(bar) + " "
		+ std::to_string(top + 70) + " mousemove " + std::to_string(bar) + " "
		+ std::to_string(top + 100) + " mouseup 1";
	ASSERT_EQ(run_with_display(fServer.Display(), drag), 0);
	// Moved 60 of the 151 pixels the thumb can move: about 300 of the 752 pixels of rows that
	// can scroll.
	float position = listTop();
	for (auto deadline = std::chrono::steady_clock::now() + kScreenWait;
		position < 340 && std::chrono::steady_clock::now() < deadline;) {
		usleep(20000);
		position = listTop();
	}
	EXPECT_NEAR(position, 48 + 60 * 752 / 151.0f, 5);

	demo.Send("quit\n");
	EXPECT_EQ(demo.Wait(), 0) << demo.Errors();
}

TEST(NoScreen, AProgramWithoutADisplaySaysSoInOneLineAndStops)
{
	XvfbProgram demo;
	ASSERT_TRUE(StartDemo(demo, ""));
	const int status = demo.Wait();
	const std::string errors = demo.Errors();
	EXPECT_NE(status, 0);
	EXPECT_NE(errors.find("no graphical display"), std::string::npos) << errors;
	ASSERT_FALSE(errors.empty());
	EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line: " << errors;
}

}  // namespace
