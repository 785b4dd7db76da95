#include <Application.h>
#include <Looper.h>
#include <Messenger.h>

#include "ThreadWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

constexpr uint32 kAsk = 'Ask ';
constexpr uint32 kIgnore = 'Ignr';
constexpr uint32 kHold = 'Hold';
constexpr uint32 kAskSelf = 'Self';
constexpr uint32 kAnswer = 'Answ';

// Answers kAsk with kAnswer carrying "value" + 1, ignores kIgnore, holds the dispatch on kHold
// until released, and on kAskSelf tries to send itself a message synchronously.
class Answerer : public BLooper {
public:
	Answerer() : BLooper("answerer") {}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kAsk: {
				int32 value = 0;
				message->FindInt32("value", &value);
				EXPECT_TRUE(message->WasDelivered());
				BMessage answer(kAnswer);
				answer.AddInt32("value", value + 1);
				fFirstReply = message->SendReply(&answer);
				fSecondReply = message->SendReply(&answer);
				break;
			}
			case kHold: {
				std::unique_lock<std::mutex> guard(fMutex);
				fHolding = true;
				fChanged.notify_all();
				fChanged.wait(guard, [this] { return fReleased; });
				break;
			}
			case kAskSelf: {
				BMessage reply;
				BMessage ask(kAsk);
				fSelfStatus = BMessenger(this).SendMessage(&ask, &reply);
				break;
			}
			case kIgnore:
				break;
			default:
				BLooper::MessageReceived(message);
		}
	}

	void WaitUntilHolding()
	{
		std::unique_lock<std::mutex> guard(fMutex);
		fChanged.wait(guard, [this] { return fHolding; });
	}
	void Release()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fReleased = true;
		fChanged.notify_all();
	}

	std::atomic<status_t> fFirstReply{B_ERROR};
	std::atomic<status_t> fSecondReply{B_ERROR};
	std::atomic<status_t> fSelfStatus{B_ERROR};

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fHolding = false;
	bool fReleased = false;
};

// Keeps the replies that reach it.
class ReplyCatcher : public BLooper {
public:
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kAnswer) {
			EXPECT_TRUE(message->IsReply());
			message->FindInt32("value", &fValue);
			fCount++;
		}
	}
	std::atomic<int> fCount{0};
	int32 fValue = 0;
};

void QuitLooper(BLooper* looper)
{
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

}  // namespace

TEST(Reply, SynchronousSendWaitsForTheReply)
{
	auto* answerer = new Answerer;
	ASSERT_GT(answerer->Run(), 0);
	BMessenger messenger(answerer);

	BMessage ask(kAsk);
	ask.AddInt32("value", 41);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.what, kAnswer);
	EXPECT_TRUE(reply.IsReply());
	int32 value = 0;
	EXPECT_EQ(reply.FindInt32("value", &value), B_OK);
	EXPECT_EQ(value, 42);

	// Unanswered: the message's end answers B_NO_REPLY.
	BMessage ignored(kIgnore);
	ASSERT_EQ(messenger.SendMessage(&ignored, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
	// The kAsk dispatch has ended by now (the sender woke at its first reply, before it).
	EXPECT_EQ(answerer->fFirstReply, B_OK);
	EXPECT_EQ(answerer->fSecondReply, B_DUPLICATE_REPLY);

	// Understood by nobody: the end of the handler chain says so.
	BMessage unknown('Unkn');
	ASSERT_EQ(messenger.SendMessage(&unknown, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
	EXPECT_TRUE(reply.IsReply());

	// Waiting could never end: from the looper's own thread, or holding its lock.
	ASSERT_EQ(answerer->PostMessage(kAskSelf), B_OK);
	ASSERT_EQ(messenger.SendMessage(&ignored, &reply), B_OK);  // the kAskSelf dispatch is over
	EXPECT_EQ(answerer->fSelfStatus, B_MESSAGE_TO_SELF);
	ASSERT_TRUE(answerer->Lock());
	EXPECT_EQ(messenger.SendMessage(&ask, &reply), B_WOULD_BLOCK);
	answerer->Unlock();

	// A reply that does not come in time.
	ASSERT_EQ(answerer->PostMessage(kHold), B_OK);
	answerer->WaitUntilHolding();
	EXPECT_EQ(messenger.SendMessage(&ask, &reply, B_INFINITE_TIMEOUT, 20000), B_TIMED_OUT);
	answerer->Release();

	EXPECT_EQ(messenger.SendMessage(&ask, (BMessage*)nullptr), B_BAD_VALUE);
	QuitLooper(answerer);
	EXPECT_EQ(messenger.SendMessage(&ask, &reply), B_BAD_PORT_ID);
}

TEST(Reply, TimeoutsTooLongForTheClockStillWait)
{
	// Millennia: further than a deadline on the steady clock can reach.
	constexpr bigtime_t kMillennia = bigtime_t(1) << 60;
	auto* answerer = new Answerer;
	ASSERT_GT(answerer->Run(), 0);
	BMessenger messenger(answerer);

	// For the lock: another thread holds it.
	ASSERT_TRUE(answerer->Lock());
	std::atomic<status_t> locked{1};
	BlockingPoint locking;
	std::thread locker([&] {
		locking.Pass();
		locked = answerer->LockWithTimeout(kMillennia);
		if (locked == B_OK)
			answerer->Unlock();
	});
	EXPECT_TRUE(locking.WaitUntilBlocked()) << "gave up at once";
	// Still waiting a while later: the deadline did not wrap round to a near one.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(locked, 1) << "gave up";
	answerer->Unlock();
	locker.join();
	EXPECT_EQ(locked, B_OK);

	// For a reply: the answerer is busy.
	ASSERT_EQ(answerer->PostMessage(kHold), B_OK);
	answerer->WaitUntilHolding();
	std::atomic<status_t> sent{1};
	BMessage reply;
	BlockingPoint sending;
	std::thread sender([&] {
		BMessage ask(kAsk);
		ask.AddInt32("value", 1);
		sending.Pass();
		sent = messenger.SendMessage(&ask, &reply, B_INFINITE_TIMEOUT, kMillennia);
	});
	EXPECT_TRUE(sending.WaitUntilBlocked()) << "gave up at once";
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(sent, 1) << "gave up";
	answerer->Release();
	sender.join();
	EXPECT_EQ(sent, B_OK);
	EXPECT_EQ(reply.what, kAnswer);
	QuitLooper(answerer);
}

TEST(Reply, AQuittingLooperAnswersWhatItStillHeld)
{
	auto* answerer = new Answerer;
	ASSERT_GT(answerer->Run(), 0);
	BMessenger messenger(answerer);
	ASSERT_TRUE(answerer->Lock());
	std::atomic<uint32> what{0};
	std::thread sender([&] {
		BMessage ask(kAsk);
		BMessage reply;
		if (messenger.SendMessage(&ask, &reply) == B_OK)
			what = reply.what;
	});
	// The message waits in the queue while the lock is held; quitting deletes it unanswered.
	while (!answerer->IsMessageWaiting())
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	answerer->Quit();
	sender.join();
	EXPECT_EQ(what, uint32(B_NO_REPLY));
}

TEST(Reply, AsynchronousRepliesGoToTheReplyHandlerOrTheApplication)
{
	auto* answerer = new Answerer;
	auto* catcher = new ReplyCatcher;
	ASSERT_GT(answerer->Run(), 0);
	ASSERT_GT(catcher->Run(), 0);

	BMessage ask(kAsk);
	ask.AddInt32("value", 1);
	ASSERT_EQ(answerer->PostMessage(&ask, answerer, catcher), B_OK);
	for (int i = 0; i < 20000 && catcher->fCount == 0; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_EQ(catcher->fCount, 1);
	EXPECT_EQ(catcher->fValue, 2);
	// A synchronous round trip: when it returns, the answerer's kAsk dispatch has ended.
	BMessage sync(kIgnore);
	BMessage reply;
	ASSERT_EQ(BMessenger(answerer).SendMessage(&sync, &reply), B_OK);
	EXPECT_EQ(answerer->fFirstReply, B_OK);
	EXPECT_EQ(answerer->fSecondReply, B_DUPLICATE_REPLY);
	EXPECT_EQ(catcher->fCount, 1);

	// Without a reply handler the reply goes to be_app; without an application, nowhere.
	ASSERT_EQ(BMessenger(answerer).SendMessage(&ask), B_OK);
	ASSERT_EQ(BMessenger(answerer).SendMessage(&sync, &reply), B_OK);
	EXPECT_EQ(answerer->fFirstReply, B_BAD_REPLY);

	// A message that was never delivered cannot be answered.
	BMessage local(kAsk);
	EXPECT_FALSE(local.WasDelivered());
	EXPECT_EQ(local.SendReply(kAnswer), B_BAD_REPLY);
	EXPECT_FALSE(local.ReturnAddress().IsValid());
	EXPECT_EQ(local.SendReply((BMessage*)nullptr), B_BAD_VALUE);

	QuitLooper(answerer);
	QuitLooper(catcher);
}

TEST(Reply, RepliesWithoutAHandlerReachTheApplication)
{
	class App : public BApplication {
	public:
		App() : BApplication("application/x-Frameloom-test") {}
		void ReadyToRun() override
		{
			fAnswerer = new Answerer;
			fAnswerer->Run();
			BMessage ask(kAsk);
			ask.AddInt32("value", 9);
			BMessenger(fAnswerer).SendMessage(&ask);
		}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == kAnswer) {
				fReplyWasReply = message->IsReply();
				message->FindInt32("value", &fValue);
				PostMessage(B_QUIT_REQUESTED);
				return;
			}
			BApplication::MessageReceived(message);
		}
		Answerer* fAnswerer = nullptr;
		bool fReplyWasReply = false;
		int32 fValue = 0;
	};
	App app;
	app.Run();
	EXPECT_TRUE(app.fReplyWasReply);
	EXPECT_EQ(app.fValue, 10);
	ASSERT_TRUE(app.fAnswerer->Lock());
	app.fAnswerer->Quit();
}
