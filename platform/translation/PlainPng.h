// PlainPng: reads the common kind of PNG file straight into a new B_RGB32 bitmap: 8 bits a
// sample, not interlaced, grey, grey and alpha, RGB or RGBA, with no colour profile, no EXIF
// block, no palette and no transparency chunk. Its compressed data is inflated in one piece with
// libdeflate (several times faster than zlib's stream), into the end of the bitmap's own memory
// where it fits, and every row is unfiltered and written in place in the final layout: no buffer
// of the whole picture besides the bitmap, no second pass. Transparency is composited over black
// as every other picture's (PixelRows.h).
//
// It reads only what libpng and libvips would read the same way: any file that is not of that
// kind, or that has anything wrong or unusual about it (a checksum, a chunk, a compressed stream
// that does not give exactly the rows of the picture), is left to libvips, which reads it, or
// fails on it, as it always does.
#ifndef PLAIN_PNG_H
#define PLAIN_PNG_H

#include <SupportDefs.h>

#include <sys/types.h>

class BBitmap;

namespace BPrivate {

class PlainPng {
public:
	// B_OK with *bitmap a new bitmap the caller deletes; B_UNSUPPORTED (and *bitmap unchanged)
	// when the file is to be read another way. fileSize is the file's size as found before.
	static status_t Read(const char* path, off_t fileSize, BBitmap** bitmap);
};

}  // namespace BPrivate

#endif
