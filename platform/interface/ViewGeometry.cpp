#include <ViewGeometry.h>

#include <InterfaceDefs.h>

#include <cmath>

namespace {

// How far an edge that follows parentEdge moves when the parent grows by growth along that axis;
// the low edge of the parent (left, top) never moves.
float EdgeShift(uint32 parentEdge, uint32 highEdge, float growth)
{
	if (parentEdge == highEdge)
		return growth;
	if (parentEdge == _VIEW_CENTER_)
		return growth / 2;
	return 0;
}

}  // namespace

BRect follow_parent_resize(BRect frame, uint32 mode, float dx, float dy)
{
	if (mode == B_FOLLOW_NONE)
		mode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	const uint32 top = (mode >> 12) & 0xf;
	const uint32 left = (mode >> 8) & 0xf;
	const uint32 bottom = (mode >> 4) & 0xf;
	const uint32 right = mode & 0xf;
	frame.left += EdgeShift(left, _VIEW_RIGHT_, dx);
	frame.right += EdgeShift(right, _VIEW_RIGHT_, dx);
	frame.top += EdgeShift(top, _VIEW_BOTTOM_, dy);
	frame.bottom += EdgeShift(bottom, _VIEW_BOTTOM_, dy);
	return frame;
}

std::vector<BRect> subtract_rect(BRect rect, BRect hole)
{
	if (!rect.IsValid())
		return {};
	const BRect overlap = rect & hole;
	if (!overlap.IsValid())
		return {rect};
	// Pixel rects: the parts left are the whole rows above and below the hole and the pieces left
	// and right of it on its rows.
	std::vector<BRect> parts;
	if (overlap.top > rect.top)
		parts.emplace_back(rect.left, rect.top, rect.right, overlap.top - 1);
	if (overlap.bottom < rect.bottom)
		parts.emplace_back(rect.left, overlap.bottom + 1, rect.right, rect.bottom);
	if (overlap.left > rect.left)
		parts.emplace_back(rect.left, overlap.top, overlap.left - 1, overlap.bottom);
	if (overlap.right < rect.right)
		parts.emplace_back(overlap.right + 1, overlap.top, rect.right, overlap.bottom);
	std::erase_if(parts, [](const BRect& part) { return !part.IsValid(); });
	return parts;
}

std::vector<BRect> subtract_rect(const std::vector<BRect>& region, BRect hole)
{
	std::vector<BRect> result;
	for (const BRect& rect : region) {
		for (const BRect& part : subtract_rect(rect, hole))
			result.push_back(part);
	}
	return result;
}

std::vector<BRect> intersect_region(const std::vector<BRect>& region, BRect clip)
{
	std::vector<BRect> result;
	for (const BRect& rect : region) {
		const BRect part = rect & clip;
		if (part.IsValid())
			result.push_back(part);
	}
	return result;
}

BRect pixel_cover(BRect rect)
{
	if (!rect.IsValid())
		return BRect();
	return BRect(std::floor(rect.left), std::floor(rect.top), std::ceil(rect.right),
		std::ceil(rect.bottom));
}
