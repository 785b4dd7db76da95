// The picture list in a window of the in-memory screen, as the program shows it: the fixture of
// the tests that drive the list from outside, with its entries set and read, the places of its
// entries, and reorders dropped on it.
#ifndef PICTURE_LIST_WINDOW_H
#define PICTURE_LIST_WINDOW_H

#include <DDListView.h>

#include <MemoryDisplay.h>
#include <MessageDrop.h>
#include <StringItem.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using Entries = std::vector<std::string>;

inline Entries EntriesOf(const BListView& list)
{
	Entries entries;
	for (int32 i = 0; i < list.CountItems(); i++) {
		const BStringItem* item = dynamic_cast<const BStringItem*>(list.ItemAt(i));
		entries.push_back(item != nullptr ? item->Text() : "<not a string item>");
	}
	return entries;
}

inline void Fill(BListView& list, const Entries& entries)
{
	for (const std::string& entry : entries)
		list.AddItem(new BStringItem(entry.c_str()));
}

class PictureListWindow : public ::testing::Test {
protected:
	static constexpr BRect kListFrame = BRect(10, 10, 209, 289);

	void SetUp() override
	{
		fScreen.Install();
		fWindow = new BWindow(BRect(100, 50, 399, 349), "list test", B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
		fList = new DDListView(kListFrame, "list view", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
		fWindow->AddChild(fList);
		fWindow->Show();
	}

	// The window closed, and gone from the screen before the next test's comes.
	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		for (int i = 0; i < 20000 && fScreen.CountWindows() > 0; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}

	void Idle() { ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK); }

	// The list's entries and selection replaced by these.
	void SetEntries(const Entries& entries, const std::vector<int32>& selected = {})
	{
		ASSERT_TRUE(fWindow->Lock());
		while (BListItem* item = fList->RemoveItem(int32(0)))
			delete item;
		Fill(*fList, entries);
		fList->DeselectAll();
		for (int32 index : selected)
			fList->Select(index, true);
		fWindow->Unlock();
	}

	Entries Current()
	{
		Entries entries;
		if (fWindow->Lock()) {
			entries = EntriesOf(*fList);
			fWindow->Unlock();
		}
		return entries;
	}

	// A point of entry index, in window coordinates: fraction 0 is its top row, 1 its bottom.
	BPoint EntryPoint(int32 index, float fraction, float x = 20)
	{
		BRect frame;
		if (fWindow->Lock()) {
			frame = fList->ItemFrame(index);
			fWindow->Unlock();
		}
		return BPoint(kListFrame.left + x,
			kListFrame.top + frame.top + fraction * (frame.bottom - frame.top));
	}

	// Posts a reorder drag of the list's own selection, dropped at where (window coordinates).
	void DropSort(BPoint where)
	{
		BMessage drag(MSG_DRAG_SORT);
		ASSERT_EQ(mark_message_dropped(&drag, fWindow->ConvertToScreen(where)), B_OK);
		ASSERT_EQ(fWindow->PostMessage(&drag, fList), B_OK);
		Idle();
	}

	MemoryDisplay fScreen;
	BWindow* fWindow = nullptr;
	DDListView* fList = nullptr;
};

#endif
