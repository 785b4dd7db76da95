// ListItemStore: the items of a BListView in order, kept so that the list's usual edits stay
// cheap on lists of any length. Internal to the interface kit.
//
// The items sit in a gap buffer: one array with a hole at the place of the last edit. Inserting
// or removing next to the previous edit (adding a block of entries one after another, at the end
// or at the front; removing the selected entries in index order) only moves the hole, so a run
// of n such edits costs O(n) in all, not O(n) each. Every item knows its slot in the array, which
// makes IndexOf(item) O(1); the slots of the items the hole passes over are updated as it moves.
#ifndef LIST_ITEM_STORE_H
#define LIST_ITEM_STORE_H

#include <SupportDefs.h>

#include <vector>

class BListItem;

class ListItemStore {
public:
	ListItemStore() = default;
	// Lets go of the items (their slots are cleared); deletes none.
	~ListItemStore();

	ListItemStore(const ListItemStore&) = delete;
	ListItemStore& operator=(const ListItemStore&) = delete;

	int32 Count() const { return int32(fBuffer.size() - (fGapEnd - fGapStart)); }
	// NULL out of range.
	BListItem* At(int32 index) const
	{
		if (index < 0 || index >= Count())
			return nullptr;
		return fBuffer[Physical(size_t(index))];
	}
	// -1 when item is not in this store.
	int32 IndexOf(const BListItem* item) const;

	// index from 0 to Count(); false (nothing changed) out of range, for NULL, for an item that
	// is in a store already, or when memory runs out.
	bool Insert(BListItem* item, int32 index);
	// NULL out of range.
	BListItem* Remove(int32 index);
	// The item at from ends at to, the ones between shifting by one.
	bool Move(int32 from, int32 to);
	bool Swap(int32 a, int32 b);
	// Lets go of every item.
	void Clear();

private:
	size_t Physical(size_t index) const
	{
		return index < fGapStart ? index : index + (fGapEnd - fGapStart);
	}
	void MoveGap(size_t index);
	bool Grow();
	void Place(BListItem* item, size_t slot);

	std::vector<BListItem*> fBuffer;
	size_t fGapStart = 0;
	size_t fGapEnd = 0;
};

#endif
