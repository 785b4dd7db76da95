/*
 * Runs BApplication objects and checks their message loop, their ways of quitting and which
 * constructions are refused. Run() handles messages on the calling thread and returns only when
 * the application ends, so the tests queue work beforehand, from hooks or from a second thread,
 * and inspect the recorded events afterwards. The looper classes report their destruction through
 * a flag owned by the test, because a looper deletes itself when it quits. be_app is shared by the
 * whole process, so one test's application must be gone before the next is made.
 */
#include <Application.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kSignature = "application/x-Frameloom-test";

// Records what happens to it, in order, as short words.
class RecordingApp : public BApplication {
public:
	RecordingApp() : BApplication(kSignature) {}

	void ReadyToRun() override
	{
		fEvents.push_back("ready");
		EXPECT_TRUE(IsLaunching());
		EXPECT_TRUE(IsLocked());
		// Asking again must not call ReadyToRun() again.
		PostMessage(B_READY_TO_RUN);
		// Queued behind anything posted before Run(), so 'Frst' is handled ahead of it.
		PostMessage('Scnd');
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'Frst':
				fEvents.push_back("first");
				break;
			case 'Scnd':
				fEvents.push_back("second");
				// With one refusal allowed, the first request is refused and the second ends the
				// loop. 'Last' then sits behind the accepted request and must not be handled; if
				// it were, "other" would appear in the events.
				PostMessage(B_QUIT_REQUESTED);
				PostMessage(B_QUIT_REQUESTED);
				PostMessage('Last');
				break;
			case 'Ping': {
				// Stays -1 if the field is missing, so a lost number shows up as "ping -1".
				int32 seq = -1;
				message->FindInt32("seq", &seq);
				fEvents.push_back("ping " + std::to_string(seq));
				break;
			}
			default:
				fEvents.push_back("other");
				BApplication::MessageReceived(message);
				break;
		}
	}

	bool QuitRequested() override
	{
		// Recorded before the counter drops, so the word matches the answer given below.
		fEvents.push_back(fRefuseQuits > 0 ? "refuse" : "agree");
		if (fRefuseQuits > 0) {
			fRefuseQuits--;
			return false;
		}
		// The base class asks the loopers that quit with the application.
		return BApplication::QuitRequested();
	}

	std::vector<std::string> fEvents;
	// How many quit requests are still to be refused before one is passed to the base class.
	int fRefuseQuits = 0;
};

// A looper that quits with the application, as a window does.
class WindowLike : public BLooper {
public:
	WindowLike(std::atomic<bool>* deleted, bool quitsWithApp = true)
		: BLooper("window-like"), fDeleted(deleted)
	{
		SetQuitsWithApplication(quitsWithApp);
	}
	~WindowLike() override { *fDeleted = true; }
	bool QuitRequested() override
	{
		fAsked++;
		return fAgree;
	}
	// Points to a flag outside the object, since the object is gone when the test looks. The
	// members are atomic because the looper's thread and the test's may both use them.
	std::atomic<bool>* fDeleted;
	std::atomic<bool> fAgree{true};
	std::atomic<int> fAsked{0};
};

}  // namespace

TEST(Application, RunCallsReadyToRunOnceFirstAndEndsWhenAQuitIsAccepted)
{
	RecordingApp app;
	ASSERT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	EXPECT_STREQ(app.Signature(), kSignature);
	app.fRefuseQuits = 1;
	// Posted before Run(): still comes after ReadyToRun().
	ASSERT_EQ(app.PostMessage('Frst'), B_OK);
	// Run() returns the id of the thread it ran in, here the test's own.
	EXPECT_EQ(app.Run(), find_thread(nullptr));
	const std::vector<std::string> expected
		= {"ready", "first", "second", "refuse", "agree"};
	EXPECT_EQ(app.fEvents, expected);
	EXPECT_FALSE(app.IsLaunching());
	// The loop has ended: nothing more is queued, and Run() does not start again.
	EXPECT_EQ(app.PostMessage('More'), B_BAD_PORT_ID);
	EXPECT_LT(app.Run(), 0);
}

TEST(Application, MessagesFromOtherThreadsThroughBeAppMessenger)
{
	RecordingApp app;
	ASSERT_EQ(app.InitCheck(), B_OK);
	// Its own two quit requests are refused; the sender's last one ends the run.
	app.fRefuseQuits = 2;
	constexpr int kCount = 500;
	std::thread sender([] {
		for (int i = 0; i < kCount; i++) {
			BMessage ping('Ping');
			ping.AddInt32("seq", i);
			ASSERT_EQ(be_app_messenger.SendMessage(&ping), B_OK);
		}
		ASSERT_EQ(be_app_messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	});
	app.Run();
	sender.join();
	// The pings mix with the application's own messages, but keep their order.
	int next = 0;
	for (const std::string& event : app.fEvents) {
		// Only pings advance the counter, so each must carry exactly the next number; a lost,
		// doubled or reordered one fails here or at the final count.
		if (event.rfind("ping ", 0) == 0) {
			EXPECT_EQ(event, "ping " + std::to_string(next++));
		}
	}
	EXPECT_EQ(app.fEvents.front(), "ready");
	EXPECT_EQ(next, kCount);
	EXPECT_EQ(app.fEvents.back(), "agree");
}

TEST(Application, QuitRequestedAsksTheLoopersThatQuitWithIt)
{
	std::atomic<bool> windowDeleted{false};
	std::atomic<bool> helperDeleted{false};
	std::atomic<bool> lateDeleted{false};
	// Both loopers are older than the application, which must still find them. They are made with
	// new because quitting deletes them.
	auto* window = new WindowLike(&windowDeleted);
	auto* helper = new WindowLike(&helperDeleted, false);
	ASSERT_GT(window->Run(), 0);
	ASSERT_GT(helper->Run(), 0);
	{
		BApplication app(kSignature);
		ASSERT_EQ(app.InitCheck(), B_OK);
		window->fAgree = false;
		// Called directly, without Run(). One looper that disagrees is enough to make the answer
		// false, and then it is not deleted either.
		EXPECT_FALSE(app.QuitRequested());
		EXPECT_EQ(window->fAsked, 1);
		EXPECT_FALSE(windowDeleted);
		window->fAgree = true;
		EXPECT_TRUE(app.QuitRequested());
		EXPECT_TRUE(windowDeleted);
		EXPECT_FALSE(helperDeleted) << "a looper that does not quit with the app is left alone";
		EXPECT_EQ(helper->fAsked, 0);

		// What is still there when the application goes is quit without asking.
		auto* late = new WindowLike(&lateDeleted);
		late->fAgree = false;
		ASSERT_GT(late->Run(), 0);
	}
	EXPECT_TRUE(lateDeleted);
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
	// Locking succeeds only if the helper survived the application. Quit() deletes it, so there is
	// no Unlock() and the pointer is dead afterwards.
	ASSERT_TRUE(helper->Lock());
	helper->Quit();
	EXPECT_TRUE(helperDeleted);
}

TEST(Application, TheApplicationOutlivesAWindowThatIsStillQuittingOnItsOwnThread)
{
	// Closing the window: it quits itself, and asks the application to quit, which ends main()
	// while the window may still be destroying its views.
	class ClosingWindow : public BLooper {
	public:
		explicit ClosingWindow(std::atomic<bool>* destroyed)
			: BLooper("closing window"), fDestroyed(destroyed)
		{
			SetQuitsWithApplication(true);
		}
		~ClosingWindow() override
		{
			// Holds the destructor on the window's thread long enough for Run() to return first.
			// The flag is then set in time only if destroying the application waits for the
			// window.
			std::this_thread::sleep_for(std::chrono::milliseconds(100));
			*fDestroyed = true;
		}
		bool QuitRequested() override
		{
			// Sent before agreeing, so the application starts quitting while this window is still
			// going away.
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
			return true;
		}
		std::atomic<bool>* fDestroyed;
	};
	class App : public BApplication {
	public:
		explicit App(std::atomic<bool>* destroyed)
			: BApplication(kSignature), fDestroyed(destroyed) {}
		void ReadyToRun() override
		{
			auto* window = new ClosingWindow(fDestroyed);
			window->Run();
			window->PostMessage(B_QUIT_REQUESTED);
		}
		std::atomic<bool>* fDestroyed;
	};
	std::atomic<bool> destroyed{false};
	{
		// The scope ends the application before the flag is read.
		App app(&destroyed);
		app.Run();
	}
	EXPECT_TRUE(destroyed);
}

TEST(Application, QuitFromAnotherThreadOrBeforeRun)
{
	{
		RecordingApp app;
		std::thread quitter([&app] {
			// IsLaunching() is still true inside ReadyToRun(), so waiting for it to turn false
			// puts "ready" ahead of the quit.
			while (app.IsLaunching())
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			app.Quit();
		});
		app.Run();
		quitter.join();
		ASSERT_FALSE(app.fEvents.empty());
		EXPECT_EQ(app.fEvents.front(), "ready");
	}
	{
		RecordingApp app;
		// A quit before Run() makes Run() return without calling ReadyToRun() or any other
		// recorded hook.
		app.Quit();
		app.Run();
		EXPECT_TRUE(app.fEvents.empty());
	}
}

TEST(Application, SignaturesAndASecondApplication)
{
	struct Case {
		const char* signature;
		status_t expected;
	};
	// A signature needs the "application" type, in any letter case, and something after the slash.
	const Case cases[] = {
		{nullptr, B_BAD_VALUE},
		{"", B_BAD_VALUE},
		{"text/plain", B_BAD_VALUE},
		{"application/", B_BAD_VALUE},
		{"Application/x-vnd.Test", B_OK},
		{"application/x-Frameloom", B_OK},
	};
	for (const Case& c : cases) {
		status_t status = B_ERROR;
		// Destroyed at the end of each pass; otherwise the next one would be refused as a second
		// application.
		BApplication app(c.signature, &status);
		EXPECT_EQ(status, c.expected) << (c.signature ? c.signature : "NULL");
		EXPECT_EQ(app.InitCheck(), c.expected);
		// Run() is tried only on failed applications; a valid one would wait for messages that
		// nobody sends.
		if (c.expected != B_OK) {
			EXPECT_EQ(app.Run(), c.expected) << "Run() of a failed application";
		}
	}

	std::atomic<bool> windowDeleted{false};
	BApplication first(kSignature);
	auto* window = new WindowLike(&windowDeleted);
	{
		// Being refused, it must neither replace be_app nor, when destroyed, quit the window that
		// belongs to the first.
		BApplication second(kSignature);
		EXPECT_EQ(second.InitCheck(), B_NOT_ALLOWED);
		EXPECT_EQ(be_app, &first);
	}
	EXPECT_FALSE(windowDeleted) << "the second application owned none of the loopers";
	EXPECT_EQ(be_app, &first);
	// The window was never run, so it has no thread to wait for and is deleted by the time Quit()
	// returns.
	window->Quit();
	EXPECT_TRUE(windowDeleted);
}

TEST(Application, HooksForTheSystemMessages)
{
	class HookApp : public BApplication {
	public:
		HookApp() : BApplication(kSignature) {}
		void ReadyToRun() override
		{
			BMessage argv(B_ARGV_RECEIVED);
			argv.AddInt32("argc", 3);  // one more than there are strings: only two are given
			argv.AddString("argv", "frameloom");
			argv.AddString("argv", "--x");
			PostMessage(&argv);
			BMessage refs(B_REFS_RECEIVED);
			entry_ref ref(1, 2, "a.png");
			refs.AddRef("refs", &ref);
			PostMessage(&refs);
			PostMessage(B_ABOUT_REQUESTED);
			PostMessage(B_PULSE);
			// Posted last, so the four messages before it are handled first.
			PostMessage(B_QUIT_REQUESTED);
		}
		// argc must be the number of strings found, 2, not the 3 in the message: argv[2] is the
		// closing null pointer, and appending it to a string would be undefined.
		void ArgvReceived(int32 argc, char** argv) override
		{
			fLog += "argv";
			for (int32 i = 0; i < argc; i++)
				fLog += std::string(" ") + argv[i];
			EXPECT_EQ(argv[argc], nullptr);
		}
		void RefsReceived(BMessage* message) override
		{
			entry_ref ref;
			if (message->FindRef("refs", &ref) == B_OK)
				fLog += std::string(";refs ") + ref.name;
		}
		void AboutRequested() override { fLog += ";about"; }
		void Pulse() override { fLog += ";pulse"; }
		std::string fLog;
	};
	HookApp app;
	app.Run();
	EXPECT_EQ(app.fLog, "argv frameloom --x;refs a.png;about;pulse");
}
