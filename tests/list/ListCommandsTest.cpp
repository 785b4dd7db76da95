// The picture list's commands: the natural name order and the order of photo times as tables,
// its context menu opened by the mouse and the keys on the in-memory screen, and undo and redo
// through a mixed run of edits checked against a plain record of every state the list was in.
#include "PictureListWindow.h"

#include <DateSorter.h>
#include <NameOrder.h>

#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Messenger.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a wait on the screen may take on a loaded machine before it counts as a failure.
constexpr bigtime_t kDeadline = 60000000;

Entries Sorted(const Entries& paths)
{
	std::vector<const char*> texts;
	for (const std::string& path : paths)
		texts.push_back(path.c_str());
	std::vector<int32> order;
	NameOrder names;
	EXPECT_EQ(names.Order(texts, order), B_OK);
	Entries result;
	for (int32 index : order)
		result.push_back(paths[size_t(index)]);
	return result;
}

TEST(NameOrder, NumbersCountAsNumbersAndLettersWithoutCase)
{
	struct Case {
		const char* name;
		Entries paths;
		Entries expected;
	};
	const Case cases[] = {
		{"digits as numbers", {"/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/IMG_1.jpg"},
			{"/p/IMG_1.jpg", "/p/IMG_2.jpg", "/p/IMG_10.jpg"}},
		{"a longer number past any leading zeros",
			{"/p/a100", "/p/a0099", "/p/a9", "/p/a01000"},
			{"/p/a9", "/p/a0099", "/p/a100", "/p/a01000"}},
		{"case does not count", {"/p/b.jpg", "/p/A.jpg", "/p/a2.jpg", "/p/B1.jpg"},
			{"/p/A.jpg", "/p/a2.jpg", "/p/b.jpg", "/p/B1.jpg"}},
		{"a name that starts another comes first", {"/p/photo10", "/p/photo", "/p/photo 2"},
			{"/p/photo", "/p/photo 2", "/p/photo10"}},
		{"the name, not the folder, comes first", {"/z/1.jpg", "/a/2.jpg", "/m/10.jpg"},
			{"/z/1.jpg", "/a/2.jpg", "/m/10.jpg"}},
		{"the folder breaks ties, naturally", {"/f10/x.jpg", "/f9/x.jpg", "/F1/x.jpg"},
			{"/F1/x.jpg", "/f9/x.jpg", "/f10/x.jpg"}},
		{"equal keys keep their order", {"/p/Same.jpg", "/p/x.jpg", "/p/same.jpg",
			"/p/SAME.jpg"}, {"/p/Same.jpg", "/p/same.jpg", "/p/SAME.jpg", "/p/x.jpg"}},
		{"equal numbers keep their order", {"/p/IMG_02", "/p/IMG_2", "/p/IMG_002"},
			{"/p/IMG_02", "/p/IMG_2", "/p/IMG_002"}},
		{"empty and bare names", {"b", "", "a"}, {"", "a", "b"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Sorted(c.paths), c.expected) << c.name;
}

TEST(NameOrder, LettersFollowTheUsersLocale)
{
	// Case is folded beyond ASCII: E-acute's capital (bytes C3 89) would come before the small
	// one (C3 A9) by its bytes, whatever letter follows.
	setenv("LC_ALL", "C.UTF-8", 1);
	EXPECT_EQ(Sorted({"/p/\xc3\x89" "b", "/p/\xc3\xa9" "a"}),
		(Entries{"/p/\xc3\xa9" "a", "/p/\xc3\x89" "b"}));

	// In a Latin locale an accented letter sorts beside its plain one, not after z as its bytes
	// would put it.
	const char* const wanted[] = {"en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
	bool found = false;
	for (const char* name : wanted) {
		locale_t probe = newlocale(LC_ALL_MASK, name, (locale_t)0);
		if (probe != (locale_t)0) {
			freelocale(probe);
			setenv("LC_ALL", name, 1);
			found = true;
			break;
		}
	}
	const Entries result = Sorted({"/p/zebra", "/p/\xc3\xa9t\xc3\xa9", "/p/Eagle",
		"/p/abc"});
	unsetenv("LC_ALL");
	if (!found)
		GTEST_SKIP() << "no Latin UTF-8 locale is installed (locale -a)";
	EXPECT_EQ(result, (Entries{"/p/abc", "/p/Eagle", "/p/\xc3\xa9t\xc3\xa9", "/p/zebra"}));
}

TEST(DateOrder, TimesInOrderUnreadableLastBothStable)
{
	struct Case {
		const char* name;
		std::vector<int64> times;
		std::vector<bool> readable;
		std::vector<int32> expected;
	};
	const Case cases[] = {
		{"plain", {30, 10, 20}, {true, true, true}, {1, 2, 0}},
		{"equal times keep their order", {5, 1, 5, 1}, {true, true, true, true},
			{1, 3, 0, 2}},
		{"unreadable last in their order", {0, 7, 0, 3}, {false, true, false, true},
			{3, 1, 0, 2}},
		{"negative times (before 1970)", {-5, 2, -9}, {true, true, true}, {2, 0, 1}},
		{"nothing", {}, {}, {}},
	};
	for (const Case& c : cases) {
		std::vector<int32> order;
		ASSERT_EQ(DateSorter::DateOrder(c.times, c.readable, order), B_OK) << c.name;
		EXPECT_EQ(order, c.expected) << c.name;
	}
}

// The list in its window, focused, with its context menu.
class ListCommandsTest : public PictureListWindow {
protected:
	struct State {
		Entries entries;
		std::vector<int32> selected;
		bool operator==(const State& other) const
		{
			return entries == other.entries && selected == other.selected;
		}
	};

	void SetUp() override
	{
		PictureListWindow::SetUp();
		ASSERT_TRUE(fWindow->Lock());
		fList->MakeFocus(true);
		fWindow->Unlock();
	}

	void TearDown() override
	{
		if (fScreen.ShownPopUp() != nullptr)
			fScreen.KeyDown(fScreen.ShownPopUp(), "\x1b");
		WaitForPopUpGone();
		PictureListWindow::TearDown();
	}

	void Select(const std::vector<int32>& selected)
	{
		ASSERT_TRUE(fWindow->Lock());
		fList->DeselectAll();
		for (int32 index : selected)
			fList->Select(index, true);
		fWindow->Unlock();
	}

	State Now()
	{
		State state;
		if (fWindow->Lock()) {
			for (int32 i = 0; i < fList->CountItems(); i++)
				state.entries.push_back(static_cast<BStringItem*>(fList->ItemAt(i))->Text());
			for (int32 i = 0; fList->CurrentSelection(i) >= 0; i++)
				state.selected.push_back(fList->CurrentSelection(i));
			fWindow->Unlock();
		}
		return state;
	}

	void Command(uint32 what)
	{
		ASSERT_EQ(fWindow->PostMessage(what, fList), B_OK);
		Idle();
	}

	void Key(const char* bytes, uint32 modifiers = 0, int32 key = 0)
	{
		ASSERT_EQ(fScreen.KeyDown(fWindow, bytes, modifiers, key), B_OK);
		Idle();
	}


	// The menu comes on a thread of its own: waited for up to a deadline a loaded machine meets.
	BWindow* WaitForPopUp()
	{
		Idle();
		BWindow* popUp = nullptr;
		for (const bigtime_t deadline = system_time() + kDeadline;
			 (popUp = fScreen.ShownPopUp()) == nullptr && system_time() < deadline;)
			snooze(1000);
		if (popUp != nullptr) {
			fPopUp = BMessenger(nullptr, popUp);
			EXPECT_EQ(fScreen.WaitForIdle(popUp), B_OK);
		}
		return popUp;
	}

	// The pop-up leaves the screen, then sends the chosen item's message and quits, all on its
	// own thread: once its looper is gone, the message is in the list's queue.
	bool WaitForPopUpGone()
	{
		for (const bigtime_t deadline = system_time() + kDeadline;
			 fPopUp.IsValid() && system_time() < deadline;)
			snooze(1000);
		Idle();
		return !fPopUp.IsValid() && fScreen.ShownPopUp() == nullptr;
	}

	static BMenu* MenuOf(BWindow* popUp)
	{
		BMenu* menu = nullptr;
		if (popUp->Lock()) {
			for (int32 i = 0; menu == nullptr && i < popUp->CountChildren(); i++)
				menu = dynamic_cast<BMenu*>(popUp->ChildAt(i));
			popUp->Unlock();
		}
		return menu;
	}

	// Which item of the open menu is drawn highlighted, -1 for none; -2 for more than one.
	int32 Highlighted(BWindow* popUp)
	{
		EXPECT_EQ(fScreen.WaitForIdle(popUp), B_OK);
		BMenu* menu = MenuOf(popUp);
		int32 found = -1;
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			BRect frame;
			if (popUp->Lock()) {
				frame = menu->ConvertToParent(menu->ItemAt(i)->Frame());
				popUp->Unlock();
			}
			const BPoint inside(frame.left + 4, std::floor((frame.top + frame.bottom) / 2));
			if (fScreen.PixelAt(popUp, inside) == ui_color(B_MENU_SELECTED_BACKGROUND_COLOR))
				found = found == -1 ? i : -2;
		}
		return found;
	}

	BMessenger fPopUp;  // the last pop-up shown
};

TEST_F(ListCommandsTest, TheMenuOpensAtThePointerWithItsItemsAndNothingHighlighted)
{
	SetEntries({"/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/img_1.jpg"}, {0});
	const BPoint middle = EntryPoint(1, 0.5f);
	const BPoint where(std::floor(middle.x), std::floor(middle.y));
	ASSERT_EQ(fScreen.MouseDown(fWindow, where, B_SECONDARY_MOUSE_BUTTON), B_OK);
	ASSERT_EQ(fScreen.MouseUp(fWindow, where), B_OK);
	BWindow* popUp = WaitForPopUp();
	ASSERT_NE(popUp, nullptr);
	EXPECT_EQ(popUp->Frame().LeftTop(), fWindow->ConvertToScreen(where));
	EXPECT_EQ(Now().selected, (std::vector<int32>{0})) << "the press selected nothing";

	BMenu* menu = MenuOf(popUp);
	ASSERT_NE(menu, nullptr);
	const char* const labels[] = {"Sort by Name", "Sort by Date Taken", "Reverse Order", nullptr,
		"Select All", "Remove Selected", nullptr, "Undo", "Redo"};
	ASSERT_EQ(menu->CountItems(), 9);
	for (int32 i = 0; i < 9; i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (labels[i] == nullptr) {
			EXPECT_NE(dynamic_cast<BSeparatorItem*>(item), nullptr) << i;
			continue;
		}
		EXPECT_STREQ(item->Label(), labels[i]);
		EXPECT_EQ(item->IsEnabled(), i < 7) << labels[i] << ": nothing to undo or redo yet";
	}
	EXPECT_EQ(Highlighted(popUp), -1);

	// Down highlights the first item, and further down skips the separator; Enter chooses.
	fScreen.KeyDown(popUp, "\x1f");
	EXPECT_EQ(Highlighted(popUp), 0);
	for (int i = 0; i < 3; i++)
		fScreen.KeyDown(popUp, "\x1f");
	EXPECT_EQ(Highlighted(popUp), 4);
	// Up skips it too.
	fScreen.KeyDown(popUp, "\x1e");
	EXPECT_EQ(Highlighted(popUp), 2);
	fScreen.KeyDown(popUp, "\x1e");
	fScreen.KeyDown(popUp, "\x1e");
	EXPECT_EQ(Highlighted(popUp), 0);
	fScreen.KeyDown(popUp, "\n");
	ASSERT_TRUE(WaitForPopUpGone());
	EXPECT_EQ(Now().entries, (Entries{"/p/img_1.jpg", "/p/IMG_2.jpg", "/p/IMG_10.jpg"}));
	EXPECT_EQ(Now().selected, (std::vector<int32>{2})) << "the selection went along";

	// Now Undo can be chosen, with the mouse.
	ASSERT_EQ(fScreen.MouseDown(fWindow, where, B_SECONDARY_MOUSE_BUTTON), B_OK);
	ASSERT_EQ(fScreen.MouseUp(fWindow, where), B_OK);
	popUp = WaitForPopUp();
	ASSERT_NE(popUp, nullptr);
	menu = MenuOf(popUp);
	BRect undo;
	ASSERT_TRUE(popUp->Lock());
	EXPECT_TRUE(menu->ItemAt(7)->IsEnabled());
	EXPECT_FALSE(menu->ItemAt(8)->IsEnabled());
	undo = menu->ConvertToParent(menu->ItemAt(7)->Frame());
	popUp->Unlock();
	ASSERT_EQ(fScreen.Click(popUp, BPoint(undo.left + 30, undo.top + 3)), B_OK);
	ASSERT_TRUE(WaitForPopUpGone());
	EXPECT_EQ(Now().entries, (Entries{"/p/IMG_10.jpg", "/p/IMG_2.jpg", "/p/img_1.jpg"}));
	EXPECT_EQ(Now().selected, (std::vector<int32>{0}));
}

TEST_F(ListCommandsTest, EscapeClosesAndTheKeysOpenItOnTheFocusedList)
{
	SetEntries({"b", "a"});
	struct Opener {
		const char* name;
		const char* bytes;
		uint32 modifiers;
		int32 key;
	};
	const char function[] = {char(B_FUNCTION_KEY), '\0'};
	const Opener openers[] = {
		{"Shift-F10", function, B_SHIFT_KEY, B_F10_KEY},
		{"the Menu key", function, 0, B_CONTEXT_MENU_KEY},
	};
	for (const Opener& opener : openers) {
		Key(opener.bytes, opener.modifiers, opener.key);
		BWindow* popUp = WaitForPopUp();
		ASSERT_NE(popUp, nullptr) << opener.name;
		EXPECT_EQ(Highlighted(popUp), -1) << opener.name;
		// Inside the list's visible part (the pointer is elsewhere).
		BRect list;
		ASSERT_TRUE(fWindow->Lock());
		list = fList->ConvertToScreen(fList->Bounds());
		fWindow->Unlock();
		EXPECT_TRUE(list.Contains(popUp->Frame().LeftTop())) << opener.name;
		fScreen.KeyDown(popUp, "\x1b");
		ASSERT_TRUE(WaitForPopUpGone()) << opener.name;
		EXPECT_EQ(Now().entries, (Entries{"b", "a"})) << opener.name;
	}
	// F10 alone opens nothing; nor does anything while the list is switched off (a movie is
	// being made), and its commands and keys leave it as it is then, but for Delete.
	Key(function, 0, B_F10_KEY);
	EXPECT_EQ(fScreen.ShownPopUp(), nullptr);
	ASSERT_TRUE(fWindow->Lock());
	fList->SetEnabled(false);
	fWindow->Unlock();
	const BPoint where = EntryPoint(0, 0.5f);
	ASSERT_EQ(fScreen.MouseDown(fWindow, where, B_SECONDARY_MOUSE_BUTTON), B_OK);
	ASSERT_EQ(fScreen.MouseUp(fWindow, where), B_OK);
	Key(function, B_SHIFT_KEY, B_F10_KEY);
	EXPECT_EQ(fScreen.ShownPopUp(), nullptr);
	Command(MSG_SORT_BY_NAME);
	Command(MSG_REVERSE_ORDER);
	Key("a", B_COMMAND_KEY);
	EXPECT_EQ(Now(), (State{{"b", "a"}, {}}));
	Select({0});
	Key("\x7f");
	EXPECT_EQ(Now(), (State{{"a"}, {}}));
	Key("z", B_COMMAND_KEY);
	EXPECT_EQ(Now(), (State{{"a"}, {}}));
	ASSERT_TRUE(fWindow->Lock());
	fList->SetEnabled(true);
	fWindow->Unlock();
	Key("z", B_COMMAND_KEY);
	EXPECT_EQ(Now(), (State{{"b", "a"}, {0}})) << "the deletion is undone once switched on";
}

// Every edit of the list, made the way the user makes it, then undone and redone in a mixed
// run; each state the list shows is checked against the states recorded on the way.
TEST_F(ListCommandsTest, UndoAndRedoWalkBackAndForthThroughEveryKindOfEdit)
{
	SetEntries({"/p/c10", "/p/c9", "/p/A", "/p/b"});
	std::vector<State> undo;
	std::vector<State> redo;
	auto edit = [&](const char* name, auto&& doIt) {
		const State before = Now();
		doIt();
		const State after = Now();
		EXPECT_NE(after.entries, before.entries) << name << " changed nothing";
		undo.push_back(before);
		redo.clear();
	};
	auto check = [&](const char* when) {
		ASSERT_TRUE(fWindow->Lock());
		EXPECT_EQ(fList->CanUndo(), !undo.empty()) << when;
		EXPECT_EQ(fList->CanRedo(), !redo.empty()) << when;
		fWindow->Unlock();
	};
	auto undoOne = [&](bool byKey) {
		ASSERT_FALSE(undo.empty());
		redo.push_back(Now());
		if (byKey)
			Key("z", B_COMMAND_KEY);
		else
			Command(B_UNDO);
		EXPECT_EQ(Now(), undo.back());
		undo.pop_back();
	};
	auto redoOne = [&](bool byKey) {
		ASSERT_FALSE(redo.empty());
		undo.push_back(Now());
		if (byKey)
			Key("Z", B_COMMAND_KEY | B_SHIFT_KEY);
		else
			Command(MSG_REDO);
		EXPECT_EQ(Now(), redo.back());
		redo.pop_back();
	};
	check("at the start");

	edit("a drop", [&] {
		ASSERT_EQ(fScreen.DropText(fWindow, EntryPoint(1, 0.2f), "/q/d\n/q/e\n"), B_OK);
		Idle();
	});
	Select({0, 4});
	edit("a reorder drag", [&] { DropSort(EntryPoint(3, 0.5f)); });
	Select({1});
	edit("Delete", [&] { Key("\x7f"); });
	edit("Sort by Name", [&] { Command(MSG_SORT_BY_NAME); });
	Select({0, 2});
	edit("Reverse Order", [&] { Command(MSG_REVERSE_ORDER); });
	Key("a", B_COMMAND_KEY);
	EXPECT_EQ(Now().selected.size(), Now().entries.size()) << "Select All";
	Select({1, 2});
	edit("Remove Selected", [&] { Command(MSG_REMOVE_SELECTED); });
	check("after six edits");

	// Nothing selected: Delete changes nothing and is no step.
	Select({});
	Key("\x7f");
	check("after a Delete of nothing");

	undoOne(true);
	undoOne(false);
	undoOne(true);
	check("three back");
	redoOne(true);
	redoOne(false);
	check("two forward");
	undoOne(false);
	// A new edit forgets what could be redone.
	Select({0});
	edit("Delete after undoing", [&] { Key("\x7f"); });
	check("after a new edit");
	while (!undo.empty())
		undoOne(undo.size() % 2 == 0);
	check("back at the start");
	EXPECT_EQ(Now(), (State{{"/p/c10", "/p/c9", "/p/A", "/p/b"}, {}}));
	while (!redo.empty())
		redoOne(redo.size() % 2 == 0);
	check("forward at the end");
	// Undo and Redo with nothing to do change nothing.
	const State end = Now();
	Command(MSG_REDO);
	EXPECT_EQ(Now(), end);
}

}  // namespace
