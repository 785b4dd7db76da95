// RepeatTicker: while something is held, sends a message to a handler after a first delay and
// then at every interval, from a thread of its own, until it is stopped: how a scroll bar's arrow
// keeps stepping while the mouse button stays down. Internal to the interface kit; a view starts
// and stops it on its window's thread.
#ifndef REPEAT_TICKER_H
#define REPEAT_TICKER_H

#include <Message.h>
#include <Messenger.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class RepeatTicker {
public:
	RepeatTicker() = default;
	// Stops.
	~RepeatTicker();

	RepeatTicker(const RepeatTicker&) = delete;
	RepeatTicker& operator=(const RepeatTicker&) = delete;

	// Stops any earlier run first. B_ERROR when no thread could be started.
	status_t Start(BMessenger target, const BMessage& message, bigtime_t delay,
		bigtime_t interval);
	// Returns once the thread has ended; messages it sent may still be queued.
	void Stop();

private:
	void Run(BMessenger target, BMessage message, bigtime_t delay, bigtime_t interval);

	std::thread fThread;
	std::mutex fLock;
	std::condition_variable fWake;
	bool fStopping = false;
};

#endif
