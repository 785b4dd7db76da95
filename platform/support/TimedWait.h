// Waiting on a condition variable for at most a timeout given as the kits take it: microseconds,
// B_INFINITE_TIMEOUT for no limit. Internal to the kits.
#ifndef TIMED_WAIT_H
#define TIMED_WAIT_H

#include <OS.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace BPrivate {

// Waits with guard held until ready() is true or timeout has passed, and returns ready(). A
// timeout of 0 or less only checks; B_INFINITE_TIMEOUT, and any timeout too long for the clock
// (over 35 years), waits for as long as it takes.
template<typename Predicate>
bool wait_with_timeout(std::condition_variable& condition, std::unique_lock<std::mutex>& guard,
	bigtime_t timeout, Predicate ready)
{
	// The steady clock counts nanoseconds in 64 bits: a deadline much further away than this
	// overflows it, and the wait would end at once.
	constexpr bigtime_t kLongestTimedWait = bigtime_t(1) << 50;
	if (timeout >= kLongestTimedWait) {
		condition.wait(guard, ready);
		return true;
	}
	return condition.wait_for(guard, std::chrono::microseconds(timeout > 0 ? timeout : 0), ready);
}

}  // namespace BPrivate

#endif
