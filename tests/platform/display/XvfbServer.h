// XvfbServer: a private X server for one test. It starts Xvfb on a display number the server picks
// itself (-displayfd, so that tests running side by side never collide), and stops it again.
#ifndef _XVFB_SERVER_H
#define _XVFB_SERVER_H

#include <sys/types.h>

#include <string>

class XvfbServer {
public:
	XvfbServer() = default;
	~XvfbServer();

	XvfbServer(const XvfbServer&) = delete;
	XvfbServer& operator=(const XvfbServer&) = delete;

	// Starts a screen of width x height at 24 bits; false (with the reason in Error()) when Xvfb
	// is missing or does not come up within a few seconds.
	bool Start(int width, int height);
	void Stop();

	// ":N", for DISPLAY.
	const std::string& Display() const { return fDisplay; }
	const std::string& Error() const { return fError; }

private:
	pid_t fPid = -1;
	std::string fDisplay;
	std::string fError;
};

// Runs a command line through /bin/sh with DISPLAY set; its exit status, or -1.
int run_with_display(const std::string& display, const std::string& command);

#endif
