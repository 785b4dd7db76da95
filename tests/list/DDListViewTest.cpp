// The picture list: its text entries, its drops of files and text, its reorders and deletions.
#include "PictureListWindow.h"

#include <Node.h>
#include <TestPictures.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The cases check DDListView in two ways: by direct calls on a list that is in no window, and by
// drops, keys and mouse drags sent to a list in its window. The window handles such input on its
// own thread, so Idle has to come between input sent through fScreen and the reading of the
// entries by Current. The entries are compared as a whole, which checks their order as well as
// their presence. Printable only makes newlines, carriage returns and NULs visible in failure
// messages.
std::string Printable(const std::string& text)
{
	std::string out;
	for (char c : text) {
		if (c == '\n')
			out += "\\n";
		else if (c == '\r')
			out += "\\r";
		else if (c == '\0')
			out += "\\0";
		else
			out += c;
	}
	return out;
}

// A marker no case would use as a length. 0 or a small negative number would not do, since the
// table tests 0 and -5 as lengths.
constexpr int64 kWhole = std::numeric_limits<int64>::min();

// InsertText reads exactly `length` bytes: the table's bytes sit at the end of a heap block of
// that size, so that reading one byte more is an error the address sanitizer reports.
TEST(InsertText, SplitsLinesAndNeverReadsPastTheLength)
{
	struct Case {
		std::string text;
		int64 length;  // kWhole: the whole text
		Entries before;
		int32 index;
		Entries after;
		// InsertText moves the index past what it inserted: two lines put in at 1 give 3, and a
		// text of newlines alone leaves it at 0.
		int32 indexAfter;
	};
	// Only a newline ends a line, so a carriage return stays in the entry, and a run of newlines
	// makes no empty entries. Texts with a NUL inside are given their size, because a std::string
	// made from a plain literal would stop at the first NUL.
	const Case cases[] = {
		{"a\nb\n", kWhole, {}, 0, {"a", "b"}, 2},
		{"a\n\n\nb\n", kWhole, {}, 0, {"a", "b"}, 2},
		{"x\r\ny", kWhole, {}, 0, {"x\r", "y"}, 2},
		{"last line without newline", kWhole, {}, 0, {"last line without newline"}, 1},
		{"anything", 0, {"A"}, 1, {"A"}, 1},
		{"p\nq\n", kWhole, {"A", "B"}, 1, {"A", "p", "q", "B"}, 3},
		{"p\nq", kWhole, {"A", "B"}, 2, {"A", "B", "p", "q"}, 4},
		// A NUL inside a line ends that entry's text; the next line still counts.
		{std::string("ab\0cd\nef", 8), kWhole, {}, 0, {"ab", "ef"}, 2},
		// A line of nothing but a NUL is not empty: an entry with empty text.
		{std::string("\0\nz", 3), kWhole, {}, 0, {"", "z"}, 2},
		// Only the first `length` bytes count.
		{"abc\ndef", 5, {}, 0, {"abc", "d"}, 2},
		{"\n\n\n", kWhole, {"A"}, 0, {"A"}, 0},
		{"a b \t c\n", kWhole, {}, 0, {"a b \t c"}, 1},
		{"neg", -5, {"A"}, 0, {"A"}, 0},
	};
	for (const Case& c : cases) {
		const int64 length = c.length == kWhole ? int64(c.text.size()) : c.length;
		// A negative length copies nothing but is still handed to InsertText as it is. For
		// "abc\ndef" with length 5 the block holds just "abc\nd".
		const size_t bytes = length > 0 ? size_t(length) : 0;
		std::unique_ptr<char[]> exact(new char[bytes > 0 ? bytes : 1]);
		memcpy(exact.get(), c.text.data(), bytes);

		DDListView list(BRect(0, 0, 99, 99), "list", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
		Fill(list, c.before);
		// A copy, because InsertText changes the index it is given and the table is const.
		int32 index = c.index;
		list.InsertText(exact.get(), length, index);
		EXPECT_EQ(EntriesOf(list), c.after) << Printable(c.text);
		EXPECT_EQ(index, c.indexAfter) << Printable(c.text);
	}
}

TEST(DDListView, EnablingIsOnlyStored)
{
	DDListView list(BRect(0, 0, 99, 99), "list", B_MULTIPLE_SELECTION_LIST,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	Fill(list, {"a", "b"});
	list.Select(1);
	EXPECT_TRUE(list.IsEnabled());
	list.SetEnabled(false);
	EXPECT_FALSE(list.IsEnabled());
	// CurrentSelection(0) gives the index of the first selected entry, and a negative number if
	// none is selected.
	EXPECT_EQ(list.CurrentSelection(0), 1) << "the selection stays";
	list.SetEnabled(true);
	EXPECT_TRUE(list.IsEnabled());
}

// The list in its window, with a folder of files to drop on it.
class PictureListTest : public PictureListWindow {
protected:
	void SetUp() override
	{
		PictureListWindow::SetUp();
		// The process id and the case's name keep cases that run at the same time out of each
		// other's files.
		fFolder = std::filesystem::temp_directory_path()
			/ ("ddlist-" + std::to_string(getpid()) + "-"
				+ ::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::create_directories(fFolder);
	}

	void TearDown() override
	{
		// The base goes first, so the files are still there while it finishes.
		PictureListWindow::TearDown();
		std::filesystem::remove_all(fFolder);
	}

	// A point 2 above the list's bottom edge, x to the right of its left edge. It is below the
	// last entry only while the list is short enough not to reach it.
	BPoint BelowLast(float x)
	{
		return BPoint(kListFrame.left + x, kListFrame.bottom - 2);
	}

	std::string MakeFile(const std::string& name, const std::string& content,
		const char* type = nullptr)
	{
		const std::filesystem::path path = fFolder / name;
		// The stream is a temporary, closed at the end of this statement, so the content is
		// written before the node is opened.
		std::ofstream(path, std::ios::binary) << content;
		if (type != nullptr) {
			BNode node(path.c_str());
			// The attribute holds the file's MIME type, stored with its closing NUL, hence the +
			// 1. Without a type no attribute is written and the content has to tell.
			node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, strlen(type) + 1);
		}
		return path.string();
	}

	std::filesystem::path fFolder;
};

TEST_F(PictureListTest, TextDropsLandBeforeOrAfterTheEntryUnderThePoint)
{
	struct Case {
		const char* name;
		int32 entry;  // -1: below the last entry
		float fraction;
		float x;
		Entries expected;
	};
	const Entries start = {"A", "B", "C", "D", "E"};
	// The middle of an entry belongs to its lower half: on entry 3, a fraction of 0.2 inserts at
	// 3, while 0.5 and 0.8 insert at 4. Below the last entry x decides: 20 appends at 5, 0 inserts
	// at the start.
	const Case cases[] = {
		{"upper half of entry 3", 3, 0.2f, 20, {"A", "B", "C", "n", "D", "E"}},
		{"lower half of entry 3", 3, 0.8f, 20, {"A", "B", "C", "D", "n", "E"}},
		{"exact middle of entry 3", 3, 0.5f, 20, {"A", "B", "C", "D", "n", "E"}},
		{"top row of entry 0", 0, 0, 20, {"n", "A", "B", "C", "D", "E"}},
		{"below the last, x above 0", -1, 0, 20, {"A", "B", "C", "D", "E", "n"}},
		{"below the last, x at 0", -1, 0, 0, {"n", "A", "B", "C", "D", "E"}},
	};
	for (const Case& c : cases) {
		SetEntries(start);
		const BPoint where = c.entry >= 0 ? EntryPoint(c.entry, c.fraction, c.x)
			: BelowLast(c.x);
		ASSERT_EQ(fScreen.DropText(fWindow, where, "n"), B_OK);
		Idle();
		EXPECT_EQ(Current(), c.expected) << c.name;
	}

	SetEntries({});
	ASSERT_EQ(fScreen.DropText(fWindow, BelowLast(50), "first\nsecond\n"), B_OK);
	Idle();
	EXPECT_EQ(Current(), (Entries{"first", "second"})) << "an empty list takes it at 0";
}

TEST_F(PictureListTest, SeveralFilesDroppedAtOnceLandInReverseOrder)
{
	const std::string a = MakeFile("a picture.png", "not really a picture", "image/png");
	const std::string b = MakeFile("b.png", "not really a picture", "image/png");
	const std::string c = MakeFile("c.png", "not really a picture", "image/png");
	ASSERT_EQ(fScreen.DropFiles(fWindow, BelowLast(20), {a, b, c}), B_OK);
	Idle();
	// A picture's insertion does not advance the index, so each file goes in before the one
	// handled just before it: a, then b a, then c b a.
	EXPECT_EQ(Current(), (Entries{c, b, a}));
}

TEST_F(PictureListTest, ATextFileOfPathsBecomesItsLinesAndAdvancesTheIndex)
{
	const std::string list = MakeFile("paths.txt", "x\ny\n", "text/plain");
	const std::string z = MakeFile("z.png", "picture", "image/png");
	ASSERT_EQ(fScreen.DropFiles(fWindow, BelowLast(20), {list, z}), B_OK);
	Idle();
	// The two lines move the index from 0 to 2, so the picture that follows lands after them.
	EXPECT_EQ(Current(), (Entries{"x", "y", z}));
}

TEST_F(PictureListTest, TypesComeFromTheFilesOwnContentWithoutAnAttribute)
{
	// No attribute: the storage kit tells a text file and a picture by their content.
	const std::string list = MakeFile("untyped list", "/photos/one.jpg\n/photos/two.jpg\n");
	// The content has NULs in it, so its size of 29 bytes is given; otherwise the string would end
	// at the first one.
	const std::string png = MakeFile("untyped picture",
		std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 29));
	ASSERT_EQ(fScreen.DropFiles(fWindow, BelowLast(20), {list, png}), B_OK);
	Idle();
	EXPECT_EQ(Current(), (Entries{"/photos/one.jpg", "/photos/two.jpg", png}));
}

TEST_F(PictureListTest, FilesThatCannotBeOpenedAreSkippedInSilence)
{
	const std::string folder = (fFolder / "a folder").string();
	std::filesystem::create_directory(folder);
	const std::string missing = (fFolder / "gone.png").string();
	const std::string good = MakeFile("good.png", "picture", "image/png");
	test_pictures::StderrCapture errors;
	// The good file comes last, which shows that a folder or a missing file does not end the
	// handling of the drop.
	ASSERT_EQ(fScreen.DropFiles(fWindow, BelowLast(20), {folder, missing, good}), B_OK);
	Idle();
	EXPECT_EQ(errors.Finish(), "");
	EXPECT_EQ(Current(), (Entries{good}));
}

TEST_F(PictureListTest, DisabledItLeavesDropsAndReordersAlone)
{
	// The selection matters: with nothing selected a reorder changes nothing even in an enabled
	// list.
	SetEntries({"A", "B", "C"}, {0});
	ASSERT_TRUE(fWindow->Lock());
	fList->SetEnabled(false);
	// Unlocked before the drop, since the window's thread needs the lock to handle it.
	fWindow->Unlock();
	ASSERT_EQ(fScreen.DropText(fWindow, EntryPoint(1, 0.2f), "n"), B_OK);
	Idle();
	DropSort(EntryPoint(2, 0.5f));
	EXPECT_EQ(Current(), (Entries{"A", "B", "C"}));
}

TEST_F(PictureListTest, ReordersMoveTheSelectionToTheTarget)
{
	struct Case {
		const char* name;
		std::vector<int32> selected;
		int32 target;  // -1: below the last entry
		float x;
		Entries expected;
	};
	const Entries start = {"A", "B", "C", "D", "E"};
	// Entries that all come from above the target land after it, and entries that all come from
	// below land before it, in their own order: A and B on D give C D A B E, D and E on B give A D
	// E B C. With entries from both sides the two groups alternate.
	const Case cases[] = {
		{"A and B on D", {0, 1}, 3, 20, {"C", "D", "A", "B", "E"}},
		{"D and E on B", {3, 4}, 1, 20, {"A", "D", "E", "B", "C"}},
		{"B and C below the last", {1, 2}, -1, 20, {"A", "D", "E", "B", "C"}},
		{"A, B and E on C: the two sides interleave", {0, 1, 4}, 2, 20,
			{"C", "A", "E", "B", "D"}},
		{"below the last at x 0: to the start", {3}, -1, 0, {"D", "A", "B", "C", "E"}},
		{"nothing selected", {}, 2, 20, {"A", "B", "C", "D", "E"}},
	};
	for (const Case& c : cases) {
		SetEntries(start, c.selected);
		// The drop is always on the target's lower part, yet D and E still land before B: unlike a
		// text drop, a reorder does not go by the half of the entry.
		DropSort(c.target >= 0 ? EntryPoint(c.target, 0.9f, c.x) : BelowLast(c.x));
		EXPECT_EQ(Current(), c.expected) << c.name;
	}
}

TEST_F(PictureListTest, AReorderWithoutADropPointDoesNothing)
{
	SetEntries({"A", "B", "C"}, {0});
	// Posted to the list and not dropped, so the message carries no drop point. A is selected, so
	// there is an entry that could move.
	BMessage drag(MSG_DRAG_SORT);
	ASSERT_EQ(fWindow->PostMessage(&drag, fList), B_OK);
	Idle();
	EXPECT_EQ(Current(), (Entries{"A", "B", "C"}));
}

TEST_F(PictureListTest, DeleteRemovesTheSelectionEvenWhileDisabled)
{
	SetEntries({"A", "B", "C", "D", "E"});
	ASSERT_TRUE(fWindow->Lock());
	// Keys go to the view that has the focus, so without this the list would not see the Delete
	// key.
	fList->MakeFocus(true);
	fWindow->Unlock();
	fScreen.PressKey(fWindow, B_DELETE);
	Idle();
	EXPECT_EQ(Current(), (Entries{"A", "B", "C", "D", "E"})) << "nothing selected";

	// The two are not neighbours: once B is gone, D moves from 3 to 2, and a deletion by the old
	// indexes would take E in its place.
	SetEntries({"A", "B", "C", "D", "E"}, {1, 3});
	ASSERT_TRUE(fWindow->Lock());
	fList->SetEnabled(false);
	fWindow->Unlock();
	fScreen.PressKey(fWindow, B_DELETE);
	Idle();
	EXPECT_EQ(Current(), (Entries{"A", "C", "E"}));
}

TEST_F(PictureListTest, ADragOfTheSelectionByTheMouseDropsItBackOnTheList)
{
	// Here the list's own mouse handling has to start the drag, which it does from a selected
	// entry. A comes from above D and so lands after it.
	SetEntries({"A", "B", "C", "D", "E"}, {0});
	// Press on the selected A, move down with the button held, release on D's lower part.
	fScreen.DragMouse(fWindow, EntryPoint(0, 0.5f), EntryPoint(3, 0.9f), 8);
	Idle();
	EXPECT_EQ(Current(), (Entries{"B", "C", "D", "A", "E"}));
}

}  // namespace
