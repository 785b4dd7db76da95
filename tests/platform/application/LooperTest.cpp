#include <Autolock.h>
#include <Looper.h>
#include <Messenger.h>

#include "ThreadWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr uint32 kRecord = 'Rcrd';
constexpr uint32 kBlock = 'Blck';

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

// Records every kRecord message's "sender" and "seq"; kBlock holds the dispatch until released.
// Reports its own deletion through deleted.
class RecordingLooper : public BLooper {
public:
	explicit RecordingLooper(std::atomic<bool>* deleted = nullptr, bool agreeToQuit = true)
		: BLooper("recorder"), fDeleted(deleted), fAgreeToQuit(agreeToQuit) {}
	~RecordingLooper() override
	{
		if (fDeleted != nullptr)
			*fDeleted = true;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kBlock) {
			std::unique_lock<std::mutex> guard(fMutex);
			fBlocked = true;
			fChanged.notify_all();
			fChanged.wait(guard, [this] { return fReleased; });
			return;
		}
		if (message->what != kRecord) {
			BLooper::MessageReceived(message);
			return;
		}
		int32 sender = -1;
		int32 seq = -1;
		message->FindInt32("sender", &sender);
		message->FindInt32("seq", &seq);
		EXPECT_TRUE(IsLocked()) << "a dispatch runs with the looper locked";
		std::lock_guard<std::mutex> guard(fMutex);
		fReceived.push_back({sender, seq});
	}

	bool QuitRequested() override { return fAgreeToQuit; }

	size_t CountReceived()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fReceived.size();
	}
	std::vector<std::pair<int32, int32>> Received()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fReceived;
	}
	void WaitUntilBlocked()
	{
		std::unique_lock<std::mutex> guard(fMutex);
		fChanged.wait(guard, [this] { return fBlocked; });
	}
	void Release()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fReleased = true;
		fChanged.notify_all();
	}

private:
	std::atomic<bool>* fDeleted;
	bool fAgreeToQuit;
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fBlocked = false;
	bool fReleased = false;
	std::vector<std::pair<int32, int32>> fReceived;
};

BMessage Record(int32 sender, int32 seq)
{
	BMessage message(kRecord);
	message.AddInt32("sender", sender);
	message.AddInt32("seq", seq);
	return message;
}

// Quits a looper from the test thread, as its owner would.
void QuitLooper(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

}  // namespace

TEST(Looper, MessagesFromSeveralThreadsArriveInOrderPerSender)
{
	auto* looper = new RecordingLooper;
	ASSERT_GT(looper->Run(), 0);
	constexpr int kSenders = 6;
	constexpr int kPerSender = 3000;
	std::vector<std::thread> senders;
	for (int s = 0; s < kSenders; s++) {
		senders.emplace_back([looper, s] {
			BMessenger messenger(looper);
			for (int i = 0; i < kPerSender; i++) {
				BMessage message = Record(s, i);
				// Half through the looper, half through a messenger: both keep order.
				ASSERT_EQ(i % 2 ? looper->PostMessage(&message) : messenger.SendMessage(&message),
					B_OK);
			}
		});
	}
	for (std::thread& sender : senders)
		sender.join();
	ASSERT_TRUE(WaitFor([&] { return looper->CountReceived() == kSenders * kPerSender; }));
	std::map<int32, int32> next;
	for (const auto& [sender, seq] : looper->Received()) {
		ASSERT_EQ(seq, next[sender]) << "sender " << sender;
		next[sender]++;
	}
	EXPECT_EQ(next.size(), size_t(kSenders));
	QuitLooper(looper);
}

TEST(Looper, LocksNestAndBlockOtherThreads)
{
	auto* looper = new RecordingLooper;
	ASSERT_GT(looper->Run(), 0);
	EXPECT_FALSE(looper->IsLocked());
	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));

	auto tryFromOtherThread = [looper](bigtime_t timeout) {
		status_t status = B_ERROR;
		bool lockedThere = true;
		std::thread other([&] {
			lockedThere = looper->IsLocked();
			status = looper->LockWithTimeout(timeout);
			if (status == B_OK)
				looper->Unlock();
		});
		other.join();
		EXPECT_FALSE(lockedThere);
		return status;
	};
	EXPECT_EQ(tryFromOtherThread(20000), B_TIMED_OUT);
	EXPECT_EQ(tryFromOtherThread(0), B_TIMED_OUT);
	looper->Unlock();
	EXPECT_EQ(tryFromOtherThread(20000), B_TIMED_OUT) << "one level is still held";
	looper->Unlock();
	EXPECT_FALSE(looper->IsLocked());
	EXPECT_EQ(tryFromOtherThread(20000), B_OK);

	// BAutolock works on a looper.
	{
		BAutolock lock(looper);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_TRUE(looper->IsLocked());
	}
	EXPECT_FALSE(looper->IsLocked());
	QuitLooper(looper);
}

TEST(Looper, HoldingTheLockMakesTheQueueFillAndADispatchHoldsTheLock)
{
	auto* looper = new RecordingLooper;
	ASSERT_GT(looper->Run(), 0);

	ASSERT_TRUE(looper->Lock());
	for (int i = 0; i < 5; i++) {
		BMessage message = Record(0, i);
		ASSERT_EQ(looper->PostMessage(&message), B_OK);
	}
	// The first post woke the looper's thread (or it had not yet looked at its queue), and the
	// posts hold nothing any more: where it sleeps now, it waits for the lock.
	EXPECT_TRUE(WaitUntilAsleep(looper->Thread()));
	EXPECT_EQ(looper->CountReceived(), 0u) << "the looper's thread waits for the lock";
	EXPECT_TRUE(looper->IsMessageWaiting());
	looper->Unlock();
	ASSERT_TRUE(WaitFor([&] { return looper->CountReceived() == 5; }));

	// While a dispatch runs, another thread's Lock() waits until it ends.
	ASSERT_EQ(looper->PostMessage(kBlock), B_OK);
	looper->WaitUntilBlocked();
	EXPECT_EQ(looper->LockWithTimeout(20000), B_TIMED_OUT);
	std::atomic<bool> locked{false};
	BlockingPoint locking;
	std::thread waiter([&] {
		locking.Pass();
		if (looper->Lock()) {
			locked = true;
			looper->Unlock();
		}
	});
	EXPECT_TRUE(locking.WaitUntilBlocked()) << "Lock() did not wait for the dispatch";
	EXPECT_FALSE(locked);
	looper->Release();
	waiter.join();
	EXPECT_TRUE(locked);
	QuitLooper(looper);
}

TEST(Looper, QuitEndsTheThreadAndDeletesTheLooper)
{
	struct Case {
		const char* how;
		bool agreeToQuit;
		bool expectDeleted;
	};
	const Case cases[] = {
		{"B_QUIT_REQUESTED accepted on its own thread", true, true},
		{"B_QUIT_REQUESTED refused", false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.how);
		std::atomic<bool> deleted{false};
		auto* looper = new RecordingLooper(&deleted, c.agreeToQuit);
		BMessenger messenger(looper);
		ASSERT_GT(looper->Run(), 0);
		ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
		if (c.expectDeleted) {
			ASSERT_TRUE(WaitFor([&] { return deleted.load(); }));
			EXPECT_FALSE(messenger.IsValid());
			EXPECT_EQ(messenger.SendMessage(kRecord), B_BAD_PORT_ID);
			EXPECT_FALSE(messenger.LockTarget());
		} else {
			BMessage message = Record(1, 1);
			ASSERT_EQ(looper->PostMessage(&message), B_OK);
			ASSERT_TRUE(WaitFor([&] { return looper->CountReceived() == 1; }));
			EXPECT_FALSE(deleted);
			QuitLooper(looper);
			EXPECT_TRUE(deleted);
		}
	}

	// From another thread: the caller need not hold the lock, and a message still queued is
	// deleted with the looper.
	std::atomic<bool> deleted{false};
	auto* looper = new RecordingLooper(&deleted);
	const thread_id thread = looper->Run();
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);
	ASSERT_TRUE(looper->Lock());
	looper->PostMessage(kRecord);
	looper->Unlock();
	std::thread([looper] { looper->Quit(); }).join();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(BLooper::LooperForThread(thread), nullptr);

	// A looper that never ran is deleted at once.
	deleted = false;
	looper = new RecordingLooper(&deleted);
	looper->Quit();
	EXPECT_TRUE(deleted);
}

TEST(Looper, ALooperMayQuitBeforeAnotherThreadsRunReturns)
{
	// The constructing thread has let go of the lock, and another thread runs the looper: its
	// thread may dispatch, quit and delete the looper before Run() has returned.
	for (int round = 0; round < 200; round++) {
		std::atomic<bool> deleted{false};
		auto* looper = new RecordingLooper(&deleted);
		looper->Unlock();
		ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
		thread_id thread = -1;
		std::thread([&] { thread = looper->Run(); }).join();
		EXPECT_GT(thread, 0);
		ASSERT_TRUE(WaitFor([&] { return deleted.load(); }));
	}
}

TEST(Looper, AThreadWaitingForTheLockOfAQuittingLooperWakesAndFails)
{
	auto* looper = new RecordingLooper;
	ASSERT_GT(looper->Run(), 0);
	BMessenger messenger(looper);
	ASSERT_TRUE(looper->Lock());
	std::atomic<int> result{-1};
	BlockingPoint locking;
	std::thread waiter([&] {
		locking.Pass();
		result = messenger.LockTarget() ? 1 : 0;
	});
	// Waiting already when the looper quits, not coming to a looper that is gone.
	EXPECT_TRUE(locking.WaitUntilBlocked());
	EXPECT_EQ(result, -1);
	looper->Quit();
	waiter.join();
	EXPECT_EQ(result, 0);
}

namespace {

// A looper whose destructor stops until the test has looked at it: the time in which a subclass's
// destructor runs and the looper is not yet gone.
class SlowlyDeletedLooper : public BLooper {
public:
	~SlowlyDeletedLooper() override
	{
		std::unique_lock<std::mutex> guard(fMutex);
		fInDestructor = true;
		fChanged.notify_all();
		fChanged.wait_for(guard, std::chrono::seconds(20), [this] { return fMayGo; });
	}
	void WaitUntilInDestructor()
	{
		std::unique_lock<std::mutex> guard(fMutex);
		fChanged.wait(guard, [this] { return fInDestructor; });
	}
	void LetGo()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fMayGo = true;
		fChanged.notify_all();
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fInDestructor = false;
	bool fMayGo = false;
};

}  // namespace

TEST(Looper, AMessengerToAQuittingLooperIsInvalidAtOnce)
{
	for (const bool quitByOwnThread : {true, false}) {
		SCOPED_TRACE(quitByOwnThread ? "B_QUIT_REQUESTED on its own thread" : "Quit() elsewhere");
		auto* looper = new SlowlyDeletedLooper;
		ASSERT_GT(looper->Run(), 0);
		BMessenger messenger(looper);
		ASSERT_TRUE(messenger.IsValid());
		std::thread quitter;
		if (quitByOwnThread) {
			ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
		} else {
			quitter = std::thread([looper] {
				if (looper->Lock())
					looper->Quit();
			});
		}
		// Its subclass is being destroyed: no message can reach it any more, and its messenger
		// says so, as a messenger to a deleted looper does.
		looper->WaitUntilInDestructor();
		EXPECT_FALSE(messenger.IsValid());
		EXPECT_EQ(messenger.SendMessage(kRecord), B_BAD_PORT_ID);
		looper->LetGo();
		if (quitter.joinable())
			quitter.join();
		ASSERT_TRUE(WaitFor([&] {
			BLooper* found = nullptr;
			messenger.Target(&found);
			return found == nullptr;
		}));
	}
}

namespace {

// Counts what reaches it, and passes what it does not know along the chain.
class CountingHandler : public BHandler {
public:
	explicit CountingHandler(uint32 understood) : BHandler("counter"), fUnderstood(understood) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == fUnderstood)
			fCount++;
		else
			BHandler::MessageReceived(message);
	}
	std::atomic<int> fCount{0};

private:
	uint32 fUnderstood;
};

}  // namespace

TEST(Looper, MessagesReachTheirHandlerAndTheUnderstoodNowhereAreDropped)
{
	auto* looper = new RecordingLooper;
	CountingHandler handler('Hndl');
	CountingHandler preferred('Pref');
	CountingHandler stranger('Hndl');
	looper->AddHandler(&handler);
	looper->AddHandler(&preferred);
	EXPECT_EQ(handler.Looper(), looper);
	EXPECT_EQ(handler.NextHandler(), looper);
	EXPECT_EQ(looper->CountHandlers(), 3);
	EXPECT_EQ(looper->HandlerAt(0), looper);
	EXPECT_EQ(looper->IndexOf(&preferred), 2);
	looper->SetPreferredHandler(&preferred);
	looper->SetPreferredHandler(&stranger);  // belongs to no looper: ignored
	EXPECT_EQ(looper->PreferredHandler(), &preferred);
	ASSERT_GT(looper->Run(), 0);

	EXPECT_EQ(looper->PostMessage('Hndl', &handler), B_OK);
	EXPECT_EQ(looper->PostMessage('Pref', nullptr), B_OK);
	EXPECT_EQ(looper->PostMessage('Hndl', &stranger), B_MISMATCHED_VALUES);
	EXPECT_EQ(looper->PostMessage((BMessage*)nullptr), B_BAD_VALUE);
	// Nobody understands these: the handler passes them to the looper, which drops them.
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(looper->PostMessage('Unkn', &handler), B_OK);
	EXPECT_EQ(looper->PostMessage('Unkn'), B_OK);
	BMessage last = Record(9, 0);
	EXPECT_EQ(looper->PostMessage(&last), B_OK);
	ASSERT_TRUE(WaitFor([&] { return looper->CountReceived() == 1; }));
	EXPECT_EQ(handler.fCount, 1);
	EXPECT_EQ(preferred.fCount, 1);

	// A messenger to a handler that has left fails instead of reaching it.
	BMessenger toHandler(&handler);
	EXPECT_TRUE(toHandler.IsValid());
	BLooper* targetLooper = nullptr;
	EXPECT_EQ(toHandler.Target(&targetLooper), &handler);
	EXPECT_EQ(targetLooper, looper);
	ASSERT_TRUE(looper->Lock());
	EXPECT_TRUE(looper->RemoveHandler(&handler));
	EXPECT_FALSE(looper->RemoveHandler(&handler));
	EXPECT_EQ(looper->CountHandlers(), 2);
	looper->Unlock();
	EXPECT_EQ(toHandler.SendMessage('Hndl'), B_MISMATCHED_VALUES);
	{
		CountingHandler shortLived('Hndl');
		ASSERT_TRUE(looper->Lock());
		looper->AddHandler(&shortLived);
		looper->Unlock();
		toHandler = BMessenger(&shortLived);
		ASSERT_TRUE(looper->Lock());
	}
	looper->Unlock();
	EXPECT_EQ(toHandler.SendMessage('Hndl'), B_BAD_HANDLER);
	QuitLooper(looper);
	// The handlers outlive the looper and know it.
	EXPECT_EQ(preferred.Looper(), nullptr);
}

TEST(Looper, MessengerAndHandlerBadInput)
{
	status_t status = B_OK;
	BMessenger none(nullptr, nullptr, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_FALSE(none.IsValid());
	EXPECT_EQ(none.SendMessage('abcd'), B_BAD_PORT_ID);
	EXPECT_EQ(none.SendMessage((BMessage*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(none.Target(nullptr), nullptr);
	EXPECT_EQ(none.LockTargetWithTimeout(0), B_BAD_PORT_ID);

	BHandler loose("loose");
	BMessenger toLoose(&loose, nullptr, &status);
	EXPECT_EQ(status, B_BAD_HANDLER);

	auto* a = new BLooper("a");
	auto* b = new BLooper("b");
	CountingHandler inA('x');
	a->AddHandler(&inA);
	b->AddHandler(&inA);  // already in a: nothing happens
	EXPECT_EQ(inA.Looper(), a);
	BMessenger mismatched(&inA, b, &status);
	EXPECT_EQ(status, B_MISMATCHED_VALUES);
	BMessenger matched(&inA, a, &status);
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(matched, BMessenger(&inA));
	EXPECT_NE(matched, BMessenger(a));

	// A cycle in the handler chain is refused.
	BHandler first("first");
	BHandler second("second");
	first.SetNextHandler(&second);
	second.SetNextHandler(&first);
	EXPECT_EQ(second.NextHandler(), nullptr);
	first.SetNextHandler(&first);
	EXPECT_EQ(first.NextHandler(), &second);

	// NULL names are empty names, for handlers, loopers and their threads alike.
	BHandler unnamed(nullptr);
	EXPECT_STREQ(unnamed.Name(), "");
	unnamed.SetName("named");
	unnamed.SetName(nullptr);
	EXPECT_STREQ(unnamed.Name(), "");
	auto* unnamedLooper = new BLooper(nullptr, -1000, -5);
	EXPECT_STREQ(unnamedLooper->Name(), "");
	EXPECT_GT(unnamedLooper->Run(), 0);
	EXPECT_EQ(unnamedLooper->PostMessage('abcd', &unnamed), B_MISMATCHED_VALUES);
	unnamedLooper->AddHandler(nullptr);
	EXPECT_FALSE(unnamedLooper->RemoveHandler(nullptr));
	EXPECT_FALSE(unnamedLooper->RemoveHandler(unnamedLooper)) << "a looper keeps itself";
	EXPECT_EQ(unnamedLooper->HandlerAt(-1), nullptr);
	EXPECT_EQ(unnamedLooper->HandlerAt(1), nullptr);
	EXPECT_EQ(unnamedLooper->IndexOf(nullptr), -1);
	QuitLooper(unnamedLooper);

	EXPECT_FALSE(loose.LockLooper());
	EXPECT_EQ(loose.LockLooperWithTimeout(0), B_BAD_VALUE);
	EXPECT_TRUE(inA.LockLooper());
	inA.UnlockLooper();
	const thread_id thread = a->Run();
	EXPECT_GT(thread, 0);
	EXPECT_EQ(a->Thread(), thread);
	EXPECT_LT(a->Run(), 0) << "a second Run() fails";
	a->Lock();
	a->RemoveHandler(&inA);
	a->Quit();
	b->Quit();
}

TEST(Looper, DetachedMessagesOutliveTheirDispatch)
{
	class Detacher : public BLooper {
	public:
		void MessageReceived(BMessage* message) override
		{
			if (CurrentMessage() == message)
				fKept.store(DetachCurrentMessage());
		}
		std::atomic<BMessage*> fKept{nullptr};
	};
	auto* looper = new Detacher;
	ASSERT_GT(looper->Run(), 0);
	BMessage message('Kept');
	message.AddString("text", "still here");
	ASSERT_EQ(looper->PostMessage(&message), B_OK);
	ASSERT_TRUE(WaitFor([&] { return looper->fKept.load() != nullptr; }));
	BMessage* kept = looper->fKept.load();
	QuitLooper(looper);
	const char* text = nullptr;
	ASSERT_EQ(kept->FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "still here");
	delete kept;
}
