/*
 * Runs the built program in a child process on a private X server and works its window from
 * outside with synthetic clicks, keys and drops. Program keeps the child's id and, once a check
 * has reaped it, its exit status. EndToEnd sends input through shell commands and judges the
 * result from screenshots, window counts and the error file. To catch a render part way, it stops
 * the process with a signal as soon as it writes into the output folder, and drops ever longer
 * lists until one render lasts long enough.
 */
#include "EndToEndHarness.h"

#include <ProcessUsage.h>
#include <ShellCommand.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace test_pictures;

// A true result means only that the fork worked. A failed change of user or a failed exec shows
// later as exit status 126 or 127, through Wait or Gone. The child leaves by _exit, so it does not
// flush the test's own buffers a second time.
bool Program::Start(const std::string& display, const std::string& home,
	const std::string& errors, uid_t user)
{
	ignore_broken_pipes();
	fGone = false;
	const pid_t parent = getpid();
	fPid = fork();
	if (fPid < 0)
		return false;
	if (fPid == 0) {
		// Opened before the change of user, so with the test's own rights, and emptied at each
		// start. Output and error lines share it.
		const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		dup2(fd, 1);
		dup2(fd, 2);
		close(fd);
		const int null = open("/dev/null", O_RDONLY);
		dup2(null, 0);
		close(null);
		// The group goes first: once setuid has given up root, setgid would be refused. A user of
		// uid_t(-1) keeps the test's own.
		if (user != uid_t(-1) && (setgid(gid_t(user)) != 0 || setuid(user) != 0))
			_exit(126);
		// After the change of user, which clears it.
		die_with_parent(parent);
		unsetenv("WAYLAND_DISPLAY");
		unsetenv("SDL_VIDEODRIVER");
		setenv("DISPLAY", display.c_str(), 1);
		setenv("HOME", home.c_str(), 1);
		execl(FRAMELOOM, FRAMELOOM, static_cast<char*>(nullptr));
		_exit(127);
	}
	return true;
}

// Forgetting the id after reaping keeps later signals from a process that has since been given the
// same number.
void Program::Kill()
{
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
		fPid = -1;
	}
	fGone = false;
}

// Gives -1 both for a timeout and for an end by signal. A status that Gone or Stop has already
// collected is handed out once; after a timeout the child is kept and can be waited for again.
int Program::Wait(int timeoutMs)
{
	if (fGone) {
		fGone = false;
		return WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : -1;
	}
	for (int waited = 0; waited < timeoutMs && fPid > 0; waited += 20) {
		int status = 0;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			fPid = -1;
			return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		}
		usleep(20000);
	}
	return -1;
}

// A child can be reaped only once, so its status is kept in fStatus and later calls answer from
// there.
bool Program::Gone(std::string* how)
{
	if (!fGone && fPid > 0 && waitpid(fPid, &fStatus, WNOHANG) == fPid) {
		fPid = -1;
		fGone = true;
	}
	if (fGone && how != nullptr)
		*how = describe_status(fStatus);
	return fGone;
}

bool Program::Stop()
{
	if (fPid <= 0 || kill(fPid, SIGSTOP) != 0)
		return false;
	int status = 0;
	// Blocks until the child has really stopped, so after a true result it changes nothing until
	// Continue. WUNTRACED also reports a child that ended first; that status is kept as Gone would
	// keep it.
	if (waitpid(fPid, &status, WUNTRACED) != fPid)
		return false;
	if (WIFSTOPPED(status))
		return true;
	fPid = -1;
	fGone = true;
	fStatus = status;
	return false;
}

void Program::Continue()
{
	if (fPid > 0)
		kill(fPid, SIGCONT);
}

Rgb Screenshot::Pixel(Point p) const
{
	const uint32_t pixel = fShot.Pixel(p.x, p.y);
	return Rgb{int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)};
}

// Counts the bar's blue in a field of 146 by 40 pixels; 0 means an empty bar. The panel's gray
// (216, 216, 216) fails the red limit of 120.
int Screenshot::ProgressPixels() const
{
	int blue = 0;
	for (int y = kTop + 289 + 68; y < kTop + 289 + 108; y++) {
		for (int x = kLeft + 359 + 12; x < kLeft + 359 + 158; x++) {
			const Rgb c = Pixel({x, y});
			blue += c.blue > 150 && c.red < 120 && c.green > 60;
		}
	}
	return blue;
}

std::string ReadText(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

void EndToEnd::SetUp()
{
	if (!fServer.Start(1024, 768))
		GTEST_SKIP() << "no X server for this test: " << fServer.Error();
	StartVips();
	fShot = fFolder.File("screen.png");
	fErrors = fFolder.File("errors.txt");
	StartProgram();
}

void EndToEnd::StartProgram(uid_t user)
{
	ASSERT_TRUE(fProgram.Start(fServer.Display(), fFolder.Path(), fErrors, user));
	// The window is up when its panel's gray shows at its corner.
	ASSERT_TRUE(WaitFor([&] { return Near(fScreenshot.Pixel(OnScreen(3, 3)), {216, 216,
		216}, 0); })) << "no window came: " << ReadText(fErrors);
}

bool EndToEnd::ProgramGone()
{
	std::string how;
	if (!fProgram.Gone(&how))
		return false;
	ADD_FAILURE() << "the program has gone (" << how << "); it printed:\n" << ReadText(fErrors);
	return true;
}

bool EndToEnd::X(const std::string& command)
{
	return run_with_display(fServer.Display(), command) == 0;
}

int EndToEnd::VisibleWindows()
{
	const std::string ids = output_with_display(fServer.Display(),
		"xdotool search --onlyvisible --name ''");
	return int(std::count(ids.begin(), ids.end(), '\n'));
}

bool EndToEnd::WaitForWindows(int count)
{
	const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
	while (std::chrono::steady_clock::now() < deadline) {
		if (VisibleWindows() == count)
			return true;
		if (ProgramGone())
			return false;
		usleep(20000);
	}
	return false;
}

// Counts windows before the click: with 1 open, it waits for 2 before sending keys, then for 1
// again.
bool EndToEnd::ChooseByKeys(Point field, const std::string& keys)
{
	const int windows = VisibleWindows();
	if (!Click(field) || !WaitForWindows(windows + 1)) {
		ADD_FAILURE() << "the pop-up did not open";
		return false;
	}
	if (!X("xdotool key " + keys) || !WaitForWindows(windows)) {
		ADD_FAILURE() << "the pop-up did not close";
		return false;
	}
	return true;
}

bool EndToEnd::Click(Point p)
{
	return X("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)
		+ " click 1");
}

bool EndToEnd::TypeInto(Point field, const std::string& text)
{
	return Click(field) && X("xdotool key ctrl+a") && X("xdotool type --delay 5 "
		+ shell_quoted(text));
}

bool EndToEnd::DropFiles(const std::vector<std::string>& paths)
{
	std::string command = std::string(XDND_SOURCE) + " " + std::to_string(kListPoint.x)
		+ " " + std::to_string(kListPoint.y) + " files";
	for (const std::string& path : paths)
		command += " " + shell_quoted(path);
	return X(command);
}

bool EndToEnd::DropText(const std::string& text)
{
	return X(std::string(XDND_SOURCE) + " " + std::to_string(kListPoint.x) + " "
		+ std::to_string(kListPoint.y) + " text " + shell_quoted(text));
}

std::string EndToEnd::Picture(const std::string& name, Rgb colour, int width, int height)
{
	const std::string path = fFolder.File(name);
	Image image = TwoColours(width, height, colour, colour);
	Save(image.get(), path);
	return path;
}

// True leaves the program stopped, so the caller must step or release it. False without a recorded
// failure means the render was over too soon; other causes add a failure.
bool EndToEnd::HoldRender(const std::string& folder, const std::function<bool()>& over)
{
	if (!Click(kCreateButton)) {
		ADD_FAILURE() << "no click on Create Movie";
		return false;
	}
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	while (std::chrono::steady_clock::now() < deadline) {
		if (writes_into(fProgram.Pid(), folder)) {
			// Held, and still writing once held: the render is under way.
			if (!fProgram.Stop()) {
				ProgramGone();
				return false;
			}
			// The render may have finished between the first look and the stop; with the process
			// stopped, this second answer holds.
			if (writes_into(fProgram.Pid(), folder))
				return true;
			fProgram.Continue();
			return false;
		}
		if (over())
			return false;
		if (ProgramGone())
			return false;
		usleep(100);
	}
	ADD_FAILURE() << "the render did not begin: " << ReadText(fErrors);
	return false;
}

// False can leave the program stopped too, so the caller still has to release it.
bool EndToEnd::StepRender(const std::string& folder)
{
	fProgram.Continue();
	// A moment of the render's own work between looks.
	usleep(20000);
	return fProgram.Stop() && writes_into(fProgram.Pid(), folder);
}

void EndToEnd::ReleaseRender()
{
	fProgram.Continue();
}

bool EndToEnd::WaitForRenderEnd(const std::function<bool()>& over)
{
	return WaitFor([&] { return over() && fScreenshot.ProgressPixels() == 0; }, 600000);
}

// Twelve pictures give lists of 12, 24, 48 and so on up to 3,072, the last within the limit of
// 4,096. On success the program is still stopped and count holds the length of the list being
// rendered.
bool EndToEnd::HoldGrowingRender(const std::vector<std::string>& pictures,
	const std::string& folder, const std::function<void()>& ready,
	const std::function<bool()>& over, int* count, const std::function<bool()>& seen)
{
	// Enough doublings for a render thousands of times faster than a sanitizer build's.
	constexpr size_t kMaxPictures = 4096;
	std::vector<std::string> list;
	std::vector<std::string> drop = pictures;
	while (true) {
		// Dropped together, as a file manager drops a selection (the order is not looked at).
		if (!DropFiles(drop)) {
			ADD_FAILURE() << "the drop of " << drop.size() << " pictures failed";
			return false;
		}
		list.insert(list.end(), drop.begin(), drop.end());
		*count = int(list.size());
		// Runs before each try, because a render that finished uncaught may have changed what over
		// looks at.
		ready();
		if (HoldRender(folder, over)) {
			bool held = true;
			while (held) {
				if (seen()) {
					std::printf("a render of %zu pictures held part way\n", list.size());
					return true;
				}
				held = StepRender(folder);
			}
			// Over while it was looked at.
			ReleaseRender();
		}
		// Tells a real fault from a render that was merely too short. Any earlier failure in the
		// same test ends the tries here as well.
		if (testing::Test::HasFailure())
			return false;
		if (!WaitForRenderEnd(over)) {
			ADD_FAILURE() << "a render of " << list.size() << " pictures did not end";
			return false;
		}
		if (list.size() * 2 > kMaxPictures) {
			ADD_FAILURE() << "a render of " << list.size()
						  << " pictures was over before it was seen under way";
			return false;
		}
		// The whole list once more: its length doubles.
		drop = list;
	}
}
