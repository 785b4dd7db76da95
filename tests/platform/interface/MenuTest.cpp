// Menus on the in-memory screen: a menu field in a window, its pop-up opened by clicks and keys
// in a window of its own, items chosen, marked and sent to their targets, and the field's menu
// rebuilt the way the program's codec menu is.
#include "ScreenTest.h"

#include <Looper.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <PopUpMenu.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32 kMsgCodec = 'Codc';
constexpr uint32 kMsgFormat = 'Ffmt';
// As big as the program's codec records.
constexpr size_t kCodecRecordSize = 388;

// A looper of its own (the program's application object stands here) with a handler that
// records the messages it gets, and on which thread.
class Recorder {
public:
	Recorder()
	{
		fLooper = new BLooper("recorder");
		fHandler = new RecordingHandler(this);
		fLooper->AddHandler(fHandler);
		fLooper->Run();
	}

	~Recorder()
	{
		// The handler outlives its looper.
		if (fLooper->Lock())
			fLooper->Quit();
		delete fHandler;
	}

	BHandler* Handler() const { return fHandler; }

	// Waits (a fault fails instead of hanging) until count messages have come.
	bool WaitForCount(size_t count)
	{
		std::unique_lock lock(fLock);
		return fChanged.wait_for(lock, std::chrono::seconds(20),
			[&] { return fMessages.size() >= count; });
	}

	// Posts a marker behind whatever was sent so far and waits until it has come: every
	// message sent before it has been counted then. The marker itself is not recorded.
	bool Settle()
	{
		size_t marker;
		{
			std::lock_guard lock(fLock);
			marker = ++fMarkersSent;
		}
		if (fLooper->PostMessage(kMarker, fHandler) != B_OK)
			return false;
		std::unique_lock lock(fLock);
		return fChanged.wait_for(lock, std::chrono::seconds(20),
			[&] { return fMarkersReceived >= marker; });
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard lock(fLock);
		return fMessages;
	}

	size_t Count()
	{
		std::lock_guard lock(fLock);
		return fMessages.size();
	}

	// Whether the recorded messages all ran on the looper's thread.
	bool AllOnOwnThread()
	{
		std::lock_guard lock(fLock);
		return fAllOnOwnThread;
	}

private:
	class RecordingHandler : public BHandler {
	public:
		explicit RecordingHandler(Recorder* owner) : BHandler("items' target"), fOwner(owner) {}
		void MessageReceived(BMessage* message) override
		{
			std::lock_guard lock(fOwner->fLock);
			if (message->what == kMarker) {
				fOwner->fMarkersReceived++;
				fOwner->fChanged.notify_all();
				return;
			}
			fOwner->fMessages.push_back(*message);
			fOwner->fAllOnOwnThread = fOwner->fAllOnOwnThread
				&& find_thread(nullptr) == fOwner->fLooper->Thread();
			fOwner->fChanged.notify_all();
		}

	private:
		Recorder* fOwner;
	};

	BLooper* fLooper;
	RecordingHandler* fHandler;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
	bool fAllOnOwnThread = true;
	size_t fMarkersSent = 0;
	size_t fMarkersReceived = 0;

	static constexpr uint32 kMarker = 'Mark';
};

// A codec item as the program makes them: its message carries the whole record.
BMenuItem* CodecItem(const char* name, int32 id)
{
	BMessage* message = new BMessage(kMsgCodec);
	char record[kCodecRecordSize] = {};
	memcpy(record, &id, sizeof(id));
	strncpy(record + 4, name, 63);
	message->AddData("BW:codec", 'DATA', record, sizeof(record), true);
	return new BMenuItem(name, message);
}

int32 CodecId(const BMessage& message)
{
	const void* data = nullptr;
	ssize_t size = 0;
	if (message.FindData("BW:codec", 'DATA', &data, &size) != B_OK
		|| size != ssize_t(kCodecRecordSize))
		return -1;
	int32 id;
	memcpy(&id, data, sizeof(id));
	return id;
}

bool IsDark(rgb_color color)
{
	return color.red < 100 && color.green < 100 && color.blue < 100;
}

// A window on a screen of the size given, holding a menu field near its top: the window's
// frame is (100, 100) to (499, 399), the field at (10, 20, 164.5, 40) with the divider 30
// left of the initial one, as the program's format box has it.
class MenuFieldTest : public ::testing::Test {
protected:
	static constexpr rgb_color kGray = {216, 216, 216, 255};

	explicit MenuFieldTest(BRect screen = BRect(0, 0, 1279, 1023)) : fScreen(screen) {}

	void SetUp() override
	{
		fScreen.Install();
		fWindow = new BWindow(BRect(100, 100, 499, 399), "main", B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
		fBackground = new ProbeView(fWindow->Bounds(), "background", B_WILL_DRAW,
			B_FOLLOW_ALL);
		fBackground->SetViewColor(kGray);
		fWindow->AddChild(fBackground);
	}

	void TearDown() override
	{
		// A pop-up still open is closed with Escape. A pop-up that closed may still be on its
		// way off the screen, which must outlive every window.
		if (fScreen.ShownPopUp() != nullptr)
			fScreen.KeyDown(fWindow, "\x1b");
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
		for (int i = 0; i < 20000 && fScreen.CountWindows() > 0; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		EXPECT_EQ(fScreen.CountWindows(), 0);
	}

	// A codec pop-up of the given names, ids 1, 2, ..., with item marked marked.
	static BPopUpMenu* CodecMenu(const char* title, const std::vector<const char*>& names,
		int32 marked)
	{
		BPopUpMenu* menu = new BPopUpMenu(title, true, true, B_ITEMS_IN_COLUMN);
		for (size_t i = 0; i < names.size(); i++) {
			BMenuItem* item = CodecItem(names[i], int32(i) + 1);
			menu->AddItem(item);
			if (int32(i) == marked)
				item->SetMarked(true);
		}
		return menu;
	}

	void AddField(BMenu* menu, BRect frame = BRect(10, 20, 164.5, 40), const char* label = "Codec:")
	{
		fField = new BMenuField(frame, "codec", label, menu);
		fField->SetDivider(fField->Divider() - 30);
		fBackground->AddChild(fField);
	}

	void Show()
	{
		fWindow->Show();
		Idle();
	}

	void Locked(const std::function<void()>& work)
	{
		ASSERT_TRUE(fWindow->Lock());
		work();
		fWindow->Unlock();
	}

	void Idle() { ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK); }

	// The middle of the field's box, in window coordinates.
	BPoint BoxMiddle()
	{
		BRect box;
		Locked([&] { box = fField->ConvertToParent(fField->MenuBar()->Frame()); });
		box = fBackground->ConvertToParent(box);
		return BPoint(std::floor((box.left + box.right) / 2), std::floor((box.top
			+ box.bottom) / 2));
	}

	// Clicks the field's box and waits for the pop-up it opens to be drawn.
	BWindow* OpenByClick()
	{
		EXPECT_EQ(fScreen.Click(fWindow, BoxMiddle()), B_OK);
		return WaitForPopUp();
	}

	BWindow* WaitForPopUp()
	{
		Idle();
		BWindow* popUp = fScreen.ShownPopUp();
		EXPECT_NE(popUp, nullptr);
		if (popUp != nullptr) {
			EXPECT_EQ(fScreen.WaitForIdle(popUp), B_OK);
		}
		return popUp;
	}

	// Waits until the pop-up has gone from the screen and the field's window has handled what
	// it sent.
	bool WaitForPopUpGone()
	{
		for (int i = 0; i < 20000 && fScreen.ShownPopUp() != nullptr; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		Idle();
		return fScreen.ShownPopUp() == nullptr;
	}

	// An item's frame in the pop-up window's coordinates (the menu may be scrolled).
	BRect ItemFrame(BWindow* popUp, BMenu* menu, int32 index)
	{
		BRect frame;
		EXPECT_TRUE(popUp->Lock());
		frame = menu->ConvertToParent(menu->ItemAt(index)->Frame());
		popUp->Unlock();
		return frame;
	}

	BPoint ItemMiddle(BWindow* popUp, BMenu* menu, int32 index)
	{
		const BRect frame = ItemFrame(popUp, menu, index);
		return BPoint(frame.left + 30, std::floor((frame.top + frame.bottom) / 2));
	}

	// The rightmost column of dark (text) pixels in the field's box, in window coordinates,
	// or -1: where the label shown ends.
	float LabelEnd()
	{
		BRect box;
		Locked([&] { box = fField->ConvertToParent(fField->MenuBar()->Frame()); });
		box = fBackground->ConvertToParent(box);
		for (float x = box.right - 20; x > box.left; x--) {
			for (float y = box.top + 3; y < box.bottom - 2; y++) {
				if (IsDark(fScreen.PixelAt(fWindow, BPoint(x, y))))
					return x;
			}
		}
		return -1;
	}

	// Where a label drawn in the field ends, by the font's measure.
	float ExpectedLabelEnd(const char* label)
	{
		float end = 0;
		Locked([&] {
			BRect box = fBackground->ConvertToParent(
				fField->ConvertToParent(fField->MenuBar()->Frame()));
			end = box.left + 5 + fField->StringWidth(label);
		});
		return end;
	}

	MemoryDisplay fScreen;
	BWindow* fWindow = nullptr;
	ProbeView* fBackground = nullptr;
	BMenuField* fField = nullptr;
};

const std::vector<const char*> kCodecs = {"MPEG-4", "Motion JPEG (FFmpeg)", "H.264",
	"VP9 (libvpx)", "Theora"};

}  // namespace

// -- building, marking and targets --

TEST_F(MenuFieldTest, RadioModeKeepsOneItemMarkedAndTheFieldShowsIt)
{
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	AddField(menu);
	Show();
	EXPECT_STREQ(fField->MenuItem()->Label(), "MPEG-4");

	Locked([&] { menu->ItemAt(3)->SetMarked(true); });
	Idle();
	EXPECT_EQ(menu->FindMarkedIndex(), 3);
	EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
	EXPECT_STREQ(fField->MenuItem()->Label(), "VP9 (libvpx)");
	EXPECT_NEAR(LabelEnd(), ExpectedLabelEnd("VP9 (libvpx)"), 2.5);

	// Unmarked, the field shows the menu's name.
	Locked([&] { menu->ItemAt(3)->SetMarked(false); });
	Idle();
	EXPECT_EQ(menu->FindMarked(), nullptr);
	EXPECT_STREQ(fField->MenuItem()->Label(), "Codec Menu");

	// Without radio mode, several items may be marked.
	BMenu plain("plain");
	BMenuItem* a = new BMenuItem("a", nullptr);
	BMenuItem* b = new BMenuItem("b", nullptr);
	plain.AddItem(a);
	plain.AddItem(b);
	a->SetMarked(true);
	b->SetMarked(true);
	EXPECT_TRUE(a->IsMarked());
	EXPECT_TRUE(b->IsMarked());
	plain.SetRadioMode(true);
	EXPECT_TRUE(a->IsMarked());
	EXPECT_FALSE(b->IsMarked());
}

TEST_F(MenuFieldTest, RebuildingTheFieldLeavesOnePopUpShowingItsMarkedItem)
{
	Recorder application;
	// As the program's codec menu is rebuilt: once before the field is in the window, then on
	// each format change with the window shown and locked, in one view transaction.
	const std::vector<std::vector<const char*>> rebuilds = {kCodecs, {"H.264", "VP9 (libvpx)"},
		{"Theora"}, kCodecs};
	const int32 marks[] = {2, 1, 0, 0};
	auto rebuild = [&](size_t round) {
		BMenuBar* bar = fField->MenuBar();
		while (BMenuItem* item = bar->RemoveItem(int32(0)))
			delete item;
		EXPECT_EQ(bar->CountItems(), 0);
		BPopUpMenu* menu = CodecMenu(rebuilds[round][0], rebuilds[round], marks[round]);
		EXPECT_TRUE(bar->AddItem(menu));
		EXPECT_EQ(menu->SetTargetForItems(application.Handler()), B_OK);
	};
	fField = new BMenuField(BRect(10, 20, 164.5, 40), "codec", "Codec:",
		new BPopUpMenu("Codec Menu", true, true, B_ITEMS_IN_COLUMN));
	fField->SetDivider(fField->Divider() - 30);
	rebuild(0);
	fBackground->AddChild(fField);
	Show();

	for (size_t round = 0; round < rebuilds.size(); round++) {
		SCOPED_TRACE(round);
		if (round > 0) {
			Locked([&] {
				fWindow->BeginViewTransaction();
				rebuild(round);
				fWindow->EndViewTransaction();
			});
			Idle();
		}
		const char* marked = rebuilds[round][size_t(marks[round])];
		EXPECT_EQ(fField->MenuBar()->CountItems(), 1);
		ASSERT_NE(fField->Menu(), nullptr);
		EXPECT_EQ(fField->Menu()->CountItems(), int32(rebuilds[round].size()));
		EXPECT_EQ(fField->Menu(), fField->MenuBar()->SubmenuAt(0));
		EXPECT_STREQ(fField->MenuItem()->Label(), marked);
		// The menu's title stays the first item's name.
		EXPECT_STREQ(fField->Menu()->Name(), rebuilds[round][0]);
		EXPECT_NEAR(LabelEnd(), ExpectedLabelEnd(marked), 2.5);
	}

	// The last one works: choosing from it reaches the application.
	BWindow* popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, fField->Menu(), 2)), B_OK);
	ASSERT_TRUE(WaitForPopUpGone());
	ASSERT_TRUE(application.WaitForCount(1));
	EXPECT_EQ(CodecId(application.Messages()[0]), 3);
	EXPECT_STREQ(fField->MenuItem()->Label(), "H.264");
}

TEST_F(MenuFieldTest, AChosenItemSendsItsMessageToATargetInAnotherLooper)
{
	Recorder application;
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	AddField(menu);
	ASSERT_EQ(menu->SetTargetForItems(application.Handler()), B_OK);
	Show();

	BWindow* popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	BMenuItem* chosen = menu->ItemAt(2);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 2)), B_OK);
	ASSERT_TRUE(WaitForPopUpGone());
	ASSERT_TRUE(application.WaitForCount(1));

	const BMessage message = application.Messages()[0];
	EXPECT_TRUE(application.AllOnOwnThread());
	EXPECT_EQ(message.what, kMsgCodec);
	EXPECT_EQ(CodecId(message), 3);
	int32 index = -1;
	EXPECT_EQ(message.FindInt32("index", &index), B_OK);
	EXPECT_EQ(index, 2);
	void* source = nullptr;
	EXPECT_EQ(message.FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, static_cast<void*>(chosen));
	int64 when = 0;
	EXPECT_EQ(message.FindInt64("when", &when), B_OK);
	// Chosen is marked, and shown.
	EXPECT_EQ(menu->FindMarked(), chosen);
	EXPECT_STREQ(fField->MenuItem()->Label(), "H.264");
	EXPECT_NEAR(LabelEnd(), ExpectedLabelEnd("H.264"), 2.5);

	// A messenger works as a target too.
	Locked([&] { EXPECT_EQ(menu->SetTargetForItems(BMessenger(application.Handler())), B_OK); });
	popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 4)), B_OK);
	ASSERT_TRUE(application.WaitForCount(2));
	EXPECT_EQ(CodecId(application.Messages()[1]), 5);
}

TEST_F(MenuFieldTest, ItemsWithoutATargetReportToTheFieldsWindow)
{
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	AddField(menu);
	Locked([&] { fWindow->SetPreferredHandler(fBackground); });
	Show();
	BWindow* popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 1)), B_OK);
	ASSERT_TRUE(WaitForPopUpGone());
	Idle();
	ASSERT_EQ(fBackground->received.size(), 1u);
	EXPECT_EQ(fBackground->received[0].what, kMsgCodec);
	EXPECT_EQ(CodecId(fBackground->received[0]), 2);
	EXPECT_EQ(menu->FindMarkedIndex(), 1);
	EXPECT_STREQ(fField->MenuItem()->Label(), "Motion JPEG (FFmpeg)");
}

TEST_F(MenuFieldTest, TheProgramsLabelsFitBeforeTheirDividers)
{
	// Fields such as the format box's two (the window's own are looked at by the application's
	// tests).
	AddField(CodecMenu("Codec Menu", kCodecs, 0));
	BMenuField* format = new BMenuField(BRect(10, 50, 164.5, 70), "format", "Format:",
		CodecMenu("Format Menu", {"AVI (Audio Video Interleaved)"}, 0));
	EXPECT_EQ(format->Divider(), 154.5f / 2);
	format->SetDivider(format->Divider() - 30);
	fBackground->AddChild(format);
	Show();
	for (BMenuField* field : {fField, format}) {
		SCOPED_TRACE(field->Label());
		EXPECT_LE(std::ceil(field->StringWidth(field->Label())), field->Divider());
		// The box starts right of the divider and reaches the frame's right edge.
		EXPECT_GT(field->MenuBar()->Frame().left, field->Divider());
		EXPECT_EQ(field->MenuBar()->Frame().right, std::floor(field->Bounds().right));
	}
	// A label too long for the box ends in an ellipsis inside it, before the pop-up mark.
	Locked([&] { fField->Menu()->ItemAt(0)->SetLabel("A codec with a very long name indeed"); });
	Idle();
	EXPECT_STREQ(fField->MenuItem()->Label(), "A codec with a very long name indeed");
	BRect box;
	Locked([&] { box = fField->ConvertToParent(fField->MenuBar()->Frame()); });
	int ink = 0;
	for (float y = box.top + 3; y < box.bottom - 2; y++)
		ink += IsDark(fScreen.PixelAt(fWindow, BPoint(box.right - 19, y)));
	EXPECT_EQ(ink, 0) << "the text stops short of the mark";
	EXPECT_GT(LabelEnd(), box.right - 30);
}

// -- the pop-up --

TEST_F(MenuFieldTest, AClickOpensThePopUpWithTheMarkedItemOverTheField)
{
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 2);
	AddField(menu);
	Show();
	const BPoint click = BoxMiddle();
	BWindow* popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	EXPECT_TRUE(fScreen.IsPopUp(popUp));
	EXPECT_FALSE(fScreen.IsPopUp(fWindow));
	EXPECT_TRUE(fScreen.IsShown(popUp));
	EXPECT_EQ(popUp->Look(), B_POP_UP_MENU_WINDOW_LOOK);

	// The marked item lies over the field, under the pointer, and the menu covers the box.
	const BRect marked = popUp->ConvertToScreen(ItemFrame(popUp, menu, 2));
	const BPoint pointer = fWindow->ConvertToScreen(click);
	EXPECT_TRUE(marked.Contains(pointer)) << marked.top << " " << pointer.y;
	BRect box;
	Locked([&] { box = fField->MenuBar()->ConvertToScreen(fField->MenuBar()->Bounds()); });
	EXPECT_LE(popUp->Frame().left, box.left);
	EXPECT_GE(popUp->Frame().right, box.right);

	// The marked item is highlighted (under the pointer), the others are the menu's gray.
	const BPoint inMarked = ItemMiddle(popUp, menu, 2) + BPoint(60, 0);
	const BPoint inOther = ItemMiddle(popUp, menu, 0) + BPoint(60, 0);
	EXPECT_EQ(fScreen.PixelAt(popUp, inMarked), ui_color(B_MENU_SELECTED_BACKGROUND_COLOR));
	EXPECT_EQ(fScreen.PixelAt(popUp, inOther), ui_color(B_MENU_BACKGROUND_COLOR));
	// Every item shows its label: dark pixels in each row.
	for (int32 i = 0; i < menu->CountItems(); i++) {
		const BRect frame = ItemFrame(popUp, menu, i);
		int ink = 0;
		for (float y = frame.top; y <= frame.bottom; y++) {
			for (float x = frame.left + 16; x < frame.left + 50; x++)
				ink += IsDark(fScreen.PixelAt(popUp, BPoint(x, y)));
		}
		EXPECT_GT(ink, 10) << i;
	}

	// While the pop-up is open, the field's window goes on working and drawing.
	Locked([&] {
		fBackground->SetViewColor(make_color(0, 0, 200));
		fBackground->Invalidate();
	});
	Idle();
	EXPECT_EQ(fScreen.PixelAt(fWindow, BPoint(300, 250)), make_color(0, 0, 200));
	EXPECT_EQ(fScreen.ShownPopUp(), popUp);
}

TEST_F(MenuFieldTest, PressDragAndReleaseChoosesAndAClickKeepsThePopUpOpen)
{
	Recorder application;
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	AddField(menu);
	menu->SetTargetForItems(application.Handler());
	Show();

	// A press and release where the menu opened, without moving, leaves it open.
	const BPoint box = BoxMiddle();
	ASSERT_EQ(fScreen.MouseDown(fWindow, box), B_OK);
	BWindow* popUp = WaitForPopUp();
	ASSERT_NE(popUp, nullptr);
	const BPoint at = popUp->ConvertFromScreen(fWindow->ConvertToScreen(box));
	ASSERT_EQ(fScreen.MouseUp(fWindow, box), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	EXPECT_EQ(fScreen.ShownPopUp(), popUp);
	EXPECT_EQ(application.Count(), 0u);
	// The next click chooses.
	ASSERT_EQ(fScreen.Click(popUp, at), B_OK);
	ASSERT_TRUE(WaitForPopUpGone());
	ASSERT_TRUE(application.WaitForCount(1));
	EXPECT_EQ(CodecId(application.Messages()[0]), 1);

	// A press, a drag onto another item and a release there choose that item; the screen sends
	// the pointer to the pop-up while it is up.
	ASSERT_EQ(fScreen.MouseDown(fWindow, box), B_OK);
	popUp = WaitForPopUp();
	ASSERT_NE(popUp, nullptr);
	const BPoint target = fWindow->ConvertFromScreen(
		popUp->ConvertToScreen(ItemMiddle(popUp, menu, 3)));
	ASSERT_EQ(fScreen.MouseMove(fWindow, box + BPoint(0, 8)), B_OK);
	ASSERT_EQ(fScreen.MouseMove(fWindow, target), B_OK);
	ASSERT_EQ(fScreen.MouseUp(fWindow, target), B_OK);
	ASSERT_TRUE(WaitForPopUpGone());
	ASSERT_TRUE(application.WaitForCount(2));
	EXPECT_EQ(CodecId(application.Messages()[1]), 4);
	EXPECT_STREQ(fField->MenuItem()->Label(), "VP9 (libvpx)");
}

TEST_F(MenuFieldTest, KeysOpenTheMenuMoveAndChoose)
{
	Recorder application;
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 1);
	menu->AddItem(new BMenuItem("Disabled", new BMessage(kMsgCodec)), 2);
	menu->ItemAt(2)->SetEnabled(false);
	AddField(menu);
	menu->SetTargetForItems(application.Handler());
	Show();
	Locked([&] { fField->MakeFocus(true); });

	struct Case {
		const char* name;
		char open;
		std::vector<char> keys;
		int32 chosen;  // item index, -1 for none
	};
	// Items: 0 MPEG-4, 1 Motion JPEG (marked first), 2 Disabled, 3 H.264, 4 VP9, 5 Theora.
	const Case cases[] = {
		{"Down skips the disabled item", B_DOWN_ARROW, {B_DOWN_ARROW, B_ENTER}, 3},
		{"Up from the marked item", B_SPACE, {B_UP_ARROW, B_SPACE}, 0},
		{"End and Up", B_ENTER, {B_END, B_UP_ARROW, B_ENTER}, 4},
		{"Home", B_DOWN_ARROW, {B_HOME, B_ENTER}, 0},
		{"Down stops at the last", B_DOWN_ARROW, {B_END, B_DOWN_ARROW, B_ENTER}, 5},
		{"A letter goes to its item", B_DOWN_ARROW, {'t', B_ENTER}, 5},
		{"Escape chooses nothing", B_DOWN_ARROW, {B_DOWN_ARROW, B_ESCAPE}, -1},
	};
	size_t sent = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		// Each starts from the same marked item.
		Locked([&] { menu->ItemAt(1)->SetMarked(true); });
		ASSERT_EQ(fScreen.PressKey(fWindow, test.open), B_OK);
		BWindow* popUp = WaitForPopUp();
		ASSERT_NE(popUp, nullptr);
		// Keys meant for the field's window reach the pop-up.
		for (char key : test.keys)
			ASSERT_EQ(fScreen.PressKey(fWindow, key), B_OK);
		ASSERT_TRUE(WaitForPopUpGone());
		if (test.chosen < 0) {
			EXPECT_EQ(menu->FindMarkedIndex(), 1);
			continue;
		}
		ASSERT_TRUE(application.WaitForCount(++sent));
		int32 index = -1;
		application.Messages().back().FindInt32("index", &index);
		EXPECT_EQ(index, test.chosen);
		EXPECT_EQ(menu->FindMarkedIndex(), test.chosen);
	}
	ASSERT_TRUE(application.Settle());
	EXPECT_EQ(application.Count(), sent);
}

TEST_F(MenuFieldTest, AClickElsewhereClosesThePopUpWithoutChoosing)
{
	Recorder application;
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	AddField(menu);
	menu->SetTargetForItems(application.Handler());
	Show();

	// In the field's window (the screen gives the press to the pop-up, outside its bounds),
	// and outside every window.
	const BPoint inWindow(350, 250);
	for (int round = 0; round < 2; round++) {
		SCOPED_TRACE(round);
		BWindow* popUp = OpenByClick();
		ASSERT_NE(popUp, nullptr);
		// The press alone leaves it open: it closes on the release.
		const BPoint outside = round == 0 ? popUp->ConvertFromScreen(
			fWindow->ConvertToScreen(inWindow)) : BPoint(-300, -80);
		ASSERT_EQ(fScreen.MouseDown(round == 0 ? fWindow : popUp,
			round == 0 ? inWindow : outside), B_OK);
		ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
		EXPECT_EQ(fScreen.ShownPopUp(), popUp);
		ASSERT_EQ(fScreen.MouseUp(popUp, outside), B_OK);
		ASSERT_TRUE(WaitForPopUpGone());
	}
	ASSERT_TRUE(application.Settle());
	EXPECT_EQ(application.Count(), 0u);
	EXPECT_EQ(menu->FindMarkedIndex(), 0);
	// The click that closed the menu went nowhere else, and the window takes clicks again.
	EXPECT_TRUE(fBackground->Events("down").empty());
	ASSERT_EQ(fScreen.Click(fWindow, inWindow), B_OK);
	Idle();
	EXPECT_EQ(fBackground->Events("down").size(), 1u);
}

TEST_F(MenuFieldTest, ADisabledFieldIgnoresClicksAndKeysAndLooksDisabled)
{
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	AddField(menu);
	Show();
	Locked([&] { fField->MakeFocus(true); });
	// The label's darkest pixel, enabled and disabled.
	auto darkest = [&] {
		int darkest = 255;
		for (float y = 20; y <= 40; y++) {
			for (float x = 10; x < 50; x++)
				darkest = std::min<int>(darkest, fScreen.PixelAt(fWindow, BPoint(x, y)).red);
		}
		return darkest;
	};
	const int enabledInk = darkest();
	Locked([&] { fField->SetEnabled(false); });
	Idle();
	EXPECT_FALSE(fField->IsEnabled());
	EXPECT_FALSE(fField->IsFocus());
	EXPECT_EQ(fField->Flags() & B_NAVIGABLE, 0u);
	EXPECT_GT(darkest(), enabledInk + 60);

	ASSERT_EQ(fScreen.Click(fWindow, BoxMiddle()), B_OK);
	Locked([&] { fField->KeyDown(" ", 1); });
	for (char key : {B_SPACE, B_ENTER, B_DOWN_ARROW})
		ASSERT_EQ(fScreen.PressKey(fWindow, key), B_OK);
	Idle();
	EXPECT_EQ(fScreen.ShownPopUp(), nullptr);
	EXPECT_EQ(fScreen.CountWindows(), 1);

	Locked([&] { fField->SetEnabled(true); });
	EXPECT_NE(fField->Flags() & B_NAVIGABLE, 0u);
	EXPECT_NE(OpenByClick(), nullptr);
}

TEST_F(MenuFieldTest, AMenuReplacedWhileItsPopUpIsOpenClosesIt)
{
	Recorder application;
	AddField(CodecMenu("Codec Menu", kCodecs, 0));
	Show();
	BWindow* popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	// Another thread rebuilds the field while the menu is open.
	Locked([&] {
		while (BMenuItem* item = fField->MenuBar()->RemoveItem(int32(0)))
			delete item;
		BPopUpMenu* menu = CodecMenu("H.264", {"H.264", "Theora"}, 1);
		fField->MenuBar()->AddItem(menu);
		menu->SetTargetForItems(application.Handler());
	});
	ASSERT_TRUE(WaitForPopUpGone());
	EXPECT_EQ(fField->MenuBar()->CountItems(), 1);
	EXPECT_STREQ(fField->MenuItem()->Label(), "Theora");
	// The new one opens and works.
	popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, fField->Menu(), 0)), B_OK);
	ASSERT_TRUE(application.WaitForCount(1));
	EXPECT_EQ(CodecId(application.Messages()[0]), 1);
}

// A screen only 300 pixels high, and the field near the window's bottom.
class TallMenuTest : public MenuFieldTest {
protected:
	TallMenuTest() : MenuFieldTest(BRect(0, 0, 799, 299)) {}
};

TEST_F(TallMenuTest, AMenuTallerThanTheScreenScrollsAndEveryItemIsReachable)
{
	Recorder application;
	std::vector<std::string> names;
	for (int i = 0; i < 40; i++)
		names.push_back("Codec " + std::to_string(i + 1));
	std::vector<const char*> labels;
	for (const std::string& name : names)
		labels.push_back(name.c_str());
	BPopUpMenu* menu = CodecMenu("Codec Menu", labels, 20);
	AddField(menu, BRect(10, 150, 164.5, 170));
	menu->SetTargetForItems(application.Handler());
	Show();

	BWindow* popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	// It fills the screen's height, within the screen.
	EXPECT_EQ(popUp->Frame().top, 0);
	EXPECT_EQ(popUp->Frame().bottom, 299);
	// The marked item is under the pointer.
	const BPoint pointer = fWindow->ConvertToScreen(BoxMiddle());
	EXPECT_TRUE(popUp->ConvertToScreen(ItemFrame(popUp, menu, 20)).Contains(pointer));

	// Keys reach the last item, which is scrolled into view and chosen.
	ASSERT_EQ(fScreen.PressKey(popUp, B_END), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	const BRect last = ItemFrame(popUp, menu, 39);
	EXPECT_GE(last.top, 0);
	EXPECT_LE(last.bottom, popUp->Bounds().bottom);
	EXPECT_EQ(fScreen.PixelAt(popUp, BPoint(last.left + 80, last.top + 5)),
		ui_color(B_MENU_SELECTED_BACKGROUND_COLOR));
	ASSERT_EQ(fScreen.KeyDown(popUp, "\n"), B_OK);
	ASSERT_TRUE(application.WaitForCount(1));
	EXPECT_EQ(CodecId(application.Messages()[0]), 40);

	// The wheel scrolls towards the first item; the arrow at the top goes on to it, and a
	// click then chooses it.
	popUp = OpenByClick();
	ASSERT_NE(popUp, nullptr);
	const float before = ItemFrame(popUp, menu, 0).top;
	ASSERT_EQ(fScreen.Wheel(popUp, 0, -1), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	EXPECT_GT(ItemFrame(popUp, menu, 0).top, before);
	for (int i = 0; i < 10; i++)
		ASSERT_EQ(fScreen.Click(popUp, BPoint(40, 5)), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	const BRect first = ItemFrame(popUp, menu, 0);
	EXPECT_GE(first.top, 14);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 0)), B_OK);
	ASSERT_TRUE(application.WaitForCount(2));
	EXPECT_EQ(CodecId(application.Messages()[1]), 1);
}

TEST_F(MenuFieldTest, AMenuBarOpensItsSubmenuBelowItsItemAndInvokesPlainItems)
{
	Recorder application;
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 19), "menu bar");
	BMenu* file = new BMenu("File");
	file->AddItem(new BMenuItem("Open", new BMessage('open'), 'O'));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Quit", new BMessage('quit'), 'Q'));
	file->SetTargetForItems(application.Handler());
	bar->AddItem(file);
	BMenuItem* about = new BMenuItem("About", new BMessage('abou'));
	about->SetTarget(application.Handler());
	bar->AddItem(about);
	fBackground->AddChild(bar);
	Show();

	BRect fileFrame;
	BRect aboutFrame;
	Locked([&] {
		fileFrame = bar->ItemAt(0)->Frame();
		aboutFrame = bar->ItemAt(1)->Frame();
	});
	EXPECT_LT(fileFrame.right, aboutFrame.left);
	ASSERT_EQ(fScreen.Click(fWindow, BPoint(fileFrame.left + 5, 10)), B_OK);
	BWindow* popUp = WaitForPopUp();
	ASSERT_NE(popUp, nullptr);
	// Below the item, its left edge under the item's.
	EXPECT_EQ(popUp->Frame().top, fWindow->Frame().top + fileFrame.bottom + 1);
	EXPECT_EQ(popUp->Frame().left, fWindow->Frame().left + fileFrame.left);
	// The separator is not chosen; Quit is.
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, file, 1)), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	EXPECT_EQ(fScreen.ShownPopUp(), popUp);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, file, 2)), B_OK);
	ASSERT_TRUE(application.WaitForCount(1));
	EXPECT_EQ(application.Messages()[0].what, uint32('quit'));
	ASSERT_TRUE(WaitForPopUpGone());
	// A plain item in the bar is invoked at once.
	ASSERT_EQ(fScreen.Click(fWindow, BPoint(aboutFrame.left + 5, 10)), B_OK);
	ASSERT_TRUE(application.WaitForCount(2));
	EXPECT_EQ(application.Messages()[1].what, uint32('abou'));
	EXPECT_EQ(fScreen.ShownPopUp(), nullptr);
}

// -- Go() --

TEST_F(MenuFieldTest, GoReturnsTheItemChosenOrDeliversItsMessage)
{
	Recorder application;
	Show();
	BPopUpMenu* menu = CodecMenu("Codec Menu", kCodecs, 0);
	menu->SetTargetForItems(application.Handler());

	// Synchronous, from a thread that is no window's.
	BMenuItem* chosen = nullptr;
	std::thread going([&] { chosen = menu->Go(BPoint(600, 300), true); });
	BWindow* popUp = nullptr;
	for (int i = 0; i < 20000 && (popUp = fScreen.ShownPopUp()) == nullptr; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	// A context menu: its corner at the point, and no item highlighted, the marked one neither.
	EXPECT_EQ(popUp->Frame().LeftTop(), BPoint(600, 300));
	for (int32 i = 0; i < menu->CountItems(); i++) {
		EXPECT_EQ(fScreen.PixelAt(popUp, ItemMiddle(popUp, menu, i) + BPoint(60, 0)),
			ui_color(B_MENU_BACKGROUND_COLOR)) << i;
	}
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 3)), B_OK);
	going.join();
	EXPECT_EQ(chosen, menu->ItemAt(3));
	ASSERT_TRUE(application.WaitForCount(1));
	EXPECT_EQ(CodecId(application.Messages()[0]), 4);

	// Synchronous, from a window's thread: the window's lock is free meanwhile, so another
	// thread can draw into it, and the thread goes on once an item is chosen.
	std::atomic<BMenuItem*> fromWindow{nullptr};
	fBackground->onMouseDown = [&](BView*, BPoint) {
		fromWindow = menu->Go(BPoint(600, 300), false);
	};
	ASSERT_EQ(fScreen.Click(fWindow, BPoint(300, 250)), B_OK);
	popUp = nullptr;
	for (int i = 0; i < 20000 && (popUp = fScreen.ShownPopUp()) == nullptr; i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fWindow->LockWithTimeout(5000000), B_OK);
	fBackground->SetHighColor(0, 160, 0);
	fBackground->FillRect(BRect(200, 200, 220, 220));
	fWindow->Unlock();
	EXPECT_EQ(fScreen.PixelAt(fWindow, BPoint(210, 210)), make_color(0, 160, 0));
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 2)), B_OK);
	Idle();
	EXPECT_EQ(fromWindow.load(), menu->ItemAt(2));
	EXPECT_EQ(menu->FindMarkedIndex(), 2);
	fBackground->onMouseDown = nullptr;

	// Asynchronous, deleting itself when it closes.
	menu->SetAsyncAutoDestruct(true);
	EXPECT_EQ(menu->Go(BPoint(600, 300), true, false, true), nullptr);
	popUp = fScreen.ShownPopUp();
	ASSERT_NE(popUp, nullptr);
	ASSERT_EQ(fScreen.WaitForIdle(popUp), B_OK);
	ASSERT_EQ(fScreen.Click(popUp, ItemMiddle(popUp, menu, 1)), B_OK);
	ASSERT_TRUE(application.WaitForCount(2));
	EXPECT_EQ(CodecId(application.Messages()[1]), 2);
}
