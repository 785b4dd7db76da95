// ReadScale: how finely the pictures a thread reads will be made into pixels, for a reader that
// can then keep less of a picture (a JPEG kept as its coefficients keeps only the frequencies
// those pixels need, JpegCoefficients.h).
//
// While a ReadScale lives on a thread, a picture read there of width x height pixels (upright)
// can make its pixels only at the fraction of its size its hook gives (1, 2, 4 or 8) or a
// smaller one: finer ones fail. Whoever reads under it makes sure no such picture is drawn finer
// (the read-ahead keeps only what it drew, and reads a picture again without a ReadScale when it
// could not). One that also says the pictures stream lets a JPEG of one sequential scan be read
// only as far as its header, its coefficients decoded as its pixels are made, a band at a time
// (JpegCoefficients.h): its reader draws it so and then reads it to its end (JpegPixels::
// FinishReading()) before it counts as read.
#ifndef READ_SCALE_H
#define READ_SCALE_H

#include <SupportDefs.h>

namespace BPrivate {

class ReadScale {
public:
	typedef int32 (*scale_hook)(int32 width, int32 height, void* cookie);

	ReadScale(scale_hook hook, void* cookie, bool streams = false);
	~ReadScale();

	ReadScale(const ReadScale&) = delete;
	ReadScale& operator=(const ReadScale&) = delete;

	// The scale for a picture of width x height read on this thread now: 1 without a ReadScale.
	static int32 For(int32 width, int32 height);
	// Whether pictures read on this thread now may stream: false without a ReadScale.
	static bool Streams();

private:
	scale_hook fHook;
	void* fCookie;
	bool fStreams;
	ReadScale* fOuter;
};

}  // namespace BPrivate

#endif
