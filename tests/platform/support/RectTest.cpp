/*
 * Checks that BRect edges are inclusive, so a width is one less than the pixels it spans, and that
 * set operations, moving and insetting keep to that.
 */
#include <Rect.h>

#include <gtest/gtest.h>

namespace {

TEST(Rect, InclusiveEdges)
{
	BRect r(0, 0, 319, 239);
	EXPECT_EQ(r.Width(), 319);
	EXPECT_EQ(r.IntegerWidth() + 1, 320);
	EXPECT_TRUE(r.Contains(BPoint(319, 239)));
	EXPECT_FALSE(r.Contains(BPoint(320, 0)));
	EXPECT_FALSE(BRect().IsValid());
}

TEST(Rect, IntersectionAndUnion)
{
	const BRect a(0, 0, 10, 10), b(5, 5, 20, 20), far(30, 30, 40, 40);
	EXPECT_EQ(a & b, BRect(5, 5, 10, 10));
	EXPECT_EQ(a | b, BRect(0, 0, 20, 20));
	EXPECT_TRUE(a.Intersects(b));
	EXPECT_FALSE(a.Intersects(far));
	EXPECT_FALSE((a & far).IsValid());
	EXPECT_TRUE(a.Intersects(BRect(10, 10, 12, 12)));  // sharing one pixel
}

TEST(Rect, OffsetAndInset)
{
	BRect r(0, 0, 100, 20);
	r.OffsetTo(BPoint(5, 7));
	EXPECT_EQ(r, BRect(5, 7, 105, 27));
	// Opposite edges both move inwards: 5 + 1 and 105 - 1 give 6 and 104.
	r.InsetBy(1, 2);
	EXPECT_EQ(r, BRect(6, 9, 104, 25));
	EXPECT_EQ(r.OffsetByCopy(-6, -9), BRect(0, 0, 98, 16));
}

}  // namespace
