// RenderInterrupt: Control-C (SIGINT) during the command line's render. The first one stops the
// render as Escape does in the window (RenderStop.h): the movie is abandoned, what was at the
// output path stays, nothing is printed, and the program exits with 130, the status a shell
// gives a program that Control-C ended. A second one ends the program at once, as it would have
// without this.
//
// The window's "Create Movie" forgets a stop requested before it, so the driver of the window
// asks again: before it presses the button, and each time the render shows a frame.
#ifndef RENDER_INTERRUPT_H
#define RENDER_INTERRUPT_H

#include <SupportDefs.h>

#include <atomic>

class RenderInterrupt {
public:
	static status_t Install();
	// Restores the default action; what was caught stays caught.
	static void Uninstall();

	static bool WasInterrupted() { return sInterrupted.load(std::memory_order_relaxed); }

	// The exit status of a program stopped by Control-C.
	static constexpr int kExitStatus = 130;

private:
	static void Handle(int signalNumber);

	static_assert(std::atomic<bool>::is_always_lock_free,
		"a flag set from a signal handler must not take a lock");
	static inline std::atomic<bool> sInterrupted{false};
};

#endif
