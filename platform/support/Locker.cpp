/*
 * Builds a nesting lock from a mutex, a condition variable, an owner and a count. fMutex guards
 * only the bookkeeping and is not kept between calls; a thread holds the lock while fOwner is its
 * id and fCount is above 0.
 */
#include <Locker.h>

#include "TimedWait.h"

BLocker::BLocker()
	:
	BLocker("some BLocker")
{
}

BLocker::BLocker(const char* name)
	:
	fName(name != nullptr ? name : "")
{
}

BLocker::BLocker(const char* name, bool)
	:
	BLocker(name)
{
}

BLocker::BLocker(bool)
	:
	BLocker()
{
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	const thread_id self = find_thread(nullptr);
	std::unique_lock<std::mutex> guard(fMutex);
	// The owner must not wait here: fCount cannot reach 0 until it unlocks.
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	if (!BPrivate::wait_with_timeout(fReleased, guard, timeout, [this] { return fCount == 0; }))
		return B_TIMED_OUT;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	std::unique_lock<std::mutex> guard(fMutex);
	if (fOwner != find_thread(nullptr) || fCount == 0)
		return;
	if (--fCount == 0) {
		fOwner = -1;
		// Releasing the mutex first spares the woken thread from blocking on it at once.
		guard.unlock();
		fReleased.notify_one();
	}
}

thread_id BLocker::LockingThread() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}

bool BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner == find_thread(nullptr);
}

int32 BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}
