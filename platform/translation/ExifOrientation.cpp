#include <ExifOrientation.h>

namespace BPrivate {

int32 ValidOrientation(int32 orientation)
{
	return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool SwapsAxes(int32 orientation)
{
	return ValidOrientation(orientation) >= 5;
}

RowPlacement PlaceStoredRow(int32 orientation, int32 width, int32 height, int32 row,
	ptrdiff_t rowPixels)
{
	// Stored pixel (x, y) goes to upright (ux, uy); the offset is uy * rowPixels + ux.
	const ptrdiff_t w = width, h = height, y = row, r = rowPixels;
	switch (ValidOrientation(orientation)) {
		case 2:  // mirrored left to right: (w - 1 - x, y)
			return {y * r + (w - 1), -1};
		case 3:  // turned half way: (w - 1 - x, h - 1 - y)
			return {(h - 1 - y) * r + (w - 1), -1};
		case 4:  // mirrored top to bottom: (x, h - 1 - y)
			return {(h - 1 - y) * r, 1};
		case 5:  // transposed: (y, x)
			return {y, r};
		case 6:  // stored turned a quarter left, shown turned right: (h - 1 - y, x)
			return {h - 1 - y, r};
		case 7:  // transversed: (h - 1 - y, w - 1 - x)
			return {(w - 1) * r + (h - 1 - y), -r};
		case 8:  // stored turned a quarter right, shown turned left: (y, w - 1 - x)
			return {(w - 1) * r + y, -r};
		default:
			return {y * r, 1};
	}
}

}  // namespace BPrivate
