// Seeds of get_bitmap: a small picture in every format the translation kit reads, at two sizes,
// and a few pictures that take the reader's conversions (EXIF orientation, transparency, an
// embedded profile, floating-point and many-band pixels).
#include "FuzzSeeds.h"

#include <PictureFormats.h>
#include <TestPictures.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace test_pictures;

constexpr Rgb kLeft{200, 40, 40};
constexpr Rgb kRight{40, 80, 200};

// The picture with one step of libvips applied to it.
template<typename Op>
Image With(Image image, Op op)
{
	// Stays null when the step fails: EXPECT_EQ records the failure with libvips' message but
	// carries on, so the caller then gets an Image around a null pointer.
	VipsImage* out = nullptr;
	EXPECT_EQ(op(image.get(), &out), 0) << vips_error_buffer();
	return Image(out);
}

Image Rotated(int width, int height, int orientation)
{
	// libvips may share an image between users, so metadata is set only on a copy of its own.
	Image image = With(TwoColours(width, height, kLeft, kRight),
		[](VipsImage* in, VipsImage** out) { return vips_copy(in, out, nullptr); });
	// Only the tag changes, not the pixels: with 6 (a quarter turn) a 16x12 picture is to be shown
	// as 12x16, with 3 (a half turn) it keeps its size.
	vips_image_set_int(image.get(), VIPS_META_ORIENTATION, orientation);
	return image;
}

Image WithAlpha(int width, int height)
{
	return With(TwoColours(width, height, kLeft, kRight), [](VipsImage* in, VipsImage** out) {
		return vips_bandjoin_const1(in, out, 128.0, nullptr);
	});
}

Image WithProfile(int width, int height)
{
	return With(TwoColours(width, height, kLeft, kRight), [](VipsImage* in, VipsImage** out) {
		// The colour space stays the same; the step is there for the profile it attaches to the
		// result. "input_profile" serves pictures that carry none.
		return vips_icc_transform(in, out, "srgb", "input_profile", "srgb", nullptr);
	});
}

Image Float(int width, int height)
{
	// A cast keeps the values: 200 becomes 200.0, not a fraction of 1.
	return With(TwoColours(width, height, kLeft, kRight),
		[](VipsImage* in, VipsImage** out) { return vips_cast_float(in, out, nullptr); });
}

Image FiveBands(int width, int height)
{
	return With(TwoColours(width, height, kLeft, kRight), [](VipsImage* in, VipsImage** out) {
		double bands[] = {10.0, 20.0};
		return vips_bandjoin_const(in, out, bands, 2, nullptr);
	});
}

struct Converted {
	const char* name;
	// A plain function pointer, so the lambdas in the table can't capture; the orientation is
	// written into each.
	Image (*make)(int width, int height);
	const char* options;
};

}  // namespace

std::vector<FuzzSeed> MakeFuzzSeeds()
{
	StartVips();
	TempFolder folder;
	std::vector<FuzzSeed> seeds;
	auto keep = [&](const std::string& name, const std::string& path) {
		const std::vector<char> bytes = ReadFile(path);
		EXPECT_FALSE(bytes.empty()) << path;
		seeds.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
	};

	for (auto [width, height] : {std::pair{8, 8}, std::pair{24, 17}}) {
		// Keeps names unique, as both passes may write files of the same name.
		const std::string size = std::to_string(width) + "x" + std::to_string(height) + "-";
		for (const PictureFormat& format : PictureFormats()) {
			const std::string path = format.write(folder, width, height);
			keep(size + path.substr(path.rfind('/') + 1), path);
		}
	}

	const Converted converted[] = {
		{"rotated6.jpg", [](int w, int h) { return Rotated(w, h, 6); }, "[Q=90]"},
		{"rotated3.png", [](int w, int h) { return Rotated(w, h, 3); }, ""},
		{"alpha.png", WithAlpha, ""},
		{"alpha.webp", WithAlpha, "[lossless]"},
		{"profile.png", WithProfile, ""},
		{"profile.jpg", WithProfile, "[Q=90]"},
		{"float.tif", Float, ""},
		{"fivebands.tif", FiveBands, ""},
		{"fivebands.v", FiveBands, ""},
	};
	for (const Converted& c : converted) {
		const std::string path = folder.File(c.name);
		// The options are for the encoder only: "alpha.webp[lossless]" is written to alpha.webp,
		// which is the path read back.
		Save(c.make(16, 12).get(), path + c.options);
		keep(std::string("16x12-") + c.name, path);
	}
	return seeds;
}
