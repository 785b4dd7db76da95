// RenderStop: the request to stop the movie being rendered. The rendering loop looks at it
// between frames and, once it is made, abandons the movie as a failed one is: no movie file is
// made, a file already at the output path stays as it was, no part of the movie is left, and
// nothing is printed (the user asked for it).
//
// Any thread may make the request, a signal handler among them: it is one lock-free atomic flag,
// and Request() and IsRequested() are async-signal-safe. The window makes it for Escape and for
// its close button, on the display's thread, while the render holds the window's lock; the
// command line's render makes it for Control-C (RenderInterrupt.h).
//
// The window's "Create Movie" clears the request as it begins, so that an Escape pressed while no
// movie was being rendered stops nothing later; a request made before then is forgotten. A
// request for good (the program is ending: Control-C) is never cleared.
#ifndef RENDER_STOP_H
#define RENDER_STOP_H

#include <atomic>

class RenderStop {
public:
	static void Request() { sRequested.store(true, std::memory_order_relaxed); }
	static void RequestForGood() { sForGood.store(true, std::memory_order_relaxed); }
	static bool IsRequested()
	{
		return IsRequestedForGood() || sRequested.load(std::memory_order_relaxed);
	}
	static bool IsRequestedForGood() { return sForGood.load(std::memory_order_relaxed); }
	static void Clear() { sRequested.store(false, std::memory_order_relaxed); }

private:
	static_assert(std::atomic<bool>::is_always_lock_free,
		"a flag set from a signal handler must not take a lock");
	static inline std::atomic<bool> sRequested{false};
	static inline std::atomic<bool> sForGood{false};
};

#endif
