// What the list and scroll bar tests share: items of a chosen size that count their drawing, a
// window that records the messages it gets, and a fixture with a list in a scroll view on the
// in-memory screen.
#ifndef LIST_TEST_SUPPORT_H
#define LIST_TEST_SUPPORT_H

#include "ScreenTest.h"

#include <ListView.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

// An item of a given height (its frame is height + 1 pixels) and width, whatever the font.
class SizedItem : public BListItem {
public:
	SizedItem(const char* name, float height, float width = 50)
		: fName(name), fFixedHeight(height), fFixedWidth(width) {}

	void Update(BView*, const BFont*) override
	{
		SetHeight(fFixedHeight);
		SetWidth(fFixedWidth);
	}
	void DrawItem(BView*, BRect, bool) override {}

	const std::string& Name() const { return fName; }

private:
	std::string fName;
	float fFixedHeight;
	float fFixedWidth;
};

// A string item that counts how often it was drawn.
class CountingItem : public BStringItem {
public:
	using BStringItem::BStringItem;

	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		draws++;
		BStringItem::DrawItem(owner, frame, complete);
	}

	int draws = 0;
};

// A window that keeps a copy of every message its own MessageReceived() gets.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame) : BWindow(frame, "lists", B_TITLED_WINDOW, B_NOT_RESIZABLE) {}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard guard(fLock);
			fReceived.push_back(*message);
		}
		BWindow::MessageReceived(message);
	}

	std::vector<BMessage> Received(uint32 what)
	{
		std::lock_guard guard(fLock);
		std::vector<BMessage> matching;
		for (const BMessage& message : fReceived) {
			if (message.what == what)
				matching.push_back(message);
		}
		return matching;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fReceived;
};

// A 400 x 300 window at (100, 50) on a fresh in-memory screen, gray, where a test puts a list
// into a scroll view.
class ListScreen : public ::testing::Test {
protected:
	static constexpr rgb_color kGray = {216, 216, 216, 255};
	static constexpr rgb_color kWhite = {255, 255, 255, 255};
	static constexpr rgb_color kSelected = {190, 190, 190, 255};

	void SetUp() override
	{
		fScreen.Install();
		fWindow = new RecordingWindow(BRect(100, 50, 499, 349));
		fBackground = new BView(fWindow->Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
		fBackground->SetViewColor(kGray);
		fWindow->AddChild(fBackground);
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	// Puts list, whose frame is in the window's coordinates, in a scroll view with both bars
	// and the fancy border, and shows the window.
	void ShowInScrollView(BListView* list, bool horizontal = true)
	{
		fList = list;
		fScrollView = new BScrollView("scroll view", list, B_FOLLOW_ALL, 0, horizontal, true,
			B_FANCY_BORDER);
		fBackground->AddChild(fScrollView);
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

	rgb_color Pixel(float x, float y) { return fScreen.PixelAt(fWindow, BPoint(x, y)); }

	// A point of the list (its coordinates) in the window's.
	BPoint InWindow(BPoint inList)
	{
		BPoint point;
		Locked([&] { point = fList->ConvertToScreen(inList) - fWindow->Frame().LeftTop(); });
		return point;
	}

	// The middle of item index's frame, in the window's coordinates.
	BPoint ItemCenter(int32 index)
	{
		BRect frame;
		Locked([&] { frame = fList->ItemFrame(index); });
		return InWindow(BPoint(std::floor((frame.left + frame.right) / 2),
			std::floor((frame.top + frame.bottom) / 2)));
	}

	std::vector<int32> Selection()
	{
		std::vector<int32> selection;
		Locked([&] {
			for (int32 i = 0, index; (index = fList->CurrentSelection(i)) >= 0; i++)
				selection.push_back(index);
		});
		return selection;
	}

	MemoryDisplay fScreen;
	RecordingWindow* fWindow = nullptr;
	BView* fBackground = nullptr;
	BListView* fList = nullptr;
	BScrollView* fScrollView = nullptr;
};

#endif
