/*
 * Checks BList's order, index limits and return values. The list stores pointers, so Letters()
 * follows each one to spell the content as a string, and MakeList() builds a list from such a
 * string.
 */
#include <List.h>

#include <gtest/gtest.h>

#include <string>

namespace {

char gA = 'A', gB = 'B', gC = 'C', gD = 'D', gE = 'E';

std::string Letters(const BList& list)
{
	std::string letters;
	for (int32 i = 0; i < list.CountItems(); i++)
		letters += *static_cast<char*>(list.ItemAt(i));
	return letters;
}

BList MakeList(const std::string& letters)
{
	// Static, so the pointers stay valid after the return. Each letter has a fixed slot, 'C' at
	// index 2, so only 'A' to 'Z' may be passed.
	static char storage[26];
	BList list;
	for (char c : letters) {
		storage[c - 'A'] = c;
		list.AddItem(&storage[c - 'A']);
	}
	return list;
}

TEST(List, AddAtEndAndAtIndex)
{
	BList list(2);
	EXPECT_TRUE(list.AddItem(&gA));
	EXPECT_TRUE(list.AddItem(&gC));
	EXPECT_TRUE(list.AddItem(&gB, 1));
	// An index equal to the count, here 3, appends; 5 in a list of four is refused.
	EXPECT_TRUE(list.AddItem(&gD, 3));
	EXPECT_FALSE(list.AddItem(&gE, 5));
	EXPECT_FALSE(list.AddItem(&gE, -1));
	EXPECT_EQ(Letters(list), "ABCD");
	EXPECT_EQ(list.CountItems(), 4);
}

TEST(List, ItemAtOutOfRangeIsNull)
{
	BList list;
	EXPECT_EQ(list.ItemAt(0), nullptr);
	list.AddItem(&gA);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.ItemAt(1), nullptr);
	EXPECT_EQ(list.ItemAt(0), &gA);
	EXPECT_EQ(list.FirstItem(), &gA);
	EXPECT_EQ(list.LastItem(), &gA);
}

TEST(List, RemoveByIndexAndByItem)
{
	BList list = MakeList("ABCDE");
	// The int32 cast selects removal by index, the void* cast below removal by pointer.
	EXPECT_EQ(*static_cast<char*>(list.RemoveItem(int32(1))), 'B');
	EXPECT_EQ(list.RemoveItem(int32(9)), nullptr);
	// With B gone the list is ACDE, so index 2 is D and ACE remains.
	EXPECT_TRUE(list.RemoveItem(list.ItemAt(2)));
	EXPECT_FALSE(list.RemoveItem(static_cast<void*>(&gA)));  // another 'A' than the list's
	EXPECT_EQ(Letters(list), "ACE");
}

// MoveItem: the item leaves `from` and ends at `to`; the items between shift by one.
TEST(List, MoveItem)
{
	// The target index counts after the removal: for {0, 3}, taking out A leaves BCDE, and A put
	// at 3 gives BCDAE. A target of 5 equals the count and is refused, though AddItem() accepts
	// such an index.
	struct Case {
		int32 from, to;
		const char* result;
		bool moved;
	} cases[] = {
		{0, 3, "BCDAE", true},
		{4, 1, "AEBCD", true},
		{2, 2, "ABCDE", true},
		{0, 5, "ABCDE", false},
		{-1, 0, "ABCDE", false},
	};
	for (const Case& c : cases) {
		BList list = MakeList("ABCDE");
		EXPECT_EQ(list.MoveItem(c.from, c.to), c.moved) << c.from << "->" << c.to;
		EXPECT_EQ(Letters(list), c.result) << c.from << "->" << c.to;
	}
}

TEST(List, AddListIntoItself)
{
	BList list = MakeList("AB");
	// Inserting AB at index 1 of itself gives A, AB, B. The source items must be taken as they
	// were before the shift.
	EXPECT_TRUE(list.AddList(&list, 1));
	EXPECT_EQ(Letters(list), "AABB");
	EXPECT_FALSE(list.AddList(nullptr));
}

TEST(List, IndexOfAndHasItem)
{
	BList list = MakeList("ABC");
	EXPECT_EQ(list.IndexOf(list.ItemAt(2)), 2);
	EXPECT_EQ(list.IndexOf(&gD), -1);
	EXPECT_FALSE(list.HasItem(nullptr));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
