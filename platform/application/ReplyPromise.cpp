/*
 * A once-only flag guards the slot: Fulfil passes on the first reply, and the destructor fills in
 * B_NO_REPLY if none was accepted.
 */
#include "ReplyPromise.h"

namespace BPrivate {

ReplyPromise::~ReplyPromise()
{
	if (!fFulfilled)
		fSlot->Fill(BMessage(B_NO_REPLY));
}

status_t ReplyPromise::Fulfil(const BMessage& reply)
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fFulfilled)
		return B_DUPLICATE_REPLY;
	status_t status = fSlot->Fill(reply);
	if (status == B_OK)
		fFulfilled = true;
	return status;
}

bool ReplyPromise::IsFulfilled() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fFulfilled;
}

}  // namespace BPrivate
