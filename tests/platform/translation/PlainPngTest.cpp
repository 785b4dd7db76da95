// The PNG files read straight into their bitmap (PlainPng.h) give exactly the pixels libpng gives
// through libvips, for every kind of row filter and every band layout; the others are left to
// libvips.
#include <Bitmap.h>
#include <PlainPng.h>

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

using namespace test_pictures;

namespace {

// Neither is a multiple of 8, so the 8 x 8 tiles of Pixels() are cut at the right and bottom
// edges: 61 is 7 tiles and 5 pixels, 37 is 4 tiles and 5 rows.
constexpr int kWidth = 61;
constexpr int kHeight = 37;

// Gradients, edges and noise, so that every filter has something to predict.
std::vector<uint8> Pixels(int bands, uint32 seed)
{
	// A fixed seed gives the same bytes on every run, so a failure can be repeated.
	std::mt19937 random(seed);
	std::vector<uint8> pixels(size_t(kWidth) * kHeight * size_t(bands));
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			for (int b = 0; b < bands; b++) {
				// A slope that wraps at 256: x 10, y 5, band 1 gives 70 + 15 + 50 = 135. The wraps
				// make the sharp edges.
				int value = (x * 7 + y * 3 + b * 50) % 256;
				// Every other tile, as on a chessboard and starting at the top left corner, is
				// noise instead.
				if ((x / 8 + y / 8) % 2 == 0)
					value = int(random() % 256);
				pixels[(size_t(y) * kWidth + size_t(x)) * size_t(bands) + size_t(b)]
					= uint8(value);
			}
		}
	}
	return pixels;
}

// A file that cannot be examined counts as 0 bytes long.
off_t SizeOf(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

// What libvips reads from the file, made opaque over black as every picture is.
std::vector<uint32> ThroughLibvips(const std::string& path)
{
	Image image(vips_image_new_from_file(path.c_str(), nullptr));
	EXPECT_NE(image, nullptr) << vips_error_buffer();
	if (!image)
		return {};
	size_t size = 0;
	uint8* memory = static_cast<uint8*>(vips_image_write_to_memory(image.get(), &size));
	const int bands = vips_image_get_bands(image.get());
	std::vector<uint32> out;
	for (size_t i = 0; i + size_t(bands) <= size; i += size_t(bands)) {
		const uint8* p = memory + i;
		// Alpha is the last of two or four bands; without one, 255 leaves the value as it is.
		// Adding 127 rounds to the nearest: 200 at alpha 128 is (25600 + 127) / 255 = 100.
		const uint32 alpha = bands == 2 ? p[1] : bands == 4 ? p[3] : 255;
		auto over = [alpha](uint32 v) { return (v * alpha + 127) / 255; };
		const uint32 r = over(p[0]), g = over(bands >= 3 ? p[1] : p[0]),
			b = over(bands >= 3 ? p[2] : p[0]);
		out.push_back(0xff000000u | r << 16 | g << 8 | b);
	}
	// libvips allocates this buffer with GLib, so it goes back through g_free and not delete.
	g_free(memory);
	return out;
}

// Steps by BytesPerRow but copies only PixelWidth pixels, so that padding at the end of a row
// never enters the comparison.
std::vector<uint32> Rows(const BBitmap& bitmap)
{
	std::vector<uint32> out;
	for (int32 y = 0; y < bitmap.PixelHeight(); y++) {
		const uint32* row = reinterpret_cast<const uint32*>(
			static_cast<const uint8*>(bitmap.Bits()) + size_t(y) * size_t(bitmap.BytesPerRow()));
		out.insert(out.end(), row, row + bitmap.PixelWidth());
	}
	return out;
}

struct Layout {
	const char* name;
	int bands;
	VipsInterpretation interpretation;
};
const Layout kLayouts[] = {
	{"grey", 1, VIPS_INTERPRETATION_B_W},
	{"grey and alpha", 2, VIPS_INTERPRETATION_B_W},
	{"RGB", 3, VIPS_INTERPRETATION_sRGB},
	{"RGBA", 4, VIPS_INTERPRETATION_sRGB},
};

struct Filter {
	const char* name;
	VipsForeignPngFilter flags;
};
// The last entry is the union of the flags before it, which lets libpng choose among the filters
// for each row.
const Filter kFilters[] = {
	{"none", VIPS_FOREIGN_PNG_FILTER_NONE},
	{"sub", VIPS_FOREIGN_PNG_FILTER_SUB},
	{"up", VIPS_FOREIGN_PNG_FILTER_UP},
	{"average", VIPS_FOREIGN_PNG_FILTER_AVG},
	{"Paeth", VIPS_FOREIGN_PNG_FILTER_PAETH},
	{"chosen row by row", VIPS_FOREIGN_PNG_FILTER_ALL},
};

TEST(PlainPng, ReadsWhatLibpngReadsForEveryFilterAndLayout)
{
	StartVips();
	TempFolder folder;
	uint32 seed = 1;
	for (const Layout& layout : kLayouts) {
		// The seed moves on with each layout, which changes the noise and also keeps the file
		// names apart: grey is made with seed 1 and saved as p2-0.png to p2-5.png.
		const Image image =
			FromPixels(Pixels(layout.bands, seed++), kWidth, kHeight, layout.bands,
				layout.interpretation);
		for (const Filter& filter : kFilters) {
			SCOPED_TRACE(std::string(layout.name) + ", filter " + filter.name);
			// A name of its own: libvips keeps what it read of a name.
			const std::string path = folder.File("p" + std::to_string(seed) + "-"
				+ std::to_string(&filter - kFilters) + ".png");
			ASSERT_EQ(vips_pngsave(image.get(), path.c_str(), "filter", filter.flags, nullptr),
				0) << vips_error_buffer();
			BBitmap* read = nullptr;
			ASSERT_EQ(BPrivate::PlainPng::Read(path.c_str(), SizeOf(path), &read), B_OK);
			// Takes ownership before the next ASSERT, which would leave the test without deleting
			// the bitmap.
			std::unique_ptr<BBitmap> bitmap(read);
			ASSERT_EQ(bitmap->PixelWidth(), kWidth);
			ASSERT_EQ(bitmap->PixelHeight(), kHeight);
			EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
			EXPECT_EQ(Rows(*bitmap), ThroughLibvips(path));
		}
	}
}

// Each case writes one file that the direct reader must decline with B_UNSUPPORTED, leaving the
// bitmap pointer null. Damaged files count as declined too, not as a separate error.
TEST(PlainPng, LeavesEveryOtherKindToLibvips)
{
	StartVips();
	TempFolder folder;
	const Image rgb = FromPixels(Pixels(3, 7), kWidth, kHeight, 3, VIPS_INTERPRETATION_sRGB);
	const std::string plain = folder.File("plain.png");
	Save(rgb.get(), plain);
	const std::vector<char> bytes = ReadFile(plain);
	// The first IDAT chunk's data: its length is the four bytes before its type.
	const std::string all(bytes.begin(), bytes.end());
	// This is the position of the chunk's type, so its data starts 4 bytes further on.
	const size_t idat = all.find("IDAT");
	ASSERT_NE(idat, std::string::npos);

	VipsImage* sixteen = nullptr;
	// The cast keeps the values at 0 to 255 without scaling them up; only the sample size matters
	// here. The RGB16 tag below is what makes the PNG saver write 16 bits.
	ASSERT_EQ(vips_cast_ushort(rgb.get(), &sixteen, nullptr), 0);
	const Image wide(sixteen);
	VipsImage* tagged = nullptr;
	ASSERT_EQ(vips_copy(wide.get(), &tagged, "interpretation", VIPS_INTERPRETATION_RGB16,
		nullptr), 0);
	const Image rgb16(tagged);

	struct Case {
		const char* name;
		std::function<std::string()> make;
	};
	const Case cases[] = {
		{"palette", [&] {
			 // The brackets are save options and not part of the file name, so the path given back
			 // leaves them out.
			 Save(rgb.get(), folder.File("palette.png[palette]"));
			 return folder.File("palette.png");
		 }},
		{"16 bits", [&] {
			 Save(rgb16.get(), folder.File("sixteen.png"));
			 return folder.File("sixteen.png");
		 }},
		{"interlaced", [&] {
			 Save(rgb.get(), folder.File("interlaced.png[interlace]"));
			 return folder.File("interlaced.png");
		 }},
		{"a colour profile", [&] {
			 Save(rgb.get(), folder.File("profile.png[profile=srgb]"));
			 return folder.File("profile.png");
		 }},
		{"pixel data cut short", [&] {
			 // Keeps the type and 196 bytes of data. The pixels take 61 x 37 x 3 = 6771 bytes
			 // before compression, about half of them noise, so the cut falls well inside the
			 // data.
			 std::vector<char> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(idat + 200));
			 WriteFile(folder.File("cut.png"), cut);
			 return folder.File("cut.png");
		 }},
		{"a damaged pixel checksum", [&] {
			 std::vector<char> damaged = bytes;
			 // Flips one bit 36 bytes into the data and leaves the stored checksum alone, so the
			 // two no longer agree.
			 damaged[idat + 40] ^= 0x10;
			 WriteFile(folder.File("damaged.png"), damaged);
			 return folder.File("damaged.png");
		 }},
		{"not a PNG", [&] {
			 WriteFile(folder.File("text.png"), std::string(200, 'x'));
			 return folder.File("text.png");
		 }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = c.make();
		BBitmap* read = nullptr;
		// EXPECT and not ASSERT, so that one failing case does not hide those after it.
		EXPECT_EQ(BPrivate::PlainPng::Read(path.c_str(), SizeOf(path), &read), B_UNSUPPORTED);
		EXPECT_EQ(read, nullptr);
	}
}

}  // namespace
