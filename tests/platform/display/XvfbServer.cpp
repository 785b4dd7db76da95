#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
	Stop();
}

bool XvfbServer::Start(int width, int height)
{
	ignore_broken_pipes();
	int pipeFds[2];
	if (pipe(pipeFds) != 0) {
		fError = std::string("pipe: ") + strerror(errno);
		return false;
	}
	// Xvfb's chatter about fonts and extensions goes to a log of its own, never to the test's
	// output (which ctest reads to its end).
	fLog = open_log("xvfb");
	const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
	const std::string fd = std::to_string(pipeFds[1]);
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid < 0) {
		fError = std::string("fork: ") + strerror(errno);
		close(pipeFds[0]);
		close(pipeFds[1]);
		return false;
	}
	if (pid == 0) {
		close(pipeFds[0]);
		die_with_parent(parent);
		redirect_output(fLog);
		execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
			"-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
		_exit(127);
	}
	close(pipeFds[1]);
	fPid = pid;

	std::string number;
	pollfd poller = {pipeFds[0], POLLIN, 0};
	while (true) {
		const int ready = poll(&poller, 1, 60000);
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
		fError = "Xvfb did not start (is the xvfb package installed?): " + read_log(fLog);
		Stop();
		return false;
	}
	fDisplay = ":" + number;
	return true;
}

void XvfbServer::Stop()
{
	if (fPid > 0) {
		kill(fPid, SIGTERM);
		int status;
		waitpid(fPid, &status, 0);
		fPid = -1;
	}
	if (!fLog.empty()) {
		unlink(fLog.c_str());
		fLog.clear();
	}
}

void ignore_broken_pipes()
{
	signal(SIGPIPE, SIG_IGN);
}

void die_with_parent(pid_t parent)
{
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	// The parent may have gone before the line above.
	if (getppid() != parent)
		_exit(126);
	// Writes to a reader that has gone are errors to see, not a death (this process ignores
	// SIGPIPE; a program run here gets the default back).
	signal(SIGPIPE, SIG_DFL);
}

std::string open_log(const std::string& what)
{
	std::string path = testing::TempDir() + "/frameloom-" + what + "-XXXXXX";
	const int fd = mkstemp(path.data());
	if (fd < 0)
		return "/dev/null";
	close(fd);
	return path;
}

void redirect_output(const std::string& log)
{
	const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
	if (fd < 0)
		return;
	dup2(fd, 1);
	dup2(fd, 2);
	if (fd > 2)
		close(fd);
}

std::string read_log(const std::string& log)
{
	std::ifstream in(log);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

std::string describe_status(int status)
{
	if (WIFEXITED(status))
		return "exit status " + std::to_string(WEXITSTATUS(status));
	if (WIFSIGNALED(status))
		return std::string("killed by ") + strsignal(WTERMSIG(status));
	return "status " + std::to_string(status);
}

int run_with_display(const std::string& display, const std::string& command, int timeoutMs)
{
	ignore_broken_pipes();
	const std::string log = open_log("command");
	const pid_t parent = getpid();
	const pid_t pid = fork();
	if (pid < 0)
		return -1;
	if (pid == 0) {
		// A group of its own, so that a command left hanging is ended with all it started.
		setpgid(0, 0);
		die_with_parent(parent);
		const int null = open("/dev/null", O_RDONLY);
		dup2(null, 0);
		redirect_output(log);
		setenv("DISPLAY", display.c_str(), 1);
		execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
		_exit(127);
	}
	setpgid(pid, pid);
	int status = 0;
	bool ended = false;
	for (int waited = 0; waited < timeoutMs; waited += 10) {
		if (waitpid(pid, &status, WNOHANG) == pid) {
			ended = true;
			break;
		}
		usleep(10000);
	}
	kill(-pid, SIGKILL);
	if (!ended)
		waitpid(pid, &status, 0);
	const std::string said = read_log(log);
	unlink(log.c_str());
	if (!ended) {
		ADD_FAILURE() << "still running after " << timeoutMs / 1000 << " s, ended: " << command
					  << "\n" << said;
		return -1;
	}
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		// What it said, in the test's output, from the test itself.
		std::fprintf(stderr, "%s: %s\n%s", command.c_str(), describe_status(status).c_str(),
			said.c_str());
	}
	if (!WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}
