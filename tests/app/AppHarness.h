// Frameloom as a person meets it, for tests: the real application object on a thread of its own
// with its window on the in-memory screen, and ways to find the window's views, act on them and
// wait until the application has done what was asked.
#ifndef APP_HARNESS_H
#define APP_HARNESS_H

#include <TestPictures.h>

#include <MemoryDisplay.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BitmapWriter;

// The in-memory screen, able to hold the application's thread still in the middle of a render:
// the application draws every frame into the preview itself, and the screen is told of it on
// that thread, which then waits here until the test lets it go on.
class PausingScreen : public MemoryDisplay {
public:
	// The next time the application's thread shows something while ready() says yes, it stops
	// there. ready() is called on that thread (with the window locked by it).
	void PauseWhen(std::function<bool()> ready);
	// True once the application's thread has stopped, false when it did not within timeout.
	bool WaitUntilPaused(bigtime_t timeout = 60000000);
	// Lets it go on (and pauses no more).
	void Resume();

	void SetAppThread(std::thread::id thread);
	void SurfaceChanged(BWindow* window) override;

private:
	std::mutex fPauseLock;
	std::condition_variable fPauseChanged;
	std::function<bool()> fReady;
	std::thread::id fAppThread;
	bool fPaused = false;
	bool fResumed = false;
};

class AppHarness : public ::testing::Test {
protected:
	// Starts the application and waits for its window.
	void SetUp() override;
	// Closes the window as a person would, and waits for the application to end.
	void TearDown() override;

	// Runs work with the window locked.
	void Locked(const std::function<void()>& work);
	// Returns once the window and then the application have handled everything asked of them so
	// far (a whole render, when "Create Movie" was pressed); a failure when that took longer
	// than timeout.
	void WaitForApp(bigtime_t timeout = 600000000);
	// The named view (the window locked while it is looked up).
	template<typename View>
	View* Find(const char* name)
	{
		View* view = nullptr;
		Locked([&] { view = dynamic_cast<View*>(fWindow->FindView(name)); });
		EXPECT_NE(view, nullptr) << name;
		return view;
	}
	// The centre of a named view, in window coordinates.
	BPoint CentreOf(const char* name);
	// The text of a text control, read under the lock.
	std::string TextOf(const char* name);
	// Replaces a text control's text as a person would: a click in it, Select All, typing.
	void Type(const char* name, const std::string& text);
	void SetFrame(const char* width, const char* height, const char* fps);
	// Clicks "Create Movie" and waits until the movie is made.
	void CreateMovie(bigtime_t timeout = 600000000);
	// Clicks "Create Movie" and returns at once.
	void StartMovie();

	// The picture list's entries, in order.
	std::vector<std::string> Entries();
	// A point inside the picture list, below its entries.
	BPoint ListPoint() { return CentreOf("list view"); }
	// Drops the files one by one at the end of the list, so that they keep their order (dropped
	// together they land in reverse).
	void DropInOrder(const std::vector<std::string>& paths);
	// A picture of one colour, as a PNG file in the test's folder.
	std::string Picture(const std::string& name, test_pictures::Rgb colour, int width = 64,
		int height = 48);
	// Whether the window takes a key at once: Tab, handled within a second.
	bool AnswersAtOnce();

	// Keeps the application's thread out of its messages (the test holds its looper's lock)
	// until ReleaseApp(), as a long task of its own would.
	bool HoldApp();
	void ReleaseApp();
	// Waits until the window has left the screen and its thread has ended, and so the window
	// and its views are deleted; fWindow is then NULL.
	bool WaitForWindowToGo(bigtime_t timeout = 10000000);
	// Waits until the application's thread has ended.
	bool WaitForAppToEnd(bigtime_t timeout = 60000000);

	rgb_color Pixel(BPoint where) { return fScreen.PixelAt(fWindow, where); }

	PausingScreen fScreen;
	BWindow* fWindow = nullptr;
	test_pictures::TempFolder fFolder;

private:
	std::thread fAppThread;
	std::atomic<bool> fAppEnded{false};
	BMessenger* fAppMessenger = nullptr;
	BLooper* fHeldApp = nullptr;
	thread_id fWindowThread = -1;
};

#endif
