/*
 * Checks how paths and refs turn into entries, and entries back into paths, using real files in
 * the fixture's folder. Many tests run a table of cases through get_ref_for_path and BEntry and
 * compare the statuses, since both must judge a path alike. ExpectDirectoryIdentity holds a ref's
 * device and inode against what stat reports, and PathOf turns an entry into text so that an unset
 * one shows up as a plain mismatch. The later tests cover refs gone stale, malformed arguments and
 * what a failed SetTo leaves behind.
 */
#include <Entry.h>
#include <Path.h>

#include "TempFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using EntryTest = TempFolder;

// The ref's directory as stat sees it.
void ExpectDirectoryIdentity(const entry_ref& ref, const std::string& directory)
{
	struct stat info;
	// ASSERT_EQ returns from this helper alone; the calling test goes on to its next case.
	ASSERT_EQ(stat(directory.c_str(), &info), 0);
	EXPECT_EQ(ref.device, info.st_dev);
	EXPECT_EQ(ref.directory, info.st_ino);
	EXPECT_STREQ(ref.directory_path(), directory.c_str());
}

// The text for a failure cannot equal an absolute path, so a test may also expect it, as the one
// about links does.
std::string PathOf(const BEntry& entry)
{
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return "<no path>";
	return path.Path();
}

TEST_F(EntryTest, RefOfAnExistingFileNamesItsDirectoryAndLeaf)
{
	MakeFile("picture.png", "x");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(At("picture.png").c_str(), &ref), B_OK);
	EXPECT_STREQ(ref.name, "picture.png");
	ExpectDirectoryIdentity(ref, Root());

	// Goes the other way, from the ref back to the path it was made from.
	BEntry entry(&ref);
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_TRUE(entry.Exists());
	EXPECT_TRUE(entry.IsFile());
	EXPECT_EQ(PathOf(entry), At("picture.png"));
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "picture.png");
}

TEST_F(EntryTest, LeafNeedNotExistButItsDirectoryMust)
{
	MakeFile("file", "x");
	struct Case {
		std::string path;
		status_t status;
	};
	// The second and third rows differ in why the directory is unusable: "missing" is not there,
	// while "file" is there but is no folder. Each has its own status.
	const Case cases[] = {
		{At("new.avi"), B_OK},
		{At("missing/new.avi"), B_ENTRY_NOT_FOUND},
		{At("file/new.avi"), B_NOT_A_DIRECTORY},
		{"", B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases) {
		// Filled in beforehand, so that a failed look-up which writes to the ref is noticed below.
		entry_ref ref(1, 2, "untouched");
		EXPECT_EQ(get_ref_for_path(c.path.c_str(), &ref), c.status) << c.path;
		BEntry entry(c.path.c_str());
		EXPECT_EQ(entry.InitCheck(), c.status) << c.path;
		if (c.status == B_OK) {
			// A valid entry need not exist: InitCheck speaks for the directory, Exists for the
			// leaf.
			EXPECT_FALSE(entry.Exists());
			EXPECT_EQ(PathOf(entry), c.path);
		} else {
			EXPECT_STREQ(ref.name, "untouched") << "a failed look-up changed the ref";
			EXPECT_FALSE(entry.Exists());
		}
	}
}

TEST_F(EntryTest, PathsAreNormalizedAndRelativeOnesStartAtTheWorkingDirectory)
{
	MakeFolder("sub/deeper");
	MakeLink("via", "sub");
	ScopedWorkingDirectory cwd(Root());
	struct Case {
		const char* path;
		std::string directory;
		std::string leaf;
	};
	// A ref's leaf is a real name, not "." or "..". So "sub/deeper/.." ends at sub and gives the
	// leaf "sub" in the root folder, and "." gives the working directory's own name within its
	// parent.
	const Case cases[] = {
		{"out.avi", Root(), "out.avi"},
		{"./out.avi", Root(), "out.avi"},
		{"sub/../out.avi", Root(), "out.avi"},
		{"sub//deeper/./out.avi", At("sub/deeper"), "out.avi"},
		{"sub/deeper/", At("sub"), "deeper"},
		{"sub/deeper/..", Root(), "sub"},
		{".", std::filesystem::path(Root()).parent_path(),
			std::filesystem::path(Root()).filename()},
		// A link among the directory components is resolved; a link as the leaf is not.
		{"via/out.avi", At("sub"), "out.avi"},
		{"via", Root(), "via"},
	};
	for (const Case& c : cases) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(c.path, &ref), B_OK) << c.path;
		// The leaf is a std::string, so this compares text and not pointers.
		EXPECT_EQ(ref.name, c.leaf) << c.path;
		ExpectDirectoryIdentity(ref, c.directory);
	}
}

TEST_F(EntryTest, RootIsItsOwnDirectory)
{
	// Going up from "/" stays at "/", so "/.." is the root as well, and "/tmp/.." climbs to it by
	// one step.
	for (const char* path : {"/", "//", "/..", "/tmp/.."}) {
		BEntry entry(path);
		ASSERT_EQ(entry.InitCheck(), B_OK) << path;
		EXPECT_TRUE(entry.IsDirectory()) << path;
		EXPECT_EQ(PathOf(entry), "/") << path;
		BEntry parent;
		// The root has no parent to give, which is reported as a missing entry and not as the root
		// again.
		EXPECT_EQ(entry.GetParent(&parent), B_ENTRY_NOT_FOUND) << path;
	}
	BEntry top("/tmp");
	BEntry parent;
	ASSERT_EQ(top.GetParent(&parent), B_OK);
	EXPECT_EQ(PathOf(parent), "/");
	// An entry may become its own parent.
	BEntry climbing(Root().c_str());
	// Source and target are the same object here, so GetParent must have the new directory and
	// leaf before it lets go of the old ones.
	ASSERT_EQ(climbing.GetParent(&climbing), B_OK);
	EXPECT_EQ(PathOf(climbing), std::filesystem::path(Root()).parent_path());
}

TEST_F(EntryTest, BootHomeIsTheHomeFolder)
{
	MakeFolder("home/user");
	const std::string home = At("home/user");
	// HOME ends in a slash, yet the expected paths have a single one at the join and none at the
	// end.
	ScopedEnvironment env("HOME", (home + "/").c_str());
	struct Case {
		const char* path;
		std::string expected;
	};
	const Case cases[] = {
		{"/boot/home/test.avi", home + "/test.avi"},
		{"/boot/home//test.avi", home + "/test.avi"},
		{"/boot/home", home},
		{"/boot/home/", home},
	};
	for (const Case& c : cases) {
		BEntry entry(c.path);
		ASSERT_EQ(entry.InitCheck(), B_OK) << c.path;
		EXPECT_EQ(PathOf(entry), c.expected) << c.path;
		BPath path(c.path);
		EXPECT_EQ(path, c.expected.c_str()) << c.path;
	}
	// Only the whole component counts.
	EXPECT_EQ(BPath("/boot/homework/x"), "/boot/homework/x");
	// BPath above takes the path without needing its folder, but BEntry needs the directory to
	// exist. The status holds only where this machine has no such folder.
	if (!std::filesystem::exists("/boot/homework")) {
		EXPECT_EQ(BEntry("/boot/homework/x").InitCheck(), B_ENTRY_NOT_FOUND);
	}
}

TEST_F(EntryTest, BootHomeWithoutHomeVariableUsesThePasswordDatabase)
{
	// The record is in static storage that later password look-ups may overwrite, so the folder is
	// copied into home before the first BPath is made.
	const passwd* user = getpwuid(getuid());
	ASSERT_NE(user, nullptr);
	std::error_code error;
	if (!std::filesystem::is_directory(user->pw_dir, error))
		GTEST_SKIP() << "the home folder " << user->pw_dir << " of this user does not exist";
	const std::string home = std::filesystem::canonical(user->pw_dir);
	// None of these values names an absolute folder, so each one has to lead to the password
	// database.
	for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home"}) {
		ScopedEnvironment env("HOME", value);
		// The last argument asks for a normalized path, which is why home was made canonical: a
		// link in the password entry would otherwise make the two differ.
		BPath path("/boot/home/test.avi", nullptr, true);
		ASSERT_EQ(path.InitCheck(), B_OK);
		// A home of "/" must give "/test.avi", not "//test.avi".
		EXPECT_EQ(path, (home == "/" ? "/test.avi" : home + "/test.avi").c_str());
	}
}

TEST_F(EntryTest, LinksAreFollowedOnlyWhenAsked)
{
	MakeFile("target.png", "x");
	MakeLink("link.png", "target.png");
	MakeLink("chain.png", "link.png");
	MakeLink("dangling.png", "nowhere.png");
	// Each link leads to the other, so following either one never arrives and has to end with
	// B_LINK_LIMIT.
	MakeLink("loop1", "loop2");
	MakeLink("loop2", "loop1");

	struct Case {
		const char* name;
		status_t traverseStatus;
		const char* traversedLeaf;
	};
	const Case cases[] = {
		{"link.png", B_OK, "target.png"},
		{"chain.png", B_OK, "target.png"},
		{"dangling.png", B_ENTRY_NOT_FOUND, nullptr},
		{"loop1", B_LINK_LIMIT, nullptr},
		{"target.png", B_OK, "target.png"},
	};
	for (const Case& c : cases) {
		entry_ref ref;
		// The ref names the link itself, so even the dangling and looping ones give B_OK until
		// they are followed.
		ASSERT_EQ(get_ref_for_path(At(c.name).c_str(), &ref), B_OK) << c.name;

		BEntry entry;
		ASSERT_EQ(entry.SetTo(&ref, false), B_OK) << c.name;
		EXPECT_TRUE(entry.Exists()) << c.name;
		// Of the five names, target.png is the one that is not a link.
		EXPECT_EQ(entry.IsSymLink(), strcmp(c.name, "target.png") != 0) << c.name;
		EXPECT_EQ(PathOf(entry), At(c.name));

		// Following needs a target that exists. A plain leaf that is missing is accepted elsewhere
		// in these tests, but a link to a missing one is not.
		EXPECT_EQ(entry.SetTo(&ref, true), c.traverseStatus) << c.name;
		EXPECT_EQ(BEntry(At(c.name).c_str(), true).InitCheck(), c.traverseStatus) << c.name;
		if (c.traversedLeaf != nullptr) {
			EXPECT_FALSE(entry.IsSymLink());
			EXPECT_EQ(PathOf(entry), At(c.traversedLeaf));
		} else {
			// The entry was valid before this SetTo, so these two lines also show that the failure
			// cleared it.
			EXPECT_FALSE(entry.Exists());
			EXPECT_EQ(PathOf(entry), "<no path>");
		}
	}
}

TEST_F(EntryTest, LinkToAFolderElsewhereIsFollowedIntoThatFolder)
{
	MakeFolder("a/b");
	// The target is relative to the folder holding the link, not to the working directory: ".."
	// from a is the root folder. The result must then carry that folder's real name as its leaf.
	MakeLink("a/up", "..");
	MakeLink("tob", "a/b");
	BEntry entry(At("a/up").c_str(), true);
	ASSERT_EQ(entry.InitCheck(), B_OK);
	EXPECT_EQ(PathOf(entry), Root());
	ASSERT_EQ(entry.SetTo(At("tob").c_str(), true), B_OK);
	EXPECT_TRUE(entry.IsDirectory());
	EXPECT_EQ(PathOf(entry), At("a/b"));
}

TEST_F(EntryTest, OverLongPathsAndNamesAreRefused)
{
	// B_FILE_NAME_LENGTH counts the terminating null, so the longest name has one character less.
	const std::string longest(B_FILE_NAME_LENGTH - 1, 'n');
	const std::string tooLong(B_FILE_NAME_LENGTH, 'n');
	std::string deep = Root();
	// Each round adds 201 characters in a component of moderate length, so that the path is too
	// long as a whole and not in one of its names.
	while (deep.size() < B_PATH_NAME_LENGTH)
		deep += "/" + std::string(200, 'd');
	struct Case {
		std::string path;
		status_t status;
	};
	// The last path would shrink to "/tmp" once normalized, but its length as given already rules
	// it out.
	const Case cases[] = {
		{At(longest), B_OK},
		{At(tooLong), B_NAME_TOO_LONG},
		{At(tooLong + "/x"), B_NAME_TOO_LONG},
		{deep, B_NAME_TOO_LONG},
		{std::string(100000, '/') + "tmp", B_NAME_TOO_LONG},
	};
	for (const Case& c : cases) {
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(c.path.c_str(), &ref), c.status) << c.path.size();
		EXPECT_EQ(BEntry(c.path.c_str()).InitCheck(), c.status) << c.path.size();
		EXPECT_EQ(BPath(c.path.c_str()).InitCheck(), c.status) << c.path.size();
	}
}

TEST_F(EntryTest, RelativePathThatGrowsTooLongIsRefused)
{
	// Short as given, too long once taken from a deep working directory.
	std::string relative = "d";
	// A round adds 51 characters, so the folder's path ends up between 80 and 30 short of
	// B_PATH_NAME_LENGTH. The 150-character leaf and its slash then pass the limit by at least 71,
	// while "x" still fits.
	while (At(relative).size() < B_PATH_NAME_LENGTH - 80)
		relative += "/" + std::string(50, 'd');
	ScopedWorkingDirectory cwd(MakeFolder(relative));
	const std::string leaf(150, 'x');
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(leaf.c_str(), &ref), B_NAME_TOO_LONG);
	EXPECT_EQ(get_ref_for_path("x", &ref), B_OK);
}

TEST_F(EntryTest, NamesWithNewlinesAndOtherBytesWork)
{
	// Names are plain bytes: the last one is not valid UTF-8, and the spaces around the second
	// must survive.
	for (const char* name : {"two\nlines.png", " spaced ", "tab\there", "caf\xc3\xa9", "\xff\xfe"}) {
		const std::string path = MakeFile(name, "x");
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		EXPECT_STREQ(ref.name, name);
		BEntry entry(&ref);
		EXPECT_TRUE(entry.IsFile());
		EXPECT_EQ(PathOf(entry), path);
	}
}

TEST_F(EntryTest, RefThatNoLongerNamesItsDirectoryIsRefused)
{
	MakeFolder("gone");
	entry_ref ref;
	// The file is never made; the ref is valid because its folder exists, and turns stale when
	// that folder is removed.
	ASSERT_EQ(get_ref_for_path(At("gone/file").c_str(), &ref), B_OK);
	std::filesystem::remove(At("gone"));
	BEntry entry(&ref);
	EXPECT_EQ(entry.InitCheck(), B_ENTRY_NOT_FOUND);

	// Another folder of the same name is not the ref's directory (the old one still exists, so
	// the new one cannot have its inode).
	MakeFolder("swapped");
	ASSERT_EQ(get_ref_for_path(At("swapped/file").c_str(), &ref), B_OK);
	std::filesystem::rename(At("swapped"), At("old"));
	MakeFolder("swapped");
	// The ref's path leads to a folder again, so the inode is what gives the swap away.
	EXPECT_EQ(entry.SetTo(&ref), B_ENTRY_NOT_FOUND);
	MakeFolder("gone");

	// A ref that carries no identity is taken by its path.
	entry_ref byPath(dev_t(-1), ino_t(-1), "file");
	ASSERT_EQ(byPath.set_directory_path(At("gone").c_str()), B_OK);
	EXPECT_EQ(entry.SetTo(&byPath), B_OK);
	EXPECT_EQ(PathOf(entry), At("gone/file"));
}

TEST_F(EntryTest, MalformedRefsAndNullPointersGiveBadValue)
{
	entry_ref noDirectory(1, 2, "name");
	// The device and inode of this ref do not match the root folder, which alone would give
	// B_ENTRY_NOT_FOUND. Expecting B_BAD_VALUE means that the name is judged first.
	entry_ref noName(1, 2, nullptr);
	ASSERT_EQ(noName.set_directory_path(Root().c_str()), B_OK);
	entry_ref emptyName(1, 2, "");
	ASSERT_EQ(emptyName.set_directory_path(Root().c_str()), B_OK);
	// Without an identity, the ref is taken by its path, which leaves the slash in the name as the
	// reason to refuse it.
	entry_ref slashName(dev_t(-1), ino_t(-1), "a/b");
	ASSERT_EQ(slashName.set_directory_path(Root().c_str()), B_OK);
	const entry_ref* const refs[] = {&noDirectory, &noName, &emptyName, &slashName, nullptr};
	for (const entry_ref* ref : refs) {
		BEntry entry(ref);
		EXPECT_EQ(entry.InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(BPath(ref).InitCheck(), B_BAD_VALUE);
		EXPECT_EQ(BPath(ref).Path(), nullptr);
	}

	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(nullptr, &ref), B_BAD_VALUE);
	EXPECT_EQ(get_ref_for_path("/tmp", nullptr), B_BAD_VALUE);
	EXPECT_EQ(BEntry(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE);

	BEntry entry("/tmp");
	EXPECT_EQ(entry.GetRef(nullptr), B_BAD_VALUE);
	EXPECT_EQ(entry.GetPath(nullptr), B_BAD_VALUE);
	EXPECT_EQ(entry.GetName(nullptr), B_BAD_VALUE);
	EXPECT_EQ(entry.GetParent(nullptr), B_BAD_VALUE);
	EXPECT_EQ(entry.GetStat(nullptr), B_BAD_VALUE);

	// An entry that was never set reports B_NO_INIT, unlike one whose last SetTo failed, which
	// keeps that failure's status.
	BEntry unset;
	BPath path;
	EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
	EXPECT_EQ(unset.GetRef(&ref), B_NO_INIT);
	EXPECT_EQ(unset.GetPath(&path), B_NO_INIT);
	EXPECT_FALSE(unset.Exists());
}

TEST_F(EntryTest, FailedSetToUnsetsTheEntry)
{
	MakeFile("file", "x");
	BEntry entry(At("file").c_str());
	ASSERT_TRUE(entry.Exists());
	EXPECT_EQ(entry.SetTo(At("missing/x").c_str()), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(entry.InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_FALSE(entry.Exists());
	entry_ref ref;
	// The status of the failed SetTo comes back here; neither the earlier file nor B_NO_INIT does.
	EXPECT_EQ(entry.GetRef(&ref), B_ENTRY_NOT_FOUND);
}

TEST_F(EntryTest, EntriesCompareByWhatTheyName)
{
	MakeFile("a", "x");
	MakeLink("b", "a");
	// Following b ends at a, so the two are equal. On the next line b stands for the link itself
	// and differs.
	EXPECT_EQ(BEntry(At("a").c_str()), BEntry(At("b").c_str(), true));
	EXPECT_NE(BEntry(At("a").c_str()), BEntry(At("b").c_str()));
	BEntry copy(At("a").c_str());
	BEntry other = copy;
	EXPECT_EQ(other, copy);
	EXPECT_EQ(PathOf(other), At("a"));
}

}  // namespace
