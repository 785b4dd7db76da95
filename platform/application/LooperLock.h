// The lock of a looper: recursive, owned by one thread, and able to outlive its looper. A thread
// that waits for the lock of a looper that is being deleted wakes and fails instead of waiting on
// freed memory. Internal to the application kit.
#ifndef LOOPER_LOCK_H
#define LOOPER_LOCK_H

#include <OS.h>

#include <condition_variable>
#include <mutex>

namespace BPrivate {

class LooperLock {
public:
	// B_OK; B_TIMED_OUT when another thread held it for the whole timeout (0 only tries);
	// B_BAD_VALUE once retired, except for the thread that holds it.
	status_t Lock(bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Releases one level held by the calling thread; other threads change nothing.
	void Unlock();
	// From now on Lock() fails, and threads waiting in it return.
	void Retire();

	bool IsHeldByCaller() const;
	thread_id Owner() const;
	int32 Count() const;

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	thread_id fOwner = -1;
	int32 fCount = 0;
	bool fRetired = false;
};

}  // namespace BPrivate

#endif
