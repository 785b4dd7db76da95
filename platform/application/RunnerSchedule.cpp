#include "RunnerSchedule.h"

#include <TimedWait.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace BPrivate {

RunnerSchedule& RunnerSchedule::Default()
{
	// Never destroyed: runners held in static objects, and threads still running at exit, may
	// reach it after the other statics have gone.
	static RunnerSchedule* schedule = new RunnerSchedule;
	return *schedule;
}

int32 RunnerSchedule::Add(const BMessenger& target, const BMessage& message,
	bigtime_t interval, int32 count)
{
	std::lock_guard guard(fLock);
	const int32 token = fNextToken;
	try {
		Runner& runner = fRunners[token];
		runner.target = target;
		runner.message = message;
		runner.interval = interval;
		runner.count = count;
		runner.next = system_time() + interval;
	} catch (const std::bad_alloc&) {
		fRunners.erase(token);
		return B_NO_MEMORY;
	}
	if (!fThreadRunning) {
		// A thread that ended for want of runners has nothing left to do but finish.
		if (fThread.joinable())
			fThread.join();
		try {
			fThread = std::thread([this] { Main(); });
		} catch (const std::system_error&) {
			fRunners.erase(token);
			return B_NO_MORE_THREADS;
		}
		fThreadRunning = true;
	}
	fNextToken++;
	Changed();
	return token;
}

void RunnerSchedule::Remove(int32 token)
{
	// Messages are sent with the lock held, so none is on its way once this has it.
	std::lock_guard guard(fLock);
	if (fRunners.erase(token) > 0)
		Changed();
}

status_t RunnerSchedule::SetInterval(int32 token, bigtime_t interval)
{
	std::lock_guard guard(fLock);
	auto found = fRunners.find(token);
	if (found == fRunners.end())
		return B_BAD_VALUE;
	found->second.interval = interval;
	found->second.next = system_time() + interval;
	Changed();
	return B_OK;
}

status_t RunnerSchedule::SetCount(int32 token, int32 count)
{
	std::lock_guard guard(fLock);
	auto found = fRunners.find(token);
	if (found == fRunners.end())
		return B_BAD_VALUE;
	found->second.count = count;
	return B_OK;
}

status_t RunnerSchedule::GetInfo(int32 token, bigtime_t* interval, int32* count)
{
	std::lock_guard guard(fLock);
	auto found = fRunners.find(token);
	if (found == fRunners.end())
		return B_BAD_VALUE;
	if (interval != nullptr)
		*interval = found->second.interval;
	if (count != nullptr)
		*count = found->second.count;
	return B_OK;
}

void RunnerSchedule::Changed()
{
	fChanges++;
	fWake.notify_all();
}

bigtime_t RunnerSchedule::SendDue(bigtime_t now)
{
	bigtime_t earliest = B_INFINITE_TIMEOUT;
	for (auto it = fRunners.begin(); it != fRunners.end();) {
		Runner& runner = it->second;
		if (runner.next <= now) {
			// Queues never block, so sending here holds nobody up for long; a target that has
			// gone (or is going) ends the runner.
			if (runner.target.SendMessage(&runner.message) != B_OK
				|| (runner.count > 0 && --runner.count == 0)) {
				it = fRunners.erase(it);
				continue;
			}
			runner.next += runner.interval;
			if (runner.next <= now)
				runner.next = now + runner.interval;
		}
		earliest = std::min(earliest, runner.next);
		++it;
	}
	return earliest;
}

void RunnerSchedule::Main()
{
	std::unique_lock guard(fLock);
	while (!fRunners.empty()) {
		const bigtime_t now = system_time();
		const bigtime_t earliest = SendDue(now);
		if (fRunners.empty())
			break;
		const uint64 seen = fChanges;
		wait_with_timeout(fWake, guard, earliest - now, [&] { return fChanges != seen; });
	}
	fThreadRunning = false;
}

}  // namespace BPrivate
