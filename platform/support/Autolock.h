// BAutolock: holds a lock for the life of a scope. Works with anything that has bool Lock() and
// void Unlock(): a BLocker, a BLooper, a BBitmap.
#ifndef AUTOLOCK_H
#define AUTOLOCK_H

#include <Locker.h>

class BAutolock {
public:
	template<typename Lockable>
	explicit BAutolock(Lockable* lockable)
		:
		fTarget(lockable),
		fUnlock(lockable != nullptr ? &UnlockThunk<Lockable> : nullptr),
		fLocked(lockable != nullptr && lockable->Lock())
	{
	}

	template<typename Lockable>
	explicit BAutolock(Lockable& lockable)
		:
		BAutolock(&lockable)
	{
	}

	~BAutolock() { Unlock(); }

	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	bool IsLocked() const { return fLocked; }

	// Releases early; the destructor then does nothing.
	void Unlock()
	{
		if (fLocked)
			fUnlock(fTarget);
		fLocked = false;
	}

private:
	template<typename Lockable>
	static void UnlockThunk(void* target)
	{
		static_cast<Lockable*>(target)->Unlock();
	}

	void* fTarget;
	void (*fUnlock)(void*);
	bool fLocked;
};

#endif
