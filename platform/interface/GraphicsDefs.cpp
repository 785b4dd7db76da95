#include <GraphicsDefs.h>

size_t bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 4;
		case B_RGB24:
			return 3;
		case B_RGB16:
		case B_RGB15:
		case B_RGBA15:
			return 2;
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		default:
			return 0;
	}
}

int32 default_bytes_per_row(color_space space, int32 width)
{
	if (width <= 0)
		return 0;
	const int64 bytes = space == B_GRAY1 ? (int64(width) + 7) / 8
		: int64(width) * int64(bytes_per_pixel(space));
	const int64 padded = (bytes + 3) / 4 * 4;
	return padded > INT32_MAX ? 0 : int32(padded);
}
