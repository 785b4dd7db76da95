/*
 * Checks BFile on real files: which open modes it takes, how calls move the position, and which
 * status each refused call returns. An object whose open failed keeps that status and hands it
 * back from later reads, so several tests look at InitCheck and at the next call. Contents reads
 * the result through the standard library, so that what BFile wrote is not judged by BFile itself.
 * The last tests deal with opens that could block or that permissions forbid.
 */
#include <Entry.h>
#include <File.h>

#include "TempFolder.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using FileTest = TempFolder;

// A missing file and an empty one both give an empty string, so the test of open modes checks
// existence separately.
std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST_F(FileTest, OpenModesHaveTheirMeanings)
{
	struct Case {
		const char* name;
		uint32 mode;
		status_t status;
		const char* contentAfter;  // NULL: the file does not exist after
	};
	// Creating and erasing are independent: B_CREATE_FILE alone leaves the "abc" of an existing
	// file, and B_ERASE_FILE empties it. B_ACCESS_MODE_MASK sets the access bits to a value that
	// is none of the three access modes.
	const Case cases[] = {
		{"old", B_READ_ONLY, B_OK, "abc"},
		{"new", B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
		{"new", B_WRITE_ONLY, B_ENTRY_NOT_FOUND, nullptr},
		{"new", B_WRITE_ONLY | B_CREATE_FILE, B_OK, ""},
		{"new", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_OK, ""},
		{"old", B_WRITE_ONLY | B_CREATE_FILE, B_OK, "abc"},
		{"old", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS, B_FILE_EXISTS, "abc"},
		{"old", B_READ_WRITE | B_ERASE_FILE, B_OK, ""},
		{"old", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, ""},
		// Linux would truncate here; the mode is refused instead.
		{"old", B_READ_ONLY | B_ERASE_FILE, B_BAD_VALUE, "abc"},
		{"old", B_ACCESS_MODE_MASK, B_BAD_VALUE, "abc"},
		{"old", B_READ_ONLY | 0x10000, B_BAD_VALUE, "abc"},
		{"old", B_READ_ONLY | O_DIRECTORY, B_BAD_VALUE, "abc"},
		{"link", B_READ_ONLY, B_OK, "abc"},
		{"dangling", B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
	};
	for (const Case& c : cases) {
		// Cases change these files, so each one starts again with no "new" and with "abc" in
		// "old".
		std::filesystem::remove_all(Root() + "/new");
		MakeFile("old", "abc");
		// The links outlive a case, and a symlink cannot be made over an existing name, so they
		// are made in the first round alone.
		if (!std::filesystem::is_symlink(At("link"))) {
			MakeLink("link", "old");
			MakeLink("dangling", "nowhere");
		}
		const std::string label = std::string(c.name) + " mode " + std::to_string(c.mode);
		BFile file(At(c.name).c_str(), c.mode);
		EXPECT_EQ(file.InitCheck(), c.status) << label;
		if (c.contentAfter != nullptr) {
			EXPECT_TRUE(std::filesystem::exists(At(c.name))) << label;
			EXPECT_EQ(Contents(At(c.name)), c.contentAfter) << label;
		} else {
			// exists() follows links, so the dangling one counts as missing although the link is
			// there.
			EXPECT_FALSE(std::filesystem::exists(At(c.name))) << label;
		}
		if (c.status == B_OK) {
			// The access mode is a value within the mask and not a set of flags, so it is compared
			// whole. B_READ_WRITE differs from both constants below and so gives true twice.
			uint32 access = c.mode & B_ACCESS_MODE_MASK;
			EXPECT_EQ(file.IsReadable(), access != B_WRITE_ONLY) << label;
			EXPECT_EQ(file.IsWritable(), access != B_READ_ONLY) << label;
		} else {
			EXPECT_FALSE(file.IsReadable()) << label;
		}
	}
}

TEST_F(FileTest, DirectoriesDoNotOpenAsFiles)
{
	MakeFolder("folder");
	MakeLink("folder-link", "folder");
	for (const char* name : {"folder", "folder-link"}) {
		// The casts give the list a single element type. The last mode shows that B_CREATE_FILE
		// does not hide the fact that a folder has the name.
		for (uint32 mode : {uint32(B_READ_ONLY), uint32(B_READ_WRITE), uint32(B_WRITE_ONLY | B_CREATE_FILE)}) {
			BFile file(At(name).c_str(), mode);
			EXPECT_EQ(file.InitCheck(), B_IS_A_DIRECTORY) << name << " mode " << mode;
			char byte;
			// Read repeats the reason why the open failed instead of giving a general error.
			EXPECT_EQ(file.Read(&byte, 1), B_IS_A_DIRECTORY);
		}
	}
	// A directory is still a node.
	BNode node(At("folder").c_str());
	EXPECT_EQ(node.InitCheck(), B_OK);
}

TEST_F(FileTest, ReadsAndWritesMoveThePositionAndAtCallsDoNot)
{
	MakeFile("data", "0123456789");
	BFile file(At("data").c_str(), B_READ_WRITE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	off_t size = -1;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 10);

	char buffer[16] = {};
	EXPECT_EQ(file.Read(buffer, 4), 4);
	EXPECT_EQ(std::string(buffer, 4), "0123");
	EXPECT_EQ(file.Position(), 4);
	// Sixteen bytes are asked for at 8, but the file ends at 10, so two come back and the position
	// stays at 4.
	EXPECT_EQ(file.ReadAt(8, buffer, sizeof(buffer)), 2);
	EXPECT_EQ(std::string(buffer, 2), "89");
	EXPECT_EQ(file.Position(), 4);
	// Reading past the end is no error; it gives 0 bytes, as Read does at the end.
	EXPECT_EQ(file.ReadAt(100, buffer, sizeof(buffer)), 0);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 6);
	EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 0);

	// Three back from the end of 10 is 7, and writing two bytes there moves the position to 9.
	EXPECT_EQ(file.Seek(-3, SEEK_END), 7);
	EXPECT_EQ(file.Write("xy", 2), 2);
	EXPECT_EQ(file.Position(), 9);
	EXPECT_EQ(file.WriteAt(0, "A", 1), 1);
	EXPECT_EQ(file.Position(), 9);
	// The position may pass the end: 9 plus 2 is 11 in a file of 10 bytes.
	EXPECT_EQ(file.Seek(2, SEEK_CUR), 11);
	EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
	// The file holds "A123456xy9" at this point, and the first five bytes remain.
	EXPECT_EQ(file.SetSize(5), B_OK);
	EXPECT_EQ(Contents(At("data")), "A1234");
}

TEST_F(FileTest, LargeFileIsReadWholeInOneCall)
{
	std::string content(3 << 20, '\0');
	// i * 31 alone repeats after 256 bytes. Adding the number of the 4096-byte block makes
	// neighbouring blocks differ, so a block read twice or out of turn shows.
	for (size_t i = 0; i < content.size(); i++)
		content[i] = char(i * 31 + i / 4096);
	MakeFile("large", content);
	BFile file(At("large").c_str(), B_READ_ONLY);
	off_t size = 0;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	std::string read(size_t(size), '\0');
	ASSERT_EQ(file.Read(read.data(), read.size()), ssize_t(content.size()));
	// EXPECT_TRUE keeps a mismatch from printing megabytes of content.
	EXPECT_TRUE(read == content);
}

TEST_F(FileTest, BadCallsGiveStatuses)
{
	MakeFile("data", "abc");
	BFile reader(At("data").c_str(), B_READ_ONLY);
	// Opened without B_ERASE_FILE, so the "abc" is still there for the check at the end.
	BFile writer(At("data").c_str(), B_WRITE_ONLY);
	BFile unset;
	char byte = 0;
	struct Case {
		const char* what;
		int64 result;
		int64 expected;
	};
	// The calls run from top to bottom while this table is being built; the loop just compares the
	// results. A null buffer is refused for one byte but accepted for none.
	const Case cases[] = {
		{"read into NULL", reader.Read(nullptr, 1), B_BAD_VALUE},
		{"read nothing into NULL", reader.Read(nullptr, 0), 0},
		{"read at a negative position", reader.ReadAt(-1, &byte, 1), B_BAD_VALUE},
		{"write to a read-only file", reader.Write("x", 1), B_NOT_ALLOWED},
		{"read from a write-only file", writer.Read(&byte, 1), B_NOT_ALLOWED},
		{"resize a read-only file", reader.SetSize(0), B_NOT_ALLOWED},
		{"negative size", writer.SetSize(-1), B_BAD_VALUE},
		{"unknown seek mode", reader.Seek(0, 7), B_BAD_VALUE},
		{"seek before the start", reader.Seek(-10, SEEK_SET), B_BAD_VALUE},
		{"read unset", unset.Read(&byte, 1), B_NO_INIT},
		{"write unset", unset.WriteAt(0, "x", 1), B_NO_INIT},
		{"seek unset", unset.Seek(0, SEEK_SET), B_NO_INIT},
		{"position unset", unset.Position(), B_NO_INIT},
		{"size of unset", [&] { off_t size; return unset.GetSize(&size); }(), B_NO_INIT},
		{"size into NULL", reader.GetSize(nullptr), B_BAD_VALUE},
		{"NULL path", BFile(static_cast<const char*>(nullptr), B_READ_ONLY).InitCheck(),
			B_BAD_VALUE},
		{"NULL ref", BFile(static_cast<const entry_ref*>(nullptr), B_READ_ONLY).InitCheck(),
			B_BAD_VALUE},
		{"NULL entry", BFile(static_cast<const BEntry*>(nullptr), B_READ_ONLY).InitCheck(),
			B_BAD_VALUE},
		{"unset entry", [] { BEntry entry; return BFile(&entry, B_READ_ONLY).InitCheck(); }(),
			B_NO_INIT},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.result, c.expected) << c.what;
	// Shows that the refused writes and resizes did not touch the file.
	EXPECT_EQ(Contents(At("data")), "abc");
}

TEST_F(FileTest, OpensFromRefsAndEntries)
{
	MakeFile("picture.png", "png bytes");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(At("picture.png").c_str(), &ref), B_OK);
	BEntry entry(&ref);
	BFile fromRef(&ref, B_READ_ONLY);
	BFile fromEntry(&entry, B_READ_ONLY);
	// Exactly the nine bytes of the content, with no room for a terminating null, hence the
	// explicit length below.
	char buffer[9];
	EXPECT_EQ(fromRef.Read(buffer, sizeof(buffer)), 9);
	EXPECT_EQ(fromEntry.ReadAt(0, buffer, sizeof(buffer)), 9);
	EXPECT_EQ(std::string(buffer, 9), "png bytes");

	// A ref whose leaf does not exist yet makes the file.
	ASSERT_EQ(get_ref_for_path(At("movie.avi").c_str(), &ref), B_OK);
	BFile created(&ref, B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(created.InitCheck(), B_OK);
	EXPECT_EQ(created.Write("RIFF", 4), 4);
	// The file is read while created is still open, so the bytes must reach it without waiting for
	// the object to be closed.
	EXPECT_EQ(Contents(At("movie.avi")), "RIFF");

	// Reusing one object, as a drop handler does: a failed SetTo leaves it unset.
	ASSERT_EQ(get_ref_for_path(At("missing").c_str(), &ref), B_OK);
	EXPECT_EQ(fromRef.SetTo(&ref, B_READ_ONLY), B_ENTRY_NOT_FOUND);
	// fromRef had picture.png open until the SetTo; a read must give the new failure and not bytes
	// of the old file.
	EXPECT_EQ(fromRef.Read(buffer, 1), B_ENTRY_NOT_FOUND);
}

TEST_F(FileTest, OpeningAFifoDoesNotWait)
{
	ASSERT_EQ(mkfifo(At("fifo").c_str(), 0600), 0);
	// No reader has it open, so a write-only open fails at once instead of blocking.
	BFile early(At("fifo").c_str(), B_WRITE_ONLY);
	EXPECT_NE(early.InitCheck(), B_OK);

	// An ordinary open for reading would wait for a writer, and the writer comes later in this
	// same thread, so the test would hang.
	BFile reader(At("fifo").c_str(), B_READ_ONLY);
	ASSERT_EQ(reader.InitCheck(), B_OK);
	BNode node(At("fifo").c_str());
	EXPECT_EQ(node.InitCheck(), B_OK);
	// The same open that failed at the top succeeds now, because reader holds the other end.
	BFile writer(At("fifo").c_str(), B_WRITE_ONLY);
	ASSERT_EQ(writer.InitCheck(), B_OK);
	// Once open, it is an ordinary blocking pipe; a read returns what is there.
	EXPECT_EQ(writer.Write("ping", 4), 4);
	char buffer[16];
	// Sixteen bytes are asked for and the writer is still open, yet the read returns with four
	// instead of waiting for more.
	EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 4);
	EXPECT_EQ(std::string(buffer, 4), "ping");
}

// Checks what a user who may not read the file gets. Run as root (as in CI), permission bits do
// not stop reads, so the check runs in a child that gives up root for the "nobody" ids.
void ExpectDenied(const std::string& unreadable, const std::string& unwritable)
{
	// One bool for four checks, because a child process can hand back little more than its exit
	// code. The last check makes sure that the unwritable file is refused for writing alone, not
	// because it is out of reach.
	auto check = [&] {
		BFile reader(unreadable.c_str(), B_READ_ONLY);
		BNode node(unreadable.c_str());
		BFile writer(unwritable.c_str(), B_WRITE_ONLY);
		BFile stillReadable(unwritable.c_str(), B_READ_ONLY);
		return reader.InitCheck() == B_PERMISSION_DENIED
			&& node.InitCheck() == B_PERMISSION_DENIED
			&& writer.InitCheck() == B_PERMISSION_DENIED && stillReadable.InitCheck() == B_OK;
	};
	if (geteuid() != 0) {
		EXPECT_TRUE(check());
		return;
	}
	constexpr int kCannotDropRoot = 2;
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		const gid_t nobody = 65534;
		// The user id goes last: once root is given up, the process may no longer change its
		// groups.
		if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
			_exit(kCannotDropRoot);
		// _exit skips the exit handlers and stream buffers copied from the parent, which would
		// otherwise run or print twice.
		_exit(check() ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	// Code 2 means that the check never ran, which is a reason to skip; 1 means that it ran and
	// failed.
	if (WEXITSTATUS(status) == kCannotDropRoot)
		GTEST_SKIP() << "running as root without the right to become another user: permission "
						"bits cannot be tested here";
	EXPECT_EQ(WEXITSTATUS(status), 0) << "a file that may not be read or written was opened";
}

TEST_F(FileTest, UnreadableFilesAreRefused)
{
	const std::string unreadable = MakeFile("secret", "x");
	const std::string unwritable = MakeFile("locked", "x");
	// Mode 0 shuts out the owner as well, so the check also holds when the tests run as an
	// ordinary user who made the files.
	ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
	ASSERT_EQ(chmod(unwritable.c_str(), 0444), 0);
	// The child must reach the files.
	ASSERT_EQ(chmod(Root().c_str(), 0755), 0);
	ExpectDenied(unreadable, unwritable);
}

}  // namespace
