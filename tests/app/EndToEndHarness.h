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

#include <chrono>
#include <functional>
#include <string>
#include <vector>

constexpr int kScreenWaitMs = int(std::chrono::milliseconds(kScreenWait).count());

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

// The program, started with its standard output and error going to a file; killed when this
// goes, and with the test if the test dies.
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
	// Whether it has ended by itself since it was started (not killed by the test), and how.
	bool Gone(std::string* how = nullptr);
	// SIGSTOP, returning once it has stopped; SIGCONT. False when it is not running.
	bool Stop();
	void Continue();

private:
	pid_t fPid = -1;
	bool fGone = false;
	int fStatus = 0;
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

	// Takes screenshots until check says yes, for up to timeoutMs; false at once, a failure
	// with its status and standard error, when the program has gone.
	template<typename Check>
	bool WaitFor(Check check, int timeoutMs = kScreenWaitMs)
	{
		const auto deadline = std::chrono::steady_clock::now()
			+ std::chrono::milliseconds(timeoutMs);
		while (std::chrono::steady_clock::now() < deadline) {
			if (fScreenshot.Take(fServer.Display(), fShot) && check())
				return true;
			if (ProgramGone())
				return false;
			usleep(50000);
		}
		return false;
	}
	// A failure naming how the program ended and what it printed, once it has gone.
	bool ProgramGone();

	// The windows X shows (the program's window and its pop-ups); and waits until there are
	// count of them.
	int VisibleWindows();
	bool WaitForWindows(int count);
	// Opens a menu field's pop-up by a click, presses keys (xdotool's names) in it, and waits
	// until it has gone.
	bool ChooseByKeys(Point field, const std::string& keys);

	std::string Picture(const std::string& name, test_pictures::Rgb colour, int width = 64,
		int height = 48);

	// Holding a render open at any speed. HoldRender() presses "Create Movie" and stops the
	// program (SIGSTOP) the moment it is seen writing into folder, where the movie goes: true
	// with the render under way and held; false when it was over (over() says yes) before it
	// was seen, or did not begin (a failure). StepRender() lets a held render go on a moment
	// and holds it again: false when it ended meanwhile. ReleaseRender() lets it go on.
	bool HoldRender(const std::string& folder, const std::function<bool()>& over);
	bool StepRender(const std::string& folder);
	void ReleaseRender();
	// Waits until a render that is not held has ended: over() says so and the bar is empty.
	bool WaitForRenderEnd(const std::function<bool()>& over);
	// Renders pictures, the list grown (all of it dropped again, so its length doubles) until a
	// render is held part way and seen() says yes of it (looked at with the program stopped,
	// the render let go on a moment between looks); ready() is called before each try, to put
	// back what a finished render changed. The pictures are dropped here first. true once held
	// and seen; *count is then the list's length.
	bool HoldGrowingRender(const std::vector<std::string>& pictures, const std::string& folder,
		const std::function<void()>& ready, const std::function<bool()>& over, int* count,
		const std::function<bool()>& seen = [] { return true; });

	XvfbServer fServer;
	test_pictures::TempFolder fFolder;
	Program fProgram;
	Screenshot fScreenshot;
	std::string fShot;
	std::string fErrors;
};

#endif
