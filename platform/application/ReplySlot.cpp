#include "ReplySlot.h"

#include <chrono>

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
	auto filled = [this] { return fHasReply; };
	if (timeout == B_INFINITE_TIMEOUT) {
		fFilled.wait(guard, filled);
	} else if (!fFilled.wait_for(guard, std::chrono::microseconds(timeout > 0 ? timeout : 0),
				   filled)) {
		return B_TIMED_OUT;
	}
	*reply = fReply;
	return B_OK;
}

}  // namespace BPrivate
