// The row placement must put every stored pixel on its own upright pixel, inside the upright
// picture, for each orientation and for pictures of odd, even, wide and tall sizes.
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

TEST(ExifOrientation, OutOfRangeValuesMeanUpright)
{
	for (int32 orientation : {-1, 0, 9, 1000})
		EXPECT_EQ(ValidOrientation(orientation), 1);
	for (int32 orientation = 1; orientation <= 8; orientation++)
		EXPECT_EQ(ValidOrientation(orientation), orientation);
}

}  // namespace
