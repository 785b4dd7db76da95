/*
 * Owns a message and sends stamped copies of it to a messenger's target. Each invocation works on
 * its own copy, so the stored message stays unchanged and can be sent repeatedly.
 */
#include <Invoker.h>

#include <OS.h>

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	:
	fMessage(message)
{
	// The status is dropped here; a target that could not be set shows up when Invoke() sends.
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
	:
	fMessage(message),
	fMessenger(target)
{
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the current message again must not delete it, since the pointer is stored right
	// after.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t status = B_OK;
	fMessenger = BMessenger(handler, looper, &status);
	return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage copy(*message);
	// Values left from an earlier invocation are removed first, so the ones added below do not
	// join them under the same name.
	copy.RemoveName("when");
	copy.RemoveName("source");
	// The most derived object, not this base: for a control, the control itself.
	const void* source = dynamic_cast<const void*>(this);
	if (status_t status = copy.AddInt64("when", system_time()); status != B_OK)
		return status;
	if (status_t status = copy.AddPointer("source", source); status != B_OK)
		return status;
	return fMessenger.SendMessage(&copy, fReplyTo, fTimeout);
}

status_t BInvoker::SetTimeout(bigtime_t timeout)
{
	fTimeout = timeout;
	return B_OK;
}
