#include <Messenger.h>

#include <Looper.h>

#include "HandlerRegistry.h"
#include "LooperLock.h"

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
		if (looper == nullptr)
			return false;
		if (fHandlerToken == BLooper::kPreferredTarget)
			return true;
		BHandler* handler = HandlerRegistry::HandlerLocked(fHandlerToken);
		return handler != nullptr && handler->Looper() == looper;
	});
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BHandler* target = nullptr;
	BLooper* found = HandlerRegistry::WithLooper(fLooperToken, [&](BLooper* candidate) {
		if (candidate != nullptr && fHandlerToken != BLooper::kPreferredTarget)
			target = HandlerRegistry::HandlerLocked(fHandlerToken);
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
	std::shared_ptr<BPrivate::LooperLock> lock;
	if (!HandlerRegistry::FindLooper(fLooperToken, &looper, &lock))
		return B_BAD_PORT_ID;
	status_t status = lock->Lock(timeout);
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
		if (fHandlerToken != BLooper::kPreferredTarget) {
			BHandler* handler = HandlerRegistry::HandlerLocked(fHandlerToken);
			if (handler == nullptr)
				return B_BAD_HANDLER;
			if (handler->Looper() != looper)
				return B_MISMATCHED_VALUES;
		}
		return looper->Enqueue(std::move(copy), fHandlerToken);
	});
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}
