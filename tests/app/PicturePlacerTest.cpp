// Where a picture goes in the frame in each placement: the rectangles as a table, and real
// pictures decoded and drawn into a frame, read back as pixels: bars where they belong, the
// picture's own colours where it is, and a square in the picture still square in the frame
// (except when stretched, which squashes it as the window's default always has).
#include <PicturePlacer.h>
#include <RenderChoices.h>

#include <TestPictures.h>

#include <Bitmap.h>
#include <TranslationUtils.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

std::string Describe(BRect r)
{
	char text[96];
	snprintf(text, sizeof(text), "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return text;
}

TEST(PicturePlacer, PlacesTheRectanglesOfEachPlacement)
{
	struct Case {
		int32 placement;
		BRect picture;
		BRect frame;
		BRect source;
		BRect destination;
	};
	const BRect frame(0, 0, 159, 119);
	const BRect wide(0, 0, 239, 79);
	const BRect tall(0, 0, 59, 179);
	const BRect same(0, 0, 199, 149);
	const Case cases[] = {
		{kPlaceStretch, wide, frame, wide, frame},
		{kPlaceStretch, tall, frame, tall, frame},
		// The whole picture, as large as fits, centred.
		{kPlaceFit, wide, frame, wide, BRect(0, 33, 159, 85)},
		{kPlaceFit, tall, frame, tall, BRect(60, 0, 99, 119)},
		{kPlaceFit, same, frame, same, frame},
		{kPlaceBlur, wide, frame, wide, BRect(0, 33, 159, 85)},
		// The frame's shape cut from the picture's middle.
		{kPlaceFill, wide, frame, BRect(66, 0, 172, 79), frame},
		{kPlaceFill, tall, frame, BRect(0, 67, 59, 111), frame},
		{kPlaceFill, same, frame, same, frame},
		// A frame that does not start at 0, and a one-pixel picture.
		{kPlaceFit, wide, BRect(10, 20, 169, 139), wide, BRect(10, 53, 169, 105)},
		{kPlaceFit, BRect(0, 0, 0, 0), frame, BRect(0, 0, 0, 0), BRect(20, 0, 139, 119)},
		{kPlaceFill, BRect(0, 0, 0, 0), frame, BRect(0, 0, 0, 0), frame},
		// A placement that does not exist stretches.
		{7, wide, frame, wide, frame},
	};
	for (const Case& c : cases) {
		const PicturePlacer placer(c.placement);
		EXPECT_EQ(placer.Source(c.picture, c.frame), c.source)
			<< "placement " << c.placement << " of " << Describe(c.picture) << ": "
			<< Describe(placer.Source(c.picture, c.frame));
		EXPECT_EQ(placer.Destination(c.picture, c.frame), c.destination)
			<< "placement " << c.placement << " of " << Describe(c.picture) << ": "
			<< Describe(placer.Destination(c.picture, c.frame));
	}
}

const Rgb kRed = {230, 30, 30};
const Rgb kGreen = {30, 220, 40};

// A red picture with a green square of `side` pixels in its middle, as a PNG file, decoded.
std::unique_ptr<BBitmap> SquarePicture(const TempFolder& folder, int width, int height,
	int side)
{
	std::vector<uint8> pixels(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const bool square = std::abs(2 * x + 1 - width) <= side
				&& std::abs(2 * y + 1 - height) <= side;
			const Rgb colour = square ? kGreen : kRed;
			uint8* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
			p[0] = uint8(colour.red);
			p[1] = uint8(colour.green);
			p[2] = uint8(colour.blue);
		}
	}
	const std::string path = folder.File("square" + std::to_string(width) + "x"
		+ std::to_string(height) + ".png");
	Image image = FromPixels(pixels, width, height, 3, VIPS_INTERPRETATION_sRGB);
	Save(image.get(), path);
	return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(path.c_str(), NULL));
}

// The frame a render makes of picture: a frame bitmap with a drawing view.
std::unique_ptr<BBitmap> PlacedFrame(const BBitmap& picture, int32 placement)
{
	return DrawnFrame(160, 120, [&](BView* view) {
		// What the frame held before: a colour no placement leaves showing.
		view->SetHighColor(255, 0, 255);
		view->FillRect(view->Bounds());
		PicturePlacer(placement).Draw(view, &picture, view->Bounds());
	});
}

bool IsGreen(Rgb c)
{
	return c.green > 128 && c.red < 128;
}

// The green run along the frame's middle row and middle column.
void SquareSides(const BBitmap& frame, int* width, int* height)
{
	*width = 0;
	*height = 0;
	for (int x = 0; x < 160; x++)
		*width += IsGreen(PixelAt(frame, x, 60)) ? 1 : 0;
	for (int y = 0; y < 120; y++)
		*height += IsGreen(PixelAt(frame, 80, y)) ? 1 : 0;
}

TEST(PicturePlacer, DrawsPicturesOfEveryShapeAsPlaced)
{
	struct Shape {
		int width;
		int height;
		int side;
	};
	const Shape shapes[] = {{240, 80, 40}, {60, 180, 30}, {200, 150, 50}};
	TempFolder folder;
	for (const Shape& shape : shapes) {
		std::unique_ptr<BBitmap> picture = SquarePicture(folder, shape.width, shape.height,
			shape.side);
		ASSERT_NE(picture, nullptr);
		const double fitScale = std::min(160.0 / shape.width, 120.0 / shape.height);
		const double fillScale = std::max(160.0 / shape.width, 120.0 / shape.height);
		for (int32 placement : {kPlaceStretch, kPlaceFit, kPlaceBlur, kPlaceFill}) {
			SCOPED_TRACE("picture " + std::to_string(shape.width) + " x "
				+ std::to_string(shape.height) + ", placement " + std::to_string(placement));
			std::unique_ptr<BBitmap> frame = PlacedFrame(*picture, placement);
			const BRect placed = PicturePlacer(placement).Destination(picture->Bounds(),
				frame->Bounds());

			int width, height;
			SquareSides(*frame, &width, &height);
			if (placement == kPlaceStretch) {
				EXPECT_NEAR(width, shape.side * 160.0 / shape.width, 2);
				EXPECT_NEAR(height, shape.side * 120.0 / shape.height, 2);
			} else {
				const double scale = placement == kPlaceFill ? fillScale : fitScale;
				EXPECT_NEAR(width, shape.side * scale, 2) << "the square's width";
				EXPECT_NEAR(height, shape.side * scale, 2) << "the square's height";
			}

			// Inside the placed picture, just within its corner: the picture's red.
			EXPECT_TRUE(Near(PixelAt(*frame, int(placed.left) + 2, int(placed.top) + 2), kRed,
				24)) << Describe(PixelAt(*frame, int(placed.left) + 2, int(placed.top) + 2));
			// The frame's corner: the picture, or a bar.
			const Rgb corner = PixelAt(*frame, 0, 0);
			const bool bars = placed != frame->Bounds();
			EXPECT_EQ(bars, (placement == kPlaceFit || placement == kPlaceBlur)
				&& shape.width * 3 != shape.height * 4);
			if (!bars) {
				EXPECT_TRUE(Near(corner, kRed, 24)) << Describe(corner);
			} else if (placement == kPlaceFit) {
				EXPECT_TRUE(Near(corner, Rgb{0, 0, 0}, 2)) << Describe(corner);
			} else {
				// Blurred and darkened red: neither black nor the picture's own red.
				EXPECT_GT(corner.red, 60) << Describe(corner);
				EXPECT_LT(corner.red, 160) << Describe(corner);
				EXPECT_LT(corner.green, 60) << Describe(corner);
			}
		}
	}
}

}  // namespace
