// Colours, colour spaces and screens.
#ifndef GRAPHICS_DEFS_H
#define GRAPHICS_DEFS_H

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

// The colour that B_OP_OVER leaves out of a bitmap: pixels of this colour (any alpha in a B_RGB32
// bitmap) draw nothing, as do pixels of alpha 0 in a B_RGBA32 one.
constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;

// The system's colour map, which gives B_CMAP8 pixels (icons among them) their colours:
//   0 to 215    a 6 x 6 x 6 cube: index 36 r + 6 g + b (r, g, b from 0 to 5) is red 51 r,
//               green 51 g, blue 51 b; 0 is black, 215 white
//   216 to 246  31 grays between: index 215 + k is 8 k in each channel (k from 1 to 31), so
//               216 (k = 27) is the panel gray 0xd8
//   247 to 254  tones for skin, wood and light that the cube's steps miss (GraphicsDefs.cpp)
//   255         B_TRANSPARENT_MAGIC_CMAP8: the pixel draws nothing; its colour is
//               B_TRANSPARENT_COLOR, the only one with alpha 0 (the others have 255)
// inversion_map gives each index the nearest colour to its opposite (each channel 255 minus
// its own), 255 itself; index_map gives each 15-bit colour (red in bits 10 to 14, green 5 to 9,
// blue 0 to 4, each widened to 8 bits by repeating its high bits) the index of the nearest
// colour, never 255. Nearest: the least sum of squared channel differences, the lower index
// where two are as near.
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	uint8 index_map[32768];
};

constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
constexpr uint8 B_TRANSPARENT_8_BIT = B_TRANSPARENT_MAGIC_CMAP8;

// The map, made on the first call; safe from any thread.
const color_map* system_colors();

// How drawing meets the pixels already there, with BeOS's values. The drawing engine does
// B_OP_COPY (colours as they are, alpha ignored), B_OP_OVER (like copy, but a pattern's low
// colour and a bitmap's transparent pixels draw nothing) and B_OP_ALPHA (blend by the source's
// alpha); it refuses the others.
enum drawing_mode : uint8 {
	B_OP_COPY = 0,
	B_OP_OVER = 1,
	B_OP_ERASE = 2,
	B_OP_INVERT = 3,
	B_OP_ADD = 4,
	B_OP_SUBTRACT = 5,
	B_OP_BLEND = 6,
	B_OP_MIN = 7,
	B_OP_MAX = 8,
	B_OP_SELECT = 9,
	B_OP_ALPHA = 10,
};

// An 8 x 8 pattern of high (bit set) and low (bit clear) colour, one byte a row, the high bit
// leftmost. Patterns repeat from the view's origin.
struct pattern {
	uint8 data[8];

	constexpr bool operator==(const pattern& other) const
	{
		for (int i = 0; i < 8; i++) {
			if (data[i] != other.data[i])
				return false;
		}
		return true;
	}
	constexpr bool operator!=(const pattern& other) const { return !(*this == other); }
};

constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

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
