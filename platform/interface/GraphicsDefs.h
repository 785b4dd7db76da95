// Colours, colour spaces and screens.
#ifndef _BE_GRAPHICS_DEFS_H
#define _BE_GRAPHICS_DEFS_H

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	constexpr bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue
			&& alpha == other.alpha;
	}
	constexpr bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

// Pixel layouts, with BeOS's values. The 32-bit ones are stored blue, green, red, alpha (or
// unused) in memory: a little-endian 0xAARRGGBB word per pixel.
enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0x0000,
	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB24 = 0x0003,
	B_RGB16 = 0x0005,
	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_CMAP8 = 0x0004,
	B_GRAY8 = 0x0002,
	B_GRAY1 = 0x0001,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,
};

struct screen_id {
	int32 id;
};

constexpr screen_id B_MAIN_SCREEN_ID = {0};

// Bytes one pixel takes in a colour space (0 for B_GRAY1 and unknown spaces), and the row
// length a bitmap of that space and width gets by default (B_ANY_BYTES_PER_ROW): whole pixels,
// padded to a multiple of 4 bytes.
size_t bytes_per_pixel(color_space space);
int32 default_bytes_per_row(color_space space, int32 width);

#endif
