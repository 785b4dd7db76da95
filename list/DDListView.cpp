#include "DDListView.h"

#include "DateSorter.h"
#include "EditHistory.h"
#include "NameOrder.h"

#include <AppDefs.h>
#include <ContextMenu.h>
#include <Entry.h>
#include <File.h>
#include <List.h>
#include <MenuItem.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <String.h>
#include <StringItem.h>
#include <Window.h>

#include <cstring>
#include <new>

namespace {

const char* const kTypeAttribute = "BEOS:TYPE";
// The type of a text file of paths, and the field of dragged text.
const char* const kTextType = "text/plain";
const int32 kTypeLength = 255;
// The outline a reorder drag shows, its left-top corner at the pointer.
const BRect kDragRect(0, 0, 100, 20);

// The times of a sort by date have been read.
const uint32 MSG_DATES_READ = 'DTRD';

struct MenuEntry {
	const char* label;
	uint32 what;
	char shortcut;
	uint32 modifiers;
};

// The context menu, in its order; a NULL label is a separator.
const MenuEntry kMenu[] = {
	{"Sort by Name", MSG_SORT_BY_NAME, 0, 0},
	{"Sort by Date Taken", MSG_SORT_BY_DATE, 0, 0},
	{"Reverse Order", MSG_REVERSE_ORDER, 0, 0},
	{NULL, 0, 0, 0},
	{"Select All", B_SELECT_ALL, 'A', 0},
	{"Remove Selected", MSG_REMOVE_SELECTED, 0, 0},
	{NULL, 0, 0, 0},
	{"Undo", B_UNDO, 'Z', 0},
	{"Redo", MSG_REDO, 'Z', B_SHIFT_KEY},
};

}  // namespace

DDListView::DDListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	: BListView(frame, name, type, resizingMode, flags),
	  mEnabled(true),
	  mHistory(new EditHistory),
	  mDateSorter(new DateSorter),
	  mDatesWaiting(false)
{
}

DDListView::~DDListView()
{
	delete mDateSorter;
	delete mHistory;
}

void DDListView::SetEnabled(bool enabled)
{
	mEnabled = enabled;
	// Times read while the list was switched off are put to use now, as a message.
	if (enabled && mDatesWaiting && Looper() != NULL)
		Looper()->PostMessage(MSG_DATES_READ, this);
}

bool DDListView::IsEnabled() const
{
	return mEnabled;
}

void DDListView::MessageReceived(BMessage* msg)
{
	// Times read for a sort are taken in any case; the sort waits while the list is off.
	if (msg->what == MSG_DATES_READ) {
		FinishSortByDate();
		return;
	}
	if (!mEnabled) {
		BListView::MessageReceived(msg);
		return;
	}
	switch (msg->what) {
		case MSG_DRAG_SORT:
			mHistory->Begin(*this);
			MoveSelection(msg);
			mHistory->End(*this);
			break;
		case B_SIMPLE_DATA:
		case B_MIME_DATA:
			mHistory->Begin(*this);
			DropFilesOrText(msg);
			mHistory->End(*this);
			break;
		default:
			if (!DoCommand(msg->what))
				BListView::MessageReceived(msg);
			break;
	}
}

void DDListView::MouseDown(BPoint where)
{
	if (is_context_menu_click(this)) {
		if (mEnabled) {
			MakeFocus(true);
			ShowContextMenu(ConvertToScreen(where));
		}
		return;
	}
	BListView::MouseDown(where);
}

void DDListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && bytes[0] == B_DELETE) {
		RemoveSelection();
		return;
	}
	if (is_context_menu_key(this, bytes, numBytes)) {
		if (mEnabled)
			ShowContextMenu(context_menu_point(this));
		return;
	}
	const uint32 held = modifiers();
	if (numBytes == 1 && (held & B_COMMAND_KEY) != 0 && (held & B_OPTION_KEY) == 0) {
		const bool shift = (held & B_SHIFT_KEY) != 0;
		uint32 command = 0;
		switch (bytes[0]) {
			case 'a':
			case 'A':
				command = shift ? 0 : B_SELECT_ALL;
				break;
			case 'z':
			case 'Z':
				command = shift ? MSG_REDO : uint32(B_UNDO);
				break;
		}
		if (command != 0) {
			if (mEnabled)
				DoCommand(command);
			return;
		}
	}
	BListView::KeyDown(bytes, numBytes);
}

bool DDListView::CanUndo() const
{
	return mHistory->CanUndo();
}

bool DDListView::CanRedo() const
{
	return mHistory->CanRedo();
}

bool DDListView::IsSortingByDate() const
{
	return mDateSorter->IsBusy() || mDatesWaiting;
}

void DDListView::ShowContextMenu(BPoint where)
{
	BPopUpMenu* menu = new (std::nothrow) BPopUpMenu("picture list", false, false);
	if (menu == NULL)
		return;
	for (const MenuEntry& entry : kMenu) {
		if (entry.label == NULL) {
			menu->AddSeparatorItem();
			continue;
		}
		BMenuItem* item = new (std::nothrow) BMenuItem(entry.label, new BMessage(entry.what),
			entry.shortcut, entry.modifiers);
		if (item == NULL || !menu->AddItem(item)) {
			delete item;
			continue;
		}
		if (entry.what == B_UNDO)
			item->SetEnabled(CanUndo());
		else if (entry.what == MSG_REDO)
			item->SetEnabled(CanRedo());
	}
	menu->SetTargetForItems(this);
	menu->SetAsyncAutoDestruct(true);
	menu->Go(where, true, false, true);
}

bool DDListView::DoCommand(uint32 what)
{
	switch (what) {
		case MSG_SORT_BY_NAME:
		case MSG_SORT_BY_DATE:
		case MSG_REVERSE_ORDER:
		case B_SELECT_ALL:
		case MSG_REMOVE_SELECTED:
		case B_UNDO:
		case MSG_REDO:
			break;
		default:
			return false;
	}
	// The list does not change while it is switched off (a movie is being made from it).
	if (!mEnabled)
		return true;
	switch (what) {
		case MSG_SORT_BY_NAME:
			SortByName();
			break;
		case MSG_SORT_BY_DATE:
			StartSortByDate();
			break;
		case MSG_REVERSE_ORDER:
			Reverse();
			break;
		case B_SELECT_ALL:
			if (!IsEmpty())
				Select(0, CountItems() - 1, false);
			break;
		case MSG_REMOVE_SELECTED:
			RemoveSelection();
			break;
		case B_UNDO:
			mHistory->Undo(*this);
			break;
		case MSG_REDO:
			mHistory->Redo(*this);
			break;
	}
	return true;
}

void DDListView::RemoveSelection()
{
	mHistory->Begin(*this);
	BList selected(20);
	CollectSelection(selected);
	for (int32 i = 0; i < selected.CountItems(); i++) {
		BListItem* item = static_cast<BListItem*>(selected.ItemAt(i));
		RemoveItem(item);
		delete item;
	}
	mHistory->End(*this);
}

void DDListView::SetOrder(const std::vector<int32>& order)
{
	const int32 count = CountItems();
	if (order.size() != size_t(count))
		return;
	std::vector<BListItem*> items;
	try {
		items.reserve(size_t(count));
	} catch (const std::bad_alloc&) {
		return;
	}
	for (int32 index : order)
		items.push_back(ItemAt(index));
	// Emptied and filled again in the new order: each item is added at the end, which costs
	// next to nothing, where moving them one by one would cost the list's length each.
	mHistory->Begin(*this);
	MakeEmpty();
	for (BListItem* item : items) {
		if (!AddItem(item, CountItems()))
			delete item;
	}
	mHistory->End(*this);
}

void DDListView::SortByName()
{
	std::vector<const char*> paths;
	std::vector<int32> order;
	try {
		paths.reserve(size_t(CountItems()));
		for (int32 i = 0; i < CountItems(); i++) {
			const BStringItem* item = dynamic_cast<const BStringItem*>(ItemAt(i));
			paths.push_back(item != NULL ? item->Text() : "");
		}
	} catch (const std::bad_alloc&) {
		return;
	}
	NameOrder names;
	if (names.Order(paths, order) == B_OK)
		SetOrder(order);
}

void DDListView::StartSortByDate()
{
	if (mDateSorter->IsBusy())
		return;
	mDatesWaiting = false;
	std::vector<std::string> paths;
	try {
		paths.reserve(size_t(CountItems()));
		for (int32 i = 0; i < CountItems(); i++) {
			const BStringItem* item = dynamic_cast<const BStringItem*>(ItemAt(i));
			paths.push_back(item != NULL && item->Text() != NULL ? item->Text() : "");
		}
	} catch (const std::bad_alloc&) {
		return;
	}
	mDateSorter->Start(std::move(paths), BMessenger(this), MSG_DATES_READ);
}

void DDListView::FinishSortByDate()
{
	if (mDateSorter->IsBusy()) {
		if (mDateSorter->Take(mDatePaths, mDateOrder) != B_OK)
			return;
		mDatesWaiting = true;
	}
	if (!mDatesWaiting || !mEnabled)
		return;
	mDatesWaiting = false;
	// The list changed while the times were read: they are read again for the list as it is.
	bool same = mDatePaths.size() == size_t(CountItems());
	for (int32 i = 0; same && i < CountItems(); i++) {
		const BStringItem* item = dynamic_cast<const BStringItem*>(ItemAt(i));
		same = mDatePaths[size_t(i)] == (item != NULL && item->Text() != NULL
			? item->Text() : "");
	}
	if (same)
		SetOrder(mDateOrder);
	else
		StartSortByDate();
	mDatePaths.clear();
	mDateOrder.clear();
}

void DDListView::Reverse()
{
	std::vector<int32> order;
	try {
		order.resize(size_t(CountItems()));
	} catch (const std::bad_alloc&) {
		return;
	}
	for (size_t i = 0; i < order.size(); i++)
		order[i] = int32(order.size() - 1 - i);
	SetOrder(order);
}

bool DDListView::InitiateDrag(BPoint point, int32, bool)
{
	BMessage msg(MSG_DRAG_SORT);
	BRect rect = kDragRect;
	rect.OffsetTo(point);
	DragMessage(&msg, rect, NULL);
	return true;
}

// With "a\n\nb", length 4 and index 2, "a" goes in at 2, the empty line is skipped, "b" goes in at
// 3, and index ends at 4.
void DDListView::InsertText(const char* text, int64 length, int32& index)
{
	// A negative length has no bytes to read.
	while (length > 0) {
		const char* end = static_cast<const char*>(memchr(text, '\n', size_t(length)));
		const int64 lineLength = end != NULL ? end - text : length;
		if (lineLength > 0) {
			// A NUL byte inside the line ends the entry's text there.
			const size_t textLength = strnlen(text, size_t(lineLength));
			BString line;
			line.SetTo(text, textLength < size_t(INT32_MAX) ? int32(textLength) : INT32_MAX);
			BStringItem* item = new (std::nothrow) BStringItem(line.String());
			if (item != NULL) {
				// index advances only on success, so after a refused item the next line takes the
				// same place.
				if (AddItem(item, index))
					index++;
				else
					delete item;
			}
		}
		// The newline is consumed with its line. Without the + 1 the loop would find the same
		// newline again and never end.
		const int64 consumed = end != NULL ? lineLength + 1 : lineLength;
		text += consumed;
		length -= consumed;
	}
}

int32 DDListView::DropIndex(BPoint point) const
{
	int32 index = IndexOf(point);
	if (index < 0)
		return point.x > 0 && !IsEmpty() ? CountItems() : 0;
	const BRect frame = ItemFrame(index);
	// The upper half of a row inserts before it, the lower half after. For a frame from 20 to 39
	// the half is 9.5: y = 29 gives 9 and keeps the index, y = 30 gives 10 and adds one.
	if (point.y - frame.top >= (frame.bottom - frame.top) * 0.5)
		index++;
	return index;
}

void DDListView::DropFilesOrText(BMessage* msg)
{
	BPoint point;
	if (msg->FindPoint("_drop_point_", &point) != B_OK)
		return;
	ConvertFromScreen(&point);
	int32 index = DropIndex(point);

	type_code refType;
	int32 refCount = 0;
	if (msg->GetInfo("refs", &refType, &refCount) == B_OK && refCount > 0) {
		entry_ref ref;
		BEntry entry;
		BPath path;
		BFile file;
		for (int32 i = 0; msg->FindRef("refs", i, &ref) == B_OK; i++) {
			if (file.SetTo(&ref, B_READ_ONLY) != B_OK)
				continue;
			char type[kTypeLength + 1];
			const ssize_t typeLength = file.ReadAttr(kTypeAttribute, B_STRING_TYPE, 0, type,
				kTypeLength);
			if (typeLength <= 0)
				continue;
			type[typeLength] = '\0';
			if (strcmp(type, kTextType) == 0) {
				off_t size;
				if (file.GetSize(&size) != B_OK || size < 0
					|| uint64(size) > uint64(SIZE_MAX))
					continue;
				char* buffer = new (std::nothrow) char[size_t(size)];
				if (buffer == NULL)
					continue;
				if (file.Read(buffer, size_t(size)) == ssize_t(size))
					InsertText(buffer, size, index);
				delete[] buffer;
			} else if (entry.SetTo(&ref, false) == B_OK && entry.GetPath(&path) == B_OK
				&& path.Path() != NULL) {
				BStringItem* item = new (std::nothrow) BStringItem(path.Path());
				// The index stays where it is on purpose: each file goes in before the one
				// added before it, so several files dropped at once land in reverse order, as
				// the picture list has always done; a text file's lines still advance it.
				if (item != NULL && !AddItem(item, index))
					delete item;
			}
		}
		return;
	}

	const void* data;
	ssize_t size;
	if (msg->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK && size > 0) {
		const char* text = static_cast<const char*>(data);
		InsertText(text, int64(strnlen(text, size_t(size))), index);
	}
}

void DDListView::MoveSelection(BMessage* msg)
{
	BPoint point;
	if (msg->FindPoint("_drop_point_", &point) != B_OK)
		return;
	ConvertFromScreen(&point);
	int32 to = IndexOf(point);
	// A move does not lengthen the list, so the last valid target is CountItems() - 1, where an
	// insertion would use CountItems().
	if (to < 0)
		to = point.x > 0 && !IsEmpty() ? CountItems() - 1 : 0;

	BList selected(20);
	CollectSelection(selected);
	for (int32 i = 0; i < selected.CountItems(); i++) {
		// Looked up again for each item, since every move can shift the others.
		const int32 from = IndexOf(static_cast<BListItem*>(selected.ItemAt(i)));
		MoveItem(from, to);
		// When rows 1 and 3 move up to 0, the first lands at 0 and to becomes 1, so the second
		// follows it. When rows 0 and 1 move down to 3, to stays: the second lands at 3 and pushes
		// the first to 2.
		if (from >= to)
			to++;
	}
}

void DDListView::CollectSelection(BList& list) const
{
	for (int32 i = 0;; i++) {
		const int32 index = CurrentSelection(i);
		if (index < 0)
			break;
		list.AddItem(ItemAt(index));
	}
}
