// What the tests that use a private X server share: a program run on it as a child process, and
// screenshots of the whole screen read back pixel by pixel.
#ifndef XVFB_PROGRAM_H
#define XVFB_PROGRAM_H

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// A program started with DISPLAY set (and Wayland and SDL's driver choice unset), its standard
// input and output as pipes, its standard error collected in a file; killed and reaped at the end
// if it is still running, and killed with the test if the test dies.
class XvfbProgram {
public:
	XvfbProgram() = default;
	~XvfbProgram();

	XvfbProgram(const XvfbProgram&) = delete;
	XvfbProgram& operator=(const XvfbProgram&) = delete;

	// arguments[0] is the program (looked up on PATH when it has no slash); environment adds or
	// replaces variables. quiet: its standard output goes nowhere instead of to the pipe.
	bool Start(const std::string& display, const std::vector<std::string>& arguments,
		const std::vector<std::pair<std::string, std::string>>& environment = {},
		bool quiet = false);

	// The next line of standard output, or empty after timeoutMs. A program whose output has
	// ended (it has gone) is a failure of the test, with its status and standard error.
	std::string ReadLine(int timeoutMs);
	// Writes to its standard input; a program that has gone is a failure as above.
	void Send(const std::string& text);
	// Whether it has ended by itself: a failure as above the first time it is seen.
	bool Gone();
	void CloseInput();

	// The exit status once it ended within timeoutMs (negative: waits as long as it takes); -1
	// when it did not end normally, or did not end in time (it is killed then).
	int Wait(int timeoutMs = -1);
	// Everything it wrote to standard error so far.
	std::string Errors() const;
	void Kill(int signal);
	pid_t Pid() const { return fPid; }

private:
	void ReportGone(const std::string& what);

	pid_t fPid = -1;
	int fInput = -1;
	int fOutput = -1;
	std::string fErrorsPath;
	bool fReportedGone = false;
};

// How long a wait on the real screen gives what it waits for: long, since a loaded machine of
// two cores is slow, and a wait that sees it returns at once.
constexpr std::chrono::seconds kScreenWait{60};
// And a wait for a line a program prints.
constexpr int kLineWaitMs = 60000;

// A screenshot of the whole X screen (ImageMagick's import), read back with cairo.
class XvfbScreenshot {
public:
	XvfbScreenshot() = default;
	~XvfbScreenshot();

	XvfbScreenshot(const XvfbScreenshot&) = delete;
	XvfbScreenshot& operator=(const XvfbScreenshot&) = delete;

	// Takes it into the PNG at path; false when import or cairo fails.
	bool Take(const std::string& display, const std::string& path);
	// 0xRRGGBB at x, y of the last screenshot (0 outside it).
	uint32_t Pixel(int x, int y) const;
	bool IsDark(int x, int y) const { return (Pixel(x, y) & 0x808080) == 0; }
	// Takes screenshots into path until the pixel at x, y is colour (0xRRGGBB), for up to
	// kScreenWait; whether it came.
	bool WaitForPixel(const std::string& display, const std::string& path, int x, int y,
		uint32_t colour);

private:
	cairo_surface_t* fSurface = nullptr;
};

// What a command printed on standard output, run through /bin/sh with DISPLAY set.
std::string output_with_display(const std::string& display, const std::string& command);

#endif
