#include "AppHarness.h"

#include <BitmapWriter.h>

#include <Application.h>
#include <Messenger.h>
#include <OS.h>
#include <TextControl.h>

#include <atomic>

void AppHarness::SetUp()
{
	fScreen.Install();
	std::atomic<bool> started{false};
	fAppThread = std::thread([this, &started] {
		BitmapWriter app("application/x-Frameloom");
		fAppMessenger = new BMessenger(&app);
		started = true;
		app.Run();
	});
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
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
}

void AppHarness::TearDown()
{
	if (fWindow != nullptr)
		fScreen.Close(fWindow);
	if (fAppThread.joinable())
		fAppThread.join();
	delete fAppMessenger;
}

void AppHarness::Locked(const std::function<void()>& work)
{
	ASSERT_TRUE(fWindow->Lock());
	work();
	fWindow->Unlock();
}

void AppHarness::WaitForApp()
{
	// The window first (it may have posted to the application), then the application, which
	// handles a message only after those posted before it.
	ASSERT_EQ(fScreen.WaitForIdle(fWindow, 600000000), B_OK);
	BMessage ping('ping');
	BMessage reply;
	ASSERT_EQ(fAppMessenger->SendMessage(&ping, &reply), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow, 600000000), B_OK);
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
	if (text.empty())
		fScreen.PressKey(fWindow, B_BACKSPACE);
	else
		fScreen.Type(fWindow, text.c_str());
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
}

void AppHarness::CreateMovie()
{
	fScreen.Click(fWindow, CentreOf("go"));
	WaitForApp();
}
