/*
 * Copies a list's texts into one string, with the end offset and selection flag of each entry in
 * parallel vectors. Comparing and restoring walk the offsets in order, each text starting where
 * the previous one ended.
 */
#include "ListSnapshot.h"

#include <ListView.h>
#include <StringItem.h>

#include <cstring>
#include <new>

namespace {

const char* TextOf(const BListItem* item)
{
	const BStringItem* entry = dynamic_cast<const BStringItem*>(item);
	return entry != NULL && entry->Text() != NULL ? entry->Text() : "";
}

}  // namespace

ListSnapshot::ListSnapshot()
{
}

status_t ListSnapshot::Take(const BListView& list)
{
	const int32 count = list.CountItems();
	try {
		mTexts.clear();
		mEnds.clear();
		mSelected.clear();
		size_t bytes = 0;
		// Summing the lengths first lets the text block be reserved once instead of growing
		// repeatedly.
		for (int32 i = 0; i < count; i++)
			bytes += strlen(TextOf(list.ItemAt(i)));
		mTexts.reserve(bytes);
		mEnds.reserve(size_t(count));
		mSelected.reserve(size_t(count));
		for (int32 i = 0; i < count; i++) {
			const BListItem* item = list.ItemAt(i);
			mTexts.append(TextOf(item));
			// Texts "ab" and "cde" give the ends 2 and 5, so the second has length 5 - 2 = 3; an
			// empty text repeats the previous end.
			mEnds.push_back(mTexts.size());
			mSelected.push_back(item->IsSelected());
		}
	} catch (const std::bad_alloc&) {
		mTexts.clear();
		mEnds.clear();
		mSelected.clear();
		return B_NO_MEMORY;
	}
	return B_OK;
}

bool ListSnapshot::Matches(const BListView& list) const
{
	const int32 count = list.CountItems();
	if (size_t(count) != mEnds.size())
		return false;
	size_t start = 0;
	for (int32 i = 0; i < count; i++) {
		const BListItem* item = list.ItemAt(i);
		const char* text = TextOf(item);
		const size_t length = mEnds[size_t(i)] - start;
		// The lengths are compared before the bytes, which keeps memcmp() within both texts.
		if (item->IsSelected() != mSelected[size_t(i)] || strlen(text) != length
			|| memcmp(text, mTexts.data() + start, length) != 0)
			return false;
		start = mEnds[size_t(i)];
	}
	return true;
}

status_t ListSnapshot::Restore(BListView& list) const
{
	std::vector<BListItem*> old;
	try {
		// Reserved before the list is emptied: a failure here leaves the list intact, and the
		// later push_back() calls need no allocation.
		old.reserve(size_t(list.CountItems()));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (int32 i = 0; i < list.CountItems(); i++)
		old.push_back(list.ItemAt(i));
	// MakeEmpty() detaches the items without deleting them, hence the saved pointers.
	list.MakeEmpty();
	for (BListItem* item : old)
		delete item;

	status_t status = B_OK;
	size_t start = 0;
	for (size_t i = 0; i < mEnds.size(); i++) {
		const std::string text(mTexts, start, mEnds[i] - start);
		start = mEnds[i];
		BStringItem* item = new (std::nothrow) BStringItem(text.c_str());
		if (item == NULL) {
			// The remaining entries are still restored, so on B_NO_MEMORY the list may lack some.
			status = B_NO_MEMORY;
			continue;
		}
		if (mSelected[i])
			item->Select();
		if (!list.AddItem(item, list.CountItems())) {
			delete item;
			status = B_NO_MEMORY;
		}
	}
	return status;
}

int32 ListSnapshot::CountEntries() const
{
	return int32(mEnds.size());
}

size_t ListSnapshot::Bytes() const
{
	// Capacities count, not sizes, as they are what is allocated; the selection flags take one bit
	// each.
	return mTexts.capacity() + mEnds.capacity() * sizeof(size_t) + mSelected.capacity() / 8
		+ sizeof(*this);
}
