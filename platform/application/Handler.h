// BHandler: an object that receives messages. A handler belongs to at most one looper, whose
// thread calls its MessageReceived() for each message targeted at it.
//
// Handlers form a chain: a message that a handler does not understand goes, by the default
// MessageReceived(), to its next handler (a view's parent, then its window); at the end of the
// chain it is dropped. A looper added as a handler is its own Looper().
#ifndef HANDLER_H
#define HANDLER_H

#include <SupportDefs.h>

#include <atomic>
#include <string>

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = NULL);
	// Leaves its looper first when it still belongs to one (which the looper's owner should have
	// done, holding the looper's lock).
	virtual ~BHandler();

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// Override to handle messages; pass what you do not handle to the base class. The default
	// passes the message to NextHandler(); at the end of the chain it drops the message,
	// answering B_MESSAGE_NOT_UNDERSTOOD to a sender that waits for a reply. The message belongs
	// to the looper; it is deleted after dispatch unless detached (BLooper::DetachCurrentMessage).
	virtual void MessageReceived(BMessage* message);

	// The looper this handler belongs to, or NULL.
	BLooper* Looper() const { return fLooper.load(); }

	void SetName(const char* name);
	const char* Name() const { return fName.c_str(); }

	// Where MessageReceived() passes what it does not handle. Adding a handler to a looper makes
	// the looper its next handler. A handler that would close a cycle is refused (the chain stays
	// as it was), so a message always reaches the end of the chain.
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// Locks this handler's looper. False when it belongs to none, the looper is gone, or the
	// handler left the looper while the lock was awaited.
	bool LockLooper();
	// B_OK, B_BAD_VALUE (no looper, or it is gone), B_MISMATCHED_VALUES (the handler changed
	// looper while waiting) or B_TIMED_OUT.
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// This handler's identity in the process: never reused, so a messenger that names a handler
	// that has since been deleted finds nothing instead of a stranger.
	int32 Token() const { return fToken; }

private:
	friend class BLooper;

	void SetLooper(BLooper* looper) { fLooper.store(looper); }

	std::string fName;
	std::atomic<BLooper*> fLooper{nullptr};
	BHandler* fNextHandler = nullptr;
	int32 fToken;
};

#endif
