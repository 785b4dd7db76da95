// The drawing engine's bitmap scaler: a separable filter over 32-bit pixels (blue, green, red,
// alpha bytes), with fixed-point weights, run over bands of rows when the work is large: on the
// caller and the support kit's worker pool (WorkerPool.h), no more bands than the pool has
// threads. A cubic kernel, stretched by the scale when shrinking (so that every source pixel under
// an output pixel counts: no aliasing), interpolating smoothly when growing; or, when shrinking
// for the screen, the mean of the source under each output pixel, from a source first halved
// (the mean of each two by two pixels) while it is still twice the output each way: a fraction
// of the cubic's work, as free of aliasing, a little softer. Equal sizes at whole offsets copy.
#ifndef SCALER_H
#define SCALER_H

#include <SupportDefs.h>

struct ScaleSource {
	const uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
	// A source made a band at a time holds only rows [firstRow, endRow) of its height, bits
	// being row firstRow; endRow 0: all of them, from bits on.
	int32 firstRow = 0;
	int32 endRow = 0;
};

// What the source's fourth byte means, and what the output holds.
enum class ScaleAlpha {
	kOpaque,  // ignored; the output is opaque (alpha 255)
	kKeyed,   // B_TRANSPARENT_32_BIT (any fourth byte) is transparent, else opaque; output premultiplied
	kKeyedAlpha,  // as kKeyed, and alpha 0 is transparent too; output premultiplied
	kStraight,  // straight alpha; output premultiplied
};

enum class ScaleFilter {
	kCubic,  // the stretched cubic: pictures made to be kept (a movie's frames)
	kArea,  // shrinking, the mean of the source under each output; growing, the cubic
};

// The part of a destination of dstWidth x dstHeight pixels that is written: columns
// [left, right) and rows [top, bottom), inside the destination.
struct ScaleWindow {
	int32 left = 0;
	int32 top = 0;
	int32 right = 0;
	int32 bottom = 0;
};

// Maps the source region [srcLeft, srcRight) x [srcTop, srcBottom) (pixel edges, fractions
// allowed, inside the source) onto the whole destination and writes the window's pixels to
// out (its first pixel; rows outBytesPerRow apart). B_BAD_VALUE for an empty or outside
// region or window, or a source band without the rows the window reads (scale_source_rows()),
// B_NO_MEMORY.
status_t scale_pixels(const ScaleSource& source, double srcLeft, double srcTop, double srcRight,
	double srcBottom, int32 dstWidth, int32 dstHeight, const ScaleWindow& window, uint8* out,
	int32 outBytesPerRow, ScaleAlpha alpha, ScaleFilter filter = ScaleFilter::kCubic);

// The rows of the source that scale_pixels() with these arguments reads, [*first, *end), for the
// output rows [windowTop, windowBottom): a band of the output drawn from a band of the source
// (ScaleSource::firstRow) is the same as drawn from all of it. B_NOT_ALLOWED where the scale reads
// all the rows whatever the window (a shrink to half or less with the area filter, which halves
// the whole source first); B_BAD_VALUE for arguments scale_pixels() refuses.
status_t scale_source_rows(int32 srcWidth, int32 srcHeight, double srcLeft, double srcTop,
	double srcRight, double srcBottom, int32 dstWidth, int32 dstHeight, int32 windowTop,
	int32 windowBottom, ScaleFilter filter, int32* first, int32* end);

// The most threads one scale may use (at least 1; the worker pool's threads unless set). For
// measuring, and for the tests that compare one band with many.
void set_scale_threads(unsigned threads);
unsigned scale_threads();

#endif
