/*
 * Builds the 256-colour palette behind B_CMAP8 pixels with its two lookup tables, and works out
 * pixel and row sizes for colour spaces. The palette is filled first, because both tables come
 * from searching it for nearest colours. The first call to system_colors() pays for that search,
 * 255 distances for each table entry; later calls get the same finished map.
 */
#include <GraphicsDefs.h>

#include <iterator>

namespace {

constexpr int kCubeSteps = 6;
constexpr int kCubeStep = 51;
constexpr int kFirstGray = 216;
constexpr int kGrayCount = 31;
constexpr int kGrayStep = 8;
constexpr int kFirstTone = kFirstGray + kGrayCount;

// Skin, wood, warm light and two blues of sky and water.
constexpr rgb_color kTones[] = {
	{255, 230, 200, 255},
	{230, 180, 130, 255},
	{180, 120, 70, 255},
	{120, 70, 30, 255},
	{255, 140, 0, 255},
	{255, 215, 0, 255},
	{255, 250, 205, 255},
	{70, 130, 180, 255},
};
// The cube, grays and tones must fill 0 to 254 exactly: 216 + 31 + 8 = 255. A tone added or
// dropped on its own stops the build here.
static_assert(kFirstTone + std::size(kTones) == B_TRANSPARENT_MAGIC_CMAP8);

int Distance(rgb_color a, int red, int green, int blue)
{
	const int dr = int(a.red) - red;
	const int dg = int(a.green) - green;
	const int db = int(a.blue) - blue;
	return dr * dr + dg * dg + db * db;
}

uint8 Nearest(const rgb_color* colors, int red, int green, int blue)
{
	int best = 0;
	int bestDistance = Distance(colors[0], red, green, blue);
	for (int i = 1; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		const int distance = Distance(colors[i], red, green, blue);
		// Strictly less, so that the lower index wins a tie.
		if (distance < bestDistance) {
			best = i;
			bestDistance = distance;
		}
	}
	return uint8(best);
}

color_map MakeSystemColors()
{
	color_map map{};
	rgb_color* colors = map.color_list;
	for (int r = 0; r < kCubeSteps; r++) {
		for (int g = 0; g < kCubeSteps; g++) {
			for (int b = 0; b < kCubeSteps; b++) {
				colors[36 * r + 6 * g + b] = make_color(uint8(r * kCubeStep), uint8(g * kCubeStep),
					uint8(b * kCubeStep));
			}
		}
	}
	for (int k = 1; k <= kGrayCount; k++) {
		const uint8 level = uint8(k * kGrayStep);
		colors[kFirstGray + k - 1] = make_color(level, level, level);
	}
	for (size_t i = 0; i < std::size(kTones); i++)
		colors[kFirstTone + i] = kTones[i];
	colors[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_COLOR;

	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		map.inversion_map[i] = Nearest(colors, 255 - colors[i].red, 255 - colors[i].green,
			255 - colors[i].blue);
	}
	map.inversion_map[B_TRANSPARENT_MAGIC_CMAP8] = B_TRANSPARENT_MAGIC_CMAP8;
	for (int value = 0; value < 32768; value++) {
		// Repeating the high bits makes both ends exact: 0 stays 0, 31 becomes 248 + 7 = 255, and
		// 16 becomes 128 + 4 = 132.
		auto widen = [](int five) { return five << 3 | five >> 2; };
		map.index_map[value] = Nearest(colors, widen(value >> 10 & 31), widen(value >> 5 & 31),
			widen(value & 31));
	}
	return map;
}

}  // namespace

const color_map* system_colors()
{
	static const color_map sMap = MakeSystemColors();
	return &sMap;
}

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
	// Worked in 64 bits so that a large width cannot overflow before the range check. Nine B_GRAY1
	// pixels take 2 bytes, padded to 4; three B_RGB24 pixels take 9, padded to 12.
	const int64 bytes = space == B_GRAY1 ? (int64(width) + 7) / 8
		: int64(width) * int64(bytes_per_pixel(space));
	const int64 padded = (bytes + 3) / 4 * 4;
	return padded > INT32_MAX ? 0 : int32(padded);
}
