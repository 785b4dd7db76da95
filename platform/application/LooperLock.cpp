#include "LooperLock.h"

#include <TimedWait.h>

namespace BPrivate {

status_t LooperLock::Lock(bigtime_t timeout)
{
	const thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(fMutex);
	// The thread that holds a retired lock (the one quitting the looper) may still nest it.
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	if (fRetired)
		return B_BAD_VALUE;
	if (!wait_with_timeout(fReleased, guard, timeout, [this] { return fCount == 0 || fRetired; }))
		return B_TIMED_OUT;
	if (fRetired)
		return B_BAD_VALUE;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void LooperLock::Unlock()
{
	std::unique_lock<std::mutex> guard(fMutex);
	if (fOwner != find_thread(nullptr) || fCount == 0)
		return;
	// Notified with the mutex held: the next owner may quit the looper and free this lock as
	// soon as the mutex is released.
	if (--fCount == 0) {
		fOwner = -1;
		fReleased.notify_one();
	}
}

void LooperLock::Retire()
{
	std::lock_guard<std::mutex> guard(fMutex);
	fRetired = true;
	fReleased.notify_all();
}

bool LooperLock::IsHeldByCaller() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner == find_thread(nullptr);
}

thread_id LooperLock::Owner() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}

int32 LooperLock::Count() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}

}  // namespace BPrivate
