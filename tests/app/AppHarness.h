// Frameloom as a person meets it, for tests: the real application object on a thread of its own
// with its window on the in-memory screen, and ways to find the window's views, act on them and
// wait until the application has done what was asked.
#ifndef APP_HARNESS_H
#define APP_HARNESS_H

#include <MemoryDisplay.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

class BitmapWriter;

class AppHarness : public ::testing::Test {
protected:
	// Starts the application and waits for its window.
	void SetUp() override;
	// Closes the window as a person would, and waits for the application to end.
	void TearDown() override;

	// Runs work with the window locked.
	void Locked(const std::function<void()>& work);
	// Returns once the window and then the application have handled everything asked of them so
	// far (a whole render, when "Create Movie" was pressed).
	void WaitForApp();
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
	// Clicks "Create Movie" and waits until the movie is made.
	void CreateMovie();

	rgb_color Pixel(BPoint where) { return fScreen.PixelAt(fWindow, where); }

	MemoryDisplay fScreen;
	BWindow* fWindow = nullptr;

private:
	std::thread fAppThread;
	BMessenger* fAppMessenger = nullptr;
};

#endif
