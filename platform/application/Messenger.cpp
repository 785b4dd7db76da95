/*
 * A target is kept as two integer tokens, not as pointers, and each operation looks them up again
 * through HandlerRegistry. Sending copies the message first, then checks the looper and handler
 * and enqueues the copy inside one WithLooper callback, so the target cannot change between check
 * and delivery. The synchronous form also attaches a ReplyPromise to the copy and, after the
 * callback has returned, waits on the ReplySlot behind that promise.
 */
#include <Messenger.h>

#include <Looper.h>

#include "HandlerRegistry.h"
#include "LooperLock.h"
#include "ReplyPromise.h"

#include <new>

using BPrivate::HandlerRegistry;

BMessenger::BMessenger() = default;

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = B_OK;
	if (handler != nullptr) {
		BLooper* owner = handler->Looper();
		if (owner == nullptr)
			status = B_BAD_HANDLER;
		else if (looper != nullptr && looper != owner)
			status = B_MISMATCHED_VALUES;
		else {
			// Both tokens are assigned only once the checks have passed, so a failed construction
			// leaves them at -1. The looper argument merely confirms the handler's own looper,
			// which is the one stored.
			fLooperToken = owner->Token();
			fHandlerToken = handler->Token();
		}
	} else if (looper != nullptr) {
		fLooperToken = looper->Token();
		fHandlerToken = BLooper::kPreferredTarget;
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

bool BMessenger::IsValid() const
{
	return HandlerRegistry::WithLooper(fLooperToken, [this](BLooper* looper) {
		// A looper that is quitting stays in the table until its destructor ends, and its
		// subclass's destructor may take long; it receives nothing meanwhile.
		return looper != nullptr && looper->AcceptsMessages() && CheckHandlerLocked(looper) == B_OK;
	});
}

status_t BMessenger::CheckHandlerLocked(const BLooper* looper) const
{
	if (fHandlerToken == BLooper::kPreferredTarget)
		return B_OK;
	BHandler* handler = HandlerRegistry::HandlerLocked(fHandlerToken);
	if (handler == nullptr)
		return B_BAD_HANDLER;
	return handler->Looper() == looper ? B_OK : B_MISMATCHED_VALUES;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BHandler* target = nullptr;
	BLooper* found = HandlerRegistry::WithLooper(fLooperToken, [&](BLooper* candidate) {
		if (candidate != nullptr && fHandlerToken != BLooper::kPreferredTarget)
			target = HandlerRegistry::HandlerLocked(fHandlerToken);
		// A looper with a NULL target means either the preferred handler or a named handler that
		// is gone.
		return candidate;
	});
	if (looper != nullptr)
		*looper = found;
	return found != nullptr ? target : nullptr;
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	BLooper* looper = nullptr;
	// Shared ownership keeps the lock object alive while this thread waits on it, even if the
	// looper is deleted meanwhile.
	std::shared_ptr<BPrivate::LooperLock> lock;
	if (!HandlerRegistry::FindLooper(fLooperToken, &looper, &lock))
		return B_BAD_PORT_ID;
	status_t status = lock->Lock(timeout);
	// Lock's B_BAD_VALUE is reported as a missing looper, the same status as a failed lookup.
	return status == B_BAD_VALUE ? B_BAD_PORT_ID : status;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Copied before the table is locked: a large message must not hold up every other sender.
	std::unique_ptr<BMessage> copy = BLooper::CopyForQueue(*message, replyTo);
	if (copy == nullptr)
		return B_NO_MEMORY;
	return HandlerRegistry::WithLooper(fLooperToken, [&](BLooper* looper) -> status_t {
		if (looper == nullptr)
			return B_BAD_PORT_ID;
		if (status_t status = CheckHandlerLocked(looper); status != B_OK)
			return status;
		return looper->Enqueue(std::move(copy), fHandlerToken);
	});
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	// No reply handler is given, because the answer comes back through the promise.
	std::unique_ptr<BMessage> copy = BLooper::CopyForQueue(*message, nullptr);
	if (copy == nullptr)
		return B_NO_MEMORY;
	std::shared_ptr<BPrivate::ReplySlot> slot;
	try {
		// The promise shares the slot, so a reply arriving after this call timed out still has
		// somewhere to go.
		slot = std::make_shared<BPrivate::ReplySlot>();
		copy->fReplyPromise = std::make_shared<BPrivate::ReplyPromise>(slot);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	const thread_id self = find_thread(nullptr);
	status_t status = HandlerRegistry::WithLooper(fLooperToken, [&](BLooper* looper) -> status_t {
		if (looper == nullptr)
			return B_BAD_PORT_ID;
		// Tested before the lock's owner, so a looper's own thread gets B_MESSAGE_TO_SELF even
		// while it holds its lock.
		if (looper->Thread() == self)
			return B_MESSAGE_TO_SELF;
		if (looper->fLock->Owner() == self)
			return B_WOULD_BLOCK;
		if (status_t status = CheckHandlerLocked(looper); status != B_OK)
			return status;
		return looper->Enqueue(std::move(copy), fHandlerToken);
	});
	if (status != B_OK)
		return status;
	return slot->Wait(replyTimeout, reply);
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}
