// JpegPixels: the pixels of a JPEG picture made from its DCT coefficients when they are needed
// (DeferredPixels.h), at its full size or at a half, a quarter or an eighth of it.
//
// They are made the way libjpeg-turbo makes them, up to a rounding step of the inverse DCT
// (computed here in floating point, libjpeg's in fixed point): each component's blocks through the
// inverse DCT at the size wanted (InverseDct.h); at full size, colour sampled at half width or
// height interpolated to the picture's grid with libjpeg's triangle filter (three quarters of the
// nearer sample, a quarter of the farther one; the edges repeated), and reduced, its blocks made
// twice as many samples wide or high instead, which lands them on the picture's grid; YCbCr turned
// into RGB with the JFIF matrix in libjpeg's fixed point; the EXIF orientation applied. Rows of
// blocks are shared out over the worker pool (WorkerPool.h).
#ifndef JPEG_PIXELS_H
#define JPEG_PIXELS_H

#include <DeferredPixels.h>
#include <JpegCoefficients.h>

#include <memory>

namespace BPrivate {

class JpegPixels : public DeferredPixels {
public:
	// coefficients must make pixels (JpegCoefficients::MakesPixels()); orientation is the
	// picture's EXIF orientation (1 to 8; anything else counts as 1).
	JpegPixels(std::unique_ptr<JpegCoefficients> coefficients, int32 orientation);

	int32 Width() const override;
	int32 Height() const override;
	status_t MakePixels(uint8* bits, int32 bytesPerRow) const override;

	// The memory the coefficients take.
	size_t Bytes() const;
	// The finest fraction of its size its pixels can be made at (JpegCoefficients::
	// FinestScale()): finer ones, its whole pixels among them, fail with B_NOT_ALLOWED.
	int32 FinestScale() const;

	// A picture upright as stored makes its rows a row of MCUs at a time. One whose coefficients
	// are decoded as they are needed (JpegCoefficients::Streams()) decodes them here, and lets
	// go of the rows above: its rows are made once, in order, and after that nothing else.
	int32 BandRows(int32 scale) const override;
	status_t MakeRows(int32 scale, int32 first, int32 end, uint32* pixels,
		ptrdiff_t rowPixels) const override;
	// For such a picture, once its rows are made: reads its file to its end, letting go of what
	// it decodes, and says whether it is readable (B_ILLEGAL_DATA when damaged or cut short, as
	// reading it whole would have). B_OK for any other.
	status_t FinishReading();
	// Whether it is such a picture not yet read to its end.
	bool Unfinished() const { return !fCoefficients->ReadToEnd(); }

protected:
	status_t MakeReduced(int32 scale, ReducedPixels& out) const override;

private:
	// Writes the picture at 1/scale (1, 2, 4 or 8) upright into pixels, rows rowPixels apart:
	// all of it, or for a picture upright as stored rows [firstRow, endRow) of it, pixels being
	// row firstRow.
	status_t Make(int32 scale, uint32* pixels, ptrdiff_t rowPixels, int32 firstRow = 0,
		int32 endRow = -1) const;

	std::unique_ptr<JpegCoefficients> fCoefficients;
	int32 fOrientation;
};

}  // namespace BPrivate

#endif
