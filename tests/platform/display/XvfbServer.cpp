/*
 * Starts Xvfb as a child process and learns its display number through a pipe, whose end of line
 * also signals that the server is up. Stop, also called by the destructor and after a failed
 * start, ends and reaps it.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
	Stop();
}

bool XvfbServer::Start(int width, int height)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0) {
		fError = std::string("pipe: ") + strerror(errno);
		return false;
	}
	const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
	const std::string fd = std::to_string(pipeFds[1]);
	const pid_t pid = fork();
	if (pid < 0) {
		fError = std::string("fork: ") + strerror(errno);
		close(pipeFds[0]);
		close(pipeFds[1]);
		return false;
	}
	if (pid == 0) {
		close(pipeFds[0]);
		// Xvfb's chatter about fonts and extensions is no concern of the test's.
		freopen("/dev/null", "w", stderr);
		// The write end stays open across exec, under the number passed to -displayfd. -noreset
		// keeps the server from resetting when its last client leaves.
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
			"-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
		_exit(127);
	}
	// Otherwise a server that died early would give no end of file, and the loop would wait its
	// full ten seconds.
	close(pipeFds[1]);
	fPid = pid;

	std::string number;
	pollfd poller = {pipeFds[0], POLLIN, 0};
	while (true) {
		const int ready = poll(&poller, 1, 10000);
		if (ready <= 0)
			break;
		char c;
		const ssize_t got = read(pipeFds[0], &c, 1);
		if (got <= 0 || c == '\n')
			break;
		number += c;
	}
	close(pipeFds[0]);
	if (number.empty()) {
		fError = "Xvfb did not start (is the xvfb package installed?)";
		Stop();
		return false;
	}
	// Reading "99" and a line break gives ":99".
	fDisplay = ":" + number;
	return true;
}

void XvfbServer::Stop()
{
	if (fPid > 0) {
		kill(fPid, SIGTERM);
		int status;
		waitpid(fPid, &status, 0);
		// Makes a second Stop do nothing.
		fPid = -1;
	}
}

int run_with_display(const std::string& display, const std::string& command)
{
	const std::string line = "DISPLAY=" + display + " " + command;
	const int status = std::system(line.c_str());
	if (status == -1 || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}
