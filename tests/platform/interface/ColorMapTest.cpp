// The system colour map of B_CMAP8 pixels.
#include <GraphicsDefs.h>

#include <gtest/gtest.h>

namespace {

TEST(ColorMapTest, TheMapHasItsCubeGraysAndTransparentIndex)
{
	// The map is one shared table, so a second call has to return the same pointer.
	const color_map* map = system_colors();
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map, system_colors());
	struct Case {
		int index;
		rgb_color color;
	};
	// The first 216 entries are a cube of six steps of 51 per channel, at 36 * red + 6 * green +
	// blue. Steps 3, 4 and 5 give index 137 and (153, 204, 255). The grays follow: index 216 + n
	// holds 8 * (n + 1), so 242 is 216.
	const Case cases[] = {
		{0, make_color(0, 0, 0)},
		{5, make_color(0, 0, 255)},
		{30, make_color(0, 255, 0)},
		{180, make_color(255, 0, 0)},
		{36 * 3 + 6 * 4 + 5, make_color(153, 204, 255)},
		{215, make_color(255, 255, 255)},
		{216, make_color(8, 8, 8)},
		{242, make_color(216, 216, 216)},
		{246, make_color(248, 248, 248)},
		{B_TRANSPARENT_MAGIC_CMAP8, B_TRANSPARENT_COLOR},
	};
	for (const Case& c : cases)
		EXPECT_EQ(map->color_list[c.index], c.color) << c.index;
	for (int i = 0; i < 255; i++)
		EXPECT_EQ(map->color_list[i].alpha, 255) << i;
	EXPECT_EQ(map->color_list[255].alpha, 0);
}

TEST(ColorMapTest, ColoursFindTheirNearestIndex)
{
	const color_map* map = system_colors();
	auto index = [map](int red, int green, int blue) {
		// Five bits of each channel make a 15-bit index: gray 120 gives 15 three times, entry
		// 15855.
		return map->index_map[(red >> 3) << 10 | (green >> 3) << 5 | blue >> 3];
	};
	EXPECT_EQ(index(0, 0, 0), 0);
	EXPECT_EQ(index(255, 255, 255), 215);
	EXPECT_EQ(index(255, 0, 0), 180);
	// A gray between the cube's steps finds the ramp's own.
	EXPECT_EQ(index(120, 120, 120), 230);
	// The transparent index is never a colour's nearest.
	for (int value = 0; value < 32768; value++)
		ASSERT_NE(map->index_map[value], B_TRANSPARENT_MAGIC_CMAP8) << value;
	EXPECT_EQ(map->inversion_map[0], 215);
	EXPECT_EQ(map->inversion_map[215], 0);
	// Red inverts to cyan, cube steps 0, 5 and 5: 6 * 5 + 5 = 35.
	EXPECT_EQ(map->inversion_map[180], 35);
	EXPECT_EQ(map->inversion_map[B_TRANSPARENT_MAGIC_CMAP8], B_TRANSPARENT_MAGIC_CMAP8);
}

}  // namespace
