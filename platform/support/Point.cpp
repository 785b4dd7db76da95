/*
 * Defines the origin and the point operations that need BRect or printing.
 */
#include <Point.h>

#include <Rect.h>

#include <algorithm>
#include <cstdio>

const BPoint B_ORIGIN(0, 0);

void BPoint::ConstrainTo(BRect rect)
{
	// If right < left, max() keeps clamp()'s bounds ordered, and x becomes left.
	x = std::clamp(x, rect.left, std::max(rect.left, rect.right));
	y = std::clamp(y, rect.top, std::max(rect.top, rect.bottom));
}

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", double(x), double(y));
}
