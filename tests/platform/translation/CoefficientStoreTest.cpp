// The compact coefficient store holds exactly what libjpeg decoded: read compact and read wide,
// every coefficient of every block is the same, and so are the pixels made from them.
#include "JpegWriter.h"
#include "TestPictures.h"

#include <Bitmap.h>
#include <JpegCoefficients.h>
#include <JpegPixels.h>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;
using BPrivate::JpegCoefficients;

// As the second argument of Read it sets no limit. As the third, the threshold above which a store
// is compact, it asks for wide storage, while 0 asks for compact.
constexpr size_t kNoLimit = SIZE_MAX;

// An aggregate with a base, so in an initializer the inner braces fill JpegCoding and the number
// after them is the quality.
struct Coding : JpegCoding {
	int quality;
};

// Noise over hard edges: at quality 100 many coefficients do not fit in 8 bits.
std::vector<uint8> Busy(int width, int height)
{
	// The fixed seed gives the same noise on every run, so a failure can be repeated.
	std::mt19937 random(99);
	std::uniform_int_distribution<int> noise(-30, 30);
	std::vector<uint8> rgb(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			// Cells are 7 by 5 pixels. Neither side matches the 8 by 8 blocks of JPEG, so edges
			// cut through blocks at shifting positions and give strong high frequencies.
			const bool light = ((x / 7) + (y / 5)) % 2 == 0;
			for (int c = 0; c < 3; c++) {
				const int base = light ? 230 - 40 * c : 20 + 30 * c;
				// Clamped before the cast because noise can leave the byte range: 230 + 30 is 260,
				// which would wrap to 4, and 20 - 30 is negative.
				rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] =
					uint8(std::clamp(base + noise(random), 0, 255));
			}
		}
	}
	return rgb;
}

// The one entry at quality 90 is exempt from the check for large coefficients, since coarser
// quantization may leave none.
const Coding kCodings[] = {
	{{"4:2:0 baseline", 2, 2, false, false}, 100},
	{{"4:2:2 progressive", 2, 1, true, false}, 100},
	{{"4:2:0 progressive", 2, 2, true, false}, 90},
	{{"4:4:4 baseline", 1, 1, false, false}, 100},
	{{"grey progressive", 1, 1, true, true}, 100},
};

// Both stores come from one file and differ only in the storage asked for, so a mismatch points to
// how coefficients are kept and not to the encoder.
TEST(CoefficientStore, CompactBlocksHoldEveryCoefficient)
{
	StartVips();
	TempFolder folder;
	// Neither side is a multiple of 8 (333 is 41 * 8 + 5, 219 is 27 * 8 + 3), so the last column
	// and row of blocks are only partly covered by the picture.
	const int width = 333, height = 219;
	const std::vector<uint8> rgb = Busy(width, height);
	for (const Coding& coding : kCodings) {
		SCOPED_TRACE(coding.name);
		const std::string path = folder.File("store.jpg");
		WriteJpeg(path, rgb, width, height, coding, coding.quality);
		std::unique_ptr<JpegCoefficients> compact, wide;
		ASSERT_EQ(JpegCoefficients::Read(path.c_str(), kNoLimit, 0, &compact), B_OK);
		ASSERT_EQ(JpegCoefficients::Read(path.c_str(), kNoLimit, kNoLimit, &wide), B_OK);
		ASSERT_EQ(compact->Components().size(), wide->Components().size());
		int large = 0, different = 0;
		for (size_t c = 0; c < wide->Components().size(); c++) {
			const JpegCoefficients::Component& a = compact->Components()[c];
			const JpegCoefficients::Component& b = wide->Components()[c];
			ASSERT_EQ(a.widthInBlocks, b.widthInBlocks);
			ASSERT_EQ(a.heightInBlocks, b.heightInBlocks);
			for (int32 row = 0; row < b.heightInBlocks; row++) {
				for (int32 column = 0; column < b.widthInBlocks; column++) {
					int16 x[64], y[64];
					// Load gives 16-bit values from either storage, so the comparison needs no
					// knowledge of the layout behind it.
					a.Load(row, column, x);
					b.Load(row, column, y);
					for (int k = 0; k < 64; k++) {
						different += x[k] != y[k];
						// Index 0, the block's DC term, is left out. Of the others, 128 counts as
						// large and 127 does not.
						large += k > 0 && std::abs(y[k]) > 127;
					}
				}
			}
		}
		EXPECT_EQ(different, 0);
		// The picture is busy enough for coefficients to be kept aside.
		if (coding.quality == 100) {
			// Without this the equality above could hold on a picture that never needed more than
			// 8 bits.
			EXPECT_GT(large, 0);
		}
	}
}

TEST(CoefficientStore, PixelsFromCompactBlocksAreTheSame)
{
	StartVips();
	TempFolder folder;
	const int width = 333, height = 219;
	const std::vector<uint8> rgb = Busy(width, height);
	for (const Coding& coding : kCodings) {
		SCOPED_TRACE(coding.name);
		const std::string path = folder.File("pixels.jpg");
		WriteJpeg(path, rgb, width, height, coding, coding.quality);
		std::unique_ptr<JpegCoefficients> compact, wide;
		ASSERT_EQ(JpegCoefficients::Read(path.c_str(), kNoLimit, 0, &compact), B_OK);
		ASSERT_EQ(JpegCoefficients::Read(path.c_str(), kNoLimit, kNoLimit, &wide), B_OK);
		// Has to be asked before the moves below hand the stores over.
		ASSERT_TRUE(compact->MakesPixels());
		BPrivate::JpegPixels fromCompact(std::move(compact), 6);
		BPrivate::JpegPixels fromWide(std::move(wide), 6);
		// BRect edges are inclusive, hence the - 1: a picture 333 wide spans 0 to 332.
		BBitmap a(BRect(0, 0, fromWide.Width() - 1, fromWide.Height() - 1), B_RGB32);
		BBitmap b(a.Bounds(), B_RGB32);
		ASSERT_EQ(fromCompact.MakePixels(static_cast<uint8*>(a.Bits()), a.BytesPerRow()), B_OK);
		ASSERT_EQ(fromWide.MakePixels(static_cast<uint8*>(b.Bits()), b.BytesPerRow()), B_OK);
		// No tolerance is allowed: equal coefficients put through the same arithmetic must give
		// equal bytes.
		EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), size_t(a.BitsLength())), 0);
		for (int32 scale : {2, 4, 8}) {
			std::shared_ptr<const BPrivate::ReducedPixels> x = fromCompact.Reduced(scale);
			std::shared_ptr<const BPrivate::ReducedPixels> y = fromWide.Reduced(scale);
			ASSERT_NE(x, nullptr);
			ASSERT_NE(y, nullptr);
			ASSERT_EQ(x->width, y->width);
			EXPECT_EQ(std::memcmp(x->pixels, y->pixels, size_t(y->bytesPerRow) * size_t(y->height)),
				0) << "at 1/" << scale;
		}
	}
}

// libjpeg's own reading of a file's coefficients, for comparing; false when the file cannot be
// opened. A libjpeg error ends the test program, as libjpeg's default handler does.
bool PlainCoefficients(const std::string& path, std::vector<std::vector<int16>>* components)
{
	std::FILE* file = std::fopen(path.c_str(), "rb");
	if (file == nullptr)
		return false;
	jpeg_decompress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	// Silences warnings and trace messages only. Fatal errors go through error_exit, which keeps
	// its default.
	errors.emit_message = [](j_common_ptr, int) {};
	jpeg_create_decompress(&info);
	jpeg_stdio_src(&info, file);
	jpeg_read_header(&info, TRUE);
	// Reads all scans to the end of the file and returns one virtual array per component. The
	// arrays belong to info's memory manager, so their contents must be copied out before info is
	// destroyed.
	jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
	components->assign(size_t(info.num_components), {});
	for (int c = 0; c < info.num_components; c++) {
		const jpeg_component_info& component = info.comp_info[c];
		// These counts leave out the padding blocks that libjpeg may add to fill the last MCU.
		for (JDIMENSION row = 0; row < component.height_in_blocks; row++) {
			// Maps a single block row for reading (FALSE means it will not be written), so the row
			// is found at blocks[0].
			JBLOCKARRAY blocks = info.mem->access_virt_barray(
				reinterpret_cast<j_common_ptr>(&info), arrays[c], row, 1, FALSE);
			for (JDIMENSION column = 0; column < component.width_in_blocks; column++)
				(*components)[size_t(c)].insert((*components)[size_t(c)].end(),
					blocks[0][column], blocks[0][column] + 64);
		}
	}
	jpeg_destroy_decompress(&info);
	std::fclose(file);
	return true;
}

// A large progressive photo has its colour scans read on threads of their own into the same
// store: what comes out is libjpeg's own reading, block for block, compact and wide.
TEST(CoefficientStore, ALargeProgressivePictureReadInPartsIsLibjpegsReading)
{
	StartVips();
	TempFolder folder;
	const int width = 2400, height = 1600;
	const std::vector<uint8> rgb = Busy(width, height);
	for (const Coding& coding : {Coding{{"4:2:0 progressive", 2, 2, true, false}, 100},
			 Coding{{"4:4:4 progressive", 1, 1, true, false}, 95}}) {
		SCOPED_TRACE(coding.name);
		const std::string path = folder.File("large.jpg");
		WriteJpeg(path, rgb, width, height, coding, coding.quality);
		// 512 << 10 is 524288 bytes. A smaller file stops the test here, so it cannot pass without
		// having covered the reading in parts.
		ASSERT_GE(ReadFile(path).size(), size_t(512) << 10) << "too small to be read in parts";
		std::vector<std::vector<int16>> plain;
		ASSERT_TRUE(PlainCoefficients(path, &plain));
		for (size_t compactAbove : {size_t(0), kNoLimit}) {
			std::unique_ptr<JpegCoefficients> read;
			ASSERT_EQ(JpegCoefficients::Read(path.c_str(), kNoLimit, compactAbove, &read), B_OK);
			ASSERT_EQ(read->Components().size(), plain.size());
			EXPECT_TRUE(read->MakesPixels());
			int different = 0;
			for (size_t c = 0; c < plain.size(); c++) {
				const JpegCoefficients::Component& component = read->Components()[c];
				// Runs on through the whole component in the order PlainCoefficients appended it:
				// rows, then columns, then 64 values. With 300 blocks to a row, as 2400 pixels of
				// full-resolution luma give, row 1 starts at 300 * 64 = 19200.
				size_t at = 0;
				for (int32 row = 0; row < component.heightInBlocks; row++) {
					for (int32 column = 0; column < component.widthInBlocks; column++) {
						int16 block[64];
						component.Load(row, column, block);
						for (int k = 0; k < 64; k++)
							different += block[k] != plain[c][at++];
					}
				}
			}
			EXPECT_EQ(different, 0) << (compactAbove == 0 ? "compact" : "wide");
		}
		// Cut short anywhere, it fails as a whole.
		const std::vector<char> bytes = ReadFile(path);
		// Cuts at one to four fifths of the file, so neither an empty nor a complete file is
		// tried.
		for (int i = 1; i < 5; i++) {
			const std::string cut = folder.File("large-cut.jpg");
			WriteFile(cut, std::vector<char>(bytes.begin(),
				bytes.begin() + std::ptrdiff_t(bytes.size() * size_t(i) / 5)));
			std::unique_ptr<JpegCoefficients> read;
			EXPECT_EQ(JpegCoefficients::Read(cut.c_str(), kNoLimit, 0, &read), B_ILLEGAL_DATA);
		}
	}
}

// Cut short, a file fails the same way however its coefficients are kept.
TEST(CoefficientStore, ACutFileFailsCompactToo)
{
	StartVips();
	TempFolder folder;
	const std::vector<uint8> rgb = Busy(200, 150);
	// One baseline and one progressive coding.
	for (const Coding& coding : {kCodings[0], kCodings[1]}) {
		SCOPED_TRACE(coding.name);
		const std::string source = folder.File("source.jpg");
		WriteJpeg(source, rgb, 200, 150, coding, coding.quality);
		const std::vector<char> bytes = ReadFile(source);
		for (int i = 1; i < 10; i++) {
			// Multiplying before dividing matters in integers: for 1000 bytes and i = 3 this keeps
			// 300, whereas i / 10 alone would be 0.
			std::vector<char> cut(bytes.begin(),
				bytes.begin() + std::ptrdiff_t(bytes.size() * size_t(i) / 10));
			const std::string path = folder.File("cut.jpg");
			WriteFile(path, cut);
			std::unique_ptr<JpegCoefficients> compact;
			EXPECT_EQ(JpegCoefficients::Read(path.c_str(), kNoLimit, 0, &compact), B_ILLEGAL_DATA)
				<< "cut to " << cut.size() << " of " << bytes.size();
			// A failed read must leave the caller's pointer null and not hand out a partly filled
			// store.
			EXPECT_EQ(compact, nullptr);
		}
	}
}

}  // namespace
