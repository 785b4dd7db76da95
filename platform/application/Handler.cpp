/*
 * Registers each handler under a token for its lifetime, forwards unhandled messages along the
 * chain, and locks through the current looper pointer. That pointer can change while a thread
 * waits, so locking checks it again.
 */
#include <Handler.h>

#include <Looper.h>
#include <Message.h>

#include <new>

#include "HandlerRegistry.h"

BHandler::BHandler(const char* name)
	:
	fToken(BPrivate::HandlerRegistry::AddHandler(this))
{
	SetName(name);
}

BHandler::~BHandler()
{
	if (BLooper* looper = Looper(); looper != nullptr && looper != this)
		looper->RemoveHandler(this);
	BPrivate::HandlerRegistry::RemoveHandler(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (message == nullptr)
		return;
	if (fNextHandler != nullptr) {
		fNextHandler->MessageReceived(message);
		return;
	}
	// Nobody along the chain understood it: it ends here, and the looper deletes it. A sender
	// that waits is told so rather than left to learn it from B_NO_REPLY.
	if (message->IsSourceWaiting() && message->what != B_MESSAGE_NOT_UNDERSTOOD)
		message->SendReply(B_MESSAGE_NOT_UNDERSTOOD);
}

void BHandler::SetName(const char* name)
{
	try {
		fName = name != nullptr ? name : "";
	} catch (const std::bad_alloc&) {
		fName.clear();
	}
}

void BHandler::SetNextHandler(BHandler* handler)
{
	// If A already leads to B, B.SetNextHandler(A) walks A, then B, finds itself and changes
	// nothing. The walk ends because existing chains have no cycle.
	for (BHandler* step = handler; step != nullptr; step = step->fNextHandler) {
		if (step == this)
			return;
	}
	fNextHandler = handler;
}

bool BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = Looper();
	if (looper == nullptr)
		return B_BAD_VALUE;
	if (status_t status = looper->LockWithTimeout(timeout); status != B_OK)
		return status;
	// Holding the old looper's lock would not protect a handler that moved during the wait, so it
	// is given back.
	if (Looper() != looper) {
		looper->Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}

void BHandler::UnlockLooper()
{
	if (BLooper* looper = Looper(); looper != nullptr)
		looper->Unlock();
}
