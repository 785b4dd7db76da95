// A list view's items, their places and frames, and its selection as the program sets it: no
// window needed.
#include "ListTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A list of items named by the letters of names, each of the height given (frames one pixel
// more), with the items kept for looking them up.
class Letters {
public:
	// Items beyond the end of heights get 9, a frame of 10 pixels, so tests that don't care about
	// heights can leave the list out.
	explicit Letters(const std::string& names, std::vector<float> heights = {},
		list_view_type type = B_MULTIPLE_SELECTION_LIST)
		: list(BRect(0, 0, 99, 99), "list", type)
	{
		for (size_t i = 0; i < names.size(); i++) {
			const float height = i < heights.size() ? heights[i] : 9;
			items.push_back(new SizedItem(std::string(1, names[i]).c_str(), height));
			list.AddItem(items.back());
		}
	}

	// The names in list order.
	std::string Order() const
	{
		// The cast relies on the list holding nothing but SizedItems; a test that adds an item of
		// its own has to use that class too.
		std::string order;
		for (int32 i = 0; i < list.CountItems(); i++)
			order += static_cast<SizedItem*>(list.ItemAt(i))->Name();
		return order;
	}

	// Each name is turned into its present index and added to what is selected. A name has to be
	// in the list, and the list has to allow multiple selection, or the earlier names would not
	// stay selected.
	void SelectNamed(const std::string& names)
	{
		for (char name : names)
			list.Select(int32(Order().find(name)), true);
	}

	std::string Selected() const
	{
		// Asks for the first, second and further selected index until the answer is negative. The
		// names therefore come in list order, not in the order they were selected: after
		// SelectNamed("DB") this gives "BD".
		std::string selected;
		for (int32 i = 0, index; (index = list.CurrentSelection(i)) >= 0; i++)
			selected += static_cast<SizedItem*>(list.ItemAt(index))->Name();
		return selected;
	}

	BListView list;
	std::vector<BListItem*> items;
};

TEST(ListView, ThePointAtEachHeightNamesTheItemWhoseFrameHoldsIt)
{
	// Frames 0-9, 10-29, 30-34, 35-49: Height() + 1 pixels each, one after another.
	Letters letters("ABCD", {9, 19, 4, 14});
	// A frame's last pixel counts in full: the first frame ends at 9, so 9.5 is still item 0 and
	// 10 is item 1. Likewise 49.99 is the last item and 50 is none.
	struct Case {
		float y;
		int32 index;
	} cases[] = {
		{0, 0}, {9, 0}, {9.5f, 0}, {10, 1}, {29.9f, 1}, {30, 2}, {34, 2}, {35, 3}, {49, 3},
		{49.99f, 3}, {50, -1}, {400, -1}, {-0.5f, -1}, {-20, -1},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(letters.list.IndexOf(BPoint(5, c.y)), c.index) << "y " << c.y;
		EXPECT_EQ(letters.list.IndexOf(BPoint(-50, c.y)), c.index) << "x plays no part";
	}

	// The right edge is the list's 99, although the items are only 50 wide.
	const BRect frames[] = {BRect(0, 0, 99, 9), BRect(0, 10, 99, 29), BRect(0, 30, 99, 34),
		BRect(0, 35, 99, 49)};
	for (int32 i = 0; i < 4; i++)
		EXPECT_EQ(letters.list.ItemFrame(i), frames[i]) << "item " << i;
	EXPECT_FALSE(letters.list.ItemFrame(-1).IsValid());
	EXPECT_FALSE(letters.list.ItemFrame(4).IsValid());
	EXPECT_EQ(BListView(BRect(0, 0, 9, 9), "empty").IndexOf(BPoint(0, 0)), -1);
}

TEST(ListView, FramesFollowItemsAddedAndRemovedAnywhere)
{
	Letters letters("ABC", {9, 9, 9});
	// Height 29 makes a frame of 30 pixels. Put at index 1 it takes 10 to 39, which moves B to 40
	// to 49 and C to 50 to 59, so y 45 falls in B, now at index 2.
	SizedItem* tall = new SizedItem("T", 29);
	ASSERT_TRUE(letters.list.AddItem(tall, 1));
	EXPECT_EQ(letters.Order(), "ATBC");
	EXPECT_EQ(letters.list.ItemFrame(1), BRect(0, 10, 99, 39));
	EXPECT_EQ(letters.list.ItemFrame(3), BRect(0, 50, 99, 59));
	EXPECT_EQ(letters.list.IndexOf(BPoint(0, 45)), 2);

	// Removing an item gives it back to the caller, who deletes it. The list then ends at 29, and
	// y 45 names nothing.
	ASSERT_TRUE(letters.list.RemoveItem(tall));
	delete tall;
	EXPECT_EQ(letters.list.ItemFrame(2), BRect(0, 20, 99, 29));
	EXPECT_EQ(letters.list.IndexOf(BPoint(0, 45)), -1);
}

TEST(ListView, MoveItemTakesTheItemOutAndPutsItAtTheOtherIndex)
{
	// The target index counts in the list without the moved item: taking A from 0 leaves BCDE, and
	// putting it at 3 gives BCDAE. So 4 is the end of five items and 5 is refused. Moving an item
	// to its own place succeeds.
	struct Case {
		int32 from;
		int32 to;
		bool moved;
		const char* order;
	} cases[] = {
		{0, 3, true, "BCDAE"}, {4, 0, true, "EABCD"}, {1, 4, true, "ACDEB"},
		{3, 1, true, "ADBCE"}, {2, 2, true, "ABCDE"}, {0, 4, true, "BCDEA"},
		{-1, 2, false, "ABCDE"}, {0, 5, false, "ABCDE"}, {5, 0, false, "ABCDE"},
	};
	for (const Case& c : cases) {
		// Items of different heights, so that stale tops would show.
		Letters letters("ABCDE", {4, 9, 14, 19, 24});
		letters.SelectNamed("B");
		EXPECT_EQ(letters.list.MoveItem(c.from, c.to), c.moved) << c.from << " to " << c.to;
		EXPECT_EQ(letters.Order(), c.order) << c.from << " to " << c.to;
		// The tops are added up afresh from the heights. After moving 0 to 3 the frames are 10,
		// 15, 20, 5 and 25 pixels high, so the tops must be 0, 10, 25, 45 and 50.
		float top = 0;
		for (int32 i = 0; i < 5; i++) {
			BListItem* item = letters.list.ItemAt(i);
			EXPECT_EQ(letters.list.IndexOf(item), i);
			EXPECT_EQ(letters.list.ItemFrame(i).top, top) << c.from << " to " << c.to;
			top += item->Height() + 1;
		}
		EXPECT_EQ(letters.Selected(), "B") << "the selection stays with the item";
	}
}

TEST(ListView, CurrentSelectionCountsTheSelectedIndexesInOrder)
{
	// The questions also go backwards, repeat and jump, because an answer must not depend on what
	// was asked before. A negative or too large number gives -1.
	struct Case {
		const char* selected;
		std::vector<int32> asked;
		std::vector<int32> answers;
	} cases[] = {
		{"", {0, 1, -1}, {-1, -1, -1}},
		{"BD", {0, 1, 2, 3}, {1, 3, -1, -1}},
		{"DB", {1, 0, 1, 0}, {3, 1, 3, 1}},
		{"ABCDEF", {5, 0, 4, 6}, {5, 0, 4, -1}},
		{"F", {0, -1, 0}, {5, -1, 5}},
	};
	for (const Case& c : cases) {
		Letters letters("ABCDEF");
		letters.SelectNamed(c.selected);
		for (size_t i = 0; i < c.asked.size(); i++) {
			EXPECT_EQ(letters.list.CurrentSelection(c.asked[i]), c.answers[i])
				<< "selected " << c.selected << ", asked " << c.asked[i];
		}
	}

	// Asked in order, then changed, then asked again: the answers are today's.
	Letters letters("ABCDEF");
	// Indexes 1, 3 and 5 are selected, and losing 3 leaves 1 and 5. Moving F to the front makes
	// the order FABCDE, with F at 0 and B at 2. Removing F brings B back to 1 as the only one
	// selected.
	letters.SelectNamed("BDF");
	EXPECT_EQ(letters.list.CurrentSelection(0), 1);
	EXPECT_EQ(letters.list.CurrentSelection(1), 3);
	letters.list.Deselect(3);
	EXPECT_EQ(letters.list.CurrentSelection(1), 5);
	letters.list.MoveItem(5, 0);
	EXPECT_EQ(letters.list.CurrentSelection(0), 0);
	EXPECT_EQ(letters.list.CurrentSelection(1), 2);
	delete letters.list.RemoveItem(0);
	EXPECT_EQ(letters.list.CurrentSelection(0), 1);
	EXPECT_EQ(letters.list.CurrentSelection(1), -1);
}

TEST(ListView, SelectingFromTheProgramFollowsTheListType)
{
	// Cases worth noting: a range given backwards, 4 to 2, selects the same items as 2 to 4; an
	// index past the end changes nothing, not even the old selection; and a single selection list
	// ignores the wish to extend, taking the first item of a range. Switching to single selection
	// keeps the first selected item.
	struct Case {
		list_view_type type;
		const char* before;
		std::function<void(BListView&)> act;
		const char* after;
	} cases[] = {
		{B_MULTIPLE_SELECTION_LIST, "BD", [](BListView& l) { l.Select(2); }, "C"},
		{B_MULTIPLE_SELECTION_LIST, "BD", [](BListView& l) { l.Select(2, true); }, "BCD"},
		{B_MULTIPLE_SELECTION_LIST, "A", [](BListView& l) { l.Select(4, 2, true); }, "ACDE"},
		{B_MULTIPLE_SELECTION_LIST, "A", [](BListView& l) { l.Select(1, 2, false); }, "BC"},
		{B_MULTIPLE_SELECTION_LIST, "ABCDEF",
			[](BListView& l) { l.DeselectExcept(1, 3); }, "BCD"},
		{B_MULTIPLE_SELECTION_LIST, "ACE", [](BListView& l) { l.DeselectAll(); }, ""},
		{B_MULTIPLE_SELECTION_LIST, "ACE", [](BListView& l) { l.Deselect(2); }, "AE"},
		{B_MULTIPLE_SELECTION_LIST, "C", [](BListView& l) { l.Select(9); }, "C"},
		{B_MULTIPLE_SELECTION_LIST, "CE",
			[](BListView& l) { l.SetListType(B_SINGLE_SELECTION_LIST); }, "C"},
		{B_SINGLE_SELECTION_LIST, "B", [](BListView& l) { l.Select(3, true); }, "D"},
		{B_SINGLE_SELECTION_LIST, "B", [](BListView& l) { l.Select(2, 4, true); }, "C"},
	};
	for (const Case& c : cases) {
		// The list starts with multiple selection whatever the case's type, so that SelectNamed()
		// can set up several items; the type under test is set only afterwards.
		Letters letters("ABCDEF", {}, B_MULTIPLE_SELECTION_LIST);
		letters.SelectNamed(c.before);
		letters.list.SetListType(c.type);
		c.act(letters.list);
		EXPECT_EQ(letters.Selected(), c.after) << "from " << c.before;
		// The list and the item each answer whether it is selected, and the two must agree.
		for (int32 i = 0; i < 6; i++)
			EXPECT_EQ(letters.list.IsItemSelected(i), letters.list.ItemAt(i)->IsSelected());
	}
}

TEST(ListView, ItemsAreRefusedWhereTheyCannotGo)
{
	Letters letters("AB");
	// This item lives on the stack, so it serves only for calls that must refuse it.
	SizedItem item("X", 9);
	EXPECT_FALSE(letters.list.AddItem(nullptr));
	EXPECT_FALSE(letters.list.AddItem(&item, -1));
	// With two items, index 2 would append; 3 would leave a gap.
	EXPECT_FALSE(letters.list.AddItem(&item, 3));
	EXPECT_FALSE(letters.list.RemoveItem(&item)) << "not in the list";
	EXPECT_EQ(letters.list.IndexOf(&item), -1);
	EXPECT_FALSE(letters.list.HasItem(&item));
	EXPECT_EQ(letters.list.RemoveItem(int32(2)), nullptr);
	// Only one item is left from index 1, so the whole request is refused rather than cut short;
	// the order checked below shows that nothing went.
	EXPECT_FALSE(letters.list.RemoveItems(1, 2));

	// An item is in one list at a time.
	Letters other("C");
	// The refusal must leave both lists as they were, which the four checks after it confirm.
	EXPECT_FALSE(other.list.AddItem(letters.items[0]));
	EXPECT_EQ(other.list.IndexOf(letters.items[0]), -1);
	EXPECT_EQ(letters.list.IndexOf(letters.items[0]), 0);
	EXPECT_EQ(letters.Order(), "AB");
	EXPECT_EQ(other.Order(), "C");

	// Emptied, the items are the caller's and may go into another list.
	letters.list.MakeEmpty();
	EXPECT_TRUE(letters.list.IsEmpty());
	EXPECT_EQ(letters.list.IndexOf(BPoint(0, 0)), -1);
	EXPECT_TRUE(other.list.AddItem(letters.items[0], 0));
	EXPECT_EQ(other.Order(), "AC");
	// B is in no list now, so the test deletes it itself.
	delete letters.items[1];
}

// Random edits of every kind checked against a plain vector: the order, IndexOf(item) and every
// item's top after each one, on a list long enough for the storage to grow many times.
TEST(ListView, AnyRunOfEditsKeepsOrderIndexesAndTopsRight)
{
	// The fixed seed gives the same run of edits every time, so a failing step can be reproduced.
	std::mt19937 random(8);
	BListView list(BRect(0, 0, 99, 99), "list");
	std::vector<BListItem*> model;
	// Gives 0 to count - 1. The count must not be zero, which would divide by zero; an empty list
	// is therefore sent to the adding branch below.
	auto pick = [&](int32 count) { return int32(random() % uint32(count)); };
	int serial = 0;
	for (int step = 0; step < 3000; step++) {
		const int32 count = int32(model.size());
		// Three of the seven kinds add and two remove, so the list grows by about one item in
		// seven steps, to some 430 by the end.
		const int kind = count == 0 ? 0 : int(random() % 7);
		if (kind <= 2) {
			// Adding in runs at one place, as blocks of dropped text do, or anywhere.
			const int32 index = kind == 0 ? count : (kind == 1 ? 0 : pick(count + 1));
			BListItem* item = new SizedItem(std::to_string(serial++).c_str(),
				float(random() % 20));
			ASSERT_TRUE(list.AddItem(item, index));
			model.insert(model.begin() + index, item);
		} else if (kind == 3) {
			const int32 index = pick(count);
			BListItem* item = list.RemoveItem(index);
			ASSERT_EQ(item, model[size_t(index)]);
			model.erase(model.begin() + index);
			delete item;
		} else if (kind == 4) {
			BListItem* item = model[size_t(pick(count))];
			ASSERT_TRUE(list.RemoveItem(item));
			model.erase(std::find(model.begin(), model.end(), item));
			delete item;
		} else if (kind == 5) {
			// Both picks may be the same index, and with one item they must be; the move still has
			// to report success.
			const int32 from = pick(count);
			const int32 to = pick(count);
			ASSERT_TRUE(list.MoveItem(from, to));
			BListItem* item = model[size_t(from)];
			// Erasing before inserting gives the model the same meaning of the target index as
			// MoveItem().
			model.erase(model.begin() + from);
			model.insert(model.begin() + to, item);
		} else {
			const int32 a = pick(count);
			const int32 b = pick(count);
			ASSERT_TRUE(list.SwapItems(a, b));
			std::swap(model[size_t(a)], model[size_t(b)]);
		}
		// ASSERT rather than EXPECT: once list and model differ, every later step would fail too
		// and hide the first one.
		ASSERT_EQ(list.CountItems(), int32(model.size()));
		// Heights are whole numbers from 0 to 19, so these float sums are exact and can be
		// compared for equality. Even height 0 has a frame of one pixel, so no two items share a
		// top.
		float top = 0;
		for (int32 i = 0; i < int32(model.size()); i++) {
			ASSERT_EQ(list.ItemAt(i), model[size_t(i)]) << "step " << step;
			ASSERT_EQ(list.IndexOf(model[size_t(i)]), i) << "step " << step;
			ASSERT_EQ(list.ItemFrame(i).top, top) << "step " << step;
			ASSERT_EQ(list.IndexOf(BPoint(0, top)), i) << "step " << step;
			top += model[size_t(i)]->Height() + 1;
		}
	}
}

TEST(ListView, AStringItemMeasuresItsTextWithTheListsFont)
{
	BListView list(BRect(0, 0, 199, 99), "list");
	BStringItem* short_ = new BStringItem("ab");
	BStringItem* long_ = new BStringItem("a much longer line of text");
	BStringItem* none = new BStringItem(nullptr);
	list.AddItem(short_);
	list.AddItem(long_);
	list.AddItem(none);
	EXPECT_STREQ(none->Text(), "");
	font_height height;
	be_plain_font->GetHeight(&height);
	// The three parts are added first and rounded up once.
	EXPECT_EQ(short_->Height(), std::ceil(height.ascent + height.descent + height.leading));
	EXPECT_GT(long_->Width(), short_->Width() + be_plain_font->StringWidth("longer line"));
	EXPECT_EQ(list.ItemFrame(1).top, short_->Height() + 1);

	// A bigger font measures every item again.
	BFont big(be_plain_font);
	big.SetSize(24);
	const float before = long_->Width();
	list.SetFont(&big);
	// The size doubles from 12 to 24; the factor 1.8 leaves room for the rounding of advances at
	// each size.
	EXPECT_GT(long_->Width(), before * 1.8f);
	big.GetHeight(&height);
	// Two items stand above this one, both of the new height, so a top kept from the old font
	// would show.
	EXPECT_EQ(list.ItemFrame(2).top, 2 * (std::ceil(height.ascent + height.descent
		+ height.leading) + 1));
}

}  // namespace
