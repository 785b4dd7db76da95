// JPEG pictures read as far as their coefficients: GetBitmap has already failed for a damaged
// file; the pixels are made when needed, whole or at the size the picture is drawn at, and look
// as libjpeg's own decoding of the whole picture would.
#include "JpegWriter.h"
#include "TestPictures.h"

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <JpegCoefficients.h>
#include <JpegHeader.h>
#include <JpegPixels.h>
#include <Painter.h>
#include <ReadScale.h>
#include <TranslationUtils.h>
#include <View.h>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace test_pictures;

// Something like a photo: smooth light, fine texture, noise and a few hard edges, in colour.
std::vector<uint8> PhotoLike(int width, int height, uint32 seed)
{
	std::mt19937 random(seed);
	std::normal_distribution<double> noise(0, 6);
	std::vector<uint8> rgb(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const double u = double(x) / width, v = double(y) / height;
			double r = 60 + 150 * u + 20 * std::sin(x * 0.31) * std::cos(y * 0.17);
			double g = 90 + 100 * v + 25 * std::sin((x + 2 * y) * 0.09);
			double b = 200 - 120 * u * v + 15 * std::cos(x * 0.7 + y * 0.05);
			if ((x / 37 + y / 29) % 5 == 0) {
				r = 240;
				g *= 0.3;
			}
			if (std::hypot(x - width * 0.7, y - height * 0.4) < height * 0.2)
				b = 30;
			uint8* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
			p[0] = uint8(std::clamp(r + noise(random), 0.0, 255.0));
			p[1] = uint8(std::clamp(g + noise(random), 0.0, 255.0));
			p[2] = uint8(std::clamp(b + noise(random), 0.0, 255.0));
		}
	}
	return rgb;
}

// The whole picture as libvips decodes it (the kit's way for every other picture), in a plain
// bitmap.
std::unique_ptr<BBitmap> WholeDecode(const std::string& path)
{
	VipsImage* loaded = nullptr;
	if (vips_jpegload(path.c_str(), &loaded, nullptr) != 0)
		return nullptr;
	Image image(loaded);
	size_t length = 0;
	uint8* pixels = static_cast<uint8*>(vips_image_write_to_memory(image.get(), &length));
	const int width = vips_image_get_width(image.get());
	const int height = vips_image_get_height(image.get());
	const int bands = vips_image_get_bands(image.get());
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const uint8* in = pixels + (size_t(y) * size_t(width) + size_t(x)) * size_t(bands);
			uint8* out = bits + size_t(y) * size_t(bitmap->BytesPerRow()) + size_t(x) * 4;
			out[0] = in[bands == 1 ? 0 : 2];
			out[1] = in[bands == 1 ? 0 : 1];
			out[2] = in[0];
			out[3] = 255;
		}
	}
	g_free(pixels);
	return bitmap;
}

// The picture drawn over a whole frame of width x height, as the rendering loop draws it.
std::unique_ptr<BBitmap> Drawn(const BBitmap& picture, int width, int height)
{
	return DrawnFrame(width, height,
		[&](BView* view) { view->DrawBitmap(&picture, view->Bounds()); });
}

const JpegCoding kCodings[] = {
	{"4:4:4", 1, 1, false, false},
	{"4:2:2", 2, 1, false, false},
	{"4:2:0", 2, 2, false, false},
	{"4:2:0 progressive", 2, 2, true, false},
	{"4:2:2 progressive", 2, 1, true, false},
	{"grey", 1, 1, false, true},
};

// The picture's size is not a whole number of blocks, so edges and padding are covered too.
constexpr int kWidth = 501;
constexpr int kHeight = 379;

// Made whole from the coefficients, the picture is libjpeg's own decoding, to a step of rounding.
TEST(DeferredJpeg, TheWholePictureIsLibjpegsWithinRounding)
{
	StartVips();
	TempFolder folder;
	const std::vector<uint8> rgb = PhotoLike(kWidth, kHeight, 7);
	// At quality 100 the hard edges have coefficients too large for 8 bits, which the store
	// keeps aside.
	for (const auto& [coding, quality] : {std::pair{kCodings[0], 90}, {kCodings[1], 90},
			 {kCodings[2], 90}, {kCodings[3], 90}, {kCodings[4], 90}, {kCodings[5], 90},
			 {kCodings[2], 100}, {kCodings[3], 100}}) {
		SCOPED_TRACE(std::string(coding.name) + " at quality " + std::to_string(quality));
		const std::string path = folder.File("whole.jpg");
		WriteJpeg(path, rgb, kWidth, kHeight, coding, quality);
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(picture, nullptr);
		EXPECT_NE(BPrivate::DeferredPixels::Pending(picture.get()), nullptr)
			<< "not read as coefficients";
		const std::unique_ptr<BBitmap> whole = WholeDecode(path);
		ASSERT_NE(whole, nullptr);
		const Difference d = Compare(*picture, *whole);
		EXPECT_LE(d.largest, 3);
		EXPECT_LT(d.mean, 0.1);
		EXPECT_EQ(BPrivate::DeferredPixels::Pending(picture.get()), nullptr)
			<< "Bits() left the pixels to be made";
	}
}

// Every coding at every reduction (and none): drawn into a frame as the rendering loop draws,
// the picture looks as the whole decoded picture drawn there, and a picture drawn at half its
// size or less has never been made whole.
TEST(DeferredJpeg, DrawnSmallItLooksAsTheWholePictureDrawn)
{
	StartVips();
	TempFolder folder;
	const std::vector<uint8> rgb = PhotoLike(kWidth, kHeight, 11);
	struct Frame {
		int width, height;
		int scale;  // the reduction it is drawn from
	} const frames[] = {
		{240, 180, 2}, {120, 90, 4}, {60, 40, 8}, {30, 20, 8}, {400, 300, 1}, {700, 500, 1},
		{200, 189, 2},  // the other way round: height decides
	};
	for (const JpegCoding& coding : kCodings) {
		const std::string path = folder.File("drawn.jpg");
		WriteJpeg(path, rgb, kWidth, kHeight, coding);
		const std::unique_ptr<BBitmap> whole = WholeDecode(path);
		ASSERT_NE(whole, nullptr);
		for (const Frame& frame : frames) {
			SCOPED_TRACE(std::string(coding.name) + " into " + std::to_string(frame.width) + "x"
				+ std::to_string(frame.height));
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
			ASSERT_NE(picture, nullptr);
			const std::unique_ptr<BBitmap> ours = Drawn(*picture, frame.width, frame.height);
			EXPECT_EQ(BPrivate::DeferredPixels::Pending(picture.get()) != nullptr, frame.scale > 1)
				<< "made whole: " << (frame.scale == 1);
			const std::unique_ptr<BBitmap> theirs = Drawn(*whole, frame.width, frame.height);
			const Difference d = Compare(*ours, *theirs);
			// Filtering the whole picture down and transforming only its low frequencies agree
			// to two or three levels on average on this harsh picture (an eighth barely larger
			// than the frame differs most), a real photo to well under one; a misplaced block,
			// component or row is tens off.
			EXPECT_LT(d.mean, frame.scale == 1 ? 0.1 : 3.0);
			EXPECT_LE(d.largest, frame.scale == 1 ? 4 : 48);
		}
	}
}

// A picture that holds a reduction is drawn smaller from it, never from a coarser one; one that
// holds none, or only a coarser one, makes the one the draw asks for.
TEST(DeferredJpeg, DrawnSmallerAgainItIsDrawnFromTheReductionItHolds)
{
	StartVips();
	TempFolder folder;
	const std::string path = folder.File("again.jpg");
	WriteJpeg(path, PhotoLike(kWidth, kHeight, 3), kWidth, kHeight, kCodings[2]);
	const std::unique_ptr<BBitmap> whole = WholeDecode(path);
	ASSERT_NE(whole, nullptr);
	struct Case {
		int firstWidth, firstHeight;  // drawn first into this, then into 30 x 20
		int held;  // the reduction held after both
	} const cases[] = {{0, 0, 8}, {240, 180, 2}, {120, 90, 4}, {60, 40, 8}};
	for (const Case& c : cases) {
		SCOPED_TRACE("drawn first into " + std::to_string(c.firstWidth));
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(picture, nullptr);
		if (c.firstWidth > 0)
			Drawn(*picture, c.firstWidth, c.firstHeight);
		const std::unique_ptr<BBitmap> ours = Drawn(*picture, 30, 20);
		const std::shared_ptr<BPrivate::DeferredPixels> pending =
			BPrivate::DeferredPixels::Pending(picture.get());
		ASSERT_NE(pending, nullptr);
		EXPECT_EQ(pending->ReducedFor(8)->scale, c.held);
		const Difference d = Compare(*ours, *Drawn(*whole, 30, 20));
		EXPECT_LT(d.mean, 3.0);
		EXPECT_LE(d.largest, 48);
	}
	// Held at an eighth, drawn at a half: made at a half.
	std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(picture, nullptr);
	Drawn(*picture, 60, 40);
	const std::unique_ptr<BBitmap> ours = Drawn(*picture, 240, 180);
	const std::shared_ptr<BPrivate::DeferredPixels> pending =
		BPrivate::DeferredPixels::Pending(picture.get());
	ASSERT_NE(pending, nullptr);
	EXPECT_EQ(pending->ReducedFor(2)->scale, 2);
	EXPECT_LT(Compare(*ours, *Drawn(*whole, 240, 180)).mean, 3.0);
}

// An EXIF orientation turns the picture however small it is drawn.
TEST(DeferredJpeg, AnOrientedPictureDrawnSmallIsUpright)
{
	StartVips();
	TempFolder folder;
	const std::vector<uint8> rgb = PhotoLike(kWidth, kHeight, 3);
	Image image = FromPixels(rgb, kWidth, kHeight, 3, VIPS_INTERPRETATION_sRGB);
	for (int orientation : {3, 6, 8}) {
		SCOPED_TRACE(orientation);
		VipsImage* tagged = nullptr;
		ASSERT_EQ(vips_copy(image.get(), &tagged, nullptr), 0);
		Image taggedImage(tagged);
		vips_image_set_int(taggedImage.get(), VIPS_META_ORIENTATION, orientation);
		const std::string path = folder.File("oriented" + std::to_string(orientation) + ".jpg");
		Save(taggedImage.get(), path + "[Q=90]");

		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(picture, nullptr);
		ASSERT_NE(BPrivate::DeferredPixels::Pending(picture.get()), nullptr);
		const bool swapped = orientation >= 5;
		EXPECT_EQ(picture->PixelWidth(), swapped ? kHeight : kWidth);
		// The whole picture, turned the same way by the kit's other path: libvips decodes, the
		// bitmap is made from the coefficients and read whole.
		std::unique_ptr<BBitmap> whole(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(whole, nullptr);
		ASSERT_NE(whole->Bits(), nullptr);
		const int width = picture->PixelWidth() / 3, height = picture->PixelHeight() / 3;
		const Difference d = Compare(*Drawn(*picture, width, height), *Drawn(*whole, width, height));
		EXPECT_NE(BPrivate::DeferredPixels::Pending(picture.get()), nullptr);
		// Half a reduced pixel off (the partial blocks on the wrong side) is several levels.
		EXPECT_LT(d.mean, 2.0);
	}
}

// Reading the pixels in any way makes them whole first, once, also from several threads at once,
// and a partial import keeps the rest of the picture.
TEST(DeferredJpeg, AnyReadOfThePixelsMakesThemWhole)
{
	StartVips();
	TempFolder folder;
	const std::vector<uint8> rgb = PhotoLike(kWidth, kHeight, 5);
	const std::string path = folder.File("read.jpg");
	WriteJpeg(path, rgb, kWidth, kHeight, kCodings[2]);
	const std::unique_ptr<BBitmap> whole = WholeDecode(path);

	std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(picture, nullptr);
	std::vector<std::thread> readers;
	std::vector<void*> seen(4);
	for (size_t i = 0; i < seen.size(); i++)
		readers.emplace_back([&, i] { seen[i] = picture->Bits(); });
	for (std::thread& reader : readers)
		reader.join();
	for (void* bits : seen)
		EXPECT_EQ(bits, seen[0]);
	EXPECT_LE(Compare(*picture, *whole).largest, 3);

	std::unique_ptr<BBitmap> imported(BTranslationUtils::GetBitmap(path.c_str()));
	ASSERT_NE(imported, nullptr);
	const std::vector<uint32> white(size_t(imported->BytesPerRow() / 4), 0xffffffffu);
	ASSERT_EQ(imported->ImportBits(white.data(), imported->BytesPerRow(), imported->BytesPerRow(),
		0, B_RGB32), B_OK);
	const uint32* bits = static_cast<const uint32*>(imported->Bits());
	EXPECT_EQ(bits[0], 0xffffffffu);
	// Below the imported row, the picture.
	const uint32* row = bits + imported->BytesPerRow() / 4 * 200;
	const uint32* expected =
		static_cast<const uint32*>(whole->Bits()) + whole->BytesPerRow() / 4 * 200;
	int far = 0;
	for (int x = 0; x < kWidth; x++) {
		for (int shift = 0; shift < 24; shift += 8) {
			if (std::abs(int((row[x] >> shift) & 0xff) - int((expected[x] >> shift) & 0xff)) > 3)
				far++;
		}
	}
	EXPECT_EQ(far, 0);
}

// libjpeg reading a file whole on its own: whether it cannot (an error on the way to the file's
// end, or the file ending before the picture does). Damage it decodes past with a warning reads,
// as it always has.
struct Oracle {
	jpeg_error_mgr pub;
	std::jmp_buf jump;
	bool cut = false;
};

[[noreturn]] void OracleFail(j_common_ptr info)
{
	std::longjmp(reinterpret_cast<Oracle*>(info->err)->jump, 1);
}

void OracleMessage(j_common_ptr info, int level)
{
	if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
		reinterpret_cast<Oracle*>(info->err)->cut = true;
}

void OracleQuiet(j_common_ptr)
{
}

bool LibjpegCannotReadIt(const std::string& path)
{
	std::FILE* file = std::fopen(path.c_str(), "rb");
	if (file == nullptr)
		return true;
	jpeg_decompress_struct info;
	Oracle oracle;
	info.err = jpeg_std_error(&oracle.pub);
	oracle.pub.error_exit = OracleFail;
	oracle.pub.emit_message = OracleMessage;
	oracle.pub.output_message = OracleQuiet;
	std::vector<JSAMPLE>* row = new std::vector<JSAMPLE>;
	bool damaged = true;
	if (setjmp(oracle.jump) == 0) {
		jpeg_create_decompress(&info);
		jpeg_stdio_src(&info, file);
		jpeg_read_header(&info, TRUE);
		jpeg_start_decompress(&info);
		row->resize(size_t(info.output_width) * size_t(info.output_components));
		while (info.output_scanline < info.output_height) {
			JSAMPROW rows[1] = {row->data()};
			jpeg_read_scanlines(&info, rows, 1);
		}
		jpeg_finish_decompress(&info);
		damaged = oracle.cut;
	}
	jpeg_destroy_decompress(&info);
	delete row;
	std::fclose(file);
	return damaged;
}

// The offset of the first byte of entropy-coded data: after the first scan's header.
size_t FirstScanData(const std::vector<char>& bytes)
{
	for (size_t i = 2; i + 3 < bytes.size(); i++) {
		if (uint8(bytes[i]) == 0xff && uint8(bytes[i + 1]) == 0xda)
			return i + 2 + ((size_t(uint8(bytes[i + 2])) << 8) | uint8(bytes[i + 3]));
	}
	return bytes.size();
}

// Pictures cut short anywhere, and pictures whose coded data has bits flipped: GetBitmap gives
// NULL exactly when libjpeg, reading the file to its end, cannot read it; so no such picture can
// reach a frame by failing only when it is drawn, and no readable one is refused.
TEST(DeferredJpeg, GetBitmapRefusesExactlyWhatLibjpegCannotRead)
{
	StartVips();
	TempFolder folder;
	const std::vector<uint8> rgb = PhotoLike(256, 192, 13);
	std::mt19937 random(20261223);
	int refused = 0, loaded = 0;
	StderrCapture capture;
	for (const JpegCoding& coding : {kCodings[2], kCodings[3]}) {
		SCOPED_TRACE(coding.name);
		const std::string source = folder.File("source.jpg");
		WriteJpeg(source, rgb, 256, 192, coding);
		const std::vector<char> original = ReadFile(source);
		const size_t data = FirstScanData(original);
		ASSERT_LT(data, original.size());
		for (int i = 0; i < 60; i++) {
			std::vector<char> bytes = original;
			if (i < 20) {
				// Cut anywhere from the first scan to the last byte.
				bytes.resize(data + (original.size() - data) * size_t(i) / 20);
			} else {
				std::uniform_int_distribution<size_t> where(data, original.size() - 3);
				for (int k = 0; k < 1 + i % 4; k++)
					bytes[where(random)] ^= char(1 << (random() % 8));
			}
			const std::string path = folder.File("variant" + std::to_string(i) + ".jpg");
			WriteFile(path, bytes);
			const bool damaged = LibjpegCannotReadIt(path);
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(path.c_str()));
			EXPECT_EQ(picture == nullptr, damaged) << "variant " << i;
			if (i < 20) {
				EXPECT_EQ(picture, nullptr)
					<< "cut at " << bytes.size() << " of " << original.size();
			}
			if (picture != nullptr) {
				loaded++;
				// What was read draws without failing, small and whole.
				EXPECT_NE(Drawn(*picture, 64, 48), nullptr);
				EXPECT_NE(picture->Bits(), nullptr);
			} else {
				refused++;
			}
		}
	}
	EXPECT_EQ(capture.Finish(), "");
	EXPECT_GE(refused, 40);
	EXPECT_GT(loaded, 0);
}

TEST(DeferredJpeg, TheReductionIsTheSmallestThatStillCoversTheDestination)
{
	struct Case {
		double srcWidth, srcHeight, dstWidth, dstHeight;
		int32 scale;
	} const cases[] = {
		{5640, 3172, 768, 576, 4},
		{3840, 2160, 768, 576, 2},
		{1920, 1080, 768, 576, 1},
		{1536, 1152, 768, 576, 2},
		{1535, 1152, 768, 576, 1},
		{6144, 4608, 768, 576, 8},
		{64, 48, 8, 6, 8},
		{64, 48, 64, 48, 1},
		{64, 48, 0, 10, 1},
		{64, 48, 10, -3, 1},
		{64, 48, std::nan(""), 10, 1},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(BPrivate::DeferredPixels::ScaleFor(c.srcWidth, c.srcHeight, c.dstWidth,
				  c.dstHeight), c.scale)
			<< c.srcWidth << "x" << c.srcHeight << " into " << c.dstWidth << "x" << c.dstHeight;
	}
}

// The scale a reading of pictures is made for, whatever their size.
int32 ScaleIs(int32, int32, void* scale)
{
	return *static_cast<const int32*>(scale);
}

// The same pixels, row by row.
bool SameRows(const BPrivate::PicturePixels& a, const BPrivate::PicturePixels& b)
{
	if (a.width != b.width || a.height != b.height)
		return false;
	for (int32 y = 0; y < a.height; y++) {
		if (std::memcmp(reinterpret_cast<const uint8*>(a.pixels) + size_t(y) * a.bytesPerRow,
				reinterpret_cast<const uint8*>(b.pixels) + size_t(y) * b.bytesPerRow,
				size_t(a.width) * 4) != 0)
			return false;
	}
	return true;
}

bool SamePixels(const BPrivate::ReducedPixels& a, const BPrivate::ReducedPixels& b)
{
	return a.offsetX == b.offsetX && a.offsetY == b.offsetY && SameRows(a, b);
}

// Read for pixels at a half, a quarter or an eighth of its size, a large JPEG keeps only the
// frequencies those need: at that size and smaller its pixels are exactly those of the picture
// read whole (progressive refinements included), in less memory; finer ones are refused.
TEST(DeferredJpeg, ReadForSmallPixelsItKeepsOnlyWhatTheyNeedAndIsTheSame)
{
	StartVips();
	TempFolder folder;
	// Large enough to be kept compact; not a whole number of blocks.
	constexpr int kLargeWidth = 1203, kLargeHeight = 901;
	const std::vector<uint8> rgb = PhotoLike(kLargeWidth, kLargeHeight, 11);
	std::vector<std::string> paths;
	const JpegCoding codings[] = {
		{"4:2:0", 2, 2, false, false},
		{"4:2:2 progressive", 2, 1, true, false},
		{"4:4:4 progressive", 1, 1, true, false},
	};
	for (const JpegCoding& coding : codings) {
		paths.push_back(folder.File(std::string("coarse ") + coding.name + ".jpg"));
		WriteJpeg(paths.back(), rgb, kLargeWidth, kLargeHeight, coding, 97);
	}
	// Turned a quarter: its stored directions are the other way round.
	{
		Image image = FromPixels(rgb, kLargeWidth, kLargeHeight, 3, VIPS_INTERPRETATION_sRGB);
		VipsImage* tagged = nullptr;
		ASSERT_EQ(vips_copy(image.get(), &tagged, nullptr), 0);
		Image taggedImage(tagged);
		vips_image_set_int(taggedImage.get(), VIPS_META_ORIENTATION, 6);
		paths.push_back(folder.File("coarse turned.jpg"));
		Save(taggedImage.get(), paths.back() + "[Q=95,interlace=true]");
	}
	for (const std::string& path : paths) {
		for (int32 scale : {2, 4, 8}) {
			SCOPED_TRACE(path + ", scale " + std::to_string(scale));
			std::unique_ptr<BBitmap> whole(BTranslationUtils::GetBitmap(path.c_str()));
			std::unique_ptr<BBitmap> coarse;
			{
				BPrivate::ReadScale reading(ScaleIs, &scale);
				coarse.reset(BTranslationUtils::GetBitmap(path.c_str()));
			}
			ASSERT_NE(whole, nullptr);
			ASSERT_NE(coarse, nullptr);
			const std::shared_ptr<BPrivate::DeferredPixels> wholeSource
				= BPrivate::DeferredPixels::Pending(whole.get());
			const std::shared_ptr<BPrivate::DeferredPixels> coarseSource
				= BPrivate::DeferredPixels::Pending(coarse.get());
			ASSERT_NE(wholeSource, nullptr);
			ASSERT_NE(coarseSource, nullptr);
			const auto* wholeJpeg = dynamic_cast<const BPrivate::JpegPixels*>(wholeSource.get());
			const auto* coarseJpeg
				= dynamic_cast<const BPrivate::JpegPixels*>(coarseSource.get());
			ASSERT_NE(coarseJpeg, nullptr);
			EXPECT_EQ(coarseJpeg->FinestScale(), scale);
			EXPECT_LT(coarseJpeg->Bytes(), wholeJpeg->Bytes());
			for (int32 at = scale; at <= 8; at *= 2) {
				const auto expected = wholeSource->Reduced(at);
				const auto made = coarseSource->Reduced(at);
				ASSERT_NE(expected, nullptr);
				ASSERT_NE(made, nullptr) << "at " << at;
				EXPECT_TRUE(SamePixels(*made, *expected)) << "at " << at;
			}
			if (scale > 2) {
				EXPECT_EQ(coarseSource->Reduced(scale / 2), nullptr);
			}
			std::vector<uint8> bits(size_t(coarse->BytesPerRow()) * size_t(coarse->PixelHeight()));
			EXPECT_EQ(coarseSource->MakePixels(bits.data(), coarse->BytesPerRow()),
				B_NOT_ALLOWED);
		}
	}
	// Without a reading's scale, nothing is left out.
	std::unique_ptr<BBitmap> plain(BTranslationUtils::GetBitmap(paths.front().c_str()));
	const auto* plainJpeg = dynamic_cast<const BPrivate::JpegPixels*>(
		BPrivate::DeferredPixels::Pending(plain.get()).get());
	ASSERT_NE(plainJpeg, nullptr);
	EXPECT_EQ(plainJpeg->FinestScale(), 1);
}

// What a reading's coefficients are guessed to take from the header alone is what they take, to
// within a factor of two, for every coding, quality and scale: a reader reserving that much
// neither holds far more than it needs nor runs far over its budget.
TEST(DeferredJpeg, TheMemoryGuessedFromTheHeaderIsNearWhatTheReadingTakes)
{
	StartVips();
	TempFolder folder;
	constexpr int kLargeWidth = 1203, kLargeHeight = 901;
	const std::vector<uint8> rgb = PhotoLike(kLargeWidth, kLargeHeight, 5);
	const JpegCoding codings[] = {
		{"4:2:0", 2, 2, false, false},
		{"4:2:2 progressive", 2, 1, true, false},
		{"4:4:4 progressive", 1, 1, true, false},
		{"grey", 1, 1, false, true},
	};
	for (const JpegCoding& coding : codings) {
		for (int quality : {75, 95}) {
			const std::string path = folder.File(std::string("guess ").append(coding.name)
				.append(" ").append(std::to_string(quality)).append(".jpg"));
			WriteJpeg(path, rgb, kLargeWidth, kLargeHeight, coding, quality);
			BPrivate::JpegHeader header;
			ASSERT_EQ(header.Read(path.c_str()), B_OK);
			EXPECT_EQ(header.progressive, coding.progressive);
			EXPECT_EQ(header.components, coding.grey ? 1 : 3);
			for (int32 scale : {1, 2, 4, 8}) {
				SCOPED_TRACE(path + ", scale " + std::to_string(scale));
				std::unique_ptr<BBitmap> picture;
				{
					BPrivate::ReadScale reading(ScaleIs, &scale);
					picture.reset(BTranslationUtils::GetBitmap(path.c_str()));
				}
				ASSERT_NE(picture, nullptr);
				const auto* jpeg = dynamic_cast<const BPrivate::JpegPixels*>(
					BPrivate::DeferredPixels::Pending(picture.get()).get());
				ASSERT_NE(jpeg, nullptr);
				const double taken = double(jpeg->Bytes());
				const double guessed = double(BPrivate::JpegCoefficients::ExpectedBytes(header,
					std::filesystem::file_size(path), scale));
				EXPECT_GE(guessed, taken / 2) << guessed << " guessed, " << taken << " taken";
				EXPECT_LE(guessed, taken * 2) << guessed << " guessed, " << taken << " taken";
			}
		}
	}
}

// Drawn ahead, a picture upright as stored is made a band of rows at a time, never all of it at
// once: the drawing is byte for byte the one from all of it, at every scale, for a part with
// fractional edges, and where the picture grows one way and shrinks the other. A turned picture
// is drawn from all of it.
TEST(DeferredJpeg, DrawnAheadABandAtATimeItIsTheDrawingFromAllOfIt)
{
	StartVips();
	TempFolder folder;
	struct Target {
		BRect src;  // empty: the whole picture
		int32 width, height;
		int32 scale;  // the picture made at 1/scale for it
	} const targets[] = {
		{BRect(), 240, 180, 2},
		{BRect(), 31, 23, 8},
		{BRect(), 97, 700, 1},  // narrower, taller: whole pixels, many bands
		{BRect(10.5, 20.25, 400.75, 350.5), 200, 400, 1},
		{BRect(0, 3, 500, 370), 120, 90, 4},
	};
	for (const JpegCoding& coding : {kCodings[0], kCodings[2], kCodings[4], kCodings[5]}) {
		SCOPED_TRACE(coding.name);
		const std::string path = folder.File(std::string("bands ") + coding.name + ".jpg");
		WriteJpeg(path, PhotoLike(kWidth, kHeight, 5), kWidth, kHeight, coding);
		for (const Target& t : targets) {
			SCOPED_TRACE(std::to_string(t.width) + " x " + std::to_string(t.height));
			std::unique_ptr<BBitmap> ahead(BTranslationUtils::GetBitmap(path.c_str()));
			std::unique_ptr<BBitmap> plain(BTranslationUtils::GetBitmap(path.c_str()));
			ASSERT_NE(ahead, nullptr);
			ASSERT_NE(plain, nullptr);
			const BRect src = t.src.IsValid() ? t.src : ahead->Bounds();
			const std::shared_ptr<BPrivate::DrawnPixels> drawn
				= Painter().DrawAhead(ahead.get(), src, t.width, t.height);
			ASSERT_NE(drawn, nullptr);
			const std::unique_ptr<BBitmap> reference = DrawnFrame(t.width, t.height,
				[&](BView* view) { view->DrawBitmap(plain.get(), src, view->Bounds()); });
			int32 largest = 0;
			for (int32 y = 0; y < t.height; y++) {
				const uint8* a = reinterpret_cast<const uint8*>(drawn->pixels)
					+ size_t(y) * size_t(drawn->bytesPerRow);
				const uint8* b = static_cast<const uint8*>(reference->Bits())
					+ size_t(y) * size_t(reference->BytesPerRow());
				for (int32 x = 0; x < t.width * 4; x++)
					largest = std::max(largest, std::abs(int32(a[x]) - int32(b[x])));
			}
			EXPECT_EQ(largest, 0);
			// What it held beside the drawing: a band, less than the picture at that scale.
			const size_t all = size_t((kWidth + t.scale - 1) / t.scale) * 4
				* size_t((kHeight + t.scale - 1) / t.scale);
			EXPECT_GT(drawn->drawnFromBytes, 0u);
			if (t.height > 128)
				EXPECT_LT(drawn->drawnFromBytes, all);
			else
				EXPECT_LE(drawn->drawnFromBytes, all);
		}
	}

	// Turned a quarter: drawn from all of it, as before.
	VipsImage* tagged = nullptr;
	Image image = FromPixels(PhotoLike(kWidth, kHeight, 5), kWidth, kHeight, 3,
		VIPS_INTERPRETATION_sRGB);
	ASSERT_EQ(vips_copy(image.get(), &tagged, nullptr), 0);
	Image taggedImage(tagged);
	vips_image_set_int(taggedImage.get(), VIPS_META_ORIENTATION, 6);
	const std::string turned = folder.File("bands turned.jpg");
	Save(taggedImage.get(), turned + "[Q=90]");
	std::unique_ptr<BBitmap> ahead(BTranslationUtils::GetBitmap(turned.c_str()));
	std::unique_ptr<BBitmap> plain(BTranslationUtils::GetBitmap(turned.c_str()));
	ASSERT_NE(ahead, nullptr);
	ASSERT_NE(plain, nullptr);
	const std::shared_ptr<BPrivate::DrawnPixels> drawn
		= Painter().DrawAhead(ahead.get(), ahead->Bounds(), 90, 600);
	ASSERT_NE(drawn, nullptr);
	EXPECT_EQ(drawn->drawnFromBytes, size_t(kWidth) * size_t(kHeight) * 4);
	const std::unique_ptr<BBitmap> reference = DrawnFrame(90, 600,
		[&](BView* view) { view->DrawBitmap(plain.get(), view->Bounds()); });
	for (int32 y = 0; y < 600; y++) {
		ASSERT_EQ(std::memcmp(reinterpret_cast<const uint8*>(drawn->pixels)
				+ size_t(y) * size_t(drawn->bytesPerRow),
			static_cast<const uint8*>(reference->Bits()) + size_t(y) * size_t(reference->BytesPerRow()),
			90 * 4), 0) << "row " << y;
	}
}

// Large enough for its coefficients to be kept compact, which is what is decoded as it is drawn.
constexpr int kStreamedWidth = 1203;
constexpr int kStreamedHeight = 907;

// The JPEG pending behind a bitmap.
BPrivate::JpegPixels* JpegOf(const BBitmap* bitmap)
{
	return dynamic_cast<BPrivate::JpegPixels*>(BPrivate::DeferredPixels::Pending(bitmap).get());
}

// Read for a drawing made a band at a time (the read-ahead's way).
std::unique_ptr<BBitmap> ReadStreaming(const std::string& path)
{
	BPrivate::ReadScale streams(nullptr, nullptr, true);
	return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(path.c_str()));
}

TEST(DeferredJpeg, DecodedAsItIsDrawnItIsTheSameDrawingHoldingLess)
{
	StartVips();
	TempFolder folder;
	struct Target {
		BRect src;  // empty: the whole picture
		int32 width, height;
		int32 heldEighths;  // the most its coefficients may hold, in eighths of all of them
	} const targets[] = {
		{BRect(), 300, 226, 6},  // from a quarter: two bands of it
		{BRect(), 640, 1000, 3},  // whole pixels, taller than the picture: eight bands
		{BRect(100.5, 300.25, 1100, 600), 400, 150, 4},  // a part: rows above and below go
	};
	for (const JpegCoding& coding : {kCodings[0], kCodings[1], kCodings[2], kCodings[5]}) {
		SCOPED_TRACE(coding.name);
		const std::string path = folder.File(std::string("streamed ") + coding.name + ".jpg");
		WriteJpeg(path, PhotoLike(kStreamedWidth, kStreamedHeight, 9), kStreamedWidth,
			kStreamedHeight, coding);
		for (const Target& t : targets) {
			SCOPED_TRACE(std::to_string(t.width) + " x " + std::to_string(t.height));
			std::unique_ptr<BBitmap> plain(BTranslationUtils::GetBitmap(path.c_str()));
			std::unique_ptr<BBitmap> streamed = ReadStreaming(path);
			ASSERT_NE(plain, nullptr);
			ASSERT_NE(streamed, nullptr);
			BPrivate::JpegPixels* jpeg = JpegOf(streamed.get());
			ASSERT_NE(jpeg, nullptr);
			// Read only as far as its first rows.
			EXPECT_TRUE(jpeg->Unfinished());
			const BRect src = t.src.IsValid() ? t.src : streamed->Bounds();
			const std::shared_ptr<BPrivate::DrawnPixels> ours
				= Painter().DrawAhead(streamed.get(), src, t.width, t.height);
			ASSERT_NE(ours, nullptr);
			EXPECT_EQ(jpeg->FinishReading(), B_OK);
			EXPECT_FALSE(jpeg->Unfinished());
			const std::shared_ptr<BPrivate::DrawnPixels> theirs
				= Painter().DrawAhead(plain.get(), src, t.width, t.height);
			ASSERT_NE(theirs, nullptr);
			EXPECT_TRUE(SameRows(*ours, *theirs));
			// The most its coefficients took, against all of them.
			EXPECT_LE(jpeg->Bytes() * 8, JpegOf(plain.get())->Bytes() * size_t(t.heldEighths));
		}
	}
}

TEST(DeferredJpeg, DecodedAsItIsDrawnADamagedFileIsFoundAtItsEnd)
{
	StartVips();
	TempFolder folder;
	const std::string whole = folder.File("whole.jpg");
	WriteJpeg(whole, PhotoLike(kStreamedWidth, kStreamedHeight, 4), kStreamedWidth,
		kStreamedHeight, kCodings[2]);
	std::vector<char> bytes = ReadFile(whole);
	// Cut short in its last fifth: below the part drawn.
	const std::string cut = folder.File("cut.jpg");
	WriteFile(cut, std::vector<char>(bytes.begin(), bytes.begin() + bytes.size() * 4 / 5));
	// Read whole, it is refused.
	EXPECT_EQ(std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(cut.c_str())), nullptr);
	std::unique_ptr<BBitmap> streamed = ReadStreaming(cut);
	ASSERT_NE(streamed, nullptr);
	BPrivate::JpegPixels* jpeg = JpegOf(streamed.get());
	ASSERT_NE(jpeg, nullptr);
	const BRect top(0, 0, kStreamedWidth - 1, kStreamedHeight / 3);
	EXPECT_NE(Painter().DrawAhead(streamed.get(), top, 200, 50), nullptr);
	EXPECT_EQ(jpeg->FinishReading(), B_ILLEGAL_DATA);
	EXPECT_TRUE(jpeg->Unfinished());
	// Drawn where the file is cut, the drawing fails.
	std::unique_ptr<BBitmap> again = ReadStreaming(cut);
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(Painter().DrawAhead(again.get(), again->Bounds(), 300, 226), nullptr);
}

}  // namespace
