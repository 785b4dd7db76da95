#include <Locker.h>

#include <chrono>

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
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	auto isFree = [this] { return fCount == 0; };
	if (timeout == B_INFINITE_TIMEOUT) {
		fReleased.wait(guard, isFree);
	} else if (!fReleased.wait_for(guard, std::chrono::microseconds(timeout > 0 ? timeout : 0),
				   isFree)) {
		return B_TIMED_OUT;
	}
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
