// The row placement must put every stored pixel on its own upright pixel, inside the upright
// picture, for each orientation and for pictures of odd, even, wide and tall sizes; and it must
// be the pixel EXIF names.
#include <ExifOrientation.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace BPrivate;

TEST(ExifOrientation, EveryStoredPixelLandsOnItsOwnUprightPixel)
{
	struct Size {
		int32 width, height;
	} sizes[] = {{1, 1}, {5, 3}, {3, 5}, {4, 4}, {7, 2}};
	for (int32 orientation = 0; orientation <= 9; orientation++) {
		for (const Size& size : sizes) {
			const bool swap = SwapsAxes(orientation);
			const int32 uprightWidth = swap ? size.height : size.width;
			const int32 uprightHeight = swap ? size.width : size.height;
			// Rows padded by two pixels, as bitmap rows may be.
			const ptrdiff_t rowPixels = uprightWidth + 2;
			std::vector<int> hits(size_t(rowPixels) * uprightHeight, 0);
			for (int32 row = 0; row < size.height; row++) {
				const RowPlacement place =
					PlaceStoredRow(orientation, size.width, size.height, row, rowPixels);
				for (int32 x = 0; x < size.width; x++) {
					const ptrdiff_t offset = place.start + x * place.step;
					ASSERT_GE(offset, 0);
					ASSERT_LT(offset, ptrdiff_t(hits.size()));
					ASSERT_LT(offset % rowPixels, uprightWidth)
						<< "orientation " << orientation << " lands in the padding";
					hits[size_t(offset)]++;
				}
			}
			for (ptrdiff_t i = 0; i < ptrdiff_t(hits.size()); i++) {
				EXPECT_EQ(hits[size_t(i)], i % rowPixels < uprightWidth ? 1 : 0)
					<< "orientation " << orientation << " " << size.width << "x"
					<< size.height << " offset " << i;
			}
		}
	}
}

// Where two marked pixels of a stored picture of 4 x 3 land, for each orientation as EXIF
// defines it by the sides the stored first row and first column are shown on: the pixel right of
// the stored top-left corner (on the first row) and the one below it (on the first column).
TEST(ExifOrientation, MarkedPixelsLandWhereEachOrientationShowsThem)
{
	struct Point {
		int32 x, y;
	};
	const struct Case {
		int32 orientation;
		const char* shown;  // first row, first column
		Point alongRow, alongColumn;
	} cases[] = {
		{1, "top, left", {1, 0}, {0, 1}},
		{2, "top, right", {2, 0}, {3, 1}},
		{3, "bottom, right", {2, 2}, {3, 1}},
		{4, "bottom, left", {1, 2}, {0, 1}},
		{5, "left, top", {0, 1}, {1, 0}},
		{6, "right, top", {2, 1}, {1, 0}},
		{7, "right, bottom", {2, 2}, {1, 3}},
		{8, "left, bottom", {0, 2}, {1, 3}},
	};
	constexpr int32 kWidth = 4, kHeight = 3;
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message()
			<< "orientation " << c.orientation << " (" << c.shown << ")");
		const int32 uprightWidth = SwapsAxes(c.orientation) ? kHeight : kWidth;
		// Rows padded by two pixels, as bitmap rows may be.
		const ptrdiff_t rowPixels = uprightWidth + 2;
		auto landing = [&](int32 x, int32 y) {
			const RowPlacement place =
				PlaceStoredRow(c.orientation, kWidth, kHeight, y, rowPixels);
			const ptrdiff_t offset = place.start + x * place.step;
			return Point{int32(offset % rowPixels), int32(offset / rowPixels)};
		};
		const Point row = landing(1, 0), column = landing(0, 1);
		EXPECT_EQ(row.x, c.alongRow.x);
		EXPECT_EQ(row.y, c.alongRow.y);
		EXPECT_EQ(column.x, c.alongColumn.x);
		EXPECT_EQ(column.y, c.alongColumn.y);
	}
}

TEST(ExifOrientation, OutOfRangeValuesMeanUpright)
{
	for (int32 orientation : {-1, 0, 9, 1000})
		EXPECT_EQ(ValidOrientation(orientation), 1);
	for (int32 orientation = 1; orientation <= 8; orientation++)
		EXPECT_EQ(ValidOrientation(orientation), orientation);
}

}  // namespace
