// BClipboard: data committed and fetched, with and without a desktop clipboard behind the system
// clipboard.
#include <Clipboard.h>
#include <ClipboardProvider.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// A desktop clipboard that another program may change under us.
class DesktopClipboard : public ClipboardProvider {
public:
	// Counts the fetches, so a test can tell whether a lock went to the desktop. The parameter
	// hides the member of the same name, hence this->text.
	status_t GetText(std::string* text) override
	{
		gets++;
		*text = this->text;
		return B_OK;
	}
	status_t SetText(const std::string& text) override
	{
		this->text = text;
		return B_OK;
	}

	std::string text;
	int gets = 0;
};

// Installs a desktop clipboard for the test and removes it after.
class ClipboardTest : public ::testing::Test {
protected:
	void SetUp() override { ClipboardProvider::Install(&fDesktop); }
	// The provider must be removed before fDesktop is destroyed, since be_clipboard outlives the
	// test.
	void TearDown() override { ClipboardProvider::Uninstall(&fDesktop); }

	DesktopClipboard fDesktop;
};

// The caller must hold the lock, because Data() is null without it. "(none)" tells a missing field
// from an empty text, and the size is used because the data need not end in a zero byte.
std::string TextOn(BClipboard* clipboard)
{
	const void* data = nullptr;
	ssize_t size = 0;
	if (clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) != B_OK)
		return "(none)";
	return std::string(static_cast<const char*>(data), size_t(size));
}

void PutText(BClipboard* clipboard, const char* text)
{
	ASSERT_TRUE(clipboard->Lock());
	// Without clearing, fields from an earlier commit would stay beside the new text.
	ASSERT_EQ(clipboard->Clear(), B_OK);
	ASSERT_EQ(clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text,
		ssize_t(strlen(text))), B_OK);
	ASSERT_EQ(clipboard->Commit(), B_OK);
	clipboard->Unlock();
}

}  // namespace

TEST_F(ClipboardTest, CommittedTextReachesTheDesktopAndTheDesktopsTextComesBack)
{
	PutText(be_clipboard, "copied here");
	EXPECT_EQ(fDesktop.text, "copied here");

	// Set directly, as another program would do it; the next Lock() fetches it.
	fDesktop.text = "copied in another program";
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOn(be_clipboard), "copied in another program");
	be_clipboard->Unlock();

	fDesktop.text.clear();
	ASSERT_TRUE(be_clipboard->Lock());
	// Empty desktop text gives a message with no fields, not one with an empty text field.
	EXPECT_TRUE(be_clipboard->Data()->IsEmpty()) << "an empty desktop clipboard";
	// Committing no text empties the desktop's.
	fDesktop.text = "old";
	ASSERT_EQ(be_clipboard->Clear(), B_OK);
	// A plain Commit() overwrites, even though the desktop changed to "old" after the lock was
	// taken.
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(fDesktop.text, "");
}

TEST_F(ClipboardTest, DataIsOnlyThereWhileLockedAndWhatIsNotCommittedIsDropped)
{
	// All four calls are made without the lock: Data() gives null, the others an error.
	EXPECT_EQ(be_clipboard->Data(), nullptr);
	EXPECT_EQ(be_clipboard->Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(be_clipboard->Commit(), B_NOT_ALLOWED);
	EXPECT_EQ(be_clipboard->Revert(), B_NOT_ALLOWED);

	PutText(be_clipboard, "kept");
	ASSERT_TRUE(be_clipboard->Lock());
	ASSERT_EQ(be_clipboard->Clear(), B_OK);
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "dropped", 7);
	// Undoes both the Clear() and the added text, back to what was last committed.
	ASSERT_EQ(be_clipboard->Revert(), B_OK);
	EXPECT_EQ(TextOn(be_clipboard), "kept");
	be_clipboard->Unlock();

	// Only the outermost lock fetches; another thread sees no data while this one holds it.
	ASSERT_TRUE(be_clipboard->Lock());
	const int gets = fDesktop.gets;
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(fDesktop.gets, gets);
	// Starts as a non-null pointer that is never followed, so the null seen afterwards must have
	// come from Data().
	BMessage* elsewhere = reinterpret_cast<BMessage*>(1);
	std::thread([&] { elsewhere = be_clipboard->Data(); }).join();
	EXPECT_EQ(elsewhere, nullptr);
	// Two locks need two unlocks before IsLocked() turns false.
	be_clipboard->Unlock();
	be_clipboard->Unlock();
	EXPECT_FALSE(be_clipboard->IsLocked());
}

TEST_F(ClipboardTest, OtherFieldsStayWithTheirTextUntilTheDesktopChangesIt)
{
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "styled", 6);
	be_clipboard->Data()->AddInt32("style", 7);
	ASSERT_EQ(be_clipboard->Commit(), B_OK);
	be_clipboard->Unlock();

	// The desktop holds only the text. As it still reads "styled", the process's own message, with
	// its extra field, is kept.
	ASSERT_TRUE(be_clipboard->Lock());
	int32 style = 0;
	EXPECT_EQ(be_clipboard->Data()->FindInt32("style", &style), B_OK);
	EXPECT_EQ(style, 7);
	be_clipboard->Unlock();

	// A different text replaces the whole message: the style described the old text and must not
	// be attached to the new one.
	fDesktop.text = "plain";
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOn(be_clipboard), "plain");
	EXPECT_FALSE(be_clipboard->Data()->HasInt32("style"));
	be_clipboard->Unlock();
}

TEST_F(ClipboardTest, ACommitThatMustNotOverwriteAChangeFails)
{
	PutText(be_clipboard, "mine");
	ASSERT_TRUE(be_clipboard->Lock());
	// Changed after Lock() fetched "mine", so what this clipboard knows is out of date.
	fDesktop.text = "theirs";
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "mine again", 10);
	// Passing true refuses to overwrite a change not yet seen, and nothing is written to the
	// desktop.
	EXPECT_EQ(be_clipboard->Commit(true), B_ERROR);
	EXPECT_EQ(fDesktop.text, "theirs");
	// Takes in "theirs", so the next Commit(true) finds the desktop unchanged since and succeeds.
	ASSERT_EQ(be_clipboard->Revert(), B_OK);
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "mine again", 10);
	EXPECT_EQ(be_clipboard->Commit(true), B_OK);
	be_clipboard->Unlock();
	EXPECT_EQ(fDesktop.text, "mine again");
}

TEST(ClipboardWithoutDesktop, TheSystemAndNamedClipboardsAreTheProcesss)
{
	PutText(be_clipboard, "local");
	// Objects with the same name share one set of data, so a commit through be_clipboard is
	// visible here.
	BClipboard system("system");
	ASSERT_TRUE(system.Lock());
	EXPECT_EQ(TextOn(&system), "local") << "every system clipboard object shares the data";
	system.Unlock();

	BClipboard notes("notes");
	BClipboard sameNotes("notes");
	PutText(&notes, "a note");
	ASSERT_TRUE(sameNotes.Lock());
	EXPECT_EQ(TextOn(&sameNotes), "a note");
	sameNotes.Unlock();
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOn(be_clipboard), "local") << "a named clipboard is a clipboard of its own";
	be_clipboard->Unlock();

	// A desktop installed and gone again leaves the process's own clipboard.
	DesktopClipboard desktop;
	ClipboardProvider::Install(&desktop);
	ClipboardProvider::Uninstall(&desktop);
	// With nothing installed, removing a null provider must change nothing.
	ClipboardProvider::Uninstall(nullptr);
	ASSERT_TRUE(be_clipboard->Lock());
	EXPECT_EQ(TextOn(be_clipboard), "local");
	be_clipboard->Unlock();
	// No lock was taken while it was installed, and installing alone does not fetch.
	EXPECT_EQ(desktop.gets, 0);
}
