/*
 * Builds one table that pairs a way to write a small two-coloured picture with the colours and
 * tolerance a reader is held to. The writers make an image in memory (RGB, grey, CMYK or two
 * stacked pages) and hand it to a libvips saver chosen by file name or to ImageMagick; SVG is
 * written as text and PDF by cairo. Building the table writes no file: that happens when a caller
 * runs an entry's write function with a folder and a size.
 */
#include "PictureFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_pictures {

namespace {

// Svg() spells these two colours out again in its fill attributes, so a change here has to be made
// there too.
constexpr Rgb kLeft{200, 40, 40};
constexpr Rgb kRight{40, 80, 200};
constexpr Rgb kGreyLeft{60, 60, 60};
constexpr Rgb kGreyRight{190, 190, 190};

Image Colours(int width, int height)
{
	return TwoColours(width, height, kLeft, kRight);
}

// One sample a pixel, or two with the second as an alpha of 255, so that the greys read back the
// same with or without it. The red channel stands for the grey, as all three are equal in these
// colours. An odd width gives the extra column to the right: 5 becomes 2 and 3.
Image Greys(int width, int height, int bands)
{
	std::vector<uint8> pixels;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			pixels.push_back(uint8(x < width / 2 ? kGreyLeft.red : kGreyRight.red));
			if (bands == 2)
				pixels.push_back(255);
		}
	}
	return FromPixels(pixels, width, height, bands, VIPS_INTERPRETATION_B_W);
}

// Two pages stacked; a reader must give the first.
Image TwoPages(Image first, Image second, int pageHeight)
{
	// The second picture goes under the first. "page-height" then tells the saver where to cut:
	// two pictures of 48 rows join into 96, and a page height of 48 makes two frames of them.
	VipsImage* joined = nullptr;
	EXPECT_EQ(vips_join(first.get(), second.get(), &joined, VIPS_DIRECTION_VERTICAL, nullptr),
		0);
	Image holder(joined);
	VipsImage* copy = nullptr;
	EXPECT_EQ(vips_copy(holder.get(), &copy, nullptr), 0);
	vips_image_set_int(copy, "page-height", pageHeight);
	return Image(copy);
}

// Colours inside the gamut of printing inks, so that they survive the trip through CMYK.
constexpr Rgb kInkLeft{180, 80, 60};
constexpr Rgb kInkRight{70, 110, 160};

// CMYK pixels without a profile: the reader must assume a standard CMYK profile.
Image Cmyk(int width, int height)
{
	// These colours shift little on the way to ink and back, which keeps the expected values close
	// to what a reader returns.
	Image rgb = TwoColours(width, height, kInkLeft, kInkRight);
	VipsImage* cmyk = nullptr;
	EXPECT_EQ(vips_icc_transform(rgb.get(), &cmyk, "cmyk", nullptr), 0) << vips_error_buffer();
	// The transform attaches the CMYK profile to its result. Left there, it would be saved into
	// the file and the reader would never need its own assumption.
	vips_image_remove(cmyk, VIPS_META_ICC_NAME);
	return Image(cmyk);
}

// Takes over the image and frees it on return. The options go only into the name given to libvips,
// which strips them: "baseline.jpg[Q=95]" writes baseline.jpg, and that plain path is what the
// caller gets.
std::string WriteWith(const TempFolder& folder, Image image, const std::string& name,
	const std::string& options = "")
{
	const std::string path = folder.File(name);
	Save(image.get(), path + options);
	return path;
}

// Written by ImageMagick in the given format (libvips picks its own writers by name).
std::string WriteWithMagick(const TempFolder& folder, int width, int height,
	const std::string& name, const char* format)
{
	Image image = Colours(width, height);
	const std::string path = folder.File(name);
	// EXPECT, since ASSERT cannot be used in a function that returns a value; the path is returned
	// even after a failed save.
	EXPECT_EQ(vips_magicksave(image.get(), path.c_str(), "format", format, nullptr), 0)
		<< name << ": " << vips_error_buffer();
	return path;
}

std::string Svg(const TempFolder& folder, int width, int height)
{
	const std::string path = folder.File("picture.svg");
	const std::string w = std::to_string(width), h = std::to_string(height);
	// The right half takes what the division leaves, so the two rectangles cover odd widths as
	// well: 5 gives 2 and 3.
	const std::string half = std::to_string(width / 2), rest = std::to_string(width - width / 2);
	WriteFile(path,
		"<svg xmlns='http://www.w3.org/2000/svg' width='" + w + "' height='" + h + "'>"
		"<rect x='0' y='0' width='" + half + "' height='" + h + "' fill='rgb(200,40,40)'/>"
		"<rect x='" + half + "' y='0' width='" + rest + "' height='" + h
			+ "' fill='rgb(40,80,200)'/></svg>\n");
	return path;
}

std::string Pdf(const TempFolder& folder, int width, int height)
{
	const std::string path = folder.File("picture.pdf");
	WritePdf(path, width, height, kLeft, kRight);
	return path;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its entries. Each entry needs a file name of its own, because one folder may hold
// them all.
const std::vector<PictureFormat>& PictureFormats()
{
	// f: the folder, w and h: the size.
	static const std::vector<PictureFormat> formats = {
		{"JPEG baseline",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "baseline.jpg", "[Q=95]"); },
			kLeft, kRight, 8},
		{"JPEG progressive",
			[](auto& f, int w, int h) {
				// For JPEG, libvips calls progressive coding "interlace".
				return WriteWith(f, Colours(w, h), "progressive.jpg", "[Q=95,interlace]");
			},
			kLeft, kRight, 8},
		{"JPEG CMYK",
			[](auto& f, int w, int h) { return WriteWith(f, Cmyk(w, h), "cmyk.jpg", "[Q=95]"); },
			kInkLeft, kInkRight, 8},
		{"PNG 8-bit RGB",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "rgb8.png"); }, kLeft,
			kRight, 0},
		{"PNG 16-bit RGB",
			[](auto& f, int w, int h) {
				// The RGB16 tag tells the saver that samples run to 65535. A red of 200 is stored
				// as 51400, whose high byte is 200 again; the tolerance of 1 leaves room for a
				// reader that rounds.
				return WriteWith(f, SixteenBit(Colours(w, h), VIPS_INTERPRETATION_RGB16),
					"rgb16.png");
			},
			kLeft, kRight, 1},
		{"PNG palette",
			[](auto& f, int w, int h) {
				return WriteWith(f, Colours(w, h), "palette.png", "[palette]");
			},
			kLeft, kRight, 4},
		{"PNG grey", [](auto& f, int w, int h) { return WriteWith(f, Greys(w, h, 1), "grey.png"); },
			kGreyLeft, kGreyRight, 0},
		{"PNG 16-bit grey",
			[](auto& f, int w, int h) {
				return WriteWith(f, SixteenBit(Greys(w, h, 1), VIPS_INTERPRETATION_GREY16),
					"grey16.png");
			},
			kGreyLeft, kGreyRight, 1},
		{"PNG grey and alpha",
			[](auto& f, int w, int h) { return WriteWith(f, Greys(w, h, 2), "greyalpha.png"); },
			kGreyLeft, kGreyRight, 0},
		{"GIF, first frame",
			[](auto& f, int w, int h) {
				// Green and yellow are far outside the tolerance of 8 from the expected colours,
				// so a reader that gives the second frame, or a mix of both, fails.
				return WriteWith(f,
					TwoPages(Colours(w, h), TwoColours(w, h, {0, 255, 0}, {255, 255, 0}), h),
					"frames.gif");
			},
			kLeft, kRight, 8},
		{"WebP lossy",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "lossy.webp", "[Q=95]"); },
			kLeft, kRight, 12},
		{"WebP lossless",
			[](auto& f, int w, int h) {
				return WriteWith(f, Colours(w, h), "lossless.webp", "[lossless]");
			},
			kLeft, kRight, 0},
		{"TIFF",
			[](auto& f, int w, int h) {
				return WriteWith(f, Colours(w, h), "picture.tif", "[compression=deflate]");
			},
			kLeft, kRight, 0},
		{"TIFF 16-bit",
			[](auto& f, int w, int h) {
				return WriteWith(f, SixteenBit(Colours(w, h), VIPS_INTERPRETATION_RGB16),
					"rgb16.tif");
			},
			kLeft, kRight, 1},
		{"HEIC",
			[](auto& f, int w, int h) {
				// The HEIF container can hold several codecs, so the codec is named along with the
				// quality.
				return WriteWith(f, Colours(w, h), "picture.heic", "[compression=hevc,Q=95]");
			},
			kLeft, kRight, 16},
		{"AVIF",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.avif", "[Q=95]"); },
			kLeft, kRight, 16},
		{"JPEG XL",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.jxl", "[Q=95]"); },
			kLeft, kRight, 8},
		{"JPEG 2000",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.jp2", "[Q=95]"); },
			kLeft, kRight, 8},
		{"BMP", [](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.bmp"); },
			kLeft, kRight, 0},
		{"ICO",
			[](auto& f, int w, int h) { return WriteWithMagick(f, w, h, "picture.ico", "ico"); },
			kLeft, kRight, 0},
		{"PCX",
			[](auto& f, int w, int h) { return WriteWithMagick(f, w, h, "picture.pcx", "pcx"); },
			kLeft, kRight, 0},
		{"Photoshop PSD",
			[](auto& f, int w, int h) { return WriteWithMagick(f, w, h, "picture.psd", "psd"); },
			kLeft, kRight, 0},
		{"SGI",
			[](auto& f, int w, int h) { return WriteWithMagick(f, w, h, "picture.sgi", "sgi"); },
			kLeft, kRight, 0},
		{"Sun raster",
			[](auto& f, int w, int h) { return WriteWithMagick(f, w, h, "picture.ras", "sun"); },
			kLeft, kRight, 0},
		{"PPM", [](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.ppm"); },
			kLeft, kRight, 0},
		{"VIPS", [](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.v"); },
			kLeft, kRight, 0},
		{"Radiance HDR",
			[](auto& f, int w, int h) { return WriteWith(f, Colours(w, h), "picture.hdr"); }, kLeft,
			kRight, 4},
		{"FITS",
			[](auto& f, int w, int h) { return WriteWith(f, Greys(w, h, 1), "picture.fits"); },
			kGreyLeft, kGreyRight, 0},
		{"SVG, natural size", Svg, kLeft, kRight, 1},
		{"PDF, first page at natural size", Pdf, kLeft, kRight, 1},
	};
	return formats;
}

}  // namespace test_pictures
