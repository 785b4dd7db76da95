// BList: an ordered list of untyped pointers. It owns the slots, not what they point at.
#ifndef LIST_H
#define LIST_H

#include <SupportDefs.h>

#include <vector>

class BList {
public:
	// blockSize is how many slots the list grows by; the list reserves that many at once.
	explicit BList(int32 blockSize = 20);
	BList(const BList& other) = default;
	BList& operator=(const BList& other) = default;
	virtual ~BList() = default;

	// Appends; false only when memory runs out.
	bool AddItem(void* item);
	// Inserts before index; index == CountItems() appends. False when index is out of range.
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);

	// Removes the first slot holding item; false when it is not in the list.
	bool RemoveItem(void* item);
	// Removes and returns the item at index, or NULL when index is out of range.
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	// The item leaves fromIndex and ends at toIndex; the items between shift by one.
	bool MoveItem(int32 fromIndex, int32 toIndex);
	bool SwapItems(int32 indexA, int32 indexB);

	// NULL when index is out of range.
	void* ItemAt(int32 index) const;
	void* FirstItem() const;
	void* LastItem() const;
	void* Items() const;

	bool HasItem(const void* item) const;
	// The first index holding item, or -1.
	int32 IndexOf(const void* item) const;
	int32 CountItems() const { return int32(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }

	void SortItems(int (*compare)(const void*, const void*));
	// Calls func for each item until it returns true.
	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	bool ValidIndex(int32 index) const { return index >= 0 && index < CountItems(); }
	void Grow(size_t needed);

	int32 fBlockSize;
	std::vector<void*> fItems;
};

#endif
