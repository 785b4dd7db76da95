// Text fields on a real X server: text another program put on the X clipboard is pasted into a
// field with Control-V, typed keys reach it through xdotool, a digits-only field refuses the rest
// of what is pasted and typed, and what the field copies reaches the other program.
#include "XvfbProgram.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Polls, for up to kScreenWait, until value() gives expected; the last value it gave.
template<typename Value>
std::string Await(const std::string& expected, Value value)
{
	std::string last;
	const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
	while (std::chrono::steady_clock::now() < deadline) {
		last = value();
		if (last == expected)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return last;
}

class TextFieldsOnARealScreen : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fServer.Start(800, 600))
			GTEST_SKIP() << "no X server for this test: " << fServer.Error();
		if (run_with_display(fServer.Display(), "command -v xclip >/dev/null") != 0)
			GTEST_SKIP() << "xclip is not installed (tools/setup.sh installs it)";
	}

	// What the X clipboard holds, as another program reads it.
	std::string ClipboardText()
	{
		return output_with_display(fServer.Display(), "xclip -o -selection clipboard");
	}

	// Another program (xclip) takes the X clipboard with text, and keeps it until the next one.
	void OfferOnClipboard(const std::string& text)
	{
		fOffers.emplace_back(std::make_unique<XvfbProgram>());
		XvfbProgram& xclip = *fOffers.back();
		ASSERT_TRUE(xclip.Start(fServer.Display(),
			{"xclip", "-quiet", "-selection", "clipboard", "-i"}, {}, true));
		xclip.Send(text);
		xclip.CloseInput();
		ASSERT_EQ(Await(text, [this] { return ClipboardText(); }), text);
	}

	// Takes screenshots until the pixel at x, y (0xRRGGBB) has the colour, for up to five
	// seconds: the window is on the screen then.
	bool WaitForPixel(int x, int y, uint32_t color)
	{
		const std::string shot = testing::TempDir() + "/frameloom-text-xvfb-"
			+ std::to_string(getpid()) + ".png";
		XvfbScreenshot screenshot;
		const bool found = screenshot.WaitForPixel(fServer.Display(), shot, x, y, color);
		std::remove(shot.c_str());
		return found;
	}

	std::string Texts(XvfbProgram& demo)
	{
		demo.Send("texts\n");
		return demo.ReadLine(kLineWaitMs);
	}

	void Xdotool(const std::string& arguments)
	{
		ASSERT_EQ(run_with_display(fServer.Display(), "xdotool " + arguments), 0) << arguments;
	}

	XvfbServer fServer;
	std::vector<std::unique_ptr<XvfbProgram>> fOffers;
};

// Where the fields are on the screen: the window's left-top is at (50, 50) without a window
// manager; the number fields are in the format box at (10, 289), the file name in the output box
// at (359, 289).
constexpr int kWidthFieldX = 50 + 10 + 10 + 44 + 20;
constexpr int kWidthFieldY = 50 + 289 + 80 + 10;
constexpr int kFileFieldX = 50 + 359 + 10 + 65 + 60;
constexpr int kFileFieldY = 50 + 289 + 20 + 10;

}  // namespace

TEST_F(TextFieldsOnARealScreen, PasteCopyAndTypeThroughTheDesktop)
{
	XvfbProgram demo;
	ASSERT_TRUE(demo.Start(fServer.Display(), {TEXT_DEMO}));
	ASSERT_EQ(demo.ReadLine(kLineWaitMs), "ready");
	ASSERT_EQ(Texts(demo), "texts 768|576|25|/boot/home/test.avi");
	ASSERT_TRUE(WaitForPixel(kFileFieldX, kFileFieldY - 6, 0xffffff)) << "the file name field";

	// A path with letters beyond ASCII, from another program, over the whole file name.
	const std::string path = "/tmp/\xc3\x9cn\xc3\xaf" "code film.avi";
	OfferOnClipboard(path);
	Xdotool("mousemove " + std::to_string(kFileFieldX) + " " + std::to_string(kFileFieldY)
		+ " click 1");
	Xdotool("key ctrl+a ctrl+v");
	const std::string pasted = "texts 768|576|25|" + path;
	EXPECT_EQ(Await(pasted, [&] { return Texts(demo); }), pasted);

	// The width field keeps the digits of what is pasted and typed; Backspace still works.
	OfferOnClipboard("12a3");
	Xdotool("mousemove " + std::to_string(kWidthFieldX) + " " + std::to_string(kWidthFieldY)
		+ " click 1");
	Xdotool("key ctrl+a ctrl+v");
	Xdotool("type 4x5-");
	Xdotool("key BackSpace");
	const std::string typed = "texts 1234|576|25|" + path;
	EXPECT_EQ(Await(typed, [&] { return Texts(demo); }), typed);

	// Copied from the field, the text reaches another program.
	Xdotool("mousemove " + std::to_string(kFileFieldX) + " " + std::to_string(kFileFieldY)
		+ " click 1");
	Xdotool("key ctrl+a ctrl+c");
	EXPECT_EQ(Await(path, [this] { return ClipboardText(); }), path);

	demo.Send("quit\n");
	EXPECT_EQ(demo.Wait(), 0);
}
