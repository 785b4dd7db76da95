// The real Frameloom program on a private X server, for tests that use it only from outside as a
// person would: the program started (as another user, if asked) with its standard error going to
// a file, screenshots, clicks and typing with xdotool, drops of files and text made by another
// program over XDND.
#ifndef END_TO_END_HARNESS_H
#define END_TO_END_HARNESS_H

#include <TestPictures.h>
#include <XvfbProgram.h>
#include <XvfbServer.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

// Without a window manager the window's content is at its frame's place: (50, 50).
constexpr int kLeft = 50;
constexpr int kTop = 50;

// A point of the window, on the screen.
struct Point {
	int x, y;
};
inline Point OnScreen(int windowX, int windowY)
{
	return {kLeft + windowX, kTop + windowY};
}

// Places in the window (Frameloom's layout: the boxes and the controls in them).
const Point kListPoint = OnScreen(500, 200);
const Point kWidthField = OnScreen(10 + 108 - 6, 289 + 90);
const Point kHeightField = OnScreen(10 + 221 - 6, 289 + 90);
const Point kFpsField = OnScreen(10 + 329 - 6, 289 + 90);
const Point kFileField = OnScreen(359 + 320 - 6, 289 + 30);
const Point kFormatField = OnScreen(10 + 150, 289 + 30);
const Point kCodecField = OnScreen(10 + 150, 289 + 60);
const Point kCreateButton = OnScreen(359 + 245, 289 + 84);
const Point kPreviewCentre = OnScreen(20 + 160, 30 + 120);

// The program, started with its standard error going to a file; killed when this goes.
class Program {
public:
	// user: the user id (and group id) to run as, or -1 for this process's own.
	bool Start(const std::string& display, const std::string& home, const std::string& errors,
		uid_t user = uid_t(-1));
	~Program() { Kill(); }

	pid_t Pid() const { return fPid; }
	// SIGKILL, and the process reaped.
	void Kill();
	// The exit status once it ended within timeoutMs; -1 when it did not (it is killed) or
	// did not exit normally.
	int Wait(int timeoutMs);

private:
	pid_t fPid = -1;
};

// A screenshot of the X screen, its pixels as the tests' colours.
class Screenshot {
public:
	bool Take(const std::string& display, const std::string& path)
	{
		return fShot.Take(display, path);
	}
	test_pictures::Rgb Pixel(Point p) const;
	// Pixels of the progress bar's well that are its blue.
	int ProgressPixels() const;

private:
	XvfbScreenshot fShot;
};

std::string ReadText(const std::string& path);
// text in single quotes for the shell.
std::string Quoted(const std::string& text);

class EndToEnd : public ::testing::Test {
protected:
	// Starts the X server and the program, and waits for the window.
	void SetUp() override;
	// Starts the program (again) and waits for its window; user as for Program::Start().
	void StartProgram(uid_t user = uid_t(-1));

	bool X(const std::string& command);
	bool Click(Point p);
	// Replaces a field's text: a click in it, Control-A, the new text.
	bool TypeInto(Point field, const std::string& text);
	bool DropFiles(const std::vector<std::string>& paths);
	bool DropText(const std::string& text);

	// Takes screenshots until check says yes, for up to timeoutMs.
	template<typename Check>
	bool WaitFor(Check check, int timeoutMs = 20000)
	{
		for (int waited = 0; waited < timeoutMs; waited += 100) {
			if (fScreenshot.Take(fServer.Display(), fShot) && check())
				return true;
			usleep(100000);
		}
		return false;
	}

	std::string Picture(const std::string& name, test_pictures::Rgb colour, int width = 64,
		int height = 48);

	XvfbServer fServer;
	test_pictures::TempFolder fFolder;
	Program fProgram;
	Screenshot fScreenshot;
	std::string fShot;
	std::string fErrors;
};

#endif
