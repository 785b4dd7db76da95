/*
 * Makes pictures with libvips and cairo, writes them to disk, and measures the bitmaps read back.
 * Raw bytes become an image in FromPixels, which starts libvips first; Save encodes the image, and
 * the pixel and comparison helpers judge what a decoder made of it. Both forms of Compare end in
 * CompareRows and differ only in how they describe a row. A failed step is recorded against the
 * running gtest case, not returned to the caller.
 */
#include "TestPictures.h"

#include <Bitmap.h>
#include <View.h>

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace test_pictures {

TempFolder::TempFolder()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "frameloom-pictures-XXXXXX");
	// mkdtemp replaces the X's inside the string itself, so the pattern is the folder's real name
	// only after this call.
	if (mkdtemp(pattern.data()) == nullptr)
		ADD_FAILURE() << "mkdtemp failed";
	fPath = pattern;
}

TempFolder::~TempFolder()
{
	std::error_code ignored;
	// The overload with an error code does not throw for a file it cannot remove, which matters in
	// a destructor.
	std::filesystem::remove_all(fPath, ignored);
}

void StartVips()
{
	// A local static is initialised once, even with several threads calling; later calls only
	// check the stored result again.
	static const bool started = [] {
		if (VIPS_INIT("translation_test") != 0)
			return false;
		// Tests write one picture after another under the same name: libvips's cache of
		// operations would give them the last one back.
		vips_cache_set_max(0);
		return true;
	}();
	ASSERT_TRUE(started);
}

Image SixteenBit(Image image, VipsInterpretation interpretation)
{
	VipsImage* scaled = nullptr;
	// 257 is 65535 / 255, so 255 becomes 65535 and 128 becomes 32896. The result is floating
	// point, hence the cast to 16 bits after it.
	EXPECT_EQ(vips_linear1(image.get(), &scaled, 257.0, 0.0, nullptr), 0);
	Image holder(scaled);
	VipsImage* cast = nullptr;
	EXPECT_EQ(vips_cast(holder.get(), &cast, VIPS_FORMAT_USHORT, nullptr), 0);
	Image holder2(cast);
	VipsImage* tagged = nullptr;
	EXPECT_EQ(vips_copy(holder2.get(), &tagged, "interpretation", interpretation, nullptr), 0);
	return Image(tagged);
}

Image FromPixels(const std::vector<uint8>& pixels, int width, int height, int bands,
	VipsInterpretation interpretation)
{
	StartVips();
	// The bytes are copied, so the caller's vector may go away before libvips evaluates the
	// picture.
	VipsImage* memory = vips_image_new_from_memory_copy(pixels.data(), pixels.size(), width,
		height, bands, VIPS_FORMAT_UCHAR);
	EXPECT_NE(memory, nullptr) << vips_error_buffer();
	Image image(memory);
	VipsImage* copy = nullptr;
	EXPECT_EQ(vips_copy(image.get(), &copy, "interpretation", interpretation, nullptr), 0);
	return Image(copy);
}

Image TwoColours(int width, int height, Rgb left, Rgb right)
{
	std::vector<uint8> pixels(size_t(width) * height * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			// The half is rounded down: at width 5, columns 0 and 1 are left and 2 to 4 are right.
			const Rgb& c = x < width / 2 ? left : right;
			uint8* p = &pixels[(size_t(y) * width + x) * 3];
			p[0] = uint8(c.red);
			p[1] = uint8(c.green);
			p[2] = uint8(c.blue);
		}
	}
	return FromPixels(pixels, width, height, 3, VIPS_INTERPRETATION_sRGB);
}

void Save(VipsImage* image, const std::string& pathWithOptions)
{
	// ASSERT returns from this function only; the caller carries on with the failure recorded.
	ASSERT_EQ(vips_image_write_to_file(image, pathWithOptions.c_str(), nullptr), 0)
		<< pathWithOptions << ": " << vips_error_buffer();
}

void WritePdf(const std::string& path, int width, int height, Rgb left, Rgb right)
{
	cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
	cairo_t* cr = cairo_create(surface);
	cairo_set_source_rgb(cr, left.red / 255.0, left.green / 255.0, left.blue / 255.0);
	cairo_rectangle(cr, 0, 0, width / 2, height);
	cairo_fill(cr);
	cairo_set_source_rgb(cr, right.red / 255.0, right.green / 255.0, right.blue / 255.0);
	// The subtraction gives an odd width's spare point to the right half: width 5 splits into 2
	// and 3.
	cairo_rectangle(cr, width / 2, 0, width - width / 2, height);
	cairo_fill(cr);
	cairo_show_page(cr);
	cairo_set_source_rgb(cr, 0, 1, 0);
	cairo_paint(cr);
	cairo_show_page(cr);
	cairo_destroy(cr);
	// Finishing writes out the rest of the file, so the status read next covers that too; it must
	// be read before the surface is destroyed.
	cairo_surface_finish(surface);
	EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
	cairo_surface_destroy(surface);
}

std::vector<char> ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	// Stream buffer iterators skip no whitespace. A file that cannot be opened gives an empty
	// vector.
	return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<char>& bytes)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), std::streamsize(bytes.size()));
	ASSERT_TRUE(out.good()) << path;
}

void WriteFile(const std::string& path, const std::string& text)
{
	WriteFile(path, std::vector<char>(text.begin(), text.end()));
}

Rgb PixelAt(const BBitmap& bitmap, int x, int y)
{
	// Rows are BytesPerRow apart, whatever the width. Nothing checks x and y, which must lie
	// inside the bitmap.
	const uint8* p =
		static_cast<const uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow() + x * 4;
	return {p[2], p[1], p[0]};
}

int FourthByteAt(const BBitmap& bitmap, int x, int y)
{
	return static_cast<const uint8*>(bitmap.Bits())[y * bitmap.BytesPerRow() + x * 4 + 3];
}

bool Near(Rgb a, Rgb b, int tolerance)
{
	return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance
		&& std::abs(a.blue - b.blue) <= tolerance;
}

std::string Describe(Rgb colour)
{
	std::ostringstream text;
	text << "(" << colour.red << ", " << colour.green << ", " << colour.blue << ")";
	return text.str();
}

StderrCapture::StderrCapture()
{
	char pattern[] = "/tmp/frameloom-stderr-XXXXXX";
	const int fd = mkstemp(pattern);
	if (fd < 0) {
		ADD_FAILURE() << "mkstemp failed";
		// fSaved is still -1 here, so Finish does nothing and returns an empty string.
		return;
	}
	fPath = pattern;
	// Text already buffered goes to the old standard error, not into the capture.
	fflush(stderr);
	fSaved = dup(STDERR_FILENO);
	dup2(fd, STDERR_FILENO);
	// Descriptor 2 now keeps the file open by itself.
	close(fd);
}

StderrCapture::~StderrCapture()
{
	Finish();
}

namespace {

// Each picture has its own row length in bytes. One pixel with channel differences 0, 3 and 6
// gives largest 6 and mean 3.
Difference CompareRows(const uint8* a, size_t aRow, const uint8* b, size_t bRow, size_t width,
	size_t height)
{
	Difference d;
	double sum = 0;
	for (size_t y = 0; y < height; y++) {
		for (size_t x = 0; x < width; x++) {
			for (size_t c = 0; c < 3; c++) {
				const int delta
					= std::abs(int(a[y * aRow + x * 4 + c]) - int(b[y * bRow + x * 4 + c]));
				d.largest = std::max(d.largest, delta);
				sum += delta;
			}
		}
	}
	d.mean = width * height > 0 ? sum / (3.0 * double(width) * double(height)) : 0;
	return d;
}

}  // namespace

std::unique_ptr<BBitmap> DrawnFrame(int width, int height,
	const std::function<void(BView* view)>& draw)
{
	// BRect edges are inclusive, hence the minus one.
	auto frame = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1),
		B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
	BView* view = new BView(frame->Bounds(), "frame", B_FOLLOW_NONE, B_WILL_DRAW);
	frame->AddChild(view);
	frame->Lock();
	draw(view);
	// Sync comes before the unlock and the view's removal, so drawing still queued reaches the
	// pixels.
	view->Sync();
	frame->Unlock();
	frame->RemoveChild(view);
	delete view;
	return frame;
}

std::vector<uint8> PixelsOf(const BBitmap& frame)
{
	const uint8* bits = static_cast<const uint8*>(frame.Bits());
	return std::vector<uint8>(bits, bits + frame.BitsLength());
}

Difference Compare(const BBitmap& a, const BBitmap& b)
{
	EXPECT_EQ(a.Bounds(), b.Bounds());
	const uint8* pa = static_cast<const uint8*>(a.Bits());
	const uint8* pb = static_cast<const uint8*>(b.Bits());
	// EXPECT does not stop the function, so this keeps CompareRows from reading bad memory. 256 is
	// more than two bytes can differ by.
	if (pa == nullptr || pb == nullptr || a.Bounds() != b.Bounds())
		return Difference{256, 256};
	return CompareRows(pa, size_t(a.BytesPerRow()), pb, size_t(b.BytesPerRow()),
		size_t(a.PixelWidth()), size_t(a.PixelHeight()));
}

Difference Compare(const std::vector<uint8>& a, const std::vector<uint8>& b)
{
	EXPECT_EQ(a.size(), b.size());
	if (a.size() != b.size() || a.empty())
		return Difference{256, 256};
	// Packed pixels are compared as one long row: 16 bytes are 4 pixels, height 1.
	return CompareRows(a.data(), a.size(), b.data(), b.size(), a.size() / 4, 1);
}

std::string StderrCapture::Finish()
{
	// Also the way out of a second call, such as the destructor's after an explicit Finish.
	if (fSaved < 0)
		return {};
	// Flushed while descriptor 2 is still the file; later, the text would land on the restored
	// standard error.
	fflush(stderr);
	dup2(fSaved, STDERR_FILENO);
	close(fSaved);
	fSaved = -1;
	std::vector<char> text = ReadFile(fPath);
	unlink(fPath.c_str());
	return std::string(text.begin(), text.end());
}

}  // namespace test_pictures
