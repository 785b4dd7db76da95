/*
 * Checks that BLocker nests on its owning thread, keeps other threads out until the last level is
 * released, and honours timeouts, and that BAutolock ties a lock to a scope. The threaded tests
 * use latches, blocking points and joins to order their steps, so that each check meets a known
 * lock state.
 */
#include <Autolock.h>
#include <Locker.h>

#include "ThreadWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace {

TEST(Locker, NestsOnOneThread)
{
	BLocker locker("nest");
	EXPECT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.Lock());
	EXPECT_EQ(locker.CountLocks(), 2);
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), -1);
}

TEST(Locker, BlocksOtherThreadUntilFullyReleased)
{
	BLocker locker;
	locker.Lock();
	// Two levels, so that the first Unlock() below leaves one still held.
	locker.Lock();
	std::latch tried(1), halfReleased(1);
	BlockingPoint locking;
	std::atomic<bool> acquired = false;
	std::thread other([&] {
		EXPECT_FALSE(locker.IsLocked());
		EXPECT_EQ(locker.LockWithTimeout(0), B_TIMED_OUT);
		EXPECT_EQ(locker.LockWithTimeout(20000), B_TIMED_OUT);
		tried.count_down();
		// Waits until one level is released, so the Lock() below meets a lock that is held only
		// once.
		halfReleased.wait();
		locking.Pass();
		locker.Lock();
		acquired = true;
		EXPECT_TRUE(locker.IsLocked());
		locker.Unlock();
	});
	tried.wait();
	locker.Unlock();
	halfReleased.count_down();
	EXPECT_TRUE(locking.WaitUntilBlocked()) << "Lock() did not wait for the level still held";
	EXPECT_FALSE(acquired);
	locker.Unlock();
	other.join();
	EXPECT_TRUE(acquired);
}

TEST(Locker, ATimeoutTooLongForTheClockStillWaits)
{
	// Millennia: further than a deadline on the steady clock can reach.
	for (bigtime_t timeout : {bigtime_t(1) << 60, bigtime_t(B_INFINITE_TIMEOUT - 1)}) {
		BLocker locker;
		locker.Lock();
		// 1 marks "no result yet": B_OK is 0 and failures are negative, so neither can be mistaken
		// for it.
		std::atomic<status_t> result{1};
		BlockingPoint waiting;
		std::thread other([&] {
			waiting.Pass();
			result = locker.LockWithTimeout(timeout);
			// Unlocks only what it acquired; a timed-out wait owns nothing.
			if (result == B_OK)
				locker.Unlock();
		});
		EXPECT_TRUE(waiting.WaitUntilBlocked()) << "gave up at once, timeout " << timeout;
		// Still waiting a while later: the deadline did not wrap round to a near one.
		snooze(50000);
		EXPECT_EQ(result, 1) << "gave up, timeout " << timeout;
		locker.Unlock();
		other.join();
		EXPECT_EQ(result, B_OK) << "timeout " << timeout;
	}
}

TEST(Locker, UnlockByNonOwnerChangesNothing)
{
	BLocker locker;
	locker.Lock();
	// Joined at once, so the foreign Unlock() has finished before the state is checked.
	std::thread([&] { locker.Unlock(); }).join();
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.CountLocks(), 1);
	locker.Unlock();
}

TEST(Autolock, HoldsForScopeAndReleasesEarly)
{
	BLocker locker;
	{
		BAutolock lock(locker);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(locker.IsLocked());
		// Released before the scope ends; the next block then locks the same locker afresh through
		// the pointer constructor.
		lock.Unlock();
		EXPECT_FALSE(locker.IsLocked());
	}
	{
		BAutolock lock(&locker);
		EXPECT_TRUE(locker.IsLocked());
	}
	EXPECT_FALSE(locker.IsLocked());
	// A null locker is accepted and simply counts as not locked.
	BAutolock none(static_cast<BLocker*>(nullptr));
	EXPECT_FALSE(none.IsLocked());
}

}  // namespace
