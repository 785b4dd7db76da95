// A photo with a colour profile of its own, read with GetBitmap and written into an H.264 movie,
// looks in the movie as libvips shows it converted to sRGB: the profile is applied once, and the
// movie's matrix and range take nothing away.
#include "MediaTestSupport.h"
#include "MovieReader.h"
#include "TestPictures.h"

#include <Bitmap.h>
#include <MediaFile.h>
#include <MediaTrack.h>
#include <TranslationUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

using test_pictures::Image;

// Ghostscript's CMYK profile (package libgs-common): a real press profile, made for SWOP.
constexpr const char kCmykProfile[] = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// A picture with what photos have: a smooth sky, saturated colour (beyond sRGB where the numbers
// are Display P3's), foliage with fine texture in brightness and gentler texture in colour,
// deep shadow and highlights. The same on every run; red green blue, 3 bytes a pixel.
std::vector<uint8> PhotoPixels(int width, int height)
{
	std::vector<uint8> pixels(size_t(width) * size_t(height) * 3);
	uint32_t seed = 2024;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			seed = seed * 1103515245u + 12345u;
			const double noise = double(int((seed >> 16) & 15) - 8);
			const double fx = double(x) / width;
			const double fy = double(y) / height;
			double r, g, b;
			if (fy < 0.35) {
				// Sky: deep blue at the top to a pale haze at the horizon.
				const double t = fy / 0.35;
				r = 30 + 170 * t;
				g = 80 + 140 * t;
				b = 200 + 45 * t;
			} else if (fy < 0.5) {
				// A bed of flowers: the hues in turn at full saturation.
				const double hue = std::fmod(fx * 6.0 + std::sin(fy * 40) * 0.3 + 6.0, 6.0);
				const double rise = hue - std::floor(hue);
				const int sector = int(hue);
				const double up = 255 * rise, down = 255 * (1 - rise);
				const double table[6][3] = {{255, up, 0}, {down, 255, 0}, {0, 255, up},
					{0, down, 255}, {up, 0, 255}, {255, 0, down}};
				r = table[sector][0];
				g = table[sector][1];
				b = table[sector][2];
			} else {
				// Foliage in light and shade, a bright patch of sun and a dark hollow.
				const double light = 0.6 + 0.4 * std::sin(fx * 17 + fy * 5)
					* std::cos(fx * 3 - fy * 11);
				r = (60 + 50 * fx) * light + noise;
				g = (120 + 40 * std::sin(fx * 7)) * light + noise;
				b = (40 + 30 * fy) * light + noise;
				const double sun = std::exp(-(std::pow((fx - 0.75) * 6, 2)
					+ std::pow((fy - 0.7) * 8, 2)));
				r += (250 - r) * sun;
				g += (245 - g) * sun;
				b += (215 - b) * sun;
				const double hollow = std::exp(-(std::pow((fx - 0.2) * 7, 2)
					+ std::pow((fy - 0.85) * 7, 2)));
				r *= 1 - 0.9 * hollow;
				g *= 1 - 0.9 * hollow;
				b *= 1 - 0.9 * hollow;
			}
			uint8* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
			p[0] = uint8(std::clamp(std::lround(r), 0L, 255L));
			p[1] = uint8(std::clamp(std::lround(g), 0L, 255L));
			p[2] = uint8(std::clamp(std::lround(b), 0L, 255L));
		}
	}
	return pixels;
}

// The photo's numbers as Display P3's, with libvips' own Display P3 profile embedded.
bool WriteDisplayP3Photo(const std::string& path, int width, int height, std::string* why)
{
	Image numbers = test_pictures::FromPixels(PhotoPixels(width, height), width, height, 3,
		VIPS_INTERPRETATION_sRGB);
	VipsBlob* profile = nullptr;
	if (vips_profile_load("p3", &profile, nullptr) != 0 || profile == nullptr) {
		*why = std::string("libvips has no Display P3 profile: ") + vips_error_buffer();
		return false;
	}
	size_t length = 0;
	const void* data = vips_blob_get(profile, &length);
	VipsImage* tagged = nullptr;
	vips_copy(numbers.get(), &tagged, nullptr);
	Image photo(tagged);
	vips_image_set_blob_copy(photo.get(), VIPS_META_ICC_NAME, data, length);
	vips_area_unref(VIPS_AREA(profile));
	test_pictures::Save(photo.get(), path + "[Q=95]");
	return true;
}

// The photo's numbers as sRGB, separated into inks with the CMYK profile, which is embedded.
bool WriteCmykPhoto(const std::string& path, int width, int height, std::string* why)
{
	if (!std::filesystem::exists(kCmykProfile)) {
		*why = std::string("no CMYK profile at ") + kCmykProfile + " (package libgs-common)";
		return false;
	}
	Image srgb = test_pictures::FromPixels(PhotoPixels(width, height), width, height, 3,
		VIPS_INTERPRETATION_sRGB);
	VipsImage* inks = nullptr;
	if (vips_icc_transform(srgb.get(), &inks, kCmykProfile, "input_profile", "srgb",
			"intent", VIPS_INTENT_RELATIVE, nullptr) != 0) {
		*why = std::string("libvips cannot separate into CMYK: ") + vips_error_buffer();
		return false;
	}
	Image cmyk(inks);
	EXPECT_EQ(vips_image_get_interpretation(cmyk.get()), VIPS_INTERPRETATION_CMYK);
	EXPECT_NE(vips_image_get_typeof(cmyk.get(), VIPS_META_ICC_NAME), 0u);
	test_pictures::Save(cmyk.get(), path + "[Q=95]");
	return true;
}

// The picture as libvips converts it to 8-bit sRGB with its embedded profile (or, with
// `inputProfile`, with that one in its place): red green blue, 3 bytes a pixel.
std::vector<uint8> SrgbByLibvips(const std::string& path, const char* inputProfile = nullptr)
{
	std::vector<uint8> pixels;
	Image file(vips_image_new_from_file(path.c_str(), nullptr));
	if (!file) {
		ADD_FAILURE() << path << ": " << vips_error_buffer();
		return pixels;
	}
	VipsImage* converted = nullptr;
	const int result = inputProfile == nullptr
		? vips_icc_transform(file.get(), &converted, "srgb", "embedded", TRUE, "intent",
			VIPS_INTENT_RELATIVE, nullptr)
		: vips_icc_transform(file.get(), &converted, "srgb", "input_profile", inputProfile,
			"intent", VIPS_INTENT_RELATIVE, nullptr);
	if (result != 0) {
		ADD_FAILURE() << path << ": " << vips_error_buffer();
		return pixels;
	}
	Image srgb(converted);
	EXPECT_EQ(vips_image_get_bands(srgb.get()), 3);
	EXPECT_EQ(vips_image_get_format(srgb.get()), VIPS_FORMAT_UCHAR);
	size_t size = 0;
	void* memory = vips_image_write_to_memory(srgb.get(), &size);
	if (memory == nullptr) {
		ADD_FAILURE() << vips_error_buffer();
		return pixels;
	}
	const uint8* bytes = static_cast<const uint8*>(memory);
	pixels.assign(bytes, bytes + size);
	g_free(memory);
	return pixels;
}

// The stored numbers, read as they are, without any profile.
std::vector<uint8> StoredNumbers(const std::string& path)
{
	std::vector<uint8> pixels;
	Image file(vips_image_new_from_file(path.c_str(), nullptr));
	size_t size = 0;
	void* memory = file ? vips_image_write_to_memory(file.get(), &size) : nullptr;
	if (memory != nullptr) {
		const uint8* bytes = static_cast<const uint8*>(memory);
		pixels.assign(bytes, bytes + size);
		g_free(memory);
	}
	return pixels;
}

// Mean difference over every channel of every pixel, of red green blue pictures of 3 bytes a
// pixel and (FromFrame) of one against a frame of 4 bytes a pixel, blue first.
double MeanDifferenceFromFrame(const std::vector<uint8>& rgb, const std::vector<uint8>& bgrx)
{
	const size_t pixels = std::min(rgb.size() / 3, bgrx.size() / 4);
	if (pixels == 0)
		return 1e9;
	double sum = 0;
	for (size_t i = 0; i < pixels; i++) {
		sum += std::abs(int(rgb[i * 3]) - int(bgrx[i * 4 + 2]));
		sum += std::abs(int(rgb[i * 3 + 1]) - int(bgrx[i * 4 + 1]));
		sum += std::abs(int(rgb[i * 3 + 2]) - int(bgrx[i * 4]));
	}
	return sum / double(pixels * 3);
}

double MeanDifference(const std::vector<uint8>& a, const std::vector<uint8>& b)
{
	const size_t count = std::min(a.size(), b.size());
	if (count == 0)
		return 1e9;
	double sum = 0;
	for (size_t i = 0; i < count; i++)
		sum += std::abs(int(a[i]) - int(b[i]));
	return sum / double(count);
}

// The bitmap's pixels, blue green red and a fourth byte, rows without padding.
std::vector<uint8_t> PixelsOf(const BBitmap& bitmap)
{
	const size_t width = size_t(bitmap.Bounds().IntegerWidth() + 1);
	const size_t height = size_t(bitmap.Bounds().IntegerHeight() + 1);
	std::vector<uint8_t> pixels(width * height * 4);
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	for (size_t y = 0; y < height; y++)
		memcpy(&pixels[y * width * 4], bits + y * size_t(bitmap.BytesPerRow()), width * 4);
	return pixels;
}

// The bitmap written as a movie of two frames at the best quality and read back.
ReadMovie WriteMovie(const BBitmap& bitmap, TempFolder& folder)
{
	media_file_format format;
	media_codec_info codec;
	EXPECT_TRUE(find_file_format("mp4", &format));
	EXPECT_TRUE(find_encoder(format, "libx264", &codec));
	entry_ref ref = folder.Ref("movie.mp4");
	{
		BMediaFile file(&ref, &format);
		const BRect bounds = bitmap.Bounds();
		media_format raw = raw_video(uint32(bounds.IntegerWidth() + 1),
			uint32(bounds.IntegerHeight() + 1));
		raw.u.raw_video.display.bytes_per_row = uint32(bitmap.BytesPerRow());
		BMediaTrack* track = file.CreateTrack(&raw, &codec);
		EXPECT_NE(track, nullptr) << strerror(file.LastTrackError());
		if (track == nullptr)
			return {};
		EXPECT_EQ(track->SetQuality(1.0f), B_OK);
		EXPECT_EQ(file.CommitHeader(), B_OK);
		for (int i = 0; i < 2; i++)
			EXPECT_EQ(track->WriteFrames(bitmap.Bits(), 1, B_MEDIA_KEY_FRAME), B_OK);
		EXPECT_EQ(file.CloseFile(), B_OK);
	}
	return read_movie(folder.File("movie.mp4"));
}

struct Case {
	const char* name;
	bool (*write)(const std::string& path, int width, int height, std::string* why);
	// The conversion a reader would make that ignored the embedded profile: NULL to read the
	// stored numbers as sRGB, else the stand-in profile it would use.
	const char* withoutProfile;
	int width;
	int height;
};

void PrintTo(const Case& c, std::ostream* out)
{
	*out << c.name << " " << c.width << "x" << c.height;
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
	return test_name(std::string(info.param.name) + "_" + std::to_string(info.param.width) + "x"
		+ std::to_string(info.param.height));
}

class ProfiledPicture : public testing::TestWithParam<Case> {};

TEST_P(ProfiledPicture, LooksInTheMovieAsLibvipsShowsIt)
{
	const Case& c = GetParam();
	test_pictures::StartVips();
	TempFolder folder;
	const std::string path = folder.File("photo.jpg");
	std::string why;
	if (!c.write(path, c.width, c.height, &why))
		GTEST_SKIP() << why;

	const std::vector<uint8> expected = SrgbByLibvips(path);
	ASSERT_EQ(expected.size(), size_t(c.width) * size_t(c.height) * 3);
	// Without its profile the picture would look clearly different, so the check below shows
	// whether the profile was applied.
	const std::vector<uint8> unprofiled = c.withoutProfile == nullptr ? StoredNumbers(path)
		: SrgbByLibvips(path, c.withoutProfile);
	const double profileMatters = MeanDifference(expected, unprofiled);
	EXPECT_GT(profileMatters, 4.0) << "the profile must matter for this test to mean much";

	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(bitmap, nullptr);
	ASSERT_EQ(bitmap->Bounds().IntegerWidth() + 1, c.width);
	ASSERT_EQ(bitmap->Bounds().IntegerHeight() + 1, c.height);

	const double bitmapDifference = MeanDifferenceFromFrame(expected, PixelsOf(*bitmap));
	EXPECT_LT(bitmapDifference, 1.0);

	ReadMovie movie = WriteMovie(*bitmap, folder);
	ASSERT_TRUE(movie.opened) << movie.error;
	ASSERT_EQ(movie.frames, 2);
	ASSERT_EQ(movie.width, c.width);
	ASSERT_EQ(movie.height, c.height);
	const double difference = MeanDifferenceFromFrame(expected, movie.pixels[0]);
	std::cout << "profiled picture: " << c.name << " " << c.width << "x" << c.height
		<< " mean difference " << difference << " (the bitmap " << bitmapDifference
		<< ", without the profile " << profileMatters << ")\n";
	EXPECT_LT(difference, 2.0);
}

const Case kCases[] = {
	{"DisplayP3", WriteDisplayP3Photo, nullptr, 768, 576},
	{"DisplayP3", WriteDisplayP3Photo, nullptr, 1280, 720},
	{"CMYK", WriteCmykPhoto, "cmyk", 768, 576},
	{"CMYK", WriteCmykPhoto, "cmyk", 1280, 720},
};

INSTANTIATE_TEST_SUITE_P(Photos, ProfiledPicture, testing::ValuesIn(kCases), CaseName);

}  // namespace
