// Where the reply to a message sent synchronously arrives. The sender waits on the slot; every
// copy of the sent message shares one promise to fill it, and when the last copy goes without a
// reply the promise fills it with B_NO_REPLY, so the sender never waits for a message that no
// longer exists. Internal to the application kit.
#ifndef _BE_REPLY_SLOT_H
#define _BE_REPLY_SLOT_H

#include <Message.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace BPrivate {

class ReplySlot {
public:
	// B_OK, or B_DUPLICATE_REPLY when the slot holds a reply already.
	status_t Fill(const BMessage& reply);
	// B_OK with *reply set, or B_TIMED_OUT.
	status_t Wait(bigtime_t timeout, BMessage* reply);

private:
	std::mutex fMutex;
	std::condition_variable fFilled;
	bool fHasReply = false;
	BMessage fReply;
};

class ReplyPromise {
public:
	explicit ReplyPromise(std::shared_ptr<ReplySlot> slot) : fSlot(std::move(slot)) {}
	~ReplyPromise();

	ReplyPromise(const ReplyPromise&) = delete;
	ReplyPromise& operator=(const ReplyPromise&) = delete;

	status_t Fulfil(const BMessage& reply);
	bool IsFulfilled() const;

private:
	std::shared_ptr<ReplySlot> fSlot;
	mutable std::mutex fMutex;
	bool fFulfilled = false;
};

}  // namespace BPrivate

#endif
