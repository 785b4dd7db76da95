// Every picture format the linked libvips reads: a small two-coloured picture written in the
// format at test time must come back at its size, with its colours, as a B_RGB32 bitmap.
#include "TestPictures.h"

#include <Bitmap.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr Rgb kLeft{200, 40, 40};
constexpr Rgb kRight{40, 80, 200};
constexpr Rgb kGreyLeft{60, 60, 60};
constexpr Rgb kGreyRight{190, 190, 190};

Image Colours()
{
	return TwoColours(kWidth, kHeight, kLeft, kRight);
}

Image Greys(int bands)
{
	std::vector<uint8> pixels;
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			pixels.push_back(uint8(x < kWidth / 2 ? kGreyLeft.red : kGreyRight.red));
			if (bands == 2)
				pixels.push_back(255);
		}
	}
	return FromPixels(pixels, kWidth, kHeight, bands, VIPS_INTERPRETATION_B_W);
}

// The same picture at 16 bits a sample (each 8-bit value v becomes v * 257).
Image SixteenBit(Image image, VipsInterpretation interpretation)
{
	VipsImage* scaled = nullptr;
	EXPECT_EQ(vips_linear1(image.get(), &scaled, 257.0, 0.0, nullptr), 0);
	Image holder(scaled);
	VipsImage* cast = nullptr;
	EXPECT_EQ(vips_cast(holder.get(), &cast, VIPS_FORMAT_USHORT, nullptr), 0);
	Image holder2(cast);
	VipsImage* tagged = nullptr;
	EXPECT_EQ(vips_copy(holder2.get(), &tagged, "interpretation", interpretation, nullptr), 0);
	return Image(tagged);
}

// Two pages stacked; a reader must give the first.
Image TwoPages(Image first, Image second)
{
	VipsImage* joined = nullptr;
	EXPECT_EQ(vips_join(first.get(), second.get(), &joined, VIPS_DIRECTION_VERTICAL, nullptr),
		0);
	Image holder(joined);
	VipsImage* copy = nullptr;
	EXPECT_EQ(vips_copy(holder.get(), &copy, nullptr), 0);
	vips_image_set_int(copy, "page-height", kHeight);
	return Image(copy);
}

// Colours inside the gamut of printing inks, so that they survive the trip through CMYK.
constexpr Rgb kInkLeft{180, 80, 60};
constexpr Rgb kInkRight{70, 110, 160};

// CMYK pixels without a profile: the reader must assume a standard CMYK profile.
Image Cmyk()
{
	Image rgb = TwoColours(kWidth, kHeight, kInkLeft, kInkRight);
	VipsImage* cmyk = nullptr;
	EXPECT_EQ(vips_icc_transform(rgb.get(), &cmyk, "cmyk", nullptr), 0) << vips_error_buffer();
	vips_image_remove(cmyk, VIPS_META_ICC_NAME);
	return Image(cmyk);
}

std::string WriteWith(const TempFolder& folder, Image image, const std::string& name,
	const std::string& options = "")
{
	const std::string path = folder.File(name);
	Save(image.get(), path + options);
	return path;
}

// Written by ImageMagick in the given format (libvips picks its own writers by name).
std::string WriteWithMagick(const TempFolder& folder, const std::string& name,
	const char* format)
{
	Image image = Colours();
	const std::string path = folder.File(name);
	EXPECT_EQ(vips_magicksave(image.get(), path.c_str(), "format", format, nullptr), 0)
		<< name << ": " << vips_error_buffer();
	return path;
}

std::string Svg(const TempFolder& folder)
{
	const std::string path = folder.File("picture.svg");
	WriteFile(path,
		"<svg xmlns='http://www.w3.org/2000/svg' width='64' height='48'>"
		"<rect x='0' y='0' width='32' height='48' fill='rgb(200,40,40)'/>"
		"<rect x='32' y='0' width='32' height='48' fill='rgb(40,80,200)'/></svg>\n");
	return path;
}

std::string Pdf(const TempFolder& folder)
{
	const std::string path = folder.File("picture.pdf");
	WritePdf(path, kWidth, kHeight, kLeft, kRight);
	return path;
}

struct FormatCase {
	const char* name;
	std::function<std::string(const TempFolder&)> write;
	Rgb left;
	Rgb right;
	int tolerance;
};

const std::vector<FormatCase>& FormatCases()
{
	static const std::vector<FormatCase> cases = {
		{"JPEG baseline", [](auto& f) { return WriteWith(f, Colours(), "baseline.jpg", "[Q=95]"); },
			kLeft, kRight, 8},
		{"JPEG progressive",
			[](auto& f) { return WriteWith(f, Colours(), "progressive.jpg", "[Q=95,interlace]"); },
			kLeft, kRight, 8},
		{"JPEG CMYK", [](auto& f) { return WriteWith(f, Cmyk(), "cmyk.jpg", "[Q=95]"); },
			kInkLeft, kInkRight, 8},
		{"PNG 8-bit RGB", [](auto& f) { return WriteWith(f, Colours(), "rgb8.png"); }, kLeft,
			kRight, 0},
		{"PNG 16-bit RGB",
			[](auto& f) {
				return WriteWith(f, SixteenBit(Colours(), VIPS_INTERPRETATION_RGB16), "rgb16.png");
			},
			kLeft, kRight, 1},
		{"PNG palette",
			[](auto& f) { return WriteWith(f, Colours(), "palette.png", "[palette]"); }, kLeft,
			kRight, 4},
		{"PNG grey", [](auto& f) { return WriteWith(f, Greys(1), "grey.png"); }, kGreyLeft,
			kGreyRight, 0},
		{"PNG 16-bit grey",
			[](auto& f) {
				return WriteWith(f, SixteenBit(Greys(1), VIPS_INTERPRETATION_GREY16), "grey16.png");
			},
			kGreyLeft, kGreyRight, 1},
		{"PNG grey and alpha", [](auto& f) { return WriteWith(f, Greys(2), "greyalpha.png"); },
			kGreyLeft, kGreyRight, 0},
		{"GIF, first frame",
			[](auto& f) {
				return WriteWith(f, TwoPages(Colours(), TwoColours(kWidth, kHeight, {0, 255, 0},
											{255, 255, 0})),
					"frames.gif");
			},
			kLeft, kRight, 8},
		{"WebP lossy", [](auto& f) { return WriteWith(f, Colours(), "lossy.webp", "[Q=95]"); },
			kLeft, kRight, 12},
		{"WebP lossless",
			[](auto& f) { return WriteWith(f, Colours(), "lossless.webp", "[lossless]"); }, kLeft,
			kRight, 0},
		{"TIFF", [](auto& f) { return WriteWith(f, Colours(), "picture.tif", "[compression=deflate]"); },
			kLeft, kRight, 0},
		{"TIFF 16-bit",
			[](auto& f) {
				return WriteWith(f, SixteenBit(Colours(), VIPS_INTERPRETATION_RGB16), "rgb16.tif");
			},
			kLeft, kRight, 1},
		{"HEIC", [](auto& f) { return WriteWith(f, Colours(), "picture.heic", "[compression=hevc,Q=95]"); },
			kLeft, kRight, 16},
		{"AVIF", [](auto& f) { return WriteWith(f, Colours(), "picture.avif", "[Q=95]"); }, kLeft,
			kRight, 16},
		{"JPEG XL", [](auto& f) { return WriteWith(f, Colours(), "picture.jxl", "[Q=95]"); },
			kLeft, kRight, 8},
		{"JPEG 2000", [](auto& f) { return WriteWith(f, Colours(), "picture.jp2", "[Q=95]"); },
			kLeft, kRight, 8},
		{"BMP", [](auto& f) { return WriteWith(f, Colours(), "picture.bmp"); }, kLeft, kRight, 0},
		{"ICO", [](auto& f) { return WriteWithMagick(f, "picture.ico", "ico"); }, kLeft, kRight, 0},
		{"PCX", [](auto& f) { return WriteWithMagick(f, "picture.pcx", "pcx"); }, kLeft, kRight, 0},
		{"Photoshop PSD", [](auto& f) { return WriteWithMagick(f, "picture.psd", "psd"); }, kLeft,
			kRight, 0},
		{"SGI", [](auto& f) { return WriteWithMagick(f, "picture.sgi", "sgi"); }, kLeft, kRight, 0},
		{"Sun raster", [](auto& f) { return WriteWithMagick(f, "picture.ras", "sun"); }, kLeft,
			kRight, 0},
		{"PPM", [](auto& f) { return WriteWith(f, Colours(), "picture.ppm"); }, kLeft, kRight, 0},
		{"VIPS", [](auto& f) { return WriteWith(f, Colours(), "picture.v"); }, kLeft, kRight, 0},
		{"Radiance HDR", [](auto& f) { return WriteWith(f, Colours(), "picture.hdr"); }, kLeft,
			kRight, 4},
		{"FITS", [](auto& f) { return WriteWith(f, Greys(1), "picture.fits"); }, kGreyLeft,
			kGreyRight, 0},
		{"SVG, natural size", Svg, kLeft, kRight, 1},
		{"PDF, first page at natural size", Pdf, kLeft, kRight, 1},
	};
	return cases;
}

TEST(GetBitmapFormats, EveryFormatComesBackAtItsSizeAndColours)
{
	StartVips();
	TempFolder folder;
	// Good pictures are read quietly too (libvips warns about things such as unused colour
	// descriptions of HEIF files).
	StderrCapture capture;
	for (const FormatCase& c : FormatCases()) {
		SCOPED_TRACE(c.name);
		const std::string path = c.write(folder);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(bitmap, nullptr) << path;
		EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
		EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, kWidth - 1, kHeight - 1));
		for (int y : {4, kHeight / 2, kHeight - 5}) {
			const Rgb left = PixelAt(*bitmap, kWidth / 4, y);
			const Rgb right = PixelAt(*bitmap, kWidth * 3 / 4, y);
			EXPECT_TRUE(Near(left, c.left, c.tolerance)) << Describe(left) << " at y " << y;
			EXPECT_TRUE(Near(right, c.right, c.tolerance)) << Describe(right) << " at y " << y;
			EXPECT_EQ(FourthByteAt(*bitmap, kWidth / 4, y), 255);
		}
	}
	EXPECT_EQ(capture.Finish(), "");
}

}  // namespace
