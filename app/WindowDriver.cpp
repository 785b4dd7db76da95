#include "WindowDriver.h"

#include "BitmapWriter.h"
#include "CommandLine.h"
#include "ErrorLine.h"
#include "ErrorStream.h"
#include "RenderChoices.h"
#include "RenderInterrupt.h"

#include <WatchedDisplay.h>

#include <Button.h>
#include <Entry.h>
#include <ListView.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Menu.h>
#include <MessageDrop.h>
#include <Slider.h>
#include <StatusBar.h>
#include <TextControl.h>
#include <Window.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// What the driver sends a looper to learn that it has handled everything before: nothing
// handles it, and a message nobody handles is answered.
const uint32 kCatchUp = 'CLcu';

// A point of the picture list below every entry it can ever hold, a little right of its edge:
// a drop there goes after the last entry.
const BPoint kBelowEveryEntry(1, 1.0e9f);

// The menu of a menu field, as it is now: the codec field's is replaced whenever the format
// changes.
BMenu* MenuOf(BMenuField* field)
{
	BMenuBar* bar = field != NULL ? field->MenuBar() : NULL;
	return bar != NULL ? bar->SubmenuAt(0) : NULL;
}

}  // namespace

WindowDriver::WindowDriver(const CommandLine& line, const std::vector<BString>& inputs,
	WatchedDisplay* screen, int32 format, int32 codec, ErrorStream* errors)
	:
	mLine(line),
	mInputs(inputs),
	mScreen(screen),
	mFormat(format),
	mCodec(codec),
	mErrors(errors),
	mStatus(NULL),
	mDone(0),
	mRendered(false)
{
}

WindowDriver::~WindowDriver()
{
	Stop();
}

void WindowDriver::Start()
{
	mThread = std::thread([this] { Drive(); });
}

void WindowDriver::Stop()
{
	mScreen->StopWaiting();
	if (mThread.joinable())
		mThread.join();
}

void WindowDriver::Drive()
{
	BWindow* window = mScreen->WaitForWindow("Frameloom");
	if (window == NULL)
		return;
	DropInputs(window);
	if (mLine.Mode() != CommandLine::kRender)
		return;

	const BMessenger windowMessenger(window);
	if (RenderInterrupt::WasInterrupted() || FillFields(window) != B_OK
		|| ChooseCodec(window) != B_OK || RenderInterrupt::WasInterrupted()) {
		windowMessenger.SendMessage(B_QUIT_REQUESTED);
		return;
	}
	CreateMovie(window);
	// As the close button does: the window asks the application to quit.
	windowMessenger.SendMessage(B_QUIT_REQUESTED);
}

void WindowDriver::DropInputs(BWindow* window)
{
	const BMessenger windowMessenger(window);
	if (!windowMessenger.LockTarget())
		return;
	BListView* list = dynamic_cast<BListView*>(window->FindView("list view"));
	BPoint point = kBelowEveryEntry;
	if (list != NULL)
		list->ConvertToScreen(&point);
	for (const BString& input : mInputs) {
		if (list == NULL)
			break;
		entry_ref ref;
		// A file whose folder does not exist cannot be dropped; one that does not exist, or
		// that the list does not take, the list skips itself.
		if (get_ref_for_path(input.String(), &ref) != B_OK)
			continue;
		BMessage drop(B_SIMPLE_DATA);
		if (drop.AddRef("refs", &ref) != B_OK
			|| mark_message_dropped(&drop, point) != B_OK)
			continue;
		window->PostMessage(&drop, list);
	}
	window->Unlock();
	WaitFor(windowMessenger);
}

void WindowDriver::WaitFor(const BMessenger& looper)
{
	BMessage catchUp(kCatchUp);
	BMessage reply;
	looper.SendMessage(&catchUp, &reply);
}

status_t WindowDriver::FillFields(BWindow* window)
{
	const BMessenger windowMessenger(window);
	if (!windowMessenger.LockTarget())
		return B_ERROR;
	struct {
		const char* view;
		const char* text;
	} fields[] = {
		{"format width", mLine.Width()},
		{"format height", mLine.Height()},
		{"fps", mLine.FramesPerSecond()},
		{"filename", mLine.Output()},
	};
	status_t status = B_OK;
	for (const auto& field : fields) {
		BTextControl* control = dynamic_cast<BTextControl*>(window->FindView(field.view));
		if (control == NULL)
			status = B_ERROR;
		else if (field.text[0] != '\0')
			control->SetText(field.text);
	}
	BSlider* quality = dynamic_cast<BSlider*>(window->FindView("Quality"));
	if (quality != NULL && mLine.Quality() > 0)
		quality->SetValue(mLine.Quality());
	mStatus = dynamic_cast<BStatusBar*>(window->FindView("mStatus"));
	BMenu* formats = MenuOf(dynamic_cast<BMenuField*>(window->FindView("format")));
	BMenuItem* format = formats != NULL ? formats->ItemAt(mFormat) : NULL;
	if (quality == NULL || mStatus == NULL || format == NULL)
		status = B_ERROR;
	else
		format->Invoke();
	window->Unlock();
	if (status != B_OK)
		PrintErrorLine("the window has not the fields of a render");
	// The choices the preview's context menu makes, sent as its items send them.
	if (mLine.Placement() >= 0) {
		BMessage placement(MSG_SET_PLACEMENT);
		placement.AddInt32(MSG_PLACEMENT_DATA, mLine.Placement());
		be_app_messenger.SendMessage(&placement);
	}
	if (mLine.Hold() >= 0) {
		BMessage hold(MSG_SET_HOLD);
		hold.AddFloat(MSG_HOLD_DATA, mLine.Hold());
		be_app_messenger.SendMessage(&hold);
	}
	// The application builds the format's codec menu.
	WaitFor(be_app_messenger);
	return status;
}

status_t WindowDriver::ChooseCodec(BWindow* window)
{
	const BMessenger windowMessenger(window);
	if (!windowMessenger.LockTarget())
		return B_ERROR;
	BMenu* codecs = MenuOf(dynamic_cast<BMenuField*>(window->FindView("codec")));
	BMenuItem* codec = codecs != NULL ? codecs->ItemAt(std::max(mCodec, int32(0))) : NULL;
	if (codec != NULL)
		codec->Invoke();
	window->Unlock();
	if (codec == NULL) {
		PrintErrorLine("the format offers no codec");
		return B_ERROR;
	}
	WaitFor(be_app_messenger);
	return B_OK;
}

void WindowDriver::CreateMovie(BWindow* window)
{
	const BMessenger windowMessenger(window);
	if (!windowMessenger.LockTarget())
		return;
	BButton* button = dynamic_cast<BButton*>(window->FindView("go"));
	BListView* list = dynamic_cast<BListView*>(window->FindView("list view"));
	const int32 count = list != NULL ? list->CountItems() : 0;
	if (mErrors != NULL) {
		mErrors->StartProgress(count);
		mScreen->SetChangeWatcher([this](BWindow* changed) { WatchProgress(changed); });
	}
	if (button != NULL)
		button->Invoke();
	window->Unlock();
	if (button == NULL) {
		PrintErrorLine("the window has no \"Create Movie\" button");
		return;
	}
	// Returns once the whole render is over.
	WaitFor(be_app_messenger);
	mScreen->SetChangeWatcher(nullptr);
	mRendered = true;
}

void WindowDriver::WatchProgress(BWindow* window)
{
	// The progress bar counts the frames written; it is read by the thread that drew it, which
	// holds the window's lock. Its reset at the end is not progress.
	if (window == NULL || !window->IsLocked() || mStatus == NULL || mStatus->Window() != window)
		return;
	mDone = std::max(mDone, int32(mStatus->CurrentValue()));
	mErrors->SetProgress(mDone);
}
