/*
 * Turns messages dropped on the list into inserted or moved rows. MessageReceived routes them by
 * code: a drag begun in InitiateDrag returns as MSG_DRAG_SORT and goes to MoveSelection, while
 * other data goes to DropFilesOrText, which prefers refs to plain text and hands text to
 * InsertText. Both paths convert the drop point from screen to view coordinates before looking up
 * a row. Items are allocated here and freed here if AddItem refuses them, or when KeyDown removes
 * them.
 */
#include "DDListView.h"

#include <Entry.h>
#include <File.h>
#include <List.h>
#include <Path.h>
#include <String.h>
#include <StringItem.h>

#include <cstring>
#include <new>

namespace {

const char* const kTypeAttribute = "BEOS:TYPE";
const char* const kTextType = "text/plain";
const int32 kTypeLength = 255;

}  // namespace

DDListView::DDListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	: BListView(frame, name, type, resizingMode, flags),
	  mEnabled(true)
{
}

DDListView::~DDListView()
{
}

void DDListView::SetEnabled(bool enabled)
{
	// Of the handlers here, MessageReceived alone tests this flag; KeyDown and InitiateDrag do
	// not.
	mEnabled = enabled;
}

bool DDListView::IsEnabled() const
{
	return mEnabled;
}

void DDListView::MessageReceived(BMessage* msg)
{
	if (!mEnabled) {
		BListView::MessageReceived(msg);
		return;
	}
	switch (msg->what) {
		case MSG_DRAG_SORT:
			MoveSelection(msg);
			break;
		case B_SIMPLE_DATA:
		case B_MIME_DATA:
			DropFilesOrText(msg);
			break;
		default:
			BListView::MessageReceived(msg);
			break;
	}
}

void DDListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes > 0 && bytes[0] == B_DELETE) {
		BList selected(20);
		// The items are collected before any is removed, because RemoveItem shifts the later rows
		// and changes the selection that CurrentSelection() reads. The 20 is the BList's growth
		// step, not a limit.
		CollectSelection(selected);
		for (int32 i = 0; i < selected.CountItems(); i++) {
			BListItem* item = static_cast<BListItem*>(selected.ItemAt(i));
			RemoveItem(item);
			delete item;
		}
		return;
	}
	BListView::KeyDown(bytes, numBytes);
}

bool DDListView::InitiateDrag(BPoint point, int32, bool)
{
	// The message names no row: MoveSelection takes whatever is selected at the time of the drop.
	BMessage msg(MSG_DRAG_SORT);
	BRect rect(0, 0, 100, 20);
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
	// Once there are refs, the text of the message is not looked at, even if no ref could be used.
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
			// The attribute may come without a NUL. At most 255 bytes are read, so this index
			// stays inside the 256-byte array.
			type[typeLength] = '\0';
			if (strcmp(type, kTextType) == 0) {
				off_t size;
				if (file.GetSize(&size) != B_OK || size < 0
					|| uint64(size) > uint64(SIZE_MAX))
					continue;
				char* buffer = new (std::nothrow) char[size_t(size)];
				if (buffer == NULL)
					continue;
				// A short read or an error inserts nothing, rather than part of the list.
				if (file.Read(buffer, size_t(size)) == ssize_t(size))
					InsertText(buffer, size, index);
				delete[] buffer;
			} else if (entry.SetTo(&ref, false) == B_OK && entry.GetPath(&path) == B_OK
				&& path.Path() != NULL) {
				BStringItem* item = new (std::nothrow) BStringItem(path.Path());
				if (item != NULL && !AddItem(item, index))
					delete item;
			}
		}
		return;
	}

	const void* data;
	ssize_t size;
	if (msg->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK && size > 0) {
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
