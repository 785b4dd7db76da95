// The bitmap a person expects: upright for every EXIF orientation, colour profiles converted to
// sRGB, transparency composited over black.
#include "TestPictures.h"

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

// Upright, 64 x 48: four quadrants of different colours.
constexpr int kWidth = 64;
// The picture is wider than it is high, so a quarter turn that is missed or wrongly applied shows
// in the bounds as 48 x 64, before a colour is compared.
constexpr int kHeight = 48;
// The four colours lie much further apart than the tolerance of 10 used for the probes, so a
// quadrant in the wrong place cannot pass for the right one.
constexpr Rgb kTopLeft{220, 30, 30};
constexpr Rgb kTopRight{30, 200, 30};
constexpr Rgb kBottomLeft{30, 30, 220};
constexpr Rgb kBottomRight{230, 230, 230};

// Pixels are appended row by row as interleaved red, green, blue, the order FromPixels is told to
// expect with 3 bands. The middle row and column belong to the lower and right halves: x 31 is
// left, x 32 is right.
Image Quadrants()
{
	std::vector<uint8> pixels;
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			const bool top = y < kHeight / 2, left = x < kWidth / 2;
			const Rgb c = top ? (left ? kTopLeft : kTopRight) : (left ? kBottomLeft : kBottomRight);
			pixels.insert(pixels.end(), {uint8(c.red), uint8(c.green), uint8(c.blue)});
		}
	}
	return FromPixels(pixels, kWidth, kHeight, 3, VIPS_INTERPRETATION_sRGB);
}

// A failed rotation is recorded as a test failure but does not stop the caller, which then gets an
// Image holding NULL. The angle turns clockwise, so D270 is a quarter turn anticlockwise.
Image Rotated(Image image, VipsAngle angle)
{
	VipsImage* out = nullptr;
	EXPECT_EQ(vips_rot(image.get(), &out, angle, nullptr), 0);
	return Image(out);
}

Image Flipped(Image image, VipsDirection direction)
{
	VipsImage* out = nullptr;
	EXPECT_EQ(vips_flip(image.get(), &out, direction, nullptr), 0);
	return Image(out);
}

// How a camera stores the upright picture under each EXIF orientation: the stored picture is
// the upright one with the inverse of the turn that the orientation asks the viewer to apply
// (6: the viewer turns a quarter clockwise, so it is stored turned a quarter anticlockwise).
Image Stored(int orientation)
{
	// Orientations 5 to 8 give a stored picture of 48 x 64. 5 and 7 are mirrors about a diagonal,
	// so they are their own inverse: for 5, the clockwise turn puts blue, red over white, green,
	// and the flip makes that red, blue over green, white, which is the upright picture with top
	// right and bottom left exchanged.
	switch (orientation) {
		case 2:
			return Flipped(Quadrants(), VIPS_DIRECTION_HORIZONTAL);
		case 3:
			return Rotated(Quadrants(), VIPS_ANGLE_D180);
		case 4:
			return Flipped(Quadrants(), VIPS_DIRECTION_VERTICAL);
		case 5:
			return Flipped(Rotated(Quadrants(), VIPS_ANGLE_D90), VIPS_DIRECTION_HORIZONTAL);
		case 6:
			return Rotated(Quadrants(), VIPS_ANGLE_D270);
		case 7:
			return Flipped(Rotated(Quadrants(), VIPS_ANGLE_D270), VIPS_DIRECTION_HORIZONTAL);
		case 8:
			return Rotated(Quadrants(), VIPS_ANGLE_D90);
		default:
			return Quadrants();
	}
}

TEST(GetBitmapLook, EveryExifOrientationComesOutUpright)
{
	StartVips();
	TempFolder folder;
	// The brackets hold libvips save options. Full-resolution chroma and high quality keep the
	// JPEG colours within the tolerance; the WebP is lossless.
	for (const char* format : {"jpg[Q=95,subsample-mode=off]", "webp[lossless]"}) {
		for (int orientation = 1; orientation <= 8; orientation++) {
			SCOPED_TRACE(std::string(format) + " orientation " + std::to_string(orientation));
			Image stored = Stored(orientation);
			VipsImage* tagged = nullptr;
			// The tag goes on a copy because libvips may share an operation's result through its
			// cache, and metadata must not be changed on a shared image.
			ASSERT_EQ(vips_copy(stored.get(), &tagged, nullptr), 0);
			Image holder(tagged);
			vips_image_set_int(tagged, VIPS_META_ORIENTATION, orientation);
			const std::string path = folder.File(std::string("o").append(std::to_string(orientation)).append(".").append(format));
			Save(tagged, path);
			// The options are not part of the name on disk: "o6.jpg[Q=95,subsample-mode=off]" is
			// written as "o6.jpg". The cut is at the first bracket of the whole path, so the
			// folder's name must not contain one.
			const std::string file = path.substr(0, path.find('['));

			std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(file.c_str()));
			ASSERT_NE(bitmap, nullptr);
			ASSERT_EQ(bitmap->Bounds(), BRect(0, 0, kWidth - 1, kHeight - 1));
			// The centres of the four quadrants, (16, 12) to (48, 36), show the turn and the
			// mirroring; the two opposite corners show that the picture reaches its edges.
			const struct {
				int x, y;
				Rgb expected;
			} probes[] = {
				{kWidth / 4, kHeight / 4, kTopLeft},
				{kWidth * 3 / 4, kHeight / 4, kTopRight},
				{kWidth / 4, kHeight * 3 / 4, kBottomLeft},
				{kWidth * 3 / 4, kHeight * 3 / 4, kBottomRight},
				{0, 0, kTopLeft},
				{kWidth - 1, kHeight - 1, kBottomRight},
			};
			for (const auto& probe : probes) {
				const Rgb seen = PixelAt(*bitmap, probe.x, probe.y);
				EXPECT_TRUE(Near(seen, probe.expected, 10))
					<< Describe(seen) << " at " << probe.x << ", " << probe.y;
			}
		}
	}
}

TEST(GetBitmapLook, ColourProfilesAreConvertedToSRGB)
{
	StartVips();
	TempFolder folder;
	const Rgb left{200, 40, 40}, right{40, 200, 60};
	Image srgb = TwoColours(kWidth, kHeight, left, right);
	VipsImage* wide = nullptr;
	// "p3" names a profile built into libvips, so the test needs no profile file.
	ASSERT_EQ(vips_icc_transform(srgb.get(), &wide, "p3", nullptr), 0) << vips_error_buffer();
	Image p3(wide);
	// Without an attached profile the saved files would carry none, and the loader would have
	// nothing to convert from.
	ASSERT_NE(vips_image_get_typeof(p3.get(), VIPS_META_ICC_NAME), 0u);

	for (const char* name : {"p3.png", "p3.jpg[Q=95,subsample-mode=off]", "p3.tif"}) {
		SCOPED_TRACE(name);
		const std::string path = folder.File(name);
		Save(p3.get(), path);
		// A name without options has no bracket; find then gives npos and substr keeps the whole
		// path.
		const std::string file = path.substr(0, path.find('['));

		// Read without the profile, the stored numbers are visibly not the sRGB ones, so the
		// check below shows whether the profile was applied.
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(file.c_str()));
		ASSERT_NE(bitmap, nullptr);
		const Rgb seenLeft = PixelAt(*bitmap, kWidth / 4, kHeight / 2);
		const Rgb seenRight = PixelAt(*bitmap, kWidth * 3 / 4, kHeight / 2);
		EXPECT_TRUE(Near(seenLeft, left, 6)) << Describe(seenLeft);
		EXPECT_TRUE(Near(seenRight, right, 6)) << Describe(seenRight);
	}

	double stored[3] = {};
	double* values = nullptr;
	int count = 0;
	// This reads the converted picture at the point where seenRight was taken. vips_getpoint
	// allocates one double per band, which the caller frees with g_free.
	ASSERT_EQ(vips_getpoint(p3.get(), &values, &count, kWidth * 3 / 4, kHeight / 2, nullptr), 0);
	for (int i = 0; i < 3 && i < count; i++)
		stored[i] = values[i];
	g_free(values);
	// The stored numbers must miss at a tolerance of 15 while the loaded ones match at 6, which
	// leaves room for JPEG loss without letting an ignored profile pass.
	EXPECT_FALSE(Near({int(stored[0]), int(stored[1]), int(stored[2])}, right, 15))
		<< "the Display P3 numbers must differ from the sRGB ones for this test to mean much";
}

TEST(GetBitmapLook, ABrokenProfileLeavesThePictureAsStored)
{
	StartVips();
	TempFolder folder;
	const Rgb left{200, 40, 40}, right{40, 80, 200};
	Image picture = TwoColours(kWidth, kHeight, left, right);
	VipsImage* copy = nullptr;
	ASSERT_EQ(vips_copy(picture.get(), &copy, nullptr), 0);
	Image holder(copy);
	// 300 equal bytes cannot be an ICC profile, which needs a fixed signature in its header.
	std::vector<uint8> garbage(300, 0x5a);
	vips_image_set_blob_copy(copy, VIPS_META_ICC_NAME, garbage.data(), garbage.size());
	const std::string path = folder.File("broken-profile.jpg");
	Save(copy, path + "[Q=95]");

	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(bitmap, nullptr);
	EXPECT_TRUE(Near(PixelAt(*bitmap, kWidth / 4, kHeight / 2), left, 8));
	EXPECT_TRUE(Near(PixelAt(*bitmap, kWidth * 3 / 4, kHeight / 2), right, 8));
}

// Left half: colour at half coverage; right half: white under full transparency.
Image HalfTransparent(int bands)
{
	std::vector<uint8> pixels;
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			const bool left = x < kWidth / 2;
			// Alpha is the last band in both layouts. The transparent half is white, so a loader
			// that merely dropped alpha would show white there instead of black.
			if (bands == 2)
				pixels.insert(pixels.end(), {uint8(left ? 200 : 255), uint8(left ? 128 : 0)});
			else
				pixels.insert(pixels.end(), {uint8(left ? 200 : 255), uint8(left ? 40 : 255),
												uint8(left ? 100 : 255), uint8(left ? 128 : 0)});
		}
	}
	return FromPixels(pixels, kWidth, kHeight, bands,
		bands == 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
}

TEST(GetBitmapLook, TransparencyIsCompositedOverBlack)
{
	StartVips();
	TempFolder folder;
	// Over black, a channel becomes value * alpha / 255: with alpha 128, 200 gives 100.4, 40 gives
	// 20.1 and 100 gives 50.2. Grey 200 gives 100 in all three channels.
	const Rgb halfColour{100, 20, 50};
	const Rgb halfGrey{100, 100, 100};
	const Rgb black{0, 0, 0};
	struct Case {
		const char* name;
		Image (*make)();
		Rgb left;
	} cases[] = {
		{"rgba.png", [] { return HalfTransparent(4); }, halfColour},
		{"rgba.webp[lossless]", [] { return HalfTransparent(4); }, halfColour},
		{"rgba.tif", [] { return HalfTransparent(4); }, halfColour},
		{"greyalpha.png", [] { return HalfTransparent(2); }, halfGrey},
		{"rgba16.png", [] { return SixteenBit(HalfTransparent(4), VIPS_INTERPRETATION_RGB16); },
			halfColour},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = folder.File(c.name);
		Image image = c.make();
		Save(image.get(), path);
		const std::string file = path.substr(0, path.find('['));
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(file.c_str()));
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
		const Rgb left = PixelAt(*bitmap, kWidth / 4, kHeight / 2);
		const Rgb right = PixelAt(*bitmap, kWidth * 3 / 4, kHeight / 2);
		// One step is allowed for rounding at half coverage. Zero alpha gives exactly 0, so black
		// has no tolerance.
		EXPECT_TRUE(Near(left, c.left, 1)) << Describe(left);
		EXPECT_TRUE(Near(right, black, 0)) << Describe(right);
		// The fourth byte is 255 even where the source alpha was 0: the transparency is used up in
		// compositing and not passed on.
		EXPECT_EQ(FourthByteAt(*bitmap, kWidth * 3 / 4, kHeight / 2), 255);
	}
}

}  // namespace
