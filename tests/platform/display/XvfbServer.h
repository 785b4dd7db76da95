// XvfbServer: a private X server for one test. It starts Xvfb on a display number the server picks
// itself (-displayfd, so that tests running side by side never collide), and stops it again; it
// dies with the test however the test ends, and logs to a file of its own.
#ifndef XVFB_SERVER_H
#define XVFB_SERVER_H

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
	std::string fLog;
};

// Runs a command line through /bin/sh with DISPLAY set, its output in a log of its own (shown on
// the test's standard error when it fails); its exit status, or -1. A command still running
// after timeoutMs is ended with everything it started, and is a failure of the test.
int run_with_display(const std::string& display, const std::string& command,
	int timeoutMs = 120000);

// What every process a test starts shares. This process ignores SIGPIPE, so that a helper that
// has gone is an error to report rather than the test's death.
void ignore_broken_pipes();
// In a child just forked from parent: it is killed when the test ends, however it ends, and
// gets the default SIGPIPE back for the program it becomes.
void die_with_parent(pid_t parent);
// A fresh empty log file under the test's temporary folder, named after what writes it.
std::string open_log(const std::string& what);
// In a child: its standard output and error appended to the log.
void redirect_output(const std::string& log);
std::string read_log(const std::string& log);
// "exit status 3", "killed by Segmentation fault".
std::string describe_status(int status);

#endif
