/*
 * Checks arguments and forwards each call to the process-wide RunnerSchedule under the token that
 * Add returned. A runner that failed to start keeps the token -1, so later calls are refused here
 * without reaching the schedule.
 */
#include <MessageRunner.h>

#include <Message.h>

#include "RunnerSchedule.h"

using BPrivate::RunnerSchedule;

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
	int32 count)
{
	if (message == nullptr || interval <= 0 || count == 0 || count < -1 || !target.IsValid()) {
		fStatus = B_BAD_VALUE;
		return;
	}
	const int32 token = RunnerSchedule::Default().Add(target, *message, interval, count);
	// Add reports failure as a negative status in place of a token.
	if (token < 0) {
		fStatus = token;
		return;
	}
	fToken = token;
	fStatus = B_OK;
}

BMessageRunner::~BMessageRunner()
{
	// Without a token nothing was scheduled, so there is nothing to remove.
	if (fToken > 0)
		RunnerSchedule::Default().Remove(fToken);
}

status_t BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fToken <= 0 || interval <= 0)
		return B_BAD_VALUE;
	return RunnerSchedule::Default().SetInterval(fToken, interval);
}

status_t BMessageRunner::SetCount(int32 count)
{
	if (fToken <= 0 || count == 0 || count < -1)
		return B_BAD_VALUE;
	return RunnerSchedule::Default().SetCount(fToken, count);
}

status_t BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fToken <= 0)
		return B_BAD_VALUE;
	return RunnerSchedule::Default().GetInfo(fToken, interval, count);
}
