// Pictures made at test time with libvips (and cairo for PDF), a folder to keep them in, and
// ways to look at the bitmaps read back.
#ifndef TEST_PICTURES_H
#define TEST_PICTURES_H

#include <SupportDefs.h>

#include <vips/vips.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BBitmap;
class BView;

namespace test_pictures {

struct ImageUnref {
	void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

struct Rgb {
	int red, green, blue;
};

// A folder of its own under the temporary folder, removed with everything in it.
class TempFolder {
public:
	TempFolder();
	~TempFolder();
	const std::string& Path() const { return fPath; }
	std::string File(const std::string& name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

// Starts libvips for the test's own picture making.
void StartVips();

// An 8-bit sRGB picture of width x height pixels: `left` on the left half, `right` on the
// right half.
Image TwoColours(int width, int height, Rgb left, Rgb right);

// A picture of `bands` bands of format uchar, every band of every pixel given.
Image FromPixels(const std::vector<uint8>& pixels, int width, int height, int bands,
	VipsInterpretation interpretation);

// The same picture at 16 bits a sample (each 8-bit value v becomes v * 257), tagged with
// interpretation.
Image SixteenBit(Image image, VipsInterpretation interpretation);

// Writes image to path (libvips chooses the format by the name; "[...]" gives save options).
// Fails the calling test when libvips cannot.
void Save(VipsImage* image, const std::string& pathWithOptions);

// A PDF of two pages of width x height points, written by cairo: the first page `left` on the
// left half and `right` on the right half, the second page green.
void WritePdf(const std::string& path, int width, int height, Rgb left, Rgb right);

std::vector<char> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<char>& bytes);
void WriteFile(const std::string& path, const std::string& text);

// The colour of a pixel of a B_RGB32 bitmap, and its fourth byte.
Rgb PixelAt(const BBitmap& bitmap, int x, int y);
int FourthByteAt(const BBitmap& bitmap, int x, int y);

// Whether two colours differ by at most tolerance in every channel.
bool Near(Rgb a, Rgb b, int tolerance);
std::string Describe(Rgb colour);

// How far two B_RGB32 pictures of one size are apart, channel by channel, the fourth byte left
// out: the largest difference and the mean. Pictures of two sizes, or without pixels, are 256
// apart.
struct Difference {
	int largest = 0;
	double mean = 0;
};
Difference Compare(const BBitmap& a, const BBitmap& b);
// The same of two pictures' pixels copied out whole, rows packed.
Difference Compare(const std::vector<uint8>& a, const std::vector<uint8>& b);

// A B_RGB32 frame of width x height with what draw drew into it through a view over all of it,
// as the render draws each frame.
std::unique_ptr<BBitmap> DrawnFrame(int width, int height,
	const std::function<void(BView* view)>& draw);
// Its pixels copied out, rows packed.
std::vector<uint8> PixelsOf(const BBitmap& frame);

// Collects what is written to standard error (file descriptor 2) while it lives.
class StderrCapture {
public:
	StderrCapture();
	~StderrCapture();
	// Stops collecting and gives what was written.
	std::string Finish();

private:
	int fSaved = -1;
	std::string fPath;
};

}  // namespace test_pictures

#endif
