/*
 * Runs a program as a child process of the test, exchanges lines with it over pipes, and reads
 * back pixels of the X screen. Start forks and keeps one end of each pipe; ReadLine, Send and
 * CloseInput work on those ends. The process id is positive only while a child is still to be
 * reaped, so whichever of Gone, ReportGone or Wait reaps it resets the id to -1. Screenshots go
 * through a PNG file into a cairo surface, which Pixel reads until the next one replaces it.
 */
#include "XvfbProgram.h"

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The error file is deleted here, so Errors() has to be read before the object goes.
XvfbProgram::~XvfbProgram()
{
	CloseInput();
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, nullptr, 0);
	}
	if (fOutput >= 0)
		close(fOutput);
	if (!fErrorsPath.empty())
		unlink(fErrorsPath.c_str());
}

bool XvfbProgram::Start(const std::string& display, const std::vector<std::string>& arguments,
	const std::vector<std::pair<std::string, std::string>>& environment, bool quiet)
{
	if (arguments.empty() || fPid > 0)
		return false;
	std::string errorsTemplate = testing::TempDir() + "/frameloom-program-XXXXXX";
	const int errors = mkstemp(errorsTemplate.data());
	if (errors < 0)
		return false;
	fErrorsPath = errorsTemplate;
	int input[2];
	int output[2];
	if (pipe(input) != 0 || pipe(output) != 0) {
		close(errors);
		return false;
	}
	ignore_broken_pipes();
	// Taken before the fork, so that the child can tell whether its parent has already gone.
	const pid_t parent = getpid();
	fPid = fork();
	if (fPid < 0) {
		close(errors);
		return false;
	}
	if (fPid == 0) {
		die_with_parent(parent);
		dup2(input[0], 0);
		dup2(output[1], 1);
		dup2(errors, 2);
		if (quiet)
			freopen("/dev/null", "w", stdout);
		// A child that kept its copy of input[1] would never see its own input end after
		// CloseInput.
		for (int fd : {input[0], input[1], output[0], output[1], errors})
			close(fd);
		unsetenv("WAYLAND_DISPLAY");
		unsetenv("SDL_VIDEODRIVER");
		setenv("DISPLAY", display.c_str(), 1);
		for (const auto& [name, value] : environment)
			setenv(name.c_str(), value.c_str(), 1);
		std::vector<char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		// Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
		// from the test.
		_exit(127);
	}
	close(errors);
	// With output[1] still open here, read would never report the end of the program's output.
	close(input[0]);
	close(output[1]);
	fInput = input[1];
	fOutput = output[0];
	return true;
}

std::string XvfbProgram::ReadLine(int timeoutMs)
{
	std::string line;
	pollfd poller = {fOutput, POLLIN, 0};
	// The timeout starts anew for each byte. Reading single bytes leaves later lines in the pipe:
	// "ready\nheld\n" gives "ready", then "held" on the next call.
	while (poll(&poller, 1, timeoutMs) > 0) {
		char c;
		const ssize_t got = read(fOutput, &c, 1);
		if (got == 0) {
			ReportGone("its output ended");
			break;
		}
		if (got != 1 || c == '\n')
			break;
		line += c;
	}
	return line;
}

void XvfbProgram::Send(const std::string& text)
{
	if (fInput < 0)
		return;
	if (write(fInput, text.data(), text.size()) != ssize_t(text.size()))
		ReportGone(std::string("a write to it failed: ") + strerror(errno));
}

bool XvfbProgram::Gone()
{
	if (fReportedGone)
		return true;
	int status = 0;
	if (fPid <= 0 || waitpid(fPid, &status, WNOHANG) != fPid)
		return false;
	// A reaped id may be reused by the system, so it must not be signalled again.
	fPid = -1;
	fReportedGone = true;
	ADD_FAILURE() << "the program has gone (" << describe_status(status)
				  << "); its standard error:\n" << Errors();
	return true;
}

void XvfbProgram::ReportGone(const std::string& what)
{
	// Said once: what follows in the test fails on its own.
	if (fReportedGone)
		return;
	fReportedGone = true;
	int status = 0;
	std::string state = "still running";
	// Output can end before the process does; the id then stays set for Wait or the destructor to
	// reap.
	if (fPid > 0 && waitpid(fPid, &status, WNOHANG) == fPid) {
		fPid = -1;
		state = describe_status(status);
	}
	ADD_FAILURE() << "the program has gone (" << what << ", " << state
				  << "); its standard error:\n" << Errors();
}

void XvfbProgram::CloseInput()
{
	if (fInput >= 0)
		close(fInput);
	fInput = -1;
}

int XvfbProgram::Wait(int timeoutMs)
{
	if (fPid <= 0)
		return -1;
	int status = 0;
	if (timeoutMs < 0) {
		waitpid(fPid, &status, 0);
	} else {
		// Checks before giving up: with timeoutMs 50 it looks at 0, 20, 40 and 60 ms, then kills.
		for (int waited = 0;; waited += 20) {
			if (waitpid(fPid, &status, WNOHANG) == fPid)
				break;
			if (waited >= timeoutMs) {
				kill(fPid, SIGKILL);
				waitpid(fPid, nullptr, 0);
				fPid = -1;
				return -1;
			}
			usleep(20000);
		}
	}
	fPid = -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XvfbProgram::Errors() const
{
	std::ifstream in(fErrorsPath);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

void XvfbProgram::Kill(int signal)
{
	if (fPid > 0)
		kill(fPid, signal);
}

XvfbScreenshot::~XvfbScreenshot()
{
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
}

bool XvfbScreenshot::Take(const std::string& display, const std::string& path)
{
	if (run_with_display(display, "import -window root '" + path + "' 2>/dev/null") != 0)
		return false;
	// Replaced only after import succeeded; a failed import leaves the previous screenshot
	// readable.
	if (fSurface != nullptr)
		cairo_surface_destroy(fSurface);
	fSurface = cairo_image_surface_create_from_png(path.c_str());
	return cairo_surface_status(fSurface) == CAIRO_STATUS_SUCCESS;
}

uint32_t XvfbScreenshot::Pixel(int x, int y) const
{
	if (fSurface == nullptr || cairo_surface_status(fSurface) != CAIRO_STATUS_SUCCESS)
		return 0;
	cairo_surface_flush(fSurface);
	if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(fSurface)
		|| y >= cairo_image_surface_get_height(fSurface))
		return 0;
	const unsigned char* data = cairo_image_surface_get_data(fSurface);
	const int stride = cairo_image_surface_get_stride(fSurface);
	uint32_t pixel;
	// Rows are stride bytes apart, pixels 4 bytes. The mask drops the top byte: 0xffdc0000 becomes
	// 0xdc0000.
	memcpy(&pixel, data + y * stride + x * 4, 4);
	return pixel & 0xffffff;
}

bool XvfbScreenshot::WaitForPixel(const std::string& display, const std::string& path, int x,
	int y, uint32_t colour)
{
	const auto deadline = std::chrono::steady_clock::now() + kScreenWait;
	while (std::chrono::steady_clock::now() < deadline) {
		// On success the matching screenshot stays loaded, so further Pixel calls look at that
		// same moment.
		if (Take(display, path) && Pixel(x, y) == colour)
			return true;
		usleep(50000);
	}
	return false;
}

std::string output_with_display(const std::string& display, const std::string& command)
{
	std::string text;
	FILE* pipe = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
	if (pipe == nullptr)
		return text;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		text.append(buffer, got);
	pclose(pipe);
	return text;
}
