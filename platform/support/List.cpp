/*
 * Implements the pointer list on a std::vector, adding index checks and block-wise growth.
 * Insertions call Grow first, so the vector already has room when the slots shift, and
 * std::bad_alloc becomes a false result instead of leaving the class. Removal and emptying drop
 * slots only; the objects pointed at stay with the caller.
 */
#include <List.h>

#include <algorithm>
#include <new>

// A block size below 1 becomes 1, because Grow divides by it.
BList::BList(int32 blockSize)
	:
	fBlockSize(blockSize > 0 ? blockSize : 1)
{
}

// Grows capacity in whole blocks, as the block size promises.
void BList::Grow(size_t needed)
{
	if (needed <= fItems.capacity())
		return;
	const size_t block = size_t(fBlockSize);
	// Rounds up to a multiple of the block: with blocks of 20, a need of 21 gives (21 + 19) / 20 *
	// 20 = 40 slots.
	fItems.reserve((needed + block - 1) / block * block);
}

bool BList::AddItem(void* item)
{
	return AddItem(item, CountItems());
}

bool BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > CountItems())
		return false;
	try {
		// Reserving is the step that can throw, and it comes before any slot moves, so a failed
		// add leaves the items as they were.
		Grow(fItems.size() + 1);
		fItems.insert(fItems.begin() + index, item);
	} catch (const std::bad_alloc&) {
		return false;
	}
	return true;
}

bool BList::AddList(const BList* list)
{
	return list != nullptr && AddList(list, CountItems());
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > CountItems())
		return false;
	try {
		// Copy first: list may be this list.
		const std::vector<void*> items = list->fItems;
		Grow(fItems.size() + items.size());
		fItems.insert(fItems.begin() + index, items.begin(), items.end());
	} catch (const std::bad_alloc&) {
		return false;
	}
	return true;
}

bool BList::RemoveItem(void* item)
{
	const int32 index = IndexOf(item);
	if (index < 0)
		return false;
	// The int32 argument selects the overload that removes by index.
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (!ValidIndex(index))
		return nullptr;
	void* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (!ValidIndex(index) || count < 0)
		return false;
	// The range is cut at the end of the list: index 3 and count 10 on 5 items give end 5, so
	// items 3 and 4 go. A count of 0 removes nothing and still returns true.
	const int32 end = std::min(CountItems(), int32(int64(index) + count));
	fItems.erase(fItems.begin() + index, fItems.begin() + end);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (!ValidIndex(index))
		return false;
	fItems[size_t(index)] = item;
	return true;
}

void BList::MakeEmpty()
{
	fItems.clear();
}

bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (!ValidIndex(fromIndex) || !ValidIndex(toIndex))
		return false;
	auto from = fItems.begin() + fromIndex;
	auto to = fItems.begin() + toIndex;
	// Rotating only the span between the indexes shifts the rest by one. In A B C D, moving 1 to 3
	// gives A C D B, and moving 3 to 1 gives A D B C. Equal indexes change nothing.
	if (fromIndex < toIndex)
		std::rotate(from, from + 1, to + 1);
	else
		std::rotate(to, from, from + 1);
	return true;
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (!ValidIndex(indexA) || !ValidIndex(indexB))
		return false;
	std::swap(fItems[size_t(indexA)], fItems[size_t(indexB)]);
	return true;
}

void* BList::ItemAt(int32 index) const
{
	return ValidIndex(index) ? fItems[size_t(index)] : nullptr;
}

void* BList::FirstItem() const
{
	return ItemAt(0);
}

void* BList::LastItem() const
{
	// On an empty list this asks for index -1, which ItemAt answers with NULL.
	return ItemAt(CountItems() - 1);
}

void* BList::Items() const
{
	// This is the vector's own storage, so a call that adds items can leave the pointer dangling.
	return const_cast<void**>(fItems.data());
}

bool BList::HasItem(const void* item) const
{
	return IndexOf(item) >= 0;
}

int32 BList::IndexOf(const void* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

// compare must dereference its arguments once to reach the item pointers. Items that compare equal
// keep their order.
void BList::SortItems(int (*compare)(const void*, const void*))
{
	if (compare == nullptr)
		return;
	// compare receives pointers to the slots, as qsort gives them.
	std::stable_sort(fItems.begin(), fItems.end(),
		[compare](void* const& a, void* const& b) { return compare(&a, &b) < 0; });
}

void BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	// func must not add or remove items here, as that would invalidate the loop's iterators.
	for (void* item : fItems) {
		if (func(item))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (void* item : fItems) {
		if (func(item, arg))
			break;
	}
}
