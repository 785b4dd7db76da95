// A list on the in-memory screen, used as a person uses it: clicks with and without Shift and
// Command, double-clicks, keys, drags that drop back on it; and what it draws.
#include "ListTestSupport.h"

#include <Font.h>
#include <InputMessages.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32 kInvoke = 'INVK';

// A list of entries "entry 0", "entry 1", ... at (22, 22) to (205, 203) (184 x 182 pixels) in a
// scroll view that takes (20, 20) to (221, 219), multiple selection.
class ListInput : public ListScreen {
protected:
	void Build(int count, list_view_type type = B_MULTIPLE_SELECTION_LIST,
		BListView* list = nullptr)
	{
		if (list == nullptr)
			list = new BListView(BRect(22, 22, 205, 203), "list", type);
		for (int i = 0; i < count; i++) {
			const std::string text = "entry " + std::to_string(i);
			list->AddItem(new CountingItem(text.c_str()));
		}
		list->SetInvocationMessage(new BMessage(kInvoke));
		ShowInScrollView(list);
	}

	CountingItem* Item(int32 index) { return static_cast<CountingItem*>(fList->ItemAt(index)); }

	// Each item's draw count since the last call, for the items that were drawn.
	std::vector<int32> Drawn()
	{
		std::vector<int32> drawn;
		Locked([&] {
			for (int32 i = 0; i < fList->CountItems(); i++) {
				if (Item(i)->draws > 0)
					drawn.push_back(i);
				Item(i)->draws = 0;
			}
		});
		return drawn;
	}

	// The colour behind an item, right of its text.
	rgb_color Behind(int32 index)
	{
		BPoint center = ItemCenter(index);
		BRect frame;
		Locked([&] { frame = fList->ItemFrame(index); });
		return Pixel(InWindow(BPoint(frame.right - 3, 0)).x, center.y);
	}

	// Whether text shows on the row through y: a dark pixel across the list's left half.
	bool HasInk(float y)
	{
		for (float x = 22; x < 120; x++) {
			if (Pixel(x, y).red < 128)
				return true;
		}
		return false;
	}

	void DoubleClick(int32 index)
	{
		fScreen.Click(fWindow, ItemCenter(index), 1);
		fScreen.Click(fWindow, ItemCenter(index), 2);
		Idle();
	}
};

std::vector<int32> Range(int32 from, int32 to)
{
	std::vector<int32> range;
	for (int32 i = from; i <= to; i++)
		range.push_back(i);
	return range;
}

TEST_F(ListInput, ClicksSelectOneShiftAddsARangeAndCommandToggles)
{
	Build(10);
	struct Step {
		int32 index;
		uint32 modifiers;
		std::vector<int32> selection;
	} steps[] = {
		{2, 0, {2}},
		{5, 0, {5}},
		{8, B_SHIFT_KEY, {5, 6, 7, 8}},
		{6, B_COMMAND_KEY, {5, 7, 8}},
		{1, B_COMMAND_KEY, {1, 5, 7, 8}},
		{3, B_SHIFT_KEY, {1, 2, 3, 5, 7, 8}},
		{8, B_COMMAND_KEY, {1, 2, 3, 5, 7}},
		{4, 0, {4}},
	};
	for (const Step& step : steps) {
		fScreen.Click(fWindow, ItemCenter(step.index), 1, step.modifiers);
		Idle();
		EXPECT_EQ(Selection(), step.selection) << "click on " << step.index;
	}
	// As a person sees it: the selected entry's row is gray, the others white.
	EXPECT_EQ(Behind(4), kSelected);
	EXPECT_EQ(Behind(3), kWhite);
	EXPECT_EQ(Behind(5), kWhite);

	// Below the last entry a click deselects everything.
	fScreen.Click(fWindow, BPoint(100, 200));
	Idle();
	EXPECT_TRUE(Selection().empty());
	EXPECT_EQ(Behind(4), kWhite);
}

TEST_F(ListInput, ASingleSelectionListSelectsOneWhateverTheModifiers)
{
	Build(10, B_SINGLE_SELECTION_LIST);
	for (uint32 modifiers : {0u, uint32(B_SHIFT_KEY), uint32(B_COMMAND_KEY)}) {
		fScreen.Click(fWindow, ItemCenter(2), 1);
		fScreen.Click(fWindow, ItemCenter(6), 1, modifiers);
		Idle();
		EXPECT_EQ(Selection(), std::vector<int32>{6}) << "modifiers " << modifiers;
	}
}

TEST_F(ListInput, PressingOnASelectedEntryKeepsTheSelectionUntilTheRelease)
{
	Build(10);
	Locked([&] { fList->Select(2, 4); });
	fScreen.MouseDown(fWindow, ItemCenter(3));
	Idle();
	EXPECT_EQ(Selection(), Range(2, 4));
	fScreen.MouseUp(fWindow, ItemCenter(3));
	Idle();
	EXPECT_EQ(Selection(), std::vector<int32>{3});
}

// A double-click invokes, as does Enter with something selected; the invocation goes to the
// list's target, or to the window when none was set.
class Invocation : public ListInput {
protected:
	void Run(bool withTarget)
	{
		ProbeView* target = new ProbeView(BRect(300, 10, 309, 19), "target");
		fBackground->AddChild(target);
		BListView* list = new BListView(BRect(22, 22, 205, 203), "list",
			B_MULTIPLE_SELECTION_LIST);
		if (withTarget)
			list->SetTarget(target);
		Build(10, B_MULTIPLE_SELECTION_LIST, list);
		auto invocations = [&] {
			std::vector<BMessage> found;
			if (withTarget) {
				Locked([&] {
					for (const BMessage& m : target->received) {
						if (m.what == kInvoke)
							found.push_back(m);
					}
				});
			} else {
				found = fWindow->Received(kInvoke);
			}
			return found;
		};

		// A single click does not invoke; the second click of a double-click does.
		fScreen.Click(fWindow, ItemCenter(4), 1);
		Idle();
		EXPECT_TRUE(invocations().empty());
		DoubleClick(6);
		std::vector<BMessage> sent = invocations();
		ASSERT_EQ(sent.size(), 1u);
		int32 index = -1;
		EXPECT_EQ(sent[0].FindInt32("index", &index), B_OK);
		EXPECT_EQ(index, 6);
		void* source = nullptr;
		EXPECT_EQ(sent[0].FindPointer("source", &source), B_OK);
		EXPECT_EQ(source, static_cast<void*>(list));
		EXPECT_TRUE(sent[0].HasInt64("when"));
		if (!withTarget) {
			EXPECT_TRUE(target->received.empty());
			EXPECT_EQ(list->Target(), fWindow) << "the window is the target by default";
		}

		// Enter invokes with every selected index, in order; with nothing selected it does not.
		fScreen.Click(fWindow, ItemCenter(7), 1, B_COMMAND_KEY);
		fScreen.Click(fWindow, ItemCenter(1), 1, B_COMMAND_KEY);
		fScreen.PressKey(fWindow, B_ENTER);
		Idle();
		sent = invocations();
		ASSERT_EQ(sent.size(), 2u);
		std::vector<int32> indexes;
		for (int32 i = 0; sent[1].FindInt32("index", i, &index) == B_OK; i++)
			indexes.push_back(index);
		EXPECT_EQ(indexes, (std::vector<int32>{1, 6, 7}));
		Locked([&] { list->DeselectAll(); });
		fScreen.PressKey(fWindow, B_ENTER);
		Idle();
		EXPECT_EQ(invocations().size(), 2u);

		// Two single clicks on different entries are no double-click.
		fScreen.Click(fWindow, ItemCenter(2), 1);
		fScreen.Click(fWindow, ItemCenter(3), 2);
		Idle();
		EXPECT_EQ(invocations().size(), 2u);
	}
};

TEST_F(Invocation, GoesToTheTargetSet)
{
	Run(true);
}

TEST_F(Invocation, GoesToTheWindowWhenNoTargetWasSet)
{
	Run(false);
}

TEST_F(ListInput, KeysMoveTheSelectionAndTheListFollowsIt)
{
	Build(40);
	float row = 0;
	float visible = 0;
	Locked([&] {
		fList->MakeFocus();
		row = fList->ItemFrame(0).Height() + 1;
		visible = fList->Bounds().Height() + 1;
	});
	const int32 page = int32(visible / row);
	struct Step {
		const char* key;
		uint32 modifiers;
		std::vector<int32> selection;
	} steps[] = {
		{"\x1f", 0, {0}},  // Down with nothing selected: the first entry
		{"\x1f", 0, {1}},
		{"\x1f", 0, {2}},
		{"\x1e", 0, {1}},
		{"\x1f", B_SHIFT_KEY, {1, 2}},
		{"\x1f", B_SHIFT_KEY, {1, 2, 3}},
		{"\x1e", B_SHIFT_KEY, {1, 2}},
		{"\x04", 0, {39}},  // End
		{"\x1f", 0, {39}},  // Down stays at the end
		{"\x01", 0, {0}},   // Home
		{"\x1e", 0, {0}},   // Up stays at the start
		{"\x0c", 0, {page}},  // Page Down: one view's height further
		{"\x0c", 0, {2 * page}},
		{"\x0b", 0, {page}},  // Page Up
		{"\x01", B_SHIFT_KEY, Range(0, page)},
	};
	for (const Step& step : steps) {
		fScreen.PressKey(fWindow, step.key, step.modifiers);
		Idle();
		EXPECT_EQ(Selection(), step.selection) << "key " << int(step.key[0]);
		// The entry moved to is in sight.
		Locked([&] {
			const int32 at = step.modifiers != 0 && step.key[0] == '\x01' ? 0
				: step.selection.back();
			const BRect frame = fList->ItemFrame(at);
			EXPECT_TRUE(fList->Bounds().Contains(frame)) << "key " << int(step.key[0]);
		});
	}
	fScreen.PressKey(fWindow, B_END);
	Idle();
	Locked([&] {
		EXPECT_EQ(fList->Bounds().bottom, fList->ItemFrame(39).bottom) << "scrolled to the end";
		EXPECT_EQ(fList->ScrollBar(B_VERTICAL)->Value(), fList->Bounds().top);
	});
}

// A list that takes Delete itself, as the picture list does, and passes every other key on.
class DeletingList : public BListView {
public:
	using BListView::BListView;

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes > 0 && bytes[0] == B_DELETE) {
			std::vector<BListItem*> selected;
			for (int32 i = 0, index; (index = CurrentSelection(i)) >= 0; i++)
				selected.push_back(ItemAt(index));
			for (BListItem* item : selected) {
				RemoveItem(item);
				delete item;
			}
			return;
		}
		BListView::KeyDown(bytes, numBytes);
	}
};

TEST_F(ListInput, ASubclassTakesTheKeysItWantsAndPassesTheRestOn)
{
	Build(6, B_MULTIPLE_SELECTION_LIST,
		new DeletingList(BRect(22, 22, 205, 203), "list", B_MULTIPLE_SELECTION_LIST));
	fScreen.Click(fWindow, ItemCenter(1));
	fScreen.Click(fWindow, ItemCenter(3), 1, B_COMMAND_KEY);
	fScreen.PressKey(fWindow, B_DELETE);
	Idle();
	std::vector<std::string> texts;
	Locked([&] {
		for (int32 i = 0; i < fList->CountItems(); i++)
			texts.push_back(static_cast<BStringItem*>(fList->ItemAt(i))->Text());
	});
	EXPECT_EQ(texts, (std::vector<std::string>{"entry 0", "entry 2", "entry 4", "entry 5"}));
	EXPECT_TRUE(Selection().empty());
	fScreen.PressKey(fWindow, B_DOWN_ARROW);
	Idle();
	EXPECT_EQ(Selection(), std::vector<int32>{0}) << "other keys still reach the list";
	// The rows below the deleted ones were drawn again: the two after the last are empty now.
	EXPECT_EQ(Behind(0), kSelected);
	const float row = ItemCenter(1).y - ItemCenter(0).y;
	EXPECT_TRUE(HasInk(ItemCenter(3).y));
	EXPECT_FALSE(HasInk(ItemCenter(3).y + row));
	EXPECT_FALSE(HasInk(ItemCenter(3).y + 2 * row));
}

// A list that starts a drag of its selection, as the picture list does, and keeps what is
// dropped on it.
class DragList : public BListView {
public:
	using BListView::BListView;

	bool InitiateDrag(BPoint point, int32 index, bool wasSelected) override
	{
		starts.push_back({point, index, wasSelected});
		BMessage drag('DRSO');
		DragMessage(&drag, BRect(0, 0, 100, 20).OffsetToCopy(point), nullptr);
		return true;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->WasDropped())
			drops.push_back(*message);
		else
			BListView::MessageReceived(message);
	}

	struct Start {
		BPoint point;
		int32 index;
		bool wasSelected;
	};
	std::vector<Start> starts;
	std::vector<BMessage> drops;
};

TEST_F(ListInput, ADragOfTheSelectionDropsBackOnTheListWithItsDropPoint)
{
	DragList* list = new DragList(BRect(22, 22, 205, 203), "list", B_MULTIPLE_SELECTION_LIST);
	Build(10, B_MULTIPLE_SELECTION_LIST, list);
	Locked([&] { list->Select(1, 2); });

	const BPoint press = ItemCenter(2);
	const BPoint release = ItemCenter(6);
	fScreen.MouseDown(fWindow, press);
	// A small shake is no drag yet.
	fScreen.MouseMove(fWindow, press + BPoint(2, 1));
	Idle();
	EXPECT_TRUE(list->starts.empty());
	fScreen.MouseMove(fWindow, press + BPoint(0, 10));
	fScreen.MouseMove(fWindow, release);
	Idle();
	EXPECT_TRUE(fScreen.DragOutline(fWindow).IsValid()) << "the drag shows";
	fScreen.MouseUp(fWindow, release);
	Idle();

	ASSERT_EQ(list->starts.size(), 1u) << "the drag starts once";
	Locked([&] {
		EXPECT_EQ(list->ConvertToScreen(list->starts[0].point) - fWindow->Frame().LeftTop(),
			press);
		EXPECT_EQ(list->starts[0].index, 2);
		EXPECT_TRUE(list->starts[0].wasSelected);
		ASSERT_EQ(list->drops.size(), 1u);
		EXPECT_EQ(list->drops[0].what, uint32('DRSO'));
		BPoint dropPoint;
		ASSERT_EQ(list->drops[0].FindPoint("_drop_point_", &dropPoint), B_OK);
		EXPECT_EQ(dropPoint, release + fWindow->Frame().LeftTop()) << "screen coordinates";
		EXPECT_EQ(list->IndexOf(list->ConvertFromScreen(dropPoint)), 6);
	});
	EXPECT_EQ(Selection(), Range(1, 2)) << "the dragged selection stays as it was";

	// From an entry that was not selected: it alone is selected, and the hook says so.
	fScreen.DragMouse(fWindow, ItemCenter(8), ItemCenter(4));
	Idle();
	ASSERT_EQ(list->starts.size(), 2u);
	EXPECT_EQ(list->starts[1].index, 8);
	EXPECT_FALSE(list->starts[1].wasSelected);
	EXPECT_EQ(Selection(), std::vector<int32>{8});
	EXPECT_EQ(list->drops.size(), 2u);
}

TEST_F(ListInput, OnlyTheEntriesInSightAreDrawn)
{
	Build(1000);
	float row = 0;
	float visible = 0;
	Locked([&] {
		row = fList->ItemFrame(0).Height() + 1;
		visible = fList->Bounds().Height() + 1;
	});
	const int32 rows = int32(std::ceil(visible / row));
	Drawn();
	Locked([&] { fList->Invalidate(); });
	Idle();
	EXPECT_EQ(Drawn(), Range(0, rows - 1));

	// Scrolled into the middle, by a fraction of a row: the rows that meet the view.
	const float top = 500 * row + row / 2;
	Locked([&] { fList->ScrollTo(BPoint(0, top)); });
	Idle();
	EXPECT_EQ(Drawn(), Range(500, int32((top + visible - 1) / row)));

	// A change of selection draws the rows it changed, not the others.
	Locked([&] { fList->Select(503); });
	Idle();
	Drawn();
	Locked([&] { fList->Select(505); });
	Idle();
	EXPECT_EQ(Drawn(), Range(503, 505));
}

TEST_F(ListInput, TheFocusShowsOnTheScrollViewsFrame)
{
	Build(5);
	const rgb_color blue = ui_color(B_KEYBOARD_NAVIGATION_COLOR);
	// The dark line inside the frame's outer bevel, on the scroll view's left edge.
	EXPECT_NE(Pixel(21, 100), blue);
	fScreen.Click(fWindow, ItemCenter(1));
	Idle();
	EXPECT_EQ(Pixel(21, 100), blue);
	Locked([&] { fList->MakeFocus(false); });
	Idle();
	EXPECT_NE(Pixel(21, 100), blue);
}

// A name with a line break or a tab in it (a file may be so named) is drawn on its own row, the
// part after the control character right of the part before it.
TEST_F(ListInput, NamesWithControlCharactersAreDrawnOnTheirRow)
{
	BListView* list = new BListView(BRect(22, 22, 205, 203), "list", B_SINGLE_SELECTION_LIST);
	for (const char* name : {"a", "line\nbreak", "b", "tab\there", "c"})
		list->AddItem(new BStringItem(name));
	ShowInScrollView(list);
	for (const auto& [index, before] : {std::pair{1, "line"}, std::pair{3, "tab"}}) {
		BRect frame;
		float beforeEnd = 0;
		Locked([&] {
			frame = fList->ItemFrame(index);
			BFont font;
			fList->GetFont(&font);
			beforeEnd = font.StringWidth(before);
		});
		// Ink on the row right of where the text before the control character ends (its
		// neighbours, one letter each, end long before that).
		const BPoint rowTop = InWindow(frame.LeftTop());
		const BPoint rowBottom = InWindow(frame.RightBottom());
		int after = 0;
		for (float y = rowTop.y; y <= rowBottom.y; y++) {
			for (float x = rowTop.x + beforeEnd + 8; x <= rowBottom.x; x++)
				after += Pixel(x, y).red < 128;
		}
		EXPECT_GT(after, 0) << "nothing drawn after the control character of item " << index;
	}
}

}  // namespace
