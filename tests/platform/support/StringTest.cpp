/*
 * Checks how BString bounds its input, searches, and edits in place, using short literals.
 */
#include <String.h>

#include <gtest/gtest.h>

namespace {

TEST(String, ConstructionStopsAtMaxLengthOrNul)
{
	EXPECT_STREQ(BString("abcdef", 3).String(), "abc");
	const char withNul[] = {'a', '\0', 'b'};
	EXPECT_EQ(BString(withNul, 3).Length(), 1);
	EXPECT_STREQ(BString(nullptr).String(), "");
	EXPECT_STREQ(BString("x", -4).String(), "");
}

TEST(String, EditAndSearch)
{
	BString s("/boot/home/test.avi");
	EXPECT_TRUE(s.StartsWith("/boot/home"));
	EXPECT_EQ(s.FindLast('/'), 10);
	EXPECT_EQ(s.FindFirst("home"), 6);
	EXPECT_EQ(s.FindFirst("nope"), B_ERROR);
	BString leaf;
	// Only eight characters follow offset 11, so the length 100 is cut to what is there.
	s.CopyInto(leaf, 11, 100);
	EXPECT_EQ(leaf, "test.avi");
	s.ReplaceAll("/", "//");
	EXPECT_EQ(s, "//boot//home//test.avi");
	// Keeps the six characters "//boot", which the number then extends.
	s.Truncate(6);
	s << int32(42);
	EXPECT_EQ(s, "//boot42");
	EXPECT_EQ(s[100], '\0');
}

}  // namespace
