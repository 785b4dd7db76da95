/*
 * Runs BPath against real folders and links in a temporary folder: which paths are kept as text
 * and which are normalized against the disk, what leaf, parent and Append give, and how entry_refs
 * become paths. Expected results are built from Root() and At(), so they hold wherever the folder
 * lies. Tables give each case a fresh BPath, while the other tests carry one object through
 * several steps.
 */
#include <Entry.h>
#include <Path.h>

#include "TempFolder.h"

#include <string>

namespace {

using PathTest = TempFolder;

TEST_F(PathTest, SetToKeepsNormalPathsAndNormalizesTheRest)
{
	MakeFolder("sub");
	MakeLink("via", "sub");
	// The relative cases are resolved against the working directory, so it has to be Root() for
	// the At() results to match.
	ScopedWorkingDirectory cwd(Root());
	struct Case {
		const char* dir;
		const char* leaf;
		bool normalize;
		status_t status;
		std::string path;
	};
	const Case cases[] = {
		// Normal paths are kept as they are, existing or not.
		{"/no/such/folder/file", nullptr, false, B_OK, "/no/such/folder/file"},
		{"/", nullptr, false, B_OK, "/"},
		{"/no/such", "file", false, B_OK, "/no/such/file"},
		{"/no/such", "more/file", false, B_OK, "/no/such/more/file"},
		{"/no/such", "", false, B_OK, "/no/such"},
		// Asked for, or needed: the directory must exist, links in it are resolved.
		{"/no/such/file", nullptr, true, B_ENTRY_NOT_FOUND, ""},
		{"/no/such/../file", nullptr, false, B_ENTRY_NOT_FOUND, ""},
		{"via/file", nullptr, false, B_OK, At("sub/file")},
		{"via", "file", true, B_OK, At("sub/file")},
		{"sub/", nullptr, false, B_OK, At("sub")},
		{"sub/.", nullptr, false, B_OK, At("sub")},
		{"sub/..", nullptr, false, B_OK, Root()},
		{"//", nullptr, false, B_OK, "/"},
		{"sub", "./x", false, B_OK, At("sub/x")},
		// Bad arguments.
		{nullptr, nullptr, false, B_BAD_VALUE, ""},
		{"/tmp", "/absolute", false, B_BAD_VALUE, ""},
		{"", nullptr, false, B_ENTRY_NOT_FOUND, ""},
	};
	for (const Case& c : cases) {
		const std::string label = std::string(c.dir ? c.dir : "NULL") + " + "
			+ (c.leaf ? c.leaf : "NULL") + (c.normalize ? " normalized" : "");
		BPath path(c.dir, c.leaf, c.normalize);
		ASSERT_EQ(path.InitCheck(), c.status) << label;
		if (c.status == B_OK) {
			EXPECT_STREQ(path.Path(), c.path.c_str()) << label;
		} else {
			// A failed BPath has a null path, not an empty string.
			EXPECT_EQ(path.Path(), nullptr) << label;
		}
	}
}

TEST_F(PathTest, LeafAndParent)
{
	struct Case {
		const char* path;
		const char* leaf;
		status_t parentStatus;
		const char* parent;
	};
	const Case cases[] = {
		{"/a/b/c.png", "c.png", B_OK, "/a/b"},
		{"/a", "a", B_OK, "/"},
		{"/", "", B_ENTRY_NOT_FOUND, nullptr},
	};
	for (const Case& c : cases) {
		BPath path(c.path);
		ASSERT_EQ(path.InitCheck(), B_OK) << c.path;
		EXPECT_STREQ(path.Leaf(), c.leaf) << c.path;
		BPath parent;
		EXPECT_EQ(path.GetParent(&parent), c.parentStatus) << c.path;
		// "/" has no parent, so only the status is checked there and the output is left unread.
		if (c.parent != nullptr) {
			EXPECT_STREQ(parent.Path(), c.parent) << c.path;
		}
	}
	BPath unset;
	BPath parent;
	// An unset path has a null leaf, while "/" above has an empty one: the two stay
	// distinguishable.
	EXPECT_EQ(unset.Leaf(), nullptr);
	EXPECT_EQ(unset.GetParent(&parent), B_NO_INIT);
	EXPECT_EQ(BPath("/a").GetParent(nullptr), B_BAD_VALUE);
}

TEST_F(PathTest, AppendAddsRelativePathsOnly)
{
	MakeFolder("sub");
	BPath path(Root().c_str());
	ASSERT_EQ(path.Append("sub"), B_OK);
	ASSERT_EQ(path.Append("file.png"), B_OK);
	EXPECT_EQ(path, At("sub/file.png").c_str());
	EXPECT_STREQ(path.Leaf(), "file.png");

	EXPECT_EQ(path.Append("/absolute"), B_BAD_VALUE);
	EXPECT_EQ(path.Append(nullptr), B_BAD_VALUE);
	EXPECT_EQ(path, At("sub/file.png").c_str()) << "a refused Append changed the path";

	// ".." in an appended part climbs out of sub, giving x in Root(); x itself need not exist.
	BPath fromSub(At("sub").c_str());
	ASSERT_EQ(fromSub.Append("../x"), B_OK);
	EXPECT_EQ(fromSub, At("x").c_str());

	BPath unset;
	EXPECT_EQ(unset.Append("x"), B_NO_INIT);
}

TEST_F(PathTest, RefsBecomePathsAndBack)
{
	MakeFolder("sub");
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(At("sub/new file.avi").c_str(), &ref), B_OK);
	BPath path(&ref);
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(path, At("sub/new file.avi").c_str());

	entry_ref root;
	ASSERT_EQ(get_ref_for_path("/", &root), B_OK);
	EXPECT_EQ(BPath(&root), "/");

	// A hand-made ref with "." or ".." as its name names the directory.
	entry_ref dots(dev_t(-1), ino_t(-1), "..");
	// The device and node of -1 name nothing, so the directory comes from this call alone; ".."
	// from sub is then Root().
	ASSERT_EQ(dots.set_directory_path(At("sub").c_str()), B_OK);
	EXPECT_EQ(BPath(&dots), Root().c_str());
}

TEST_F(PathTest, OverLongComponentsAreRefusedWithoutNormalizing)
{
	const std::string tooLong(B_FILE_NAME_LENGTH, 'n');
	// The folder does not exist, yet the status is about the length: the check needs no look at
	// the disk.
	EXPECT_EQ(BPath(("/no/such/" + tooLong).c_str()).InitCheck(), B_NAME_TOO_LONG);
	EXPECT_EQ(BPath("/no/such", tooLong.c_str()).InitCheck(), B_NAME_TOO_LONG);
	std::string longPath;
	// Each round adds 101 characters with a component of only 100, so the total length is what
	// gets refused.
	while (longPath.size() < B_PATH_NAME_LENGTH)
		longPath += "/" + std::string(100, 'd');
	EXPECT_EQ(BPath(longPath.c_str()).InitCheck(), B_NAME_TOO_LONG);
	// The + 1 skips the leading slash, as an absolute leaf would give B_BAD_VALUE instead.
	EXPECT_EQ(BPath("/a", longPath.c_str() + 1).InitCheck(), B_NAME_TOO_LONG);
}

TEST_F(PathTest, ComparesAndCopies)
{
	BPath a("/x/y");
	BPath b(a);
	EXPECT_EQ(a, b);
	EXPECT_EQ(a, "/x/y");
	EXPECT_NE(a, "/x");
	EXPECT_NE(a, static_cast<const char*>(nullptr));
	// A null string equals an unset path and differs from a set one.
	EXPECT_EQ(BPath(), static_cast<const char*>(nullptr));
	b.Unset();
	EXPECT_EQ(b.InitCheck(), B_NO_INIT);
	// Unsetting the copy must leave the original's path alone.
	EXPECT_NE(a, b);
	b = a;
	EXPECT_EQ(b, "/x/y");
}

}  // namespace
