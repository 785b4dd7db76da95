// The promise of a reply that travels with a message sent synchronously: every copy of the sent
// message shares one, and when the last copy goes without a reply it fills the sender's slot
// with B_NO_REPLY, so the sender never waits for a message that no longer exists. Internal to
// the application kit.
#ifndef REPLY_PROMISE_H
#define REPLY_PROMISE_H

#include "ReplySlot.h"

#include <memory>
#include <mutex>

namespace BPrivate {

class ReplyPromise {
public:
	explicit ReplyPromise(std::shared_ptr<ReplySlot> slot) : fSlot(std::move(slot)) {}
	~ReplyPromise();

	ReplyPromise(const ReplyPromise&) = delete;
	ReplyPromise& operator=(const ReplyPromise&) = delete;

	// Fills the slot with reply: B_OK, or B_DUPLICATE_REPLY once fulfilled.
	status_t Fulfil(const BMessage& reply);
	bool IsFulfilled() const;

private:
	std::shared_ptr<ReplySlot> fSlot;
	mutable std::mutex fMutex;
	bool fFulfilled = false;
};

}  // namespace BPrivate

#endif
