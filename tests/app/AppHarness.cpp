/*
 * Runs the application on a thread of its own and drives it from the test's thread through an
 * in-memory screen. Actions go in as clicks, keys and drops, and views are looked up and read
 * under the window's lock. Work passes from the window to the application, so the waits follow
 * that order. A render can be stopped on the application's thread by a condition the test sets,
 * and TearDown() ends such a stop before it closes the window and joins the thread.
 */
#include "AppHarness.h"

#include <BitmapWriter.h>

#include <Application.h>
#include <ListView.h>
#include <Messenger.h>
#include <OS.h>
#include <StringItem.h>
#include <TextControl.h>

#include <atomic>
#include <string>

#include <unistd.h>
#include <chrono>

using namespace test_pictures;

void PausingScreen::PauseWhen(std::function<bool()> ready)
{
	std::lock_guard lock(fPauseLock);
	// Both flags are cleared with the new condition; a fResumed left from an earlier Resume()
	// would let the next stop straight through.
	fReady = std::move(ready);
	fPaused = false;
	fResumed = false;
}

bool PausingScreen::WaitUntilPaused(bigtime_t timeout)
{
	std::unique_lock lock(fPauseLock);
	return fPauseChanged.wait_for(lock, std::chrono::microseconds(timeout),
		[this] { return fPaused; });
}

void PausingScreen::Resume()
{
	std::lock_guard lock(fPauseLock);
	fReady = nullptr;
	fResumed = true;
	fPauseChanged.notify_all();
}

void PausingScreen::SetAppThread(std::thread::id thread)
{
	std::lock_guard lock(fPauseLock);
	fAppThread = thread;
}

void PausingScreen::SurfaceChanged(BWindow* window)
{
	MemoryDisplay::SurfaceChanged(window);
	std::unique_lock lock(fPauseLock);
	// The thread is compared before ready() is called, so ready() runs only on the application's
	// thread. It runs with fPauseLock held and must not call PauseWhen() or Resume(). While it
	// says no it stays armed and is asked again at the next change.
	if (!fReady || std::this_thread::get_id() != fAppThread || !fReady())
		return;
	fReady = nullptr;
	fPaused = true;
	fPauseChanged.notify_all();
	// Waiting gives up fPauseLock, which Resume() needs to set fResumed.
	fPauseChanged.wait(lock, [this] { return fResumed; });
}

void AppHarness::SetUp()
{
	StartVips();
	fScreen.Install();
	std::atomic<bool> started{false};
	fAppThread = std::thread([this, &started] {
		fScreen.SetAppThread(std::this_thread::get_id());
		BitmapWriter app("application/x-Frameloom");
		fAppMessenger = new BMessenger(&app);
		// Set after fAppMessenger, so a test thread that sees started also sees the messenger.
		started = true;
		app.Run();
		fAppEnded = true;
	});
	// At most 2000 waits of 5000 microseconds, about 10 seconds.
	for (int i = 0; i < 2000 && !started; i++)
		snooze(5000);
	ASSERT_TRUE(started);
	for (int i = 0; i < 2000; i++) {
		fWindow = fScreen.FindWindow("Frameloom");
		if (fWindow != nullptr && fScreen.IsShown(fWindow))
			break;
		snooze(5000);
	}
	ASSERT_NE(fWindow, nullptr) << "the window did not come";
	// Kept now because WaitForWindowToGo() needs it when the window can no longer be asked.
	fWindowThread = fWindow->Thread();
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
}

void AppHarness::TearDown()
{
	// A test that stopped the application mid-render, or held it, lets it finish.
	fScreen.Resume();
	ReleaseApp();
	if (fWindow != nullptr)
		fScreen.Close(fWindow);
	if (fAppThread.joinable())
		fAppThread.join();
	delete fAppMessenger;
}

bool AppHarness::HoldApp()
{
	BLooper* looper = nullptr;
	fAppMessenger->Target(&looper);
	if (looper == nullptr || !looper->Lock())
		return false;
	// The lock belongs to the calling thread, so ReleaseApp() must be called on the same one.
	fHeldApp = looper;
	return true;
}

void AppHarness::ReleaseApp()
{
	if (fHeldApp != nullptr)
		fHeldApp->Unlock();
	fHeldApp = nullptr;
}

bool AppHarness::WaitForWindowToGo(bigtime_t timeout)
{
	for (bigtime_t waited = 0; waited < timeout; waited += 10000) {
		// A window's thread deletes the window before it ends.
		const std::string task = "/proc/self/task/" + std::to_string(fWindowThread);
		if (fScreen.FindWindow("Frameloom") == nullptr && access(task.c_str(), F_OK) != 0) {
			// TearDown() then does not close a deleted window.
			fWindow = nullptr;
			return true;
		}
		snooze(10000);
	}
	return false;
}

bool AppHarness::WaitForAppToEnd(bigtime_t timeout)
{
	for (bigtime_t waited = 0; waited < timeout; waited += 10000) {
		// Set when Run() returns; the application object is destroyed after that, which the join
		// in TearDown() waits for.
		if (fAppEnded)
			return true;
		snooze(10000);
	}
	return false;
}

void AppHarness::Locked(const std::function<void()>& work)
{
	ASSERT_TRUE(fWindow->Lock());
	// A failed ASSERT inside work leaves only work itself, so the window is still unlocked.
	work();
	fWindow->Unlock();
}

void AppHarness::WaitForApp(bigtime_t timeout)
{
	// The window first (it may have posted to the application), then the application, which
	// handles a message only after those posted before it.
	ASSERT_EQ(fScreen.WaitForIdle(fWindow, timeout), B_OK);
	BMessage ping('ping');
	BMessage reply;
	ASSERT_EQ(fAppMessenger->SendMessage(&ping, &reply, timeout, timeout), B_OK);
	// The application may have given the window new work before it replied. Each wait has the full
	// timeout, so the whole call can take several times as long.
	ASSERT_EQ(fScreen.WaitForIdle(fWindow, timeout), B_OK);
}

BPoint AppHarness::CentreOf(const char* name)
{
	BPoint centre;
	Locked([&] {
		BView* view = fWindow->FindView(name);
		ASSERT_NE(view, nullptr) << name;
		BRect frame = view->ConvertToScreen(view->Bounds());
		frame = fWindow->ConvertFromScreen(frame);
		centre = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	});
	return centre;
}

std::string AppHarness::TextOf(const char* name)
{
	std::string text;
	Locked([&] {
		BTextControl* control = dynamic_cast<BTextControl*>(fWindow->FindView(name));
		ASSERT_NE(control, nullptr) << name;
		text = control->Text();
	});
	return text;
}

void AppHarness::Type(const char* name, const std::string& text)
{
	// The field is right of the label: click near the control's right end.
	BRect frame;
	Locked([&] {
		BView* view = fWindow->FindView(name);
		ASSERT_NE(view, nullptr) << name;
		frame = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
	});
	fScreen.Click(fWindow, BPoint(frame.right - 4, (frame.top + frame.bottom) / 2));
	fScreen.PressKey(fWindow, 'a', B_COMMAND_KEY);
	// Typing replaces the selection, but an empty text types nothing, so Backspace removes it.
	if (text.empty())
		fScreen.PressKey(fWindow, B_BACKSPACE);
	else
		fScreen.Type(fWindow, text.c_str());
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
}

void AppHarness::SetFrame(const char* width, const char* height, const char* fps)
{
	Type("format width", width);
	Type("format height", height);
	Type("fps", fps);
}

void AppHarness::CreateMovie(bigtime_t timeout)
{
	StartMovie();
	WaitForApp(timeout);
}

void AppHarness::StartMovie()
{
	fScreen.Click(fWindow, CentreOf("go"));
}

std::vector<std::string> AppHarness::Entries()
{
	std::vector<std::string> entries;
	Locked([&] {
		BListView* list = dynamic_cast<BListView*>(fWindow->FindView("list view"));
		ASSERT_NE(list, nullptr);
		// The cast is unchecked: the entries must be BStringItems.
		for (int32 i = 0; i < list->CountItems(); i++)
			entries.push_back(static_cast<BStringItem*>(list->ItemAt(i))->Text());
	});
	return entries;
}

void AppHarness::DropInOrder(const std::vector<std::string>& paths)
{
	const BPoint point = ListPoint();
	for (const std::string& path : paths)
		ASSERT_EQ(fScreen.DropFiles(fWindow, point, {path}), B_OK) << path;
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
}

std::string AppHarness::Picture(const std::string& name, Rgb colour, int width, int height)
{
	const std::string path = fFolder.File(name);
	Image image = TwoColours(width, height, colour, colour);
	Save(image.get(), path);
	return path;
}

bool AppHarness::AnswersAtOnce()
{
	return fScreen.PressKey(fWindow, B_TAB) == B_OK
		&& fScreen.WaitForIdle(fWindow, 1000000) == B_OK;
}
