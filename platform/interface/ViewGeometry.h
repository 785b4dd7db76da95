// Pure decisions about view geometry, apart from the views themselves so that tables of cases can
// test them: how a resizing mode moves a child's edges when its parent changes size, and how a
// rect is cut out of a region.
#ifndef VIEW_GEOMETRY_H
#define VIEW_GEOMETRY_H

#include <Rect.h>

#include <vector>

// The child's new frame when its parent grows by dx, dy, following resizingMode. B_FOLLOW_NONE
// behaves as B_FOLLOW_LEFT | B_FOLLOW_TOP; a centred edge moves by half the growth.
BRect follow_parent_resize(BRect frame, uint32 resizingMode, float dx, float dy);

// The parts of rect outside hole (up to four rects); rect itself when they do not meet.
std::vector<BRect> subtract_rect(BRect rect, BRect hole);
// Every rect of region less hole.
std::vector<BRect> subtract_rect(const std::vector<BRect>& region, BRect hole);
// Every rect of region clipped to clip, empty ones dropped.
std::vector<BRect> intersect_region(const std::vector<BRect>& region, BRect clip);

// The rect of whole pixels that a float rect touches: left and top rounded down, right and bottom
// rounded up to pixel boundaries (inclusive, so 0.5 .. 2.5 covers pixels 0 to 3).
BRect pixel_cover(BRect rect);

#endif
