// DeferredPixels: the pixels of a B_RGB32 bitmap made when they are first needed, by the code that
// knows the picture (the translation kit keeps a JPEG photo as its decoded DCT coefficients).
//
// Such a bitmap has its bounds and its memory from the start. The first read of its pixels
// (Bits(), drawing into it, importing into it, copying it) makes them all, once, and the source
// is let go. Until then, drawing the bitmap much smaller than its size may ask the source for the
// picture at a half, a quarter or an eighth of its size instead, which costs a fraction of the
// whole picture; those pixels look as the whole picture scaled would, within rounding.
//
// Everything that can fail in reading the picture has failed before the source is made: making
// pixels from it only takes memory.
#ifndef DEFERRED_PIXELS_H
#define DEFERRED_PIXELS_H

#include <Rect.h>
#include <SupportDefs.h>

#include <cstddef>
#include <memory>
#include <mutex>

class BBitmap;

namespace BPrivate {

// Pixels, B_RGB32, width x height, in memory not cleared: whoever makes them writes all of it
// (pixels NULL when it could not be had). A render makes and lets go of such pixels for every
// picture it reads, on the workers and on the thread that renders: the memory of those let go
// serves the next (LargeMemory.h), neither cleared by the kernel again nor unmapped, which
// stops every core for the TLB.
struct PicturePixels {
	PicturePixels(int32 width, int32 height);
	~PicturePixels();

	PicturePixels(const PicturePixels&) = delete;
	PicturePixels& operator=(const PicturePixels&) = delete;

	const int32 width;
	const int32 height;
	const int32 bytesPerRow;
	uint32* pixels = nullptr;

private:
	size_t fMapped = 0;
};

// A picture at 1/scale of its size in each direction (rounded up), upright; MakeReduced() writes
// it. Its pixel (x, y) stands for the picture's pixels from (x * scale - offsetX, y * scale -
// offsetY), scale of them each way: the grid starts 0 to scale - 1 pixels before the picture's
// left and top edges (a picture stored turned around has its partial last block there).
struct ReducedPixels : PicturePixels {
	ReducedPixels(int32 scale, int32 width, int32 height)
		: PicturePixels(width, height), scale(scale)
	{
	}

	const int32 scale;
	int32 offsetX = 0;
	int32 offsetY = 0;
};

// A picture's part already drawn as Painter::DrawBitmap() draws it opaque into a destination of
// width x height whole pixels (Painter::DrawAhead()): the part as it was asked for (src, in the
// picture's coordinates from 0, 0), the filter it was shrunk with, and the pixels. A picture
// read ahead of a render keeps only this in place of what it was drawn from.
struct DrawnPixels : PicturePixels {
	using PicturePixels::PicturePixels;

	float srcLeft = 0;
	float srcTop = 0;
	float srcRight = 0;
	float srcBottom = 0;
	int32 filter = 0;
	// The most memory it took beside itself while drawn: the picture's pixels it was drawn from,
	// or the band of them held at a time.
	size_t drawnFromBytes = 0;
	// This drawing itself drawn whole as the screen draws a bitmap of it at the size a preview
	// shows it (Painter::DrawAhead() of drawn pixels), when that was asked for: a bitmap that is
	// a copy of this drawing (kBitmapChangedOnlyByViews) is shown there by copying it.
	std::shared_ptr<const DrawnPixels> shown;
};

class DeferredPixels {
public:
	DeferredPixels() = default;
	virtual ~DeferredPixels();

	DeferredPixels(const DeferredPixels&) = delete;
	DeferredPixels& operator=(const DeferredPixels&) = delete;

	// The picture's upright size in pixels, the size of the bitmap it is given to.
	virtual int32 Width() const = 0;
	virtual int32 Height() const = 0;

	// Writes the whole picture, upright and opaque, into bits (rows bytesPerRow apart). B_OK, or
	// B_NO_MEMORY when the working memory could not be had (bits are then undefined).
	virtual status_t MakePixels(uint8* bits, int32 bytesPerRow) const = 0;

	// The picture at 1/scale of its size for scale 2, 4 or 8; NULL for another scale or when the
	// memory could not be had. The last one made is kept, so that drawing the same picture
	// again at that scale costs nothing. Safe from several threads at once.
	std::shared_ptr<const ReducedPixels> Reduced(int32 scale);

	// For a draw that would ask for Reduced(scale): the kept picture when it is at that scale or
	// a finer one (more pixels than needed, which the scaler averages), else Reduced(scale).
	std::shared_ptr<const ReducedPixels> ReducedFor(int32 scale);
	// Whether ReducedFor(scale) would give a picture it keeps (made before).
	bool KeepsReducedFor(int32 scale);

	// The picture's part drawn ahead (DrawnPixels above), when it keeps one; NULL otherwise.
	virtual std::shared_ptr<const DrawnPixels> Drawn() const;

	// A picture that makes its pixels a band of rows at a time: the rows of a band at 1/scale (1,
	// 2, 4 or 8); 0 (the default) for one that makes them only whole.
	virtual int32 BandRows(int32 scale) const;
	// Rows [first, end) of the picture at 1/scale (Reduced()'s grid, its offsets 0; the whole
	// picture at 1) into pixels, rows rowPixels apart; first a multiple of BandRows(scale).
	// B_UNSUPPORTED where BandRows() is 0, B_BAD_VALUE for other rows, B_NO_MEMORY.
	virtual status_t MakeRows(int32 scale, int32 first, int32 end, uint32* pixels,
		ptrdiff_t rowPixels) const;

	// The largest of 2, 4 and 8 by which a source of srcWidth x srcHeight pixels may shrink
	// and still have as many pixels as the destination in each direction; 1 when none does.
	static int32 ScaleFor(double srcWidth, double srcHeight, double dstWidth, double dstHeight);
	// The same for a drawing of the part src into dst (rects of whole pixels, as BRects are).
	static int32 ScaleFor(BRect src, BRect dst);

	// Gives a valid B_RGB32 bitmap of the picture's size these pixels to make when they are
	// needed; B_BAD_VALUE (nothing changed) for another bitmap or a NULL source. The bitmap's
	// memory is not read or written before then.
	static status_t Defer(BBitmap* bitmap, std::shared_ptr<DeferredPixels> pixels);

	// The bitmap's source while its pixels are still to be made, else NULL.
	static std::shared_ptr<DeferredPixels> Pending(const BBitmap* bitmap);

	// Gives the bitmap the source replacement instead of current while its pixels are still to
	// be made from current; false (nothing changed) otherwise, or for another picture size. A
	// thread drawing from current meanwhile finishes with it.
	static bool Replace(BBitmap* bitmap, const std::shared_ptr<DeferredPixels>& current,
		std::shared_ptr<DeferredPixels> replacement);

protected:
	// Writes the picture at 1/scale (2, 4 or 8) into out, which the caller has made of the
	// reduced size, every pixel of it, and sets its offsets; B_NO_MEMORY as above.
	virtual status_t MakeReduced(int32 scale, ReducedPixels& out) const = 0;

	// Keeps reduced as the last one made, as Reduced() would.
	void KeepReduced(std::shared_ptr<const ReducedPixels> reduced);

private:
	std::mutex fReducedLock;
	std::shared_ptr<const ReducedPixels> fReduced;
};

}  // namespace BPrivate

#endif
