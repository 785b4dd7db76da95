// BMessenger: names a handler in a looper (or a looper's preferred handler) and sends it
// messages from any thread. A messenger outlives its target safely: once the target is gone,
// sending fails with a status instead of reaching freed memory. Targets are local to the
// process.
#ifndef MESSENGER_H
#define MESSENGER_H

#include <OS.h>

class BHandler;
class BLooper;
class BMessage;

class BMessenger {
public:
	// An invalid messenger.
	BMessenger();
	// Aims at handler, which must belong to a looper (B_BAD_HANDLER otherwise); a looper given
	// as well must be the handler's (B_MISMATCHED_VALUES otherwise). With handler NULL it aims
	// at looper's preferred handler, and with both NULL it is invalid (B_BAD_VALUE). result may
	// be NULL.
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger() = default;

	// True while the target's looper (and the named handler) exist and the looper takes
	// messages: false from the moment it begins to quit (or its loop ends).
	bool IsValid() const;
	bool IsTargetLocal() const { return IsValid(); }
	// The target handler, or NULL for the preferred handler and when it is gone; looper (may be
	// NULL) gets the target's looper or NULL.
	BHandler* Target(BLooper** looper) const;

	bool LockTarget() const;
	// B_OK, B_BAD_PORT_ID (the looper is gone or going), B_TIMED_OUT.
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Queues a copy of message for the target; the caller keeps message. Queues have no fixed
	// capacity, so this never blocks and timeout is not used. replyTo names where replies go.
	// B_OK; B_BAD_VALUE for a NULL message; B_BAD_PORT_ID when the looper is gone or quitting;
	// B_BAD_HANDLER when the handler is gone; B_MISMATCHED_VALUES when it left its looper.
	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;

	// Sends a copy of message and waits for the reply (BMessage::SendReply), which replaces
	// *reply. A message deleted unanswered gives a reply of what B_NO_REPLY. deliveryTimeout is
	// not used (queues never block); replyTimeout bounds the wait (B_TIMED_OUT). Fails at once
	// with B_MESSAGE_TO_SELF from the target looper's own thread and with B_WOULD_BLOCK while
	// the caller holds the target looper's lock, where waiting could never end; otherwise the
	// statuses of the asynchronous form.
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
	friend class BMessage;

	// With the handler table locked: B_OK when the target handler belongs to looper (always for
	// the preferred handler), B_BAD_HANDLER when it is gone, B_MISMATCHED_VALUES when it has
	// moved to another looper.
	status_t CheckHandlerLocked(const BLooper* looper) const;

	// Handler tokens (BHandler::Token()); fHandlerToken -1 aims at the preferred handler.
	int32 fLooperToken = -1;
	int32 fHandlerToken = -1;
};

#endif
