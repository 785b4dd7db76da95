#include "RepeatTicker.h"

#include <chrono>
#include <system_error>

RepeatTicker::~RepeatTicker()
{
	Stop();
}

status_t RepeatTicker::Start(BMessenger target, const BMessage& message, bigtime_t delay,
	bigtime_t interval)
{
	Stop();
	fStopping = false;
	try {
		fThread = std::thread(&RepeatTicker::Run, this, target, message, delay, interval);
	} catch (const std::system_error&) {
		return B_ERROR;
	}
	return B_OK;
}

void RepeatTicker::Stop()
{
	if (!fThread.joinable())
		return;
	{
		std::lock_guard guard(fLock);
		fStopping = true;
	}
	fWake.notify_all();
	// The thread never waits for the window's lock (sending only queues), so this cannot hang
	// on the thread that holds it.
	fThread.join();
}

void RepeatTicker::Run(BMessenger target, BMessage message, bigtime_t delay,
	bigtime_t interval)
{
	std::unique_lock lock(fLock);
	bigtime_t wait = delay;
	while (!fWake.wait_for(lock, std::chrono::microseconds(wait), [this] { return fStopping; })) {
		lock.unlock();
		const status_t status = target.SendMessage(&message);
		lock.lock();
		if (status != B_OK)
			return;
		wait = interval;
	}
}
