// A JPEG's markers read as libvips reads them: its size, whether it has a colour profile, and its
// EXIF orientation, for files libvips wrote and for EXIF blocks laid out as cameras write them.
#include "TestPictures.h"

#include <ExifOrientation.h>
#include <JpegHeader.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace test_pictures;
using BPrivate::JpegHeader;

constexpr int kWidth = 40;
constexpr int kHeight = 24;

// The orientation libvips gives a file, as the picture reader takes it (1 where it has none).
int VipsOrientation(const std::string& path)
{
	Image image(vips_image_new_from_file(path.c_str(), nullptr));
	EXPECT_TRUE(image) << vips_error_buffer();
	int orientation = 1;
	if (image && vips_image_get_typeof(image.get(), VIPS_META_ORIENTATION) != 0
		&& vips_image_get_int(image.get(), VIPS_META_ORIENTATION, &orientation) != 0)
		orientation = 1;
	return BPrivate::ValidOrientation(orientation);
}

struct Entry {
	uint16 tag;
	uint16 type;
	uint32 count;
	uint32 value;
};

// EXIF data: "Exif\0\0", a TIFF header in the given byte order, and one or two directories. A
// first directory at firstAt (0: right after the header) lets a test point it elsewhere.
std::vector<char> Exif(bool bigEndian, const std::vector<Entry>& first,
	const std::vector<Entry>& second, uint32 firstAt = 0)
{
	std::vector<char> out;
	for (char c : {'E', 'x', 'i', 'f', '\0', '\0'})
		out.push_back(c);
	auto put16 = [&](uint32 v) {
		out.push_back(char(bigEndian ? v >> 8 : v));
		out.push_back(char(bigEndian ? v : v >> 8));
	};
	auto put32 = [&](uint32 v) {
		if (bigEndian) {
			put16(v >> 16);
			put16(v & 0xffff);
		} else {
			put16(v & 0xffff);
			put16(v >> 16);
		}
	};
	auto directory = [&](const std::vector<Entry>& entries, uint32 next) {
		put16(uint32(entries.size()));
		for (const Entry& e : entries) {
			put16(e.tag);
			put16(e.type);
			put32(e.count);
			// A short value sits in the first two bytes of the value field.
			if (e.type == 3) {
				put16(e.value);
				put16(0);
			} else {
				put32(e.value);
			}
		}
		put32(next);
	};
	const char order = bigEndian ? 'M' : 'I';
	out.push_back(order);
	out.push_back(order);
	put16(42);
	put32(firstAt != 0 ? firstAt : 8);
	const uint32 secondAt = second.empty() ? 0 : uint32(8 + 2 + first.size() * 12 + 4);
	directory(first, secondAt);
	if (!second.empty())
		directory(second, 0);
	return out;
}

// A JPEG libvips wrote, with an APP1 marker holding exif put right after its start marker.
std::vector<char> WithApp1(std::vector<char> jpeg, const std::vector<char>& exif)
{
	const size_t length = exif.size() + 2;
	std::vector<char> marker = {char(0xff), char(0xe1), char(length >> 8), char(length & 0xff)};
	marker.insert(marker.end(), exif.begin(), exif.end());
	jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
	return jpeg;
}

TEST(JpegHeader, TheOrientationLibvipsWroteIsTheOneItReads)
{
	StartVips();
	TempFolder folder;
	const Image picture = TwoColours(kWidth, kHeight, Rgb{200, 40, 40}, Rgb{40, 40, 200});
	for (int orientation = 1; orientation <= 8; orientation++) {
		SCOPED_TRACE(orientation);
		VipsImage* tagged = nullptr;
		ASSERT_EQ(vips_copy(picture.get(), &tagged, nullptr), 0);
		Image holder(tagged);
		vips_image_set_int(tagged, VIPS_META_ORIENTATION, orientation);
		const std::string path = folder.File(std::string("o").append(std::to_string(orientation)).append(".jpg"));
		Save(tagged, path);

		JpegHeader header;
		ASSERT_EQ(header.Read(path.c_str()), B_OK);
		EXPECT_EQ(header.width, kWidth);
		EXPECT_EQ(header.height, kHeight);
		EXPECT_FALSE(header.colourProfile);
		EXPECT_EQ(BPrivate::ValidOrientation(header.orientation), VipsOrientation(path));
		EXPECT_EQ(header.orientation, orientation);
	}
}

TEST(JpegHeader, EveryLayoutOfExifIsReadAsLibvipsReadsIt)
{
	StartVips();
	TempFolder folder;
	const std::string plainPath = folder.File("plain.jpg");
	Save(TwoColours(kWidth, kHeight, Rgb{200, 40, 40}, Rgb{40, 40, 200}).get(),
		plainPath + "[strip]");
	const std::vector<char> plain = ReadFile(plainPath);
	const Entry kMake{0x010f, 2, 4, 0x006e6f43};  // "Con" and its end, in the value field
	const struct {
		const char* name;
		std::vector<char> exif;
	} cases[] = {
		{"Intel order, first directory", Exif(false, {kMake, {0x0112, 3, 1, 6}}, {})},
		{"Motorola order, first directory", Exif(true, {kMake, {0x0112, 3, 1, 8}}, {})},
		{"Motorola order, only in the second directory",
			Exif(true, {kMake}, {{0x0112, 3, 1, 3}})},
		{"no orientation", Exif(false, {kMake}, {})},
		{"an orientation out of range", Exif(false, {{0x0112, 3, 1, 9}}, {})},
		{"a first directory past the end", Exif(false, {{0x0112, 3, 1, 6}}, {}, 4000)},
		{"a directory claiming more entries than there are",
			[] {
				std::vector<char> exif = Exif(false, {{0x0112, 3, 1, 6}}, {});
				exif[6 + 8] = char(200);
				return exif;
			}()},
		{"not a TIFF header", std::vector<char>{'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 42, 0}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = folder.File(std::string(c.name) + ".jpg");
		WriteFile(path, WithApp1(plain, c.exif));
		JpegHeader header;
		ASSERT_EQ(header.Read(path.c_str()), B_OK);
		EXPECT_EQ(header.width, kWidth);
		EXPECT_EQ(BPrivate::ValidOrientation(header.orientation), VipsOrientation(path));
	}
}

TEST(JpegHeader, AColourProfileAndAFileThatIsNotAJpegAreSeen)
{
	StartVips();
	TempFolder folder;
	const Image picture = TwoColours(kWidth, kHeight, Rgb{200, 40, 40}, Rgb{40, 40, 200});
	VipsImage* wide = nullptr;
	ASSERT_EQ(vips_icc_transform(picture.get(), &wide, "p3", nullptr), 0) << vips_error_buffer();
	Image holder(wide);
	const std::string profiled = folder.File("p3.jpg");
	Save(wide, profiled);
	JpegHeader header;
	ASSERT_EQ(header.Read(profiled.c_str()), B_OK);
	EXPECT_TRUE(header.colourProfile);

	const std::string plainPath = folder.File("plain.jpg");
	Save(picture.get(), plainPath);
	const std::vector<char> plain = ReadFile(plainPath);
	size_t frame = 2;
	while (!(uint8(plain[frame]) == 0xff && uint8(plain[frame + 1]) == 0xc0))
		frame++;
	const struct {
		const char* name;
		std::vector<char> bytes;
	} broken[] = {
		{"cut before its frame header", std::vector<char>(plain.begin(), plain.begin() + frame)},
		{"not starting as a JPEG", std::vector<char>(plain.begin() + 1, plain.end())},
		{"empty", {}},
	};
	for (const auto& b : broken) {
		SCOPED_TRACE(b.name);
		const std::string path = folder.File(std::string(b.name) + ".jpg");
		WriteFile(path, b.bytes);
		EXPECT_EQ(header.Read(path.c_str()), B_ILLEGAL_DATA);
	}
	EXPECT_EQ(header.Read(folder.File("absent.jpg").c_str()), B_ENTRY_NOT_FOUND);
}

}  // namespace
