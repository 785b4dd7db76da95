/*
 * Runs the program as a child process on a private X server and drives it with shell commands:
 * xdotool for mouse and keys, a separate drag source for drops. SetUp() must bring up the server
 * and set the file paths before StartProgram(), which needs the display name and the error file.
 * Results come back from outside only, as screenshot pixels and the text written to standard
 * error.
 */
#include "EndToEndHarness.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

using namespace test_pictures;

bool Program::Start(const std::string& display, const std::string& home,
	const std::string& errors, uid_t user)
{
	fPid = fork();
	if (fPid < 0)
		return false;
	if (fPid == 0) {
		// Opened before the ids change, so with this process's rights; O_TRUNC empties the file at
		// each start.
		const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		dup2(fd, 2);
		close(fd);
		// The group goes first: once setuid() has given up root, setgid() would be refused.
		if (user != uid_t(-1) && (setgid(gid_t(user)) != 0 || setuid(user) != 0))
			_exit(126);
		// With these two unset, SDL cannot be steered to Wayland or another driver instead of the
		// X display set below.
		unsetenv("WAYLAND_DISPLAY");
		unsetenv("SDL_VIDEODRIVER");
		setenv("DISPLAY", display.c_str(), 1);
		setenv("HOME", home.c_str(), 1);
		execl(FRAMELOOM, FRAMELOOM, static_cast<char*>(nullptr));
		_exit(127);
	}
	return true;
}

void Program::Kill()
{
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
		// Makes a second call, such as the destructor's, do nothing.
		fPid = -1;
	}
}

int Program::Wait(int timeoutMs)
{
	for (int waited = 0; waited < timeoutMs; waited += 20) {
		int status = 0;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			fPid = -1;
			return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
		}
		usleep(20000);
	}
	return -1;
}

Rgb Screenshot::Pixel(Point p) const
{
	const uint32_t pixel = fShot.Pixel(p.x, p.y);
	// Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0xD8D8D8 gives 216, 216, 216.
	return Rgb{int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)};
}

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

std::string Quoted(const std::string& text)
{
	// A single quote closes the string, adds an escaped quote and reopens it: it's becomes
	// 'it'\''s'.
	std::string quoted = "'";
	for (char c : text) {
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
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
		216}, 0); })) << ReadText(fErrors);
}

bool EndToEnd::X(const std::string& command)
{
	return run_with_display(fServer.Display(), command) == 0;
}

bool EndToEnd::Click(Point p)
{
	return X("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)
		+ " click 1");
}

bool EndToEnd::TypeInto(Point field, const std::string& text)
{
	return Click(field) && X("xdotool key ctrl+a") && X("xdotool type --delay 5 "
		+ Quoted(text));
}

bool EndToEnd::DropFiles(const std::vector<std::string>& paths)
{
	std::string command = std::string(XDND_SOURCE) + " " + std::to_string(kListPoint.x)
		+ " " + std::to_string(kListPoint.y) + " files";
	for (const std::string& path : paths)
		command += " " + Quoted(path);
	return X(command);
}

bool EndToEnd::DropText(const std::string& text)
{
	return X(std::string(XDND_SOURCE) + " " + std::to_string(kListPoint.x) + " "
		+ std::to_string(kListPoint.y) + " text " + Quoted(text));
}

std::string EndToEnd::Picture(const std::string& name, Rgb colour, int width, int height)
{
	const std::string path = fFolder.File(name);
	Image image = TwoColours(width, height, colour, colour);
	Save(image.get(), path);
	return path;
}
