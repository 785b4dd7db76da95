// Where the reply to a message sent synchronously arrives: the sender waits on it until a reply
// fills it. Internal to the application kit; see ReplyPromise.h for who fills it.
#ifndef REPLY_SLOT_H
#define REPLY_SLOT_H

#include <Message.h>

#include <condition_variable>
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

}  // namespace BPrivate

#endif
