// Where the rows of a picture stored in one of the eight EXIF orientations go in the upright
// picture. Orientation 1 is stored upright; 2 to 4 are mirrored or turned half way; 5 to 8 are
// stored with rows and columns swapped (a phone held upright).
#ifndef EXIF_ORIENTATION_H
#define EXIF_ORIENTATION_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// An orientation outside 1 to 8 (absent, corrupted) counts as 1.
int32 ValidOrientation(int32 orientation);

// Whether the upright picture is the stored one with width and height exchanged (5 to 8).
bool SwapsAxes(int32 orientation);

// The stored row `row` of a stored picture of `width` x `height` pixels lands in the upright
// picture as a straight line: its first pixel at pixel offset `start` from the upright picture's
// first pixel, each following pixel `step` pixels further, where one upright row is
// `rowPixels` pixels long (at least the upright width). Offsets are in pixels, not bytes.
struct RowPlacement {
	ptrdiff_t start;
	ptrdiff_t step;
};

RowPlacement PlaceStoredRow(int32 orientation, int32 width, int32 height, int32 row,
	ptrdiff_t rowPixels);

}  // namespace BPrivate

#endif
