/*
 * Keeps item pointers in an array with a gap, where edits happen at the gap's edge: MoveGap()
 * brings the gap to the index, then Insert() fills its first slot or Remove() widens it by one.
 * Place() writes the array and the item's own slot number together, and IndexOf() relies on the
 * two agreeing. Items are borrowed, so letting go of one only resets its slot to -1.
 */
#include "ListItemStore.h"

#include <ListItem.h>

#include <algorithm>
#include <new>

namespace {

constexpr size_t kFirstCapacity = 16;

}  // namespace

ListItemStore::~ListItemStore()
{
	Clear();
}

int32 ListItemStore::IndexOf(const BListItem* item) const
{
	if (item == nullptr || item->fSlot < 0)
		return -1;
	const size_t slot = size_t(item->fSlot);
	// An item of another store has a slot number too, so the array must hold this very item at
	// that slot.
	if (slot >= fBuffer.size() || fBuffer[slot] != item || (slot >= fGapStart && slot < fGapEnd))
		return -1;
	return int32(slot < fGapStart ? slot : slot - (fGapEnd - fGapStart));
}

void ListItemStore::Place(BListItem* item, size_t slot)
{
	fBuffer[slot] = item;
	item->fSlot = int32(slot);
}

void ListItemStore::MoveGap(size_t index)
{
	if (index < fGapStart) {
		// The items from index up to the gap move to its far end.
		size_t from = fGapStart;
		size_t to = fGapEnd;
		// The two ranges overlap when the gap is narrower than the run, so the copy goes from the
		// last item down. With the gap at 5 to 7 (end excluded) and index 2, slots 4, 3, 2 go to
		// 6, 5, 4 and the gap becomes 2 to 4.
		while (from > index)
			Place(fBuffer[--from], --to);
		fGapStart = index;
		fGapEnd = to;
	} else if (index > fGapStart) {
		// The items after the gap, up to index, move to its near end.
		const size_t count = index - fGapStart;
		for (size_t i = 0; i < count; i++)
			Place(fBuffer[fGapEnd + i], fGapStart + i);
		fGapStart += count;
		fGapEnd += count;
	}
}

bool ListItemStore::Grow()
{
	const size_t count = size_t(Count());
	const size_t capacity = std::max(kFirstCapacity, fBuffer.size() * 2);
	std::vector<BListItem*> grown;
	try {
		grown.resize(capacity, nullptr);
	} catch (const std::bad_alloc&) {
		return false;
	}
	// The gap stays where it was, now as wide as the new room.
	const size_t tail = count - fGapStart;
	// Insert() calls this only with the gap used up. With 16 items and the gap at 4, the tail of
	// 12 goes to the end of 32 slots, leaving 4 to 20 free; only the tail's slot numbers change.
	const size_t gapEnd = capacity - tail;
	std::copy(fBuffer.begin(), fBuffer.begin() + ptrdiff_t(fGapStart), grown.begin());
	std::copy(fBuffer.begin() + ptrdiff_t(fGapEnd), fBuffer.end(),
		grown.begin() + ptrdiff_t(gapEnd));
	fBuffer.swap(grown);
	fGapEnd = gapEnd;
	for (size_t slot = gapEnd; slot < capacity; slot++)
		fBuffer[slot]->fSlot = int32(slot);
	return true;
}

bool ListItemStore::Insert(BListItem* item, int32 index)
{
	if (item == nullptr || item->fSlot >= 0 || index < 0 || index > Count())
		return false;
	if (fGapStart == fGapEnd && !Grow())
		return false;
	MoveGap(size_t(index));
	Place(item, fGapStart++);
	return true;
}

BListItem* ListItemStore::Remove(int32 index)
{
	if (index < 0 || index >= Count())
		return nullptr;
	MoveGap(size_t(index));
	BListItem* item = fBuffer[fGapEnd];
	fBuffer[fGapEnd++] = nullptr;
	item->fSlot = -1;
	return item;
}

bool ListItemStore::Move(int32 from, int32 to)
{
	const int32 count = Count();
	if (from < 0 || from >= count || to < 0 || to >= count)
		return false;
	if (from == to)
		return true;
	// Taking the item out leaves room for it: putting it back cannot fail.
	BListItem* item = Remove(from);
	// The target counts places with the item already out: moving A from 0 to 2 in A B C D leaves B
	// C D, then B C A D.
	MoveGap(size_t(to));
	Place(item, fGapStart++);
	return true;
}

bool ListItemStore::Swap(int32 a, int32 b)
{
	const int32 count = Count();
	if (a < 0 || a >= count || b < 0 || b >= count)
		return false;
	const size_t slotA = Physical(size_t(a));
	const size_t slotB = Physical(size_t(b));
	BListItem* itemA = fBuffer[slotA];
	Place(fBuffer[slotB], slotA);
	Place(itemA, slotB);
	return true;
}

void ListItemStore::Clear()
{
	for (size_t slot = 0; slot < fBuffer.size(); slot++) {
		// Slots in the gap may still hold old pointers that MoveGap() left behind, perhaps to
		// items removed and deleted since, so they must not be followed.
		if ((slot < fGapStart || slot >= fGapEnd) && fBuffer[slot] != nullptr)
			fBuffer[slot]->fSlot = -1;
	}
	fBuffer.clear();
	fGapStart = 0;
	fGapEnd = 0;
}
