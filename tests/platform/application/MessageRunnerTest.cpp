// BMessageRunner: messages at an interval, a count, changes while running, targets that go away,
// and the one timer thread that serves every runner.
#include <Handler.h>
#include <Looper.h>
#include <MessageRunner.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dirent.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32 kTick = 'Tick';

// Waits (with a generous limit, so that a fault fails instead of hanging) for a condition that
// another thread makes true.
template<typename Predicate>
bool WaitFor(Predicate predicate)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!predicate()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// Records when each tick arrived and which runner ("n") sent it.
class TickLooper : public BLooper {
public:
	TickLooper() : BLooper("ticks") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kTick) {
			BLooper::MessageReceived(message);
			return;
		}
		int32 n = -1;
		message->FindInt32("n", &n);
		std::lock_guard guard(fMutex);
		fTimes.push_back(system_time());
		fSenders.push_back(n);
	}

	size_t Count()
	{
		std::lock_guard guard(fMutex);
		return fTimes.size();
	}
	std::vector<bigtime_t> Times()
	{
		std::lock_guard guard(fMutex);
		return fTimes;
	}
	std::vector<int32> Senders()
	{
		std::lock_guard guard(fMutex);
		return fSenders;
	}

private:
	std::mutex fMutex;
	std::vector<bigtime_t> fTimes;
	std::vector<int32> fSenders;
};

// A running tick looper, quit at the end of the test unless the test quit it first.
class MessageRunnerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fLooper = new TickLooper;
		ASSERT_GT(fLooper->Run(), 0);
	}

	void TearDown() override
	{
		if (fLooper != nullptr && fLooper->Lock())
			fLooper->Quit();
	}

	BMessenger Target() const { return BMessenger(fLooper); }

	TickLooper* fLooper = nullptr;
	BMessage fTick{kTick};
};

int CountThreads()
{
	int count = 0;
	if (DIR* tasks = opendir("/proc/self/task")) {
		while (dirent* entry = readdir(tasks))
			count += entry->d_name[0] != '.';
		closedir(tasks);
	}
	return count;
}

}  // namespace

TEST_F(MessageRunnerTest, SendsItsCountOfMessagesAnIntervalApartAndThenEnds)
{
	const bigtime_t start = system_time();
	BMessageRunner runner(Target(), &fTick, 20000, 3);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	ASSERT_TRUE(WaitFor([&] { return fLooper->Count() >= 3; }));
	EXPECT_TRUE(WaitFor([&] { return runner.GetInfo(nullptr, nullptr) == B_BAD_VALUE; }))
		<< "a runner that has sent its count has ended";

	const std::vector<bigtime_t> times = fLooper->Times();
	// The k-th message is sent k intervals after the start at the earliest (it may be handled
	// later, and so closer to the next one, on a busy machine).
	for (size_t i = 0; i < times.size(); i++)
		EXPECT_GE(times[i] - start, bigtime_t(i + 1) * 20000) << "message " << i;
	// One more interval and more: nothing else comes.
	std::this_thread::sleep_for(std::chrono::milliseconds(80));
	EXPECT_EQ(fLooper->Count(), 3u);
	EXPECT_EQ(runner.SetCount(2), B_BAD_VALUE);
	EXPECT_EQ(runner.SetInterval(1000), B_BAD_VALUE);
}

TEST_F(MessageRunnerTest, RefusesWhatItCannotRun)
{
	struct Case {
		const char* what;
		bool message;
		bigtime_t interval;
		int32 count;
		bool validTarget;
	};
	const Case cases[] = {
		{"no message", false, 1000, -1, true},
		{"an interval of 0", true, 0, -1, true},
		{"a negative interval", true, -5, -1, true},
		{"a count of 0", true, 1000, 0, true},
		{"a count below -1", true, 1000, -2, true},
		{"an invalid target", true, 1000, -1, false},
	};
	for (const Case& c : cases) {
		BMessageRunner runner(c.validTarget ? Target() : BMessenger(), c.message ? &fTick : nullptr,
			c.interval, c.count);
		EXPECT_EQ(runner.InitCheck(), B_BAD_VALUE) << c.what;
		EXPECT_EQ(runner.GetInfo(nullptr, nullptr), B_BAD_VALUE) << c.what;
		EXPECT_EQ(runner.SetInterval(1000), B_BAD_VALUE) << c.what;
	}
}

TEST_F(MessageRunnerTest, ReportsAndChangesItsIntervalAndCount)
{
	BMessageRunner runner(Target(), &fTick, 10000000);
	ASSERT_EQ(runner.InitCheck(), B_OK);
	bigtime_t interval = 0;
	int32 count = 0;
	ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, 10000000);
	EXPECT_EQ(count, -1) << "no limit";

	EXPECT_EQ(runner.SetCount(0), B_BAD_VALUE);
	EXPECT_EQ(runner.SetInterval(0), B_BAD_VALUE);
	ASSERT_EQ(runner.SetCount(2), B_OK);
	// Ten seconds to go; a shorter interval takes effect at once.
	ASSERT_EQ(runner.SetInterval(5000), B_OK);
	ASSERT_EQ(runner.GetInfo(&interval, &count), B_OK);
	EXPECT_EQ(interval, 5000);
	EXPECT_TRUE(WaitFor([&] { return fLooper->Count() >= 2; }));
	EXPECT_TRUE(WaitFor([&] { return runner.GetInfo(nullptr, nullptr) == B_BAD_VALUE; }));
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_EQ(fLooper->Count(), 2u) << "the new count, not the old unlimited one";
}

TEST_F(MessageRunnerTest, NothingIsSentOnceTheRunnerIsDeleted)
{
	auto* runner = new BMessageRunner(Target(), &fTick, 2000);
	ASSERT_TRUE(WaitFor([&] { return fLooper->Count() >= 2; }));
	delete runner;
	// The looper handles its queue in order: once it has answered this, every tick queued
	// before the deletion has been counted.
	BMessage sync('Sync');
	BMessage reply;
	ASSERT_EQ(BMessenger(fLooper).SendMessage(&sync, &reply), B_OK);
	const size_t sent = fLooper->Count();
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_EQ(fLooper->Count(), sent);
}

TEST_F(MessageRunnerTest, ATargetThatGoesAwayEndsItsRunner)
{
	// A handler of the looper as the target, and the looper itself.
	auto* handler = new BHandler("gone");
	ASSERT_TRUE(fLooper->Lock());
	fLooper->AddHandler(handler);
	fLooper->Unlock();
	BMessageRunner toHandler(BMessenger(handler), &fTick, 2000);
	BMessageRunner toLooper(Target(), &fTick, 2000);
	ASSERT_EQ(toHandler.InitCheck(), B_OK);
	ASSERT_EQ(toLooper.InitCheck(), B_OK);

	ASSERT_TRUE(fLooper->Lock());
	fLooper->RemoveHandler(handler);
	fLooper->Unlock();
	delete handler;
	EXPECT_TRUE(WaitFor([&] { return toHandler.GetInfo(nullptr, nullptr) == B_BAD_VALUE; }));
	EXPECT_EQ(toLooper.GetInfo(nullptr, nullptr), B_OK) << "its looper's runner goes on";

	ASSERT_TRUE(fLooper->Lock());
	fLooper->Quit();
	fLooper = nullptr;
	EXPECT_TRUE(WaitFor([&] { return toLooper.GetInfo(nullptr, nullptr) == B_BAD_VALUE; }));
}

TEST_F(MessageRunnerTest, OneThreadServesEveryRunnerAndEndsWithTheLast)
{
	// (A timer thread of an earlier test in this process, still finishing, only adds to before.)
	const int before = CountThreads();
	std::vector<std::unique_ptr<BMessageRunner>> runners;
	for (int32 i = 0; i < 20; i++) {
		BMessage tick(kTick);
		tick.AddInt32("n", i);
		runners.push_back(std::make_unique<BMessageRunner>(Target(), &tick, 3000 + i * 100));
		ASSERT_EQ(runners.back()->InitCheck(), B_OK);
	}
	EXPECT_LE(CountThreads(), before + 1);
	ASSERT_TRUE(WaitFor([&] {
		std::vector<bool> heard(20, false);
		for (int32 n : fLooper->Senders()) {
			if (n >= 0 && n < 20)
				heard[size_t(n)] = true;
		}
		return std::find(heard.begin(), heard.end(), false) == heard.end();
	})) << "every runner sends";
	EXPECT_LE(CountThreads(), before + 1);
	runners.clear();
	EXPECT_TRUE(WaitFor([&] { return CountThreads() <= before; }))
		<< "the timer thread ends when no runner is left";
}
