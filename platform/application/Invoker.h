// BInvoker: a message and a target, for objects that send a message when invoked (controls, menu
// items, list views). Invoke() sends a copy of the message with "when" (int64, system_time() at
// the invocation) and "source" (a pointer to the invoking object) added.
//
// "source" is the address of the whole object that the invoker is part of, so a receiver may
// turn it back into the control's own class, as BeOS programs do.
#ifndef INVOKER_H
#define INVOKER_H

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

class BHandler;
class BLooper;

class BInvoker {
public:
	BInvoker();
	// Takes ownership of message (which may be NULL).
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = NULL);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of message and deletes the previous one; NULL leaves none.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	// The message's what, or 0 without a message.
	uint32 Command() const;

	// The rules and statuses of the BMessenger constructor; on failure the target is cleared.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = NULL);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return fMessenger.IsTargetLocal(); }
	BHandler* Target(BLooper** looper = NULL) const { return fMessenger.Target(looper); }
	BMessenger Messenger() const { return fMessenger; }

	// Where replies to the invocation messages go; NULL for none.
	virtual status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyTo; }

	// Sends message (NULL: the invoker's own message) to the target, with "when" and "source"
	// added to the copy. B_BAD_VALUE without any message; otherwise what
	// BMessenger::SendMessage() returns (B_BAD_PORT_ID without a target).
	virtual status_t Invoke(BMessage* message = NULL);

	// Sends are never blocked by a full queue; kept for compatibility.
	status_t SetTimeout(bigtime_t timeout);
	bigtime_t Timeout() const { return fTimeout; }

private:
	BMessage* fMessage = nullptr;
	BMessenger fMessenger;
	BHandler* fReplyTo = nullptr;
	bigtime_t fTimeout = B_INFINITE_TIMEOUT;
};

#endif
