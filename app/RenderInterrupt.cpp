#include "RenderInterrupt.h"

#include <cerrno>
#include <csignal>

status_t RenderInterrupt::Install()
{
	struct sigaction action = {};
	action.sa_handler = Handle;
	sigemptyset(&action.sa_mask);
	// Reads and waits go on after it; the second Control-C finds the default action back.
	action.sa_flags = SA_RESTART | SA_RESETHAND;
	return sigaction(SIGINT, &action, nullptr) == 0 ? B_OK : errno;
}

void RenderInterrupt::Uninstall()
{
	signal(SIGINT, SIG_DFL);
}

void RenderInterrupt::Handle(int)
{
	RenderStop::RequestForGood();
}
