/*
 * Implements the rectangle arithmetic directly on the four edges. The plain methods change the
 * rect and return it for chaining, while the Copy forms run the same method on a local copy.
 */
#include <Rect.h>

#include <algorithm>
#include <cstdio>

BRect& BRect::InsetBy(float dx, float dy)
{
	// Positive values shrink and negative ones grow: 0 to 9 inset by 2 becomes 2 to 7.
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
	return *this;
}

BRect& BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
	return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
	return OffsetBy(x - left, y - top);
}

BRect BRect::InsetByCopy(float dx, float dy) const
{
	BRect copy = *this;
	return copy.InsetBy(dx, dy);
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
	BRect copy = *this;
	return copy.OffsetBy(dx, dy);
}

BRect BRect::OffsetToCopy(float x, float y) const
{
	BRect copy = *this;
	return copy.OffsetTo(x, y);
}

bool BRect::Contains(BPoint p) const
{
	return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool BRect::Contains(BRect r) const
{
	// An invalid r is never contained, even if its edges lie inside.
	return r.IsValid() && r.left >= left && r.right <= right && r.top >= top
		&& r.bottom <= bottom;
}

bool BRect::Intersects(BRect r) const
{
	// Edges are inclusive, so 0 to 9 and 9 to 20 intersect.
	return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom
		&& r.bottom >= top;
}

BRect BRect::operator&(BRect r) const
{
	// Ranges that do not meet come out reversed: 0 to 9 with 20 to 30 gives left 20, right 9.
	return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
		std::min(bottom, r.bottom));
}

BRect BRect::operator|(BRect r) const
{
	return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
		std::max(bottom, r.bottom));
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", double(left), double(top), double(right),
		double(bottom));
}
