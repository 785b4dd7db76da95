#include "MenuPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// The start of a span of length (pixel count) placed at wanted, moved to lie inside [low, high]
// where it fits, at low where it does not.
float KeepInside(float wanted, float length, float low, float high)
{
	if (wanted + length - 1 > high)
		wanted = high - length + 1;
	return std::max(wanted, low);
}

// The start of a span of length that opens at point: from it onwards where that fits inside
// [low, high], else ending just before it, else moved inside.
float OpenFrom(float point, float length, float low, float high)
{
	if (point + length - 1 <= high)
		return std::max(point, low);
	if (point - length >= low)
		return point - length;
	return KeepInside(point, length, low, high);
}

}  // namespace

MenuPlacement place_pop_up_menu(BRect size, BPoint anchor, BPoint where, BRect screen,
	float arrowHeight)
{
	MenuPlacement placement;
	const float screenWidth = std::floor(screen.Width()) + 1;
	const float screenHeight = std::floor(screen.Height()) + 1;
	const float width = std::min(std::ceil(size.Width()) + 1, screenWidth);
	const float height = std::ceil(size.Height()) + 1;

	const float left = KeepInside(std::round(where.x - anchor.x), width, screen.left,
		screen.right);
	if (height <= screenHeight) {
		const float top = KeepInside(std::round(where.y - anchor.y), height, screen.top,
			screen.bottom);
		placement.frame = BRect(left, top, left + width - 1, top + height - 1);
		return placement;
	}

	placement.scrolls = true;
	placement.frame = BRect(left, screen.top, left + width - 1, screen.top + screenHeight - 1);
	// The menu shows between the arrows; the anchor would lie at where.y.
	const float shown = screenHeight - 2 * arrowHeight;
	const float wanted = anchor.y - (where.y - screen.top - arrowHeight);
	placement.scroll = std::clamp(std::round(wanted), 0.0f, std::max(0.0f, height - shown));
	return placement;
}

MenuPlacement place_context_menu(BRect size, BPoint where, BRect screen)
{
	MenuPlacement placement;
	const float screenWidth = std::floor(screen.Width()) + 1;
	const float screenHeight = std::floor(screen.Height()) + 1;
	const float width = std::min(std::ceil(size.Width()) + 1, screenWidth);
	const float height = std::ceil(size.Height()) + 1;
	const BPoint point(std::round(where.x), std::round(where.y));

	const float left = OpenFrom(point.x, width, screen.left, screen.right);
	if (height <= screenHeight) {
		const float top = OpenFrom(point.y, height, screen.top, screen.bottom);
		placement.frame = BRect(left, top, left + width - 1, top + height - 1);
		return placement;
	}
	placement.scrolls = true;
	placement.frame = BRect(left, screen.top, left + width - 1, screen.top + screenHeight - 1);
	return placement;
}
