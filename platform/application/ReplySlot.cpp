/*
 * Hands one reply from the filling thread to the waiting one under a mutex; the reply stays
 * stored, so filling before Wait begins loses nothing.
 */
#include "ReplySlot.h"

#include <TimedWait.h>

namespace BPrivate {

status_t ReplySlot::Fill(const BMessage& reply)
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fHasReply)
		return B_DUPLICATE_REPLY;
	fReply = reply;
	fHasReply = true;
	fFilled.notify_all();
	return B_OK;
}

status_t ReplySlot::Wait(bigtime_t timeout, BMessage* reply)
{
	std::unique_lock<std::mutex> guard(fMutex);
	if (!wait_with_timeout(fFilled, guard, timeout, [this] { return fHasReply; }))
		return B_TIMED_OUT;
	*reply = fReply;
	return B_OK;
}

}  // namespace BPrivate
