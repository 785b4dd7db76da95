// BLocker: a lock that one thread holds at a time and may take again (it nests); each Lock()
// needs its Unlock().
#ifndef LOCKER_H
#define LOCKER_H

#include <OS.h>

#include <condition_variable>
#include <mutex>
#include <string>

class BLocker {
public:
	BLocker();
	explicit BLocker(const char* name);
	// benaphore style is an implementation choice on BeOS; accepted and ignored here.
	BLocker(const char* name, bool benaphoreStyle);
	BLocker(bool benaphoreStyle);
	virtual ~BLocker();

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	status_t InitCheck() const { return B_OK; }

	// Blocks until the calling thread holds the lock. Always true while the locker exists.
	bool Lock();
	// B_OK, or B_TIMED_OUT when another thread held it for the whole timeout (microseconds);
	// a timeout of 0 only tries.
	status_t LockWithTimeout(bigtime_t timeout);
	// Releases one level; a thread that does not hold the lock changes nothing.
	void Unlock();

	thread_id LockingThread() const;
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	int32 CountLocks() const;
	const char* Name() const { return fName.c_str(); }

private:
	std::string fName;
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	thread_id fOwner = -1;
	int32 fCount = 0;
};

#endif
