/*
 * Checks what a BInvoker sends, where it goes, and which status comes back when the message or
 * target is missing. A Catcher looper receives on its own thread and keeps a copy, so the test
 * waits for the count to rise before reading the last message. Loopers are made with new because
 * Quit() deletes them, and a message given to SetMessage() belongs to the invoker from then on.
 */
#include <Invoker.h>
#include <Looper.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Keeps a copy of the last message it received.
class Catcher : public BLooper {
public:
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fLast = *message;
		// Raised after the copy is stored, so once WaitForCount() returns true, Last() sees that
		// message or a later one.
		fCount++;
	}
	BMessage Last()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fLast;
	}
	bool WaitForCount(int count)
	{
		// Gives up after 20000 sleeps of at least 1 ms, about 20 seconds or more.
		for (int i = 0; i < 20000 && fCount.load() < count; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		return fCount.load() >= count;
	}

	std::atomic<int> fCount{0};

private:
	std::mutex fMutex;
	BMessage fLast;
};

// An invoker that is not the first base of its object, as in a control (a view and an invoker).
class Control : public BHandler, public BInvoker {
public:
	Control() : BHandler("control") {}
};

}  // namespace

TEST(Invoker, InvokeSendsACopyWithWhenAndSource)
{
	auto* catcher = new Catcher;
	ASSERT_GT(catcher->Run(), 0);
	Control control;
	auto* message = new BMessage('Wrfl');
	message->AddInt32("kept", 5);
	ASSERT_EQ(control.SetMessage(message), B_OK);
	EXPECT_EQ(control.Message(), message);
	EXPECT_EQ(control.Command(), uint32('Wrfl'));
	ASSERT_EQ(control.SetTarget(catcher), B_OK);
	EXPECT_EQ(control.Target(), catcher);
	EXPECT_TRUE(control.IsTargetLocal());

	// Taken before the call so that "when" can be bracketed between two readings of the same
	// clock.
	const bigtime_t before = system_time();
	ASSERT_EQ(control.Invoke(), B_OK);
	ASSERT_TRUE(catcher->WaitForCount(1));
	BMessage got = catcher->Last();
	EXPECT_EQ(got.what, uint32('Wrfl'));
	int32 kept = 0;
	EXPECT_EQ(got.FindInt32("kept", &kept), B_OK);
	EXPECT_EQ(kept, 5);
	int64 when = 0;
	ASSERT_EQ(got.FindInt64("when", &when), B_OK);
	EXPECT_GE(when, before);
	EXPECT_LE(when, system_time());
	void* source = nullptr;
	ASSERT_EQ(got.FindPointer("source", &source), B_OK);
	// The source must be the address of the handler. BInvoker is the second base and lies at
	// another address, so a receiver casting that one to a handler would go wrong.
	EXPECT_EQ(source, static_cast<void*>(&control));
	EXPECT_NE(source, static_cast<void*>(static_cast<BInvoker*>(&control)));
	// The invoker's own message is unchanged, and a second invocation has one "when".
	EXPECT_FALSE(message->HasInt64("when"));
	ASSERT_EQ(control.Invoke(), B_OK);
	ASSERT_TRUE(catcher->WaitForCount(2));
	// Index 1 would be a second "when", left over if the first invocation had written into the
	// invoker's own message.
	EXPECT_FALSE(catcher->Last().HasInt64("when", 1));

	// Another message, once.
	BMessage other('Othr');
	ASSERT_EQ(control.Invoke(&other), B_OK);
	ASSERT_TRUE(catcher->WaitForCount(3));
	EXPECT_EQ(catcher->Last().what, uint32('Othr'));

	// Quit() needs the lock and deletes the catcher, leaving the invoker with a target that no
	// longer exists.
	ASSERT_TRUE(catcher->Lock());
	catcher->Quit();
	EXPECT_EQ(control.Invoke(), B_BAD_PORT_ID) << "the target is gone";
}

TEST(Invoker, TargetsAndMissingPieces)
{
	BInvoker invoker;
	EXPECT_EQ(invoker.Message(), nullptr);
	EXPECT_EQ(invoker.Command(), 0u);
	// Message and target are both missing here; the message is checked first. With a message
	// given, the missing target is reported instead.
	EXPECT_EQ(invoker.Invoke(), B_BAD_VALUE);
	BMessage message('Test');
	EXPECT_EQ(invoker.Invoke(&message), B_BAD_PORT_ID);

	// A handler that belongs to no looper cannot receive anything.
	BHandler loose;
	EXPECT_EQ(invoker.SetTarget(&loose), B_BAD_HANDLER);
	EXPECT_EQ(invoker.SetTarget(nullptr, nullptr), B_BAD_VALUE);
	auto* a = new BLooper("a");
	auto* b = new BLooper("b");
	// A looper is its own handler, so naming another looper beside it is a contradiction. None of
	// the refused calls sets a target.
	EXPECT_EQ(invoker.SetTarget(a, b), B_MISMATCHED_VALUES);
	EXPECT_FALSE(invoker.Messenger().IsValid());
	EXPECT_EQ(invoker.SetTarget(nullptr, b), B_OK);
	BLooper* looper = nullptr;
	EXPECT_EQ(invoker.Target(&looper), nullptr) << "the preferred handler";
	EXPECT_EQ(looper, b);
	EXPECT_EQ(invoker.SetTarget(BMessenger(a)), B_OK);
	// A messenger made from a looper alone names the looper itself as handler.
	EXPECT_EQ(invoker.Target(&looper), a);

	// Replacing the message deletes the old one (the leak checker sees it otherwise).
	invoker.SetMessage(new BMessage('One '));
	invoker.SetMessage(new BMessage('Two '));
	EXPECT_EQ(invoker.Command(), uint32('Two '));
	invoker.SetMessage(nullptr);
	EXPECT_EQ(invoker.Message(), nullptr);

	BInvoker owned(new BMessage('Ownd'), a);
	EXPECT_EQ(owned.Command(), uint32('Ownd'));
	EXPECT_EQ(owned.Target(), a);
	// The invokers do not own their targets, so the loopers are removed here.
	a->Quit();
	b->Quit();
}
