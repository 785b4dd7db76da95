// BMessageRunner: sends a copy of a message to a target at a regular interval, a given number of
// times or until it is deleted. Every runner of the process is served by one shared timer thread,
// which runs only while some runner is active. A target that goes away ends its runner: the
// next message finds it gone, and the runner sends nothing more.
//
// The first message goes one interval after the runner is made; intervals are measured from the
// previous message (ticks missed while the thread was held up are not made up). Once the
// destructor returns, no more messages are sent.
#ifndef MESSAGE_RUNNER_H
#define MESSAGE_RUNNER_H

#include <Messenger.h>

class BMessage;

class BMessageRunner {
public:
	// interval in microseconds (more than 0); count messages, or -1 for as many as it takes. The
	// runner keeps its own copy of message.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
		int32 count = -1);
	virtual ~BMessageRunner();

	BMessageRunner(const BMessageRunner&) = delete;
	BMessageRunner& operator=(const BMessageRunner&) = delete;

	// B_OK; B_BAD_VALUE for a NULL message, an interval not above 0, a count of 0 or below -1,
	// or a target that is not valid; B_NO_MEMORY, B_NO_MORE_THREADS.
	status_t InitCheck() const { return fStatus; }

	// The next message goes interval after this call. B_BAD_VALUE for an interval not above 0
	// or a runner that has ended (all its messages sent, or its target gone).
	status_t SetInterval(bigtime_t interval);
	// The messages still to send (-1: no limit). B_BAD_VALUE for 0 or below -1, or a runner
	// that has ended.
	status_t SetCount(int32 count);
	// The interval and the messages still to send (-1: no limit); either may be NULL.
	// B_BAD_VALUE once the runner has ended.
	status_t GetInfo(bigtime_t* interval, int32* count) const;

private:
	int32 fToken = -1;
	status_t fStatus = B_NO_INIT;
};

#endif
