// RenderInterrupt: Control-C (SIGINT) during the command line's render. The first one stops the
// render as Escape does in the window (RenderStop.h), as a stop requested for good, which no
// "Create Movie" forgets: the movie is abandoned, what was at the output path stays, nothing is
// printed, and the program exits with 130, the status a shell gives a program that Control-C
// ended. A second one ends the program at once, as it would have without this.
#ifndef RENDER_INTERRUPT_H
#define RENDER_INTERRUPT_H

#include "RenderStop.h"

#include <SupportDefs.h>

class RenderInterrupt {
public:
	static status_t Install();
	// Restores the default action; what was caught stays caught.
	static void Uninstall();

	static bool WasInterrupted() { return RenderStop::IsRequestedForGood(); }

	// The exit status of a program stopped by Control-C.
	static constexpr int kExitStatus = 130;

private:
	static void Handle(int signalNumber);
};

#endif
