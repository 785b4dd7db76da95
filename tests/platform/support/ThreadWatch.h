// Seeing that another thread of this process is blocked: the kernel's state of it
// (/proc/self/task/<id>/stat), so that a test tells "that thread waits" from "that thread has not
// got there yet" without sleeping for a guessed time, which passes when the thread starts late
// and fails when the machine is busy.
#ifndef THREAD_WATCH_H
#define THREAD_WATCH_H

#include <OS.h>

#include <atomic>
#include <latch>

// Waits until thread (a kernel thread id, as find_thread(NULL) gives) is asleep in the kernel,
// or has ended. True when it sleeps; false when it has ended, or still runs after 20 seconds.
bool WaitUntilAsleep(thread_id thread);

// The point right before a call that should block: the thread about to make the call passes it,
// and another waits until that thread has passed it and sleeps (in the call, as nothing else
// lies between).
class BlockingPoint {
public:
	// On the thread that is about to block.
	void Pass();
	// On another thread: true once the thread that passed sleeps; false when it ended (the call
	// returned instead of blocking and the thread had nothing more to wait for) or still runs.
	bool WaitUntilBlocked();

private:
	std::atomic<thread_id> fThread{-1};
	std::latch fPassed{1};
};

#endif
