// RunnerSchedule: the timer thread behind every BMessageRunner. It holds the active runners by
// token, sends each one's message when it is due, and ends a runner when its count is used up or
// its target has gone. The thread starts with the first runner and ends when none is left.
// Internal to the application kit.
#ifndef RUNNER_SCHEDULE_H
#define RUNNER_SCHEDULE_H

#include <Message.h>
#include <Messenger.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace BPrivate {

class RunnerSchedule {
public:
	// The process's one schedule.
	static RunnerSchedule& Default();

	// A new runner; its token (above 0), or a negative status (B_NO_MEMORY, B_NO_MORE_THREADS).
	// The caller has checked the arguments.
	int32 Add(const BMessenger& target, const BMessage& message, bigtime_t interval,
		int32 count);
	// Once this returns, nothing more is sent for token.
	void Remove(int32 token);
	// B_BAD_VALUE for a token that has ended.
	status_t SetInterval(int32 token, bigtime_t interval);
	status_t SetCount(int32 token, int32 count);
	status_t GetInfo(int32 token, bigtime_t* interval, int32* count);

private:
	struct Runner {
		BMessenger target;
		BMessage message;
		bigtime_t interval = 0;
		int32 count = -1;
		bigtime_t next = 0;
	};

	RunnerSchedule() = default;
	void Main();
	// Sends what is due at now; the earliest time still ahead, or B_INFINITE_TIMEOUT.
	bigtime_t SendDue(bigtime_t now);
	void Changed();

	std::mutex fLock;
	std::condition_variable fWake;
	uint64 fChanges = 0;
	std::map<int32, Runner> fRunners;
	int32 fNextToken = 1;
	std::thread fThread;
	bool fThreadRunning = false;
};

}  // namespace BPrivate

#endif
