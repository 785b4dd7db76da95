/*
 * Checks that entry_ref behaves as a value: copies are independent, equality compares its parts,
 * and a relative directory path is refused.
 */
#include <EntryRef.h>

#include <gtest/gtest.h>

namespace {

TEST(EntryRef, CopiesOwnTheirStrings)
{
	entry_ref ref(3, 77, "picture.png");
	ASSERT_EQ(ref.set_directory_path("/home/user"), B_OK);
	entry_ref copy(ref);
	// If the copy shared its strings with ref, these changes would show in it.
	ref.set_name("other.png");
	ref.set_directory_path("/tmp");
	EXPECT_STREQ(copy.name, "picture.png");
	EXPECT_STREQ(copy.directory_path(), "/home/user");
	// Self-assignment must not free the name before copying it.
	copy = copy;
	EXPECT_STREQ(copy.name, "picture.png");
	copy = ref;
	EXPECT_STREQ(copy.directory_path(), "/tmp");
	EXPECT_EQ(copy, ref);
}

TEST(EntryRef, EqualityIsDeviceDirectoryAndName)
{
	EXPECT_EQ(entry_ref(1, 2, "a"), entry_ref(1, 2, "a"));
	EXPECT_NE(entry_ref(1, 2, "a"), entry_ref(1, 2, "b"));
	EXPECT_NE(entry_ref(1, 2, "a"), entry_ref(1, 3, "a"));
	EXPECT_NE(entry_ref(1, 2, "a"), entry_ref(1, 2, nullptr));
	EXPECT_EQ(entry_ref(), entry_ref());
}

TEST(EntryRef, DirectoryPathMustBeAbsolute)
{
	entry_ref ref;
	EXPECT_EQ(ref.set_directory_path("relative/dir"), B_BAD_VALUE);
	EXPECT_EQ(ref.directory_path(), nullptr);
	// Null is accepted, unlike a relative path.
	EXPECT_EQ(ref.set_directory_path(nullptr), B_OK);
}

}  // namespace
