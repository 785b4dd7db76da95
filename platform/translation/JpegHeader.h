// JpegHeader: what a JPEG file says about itself before its first scan, read from its markers
// without decoding anything: its size, whether it carries a colour profile, and the EXIF
// orientation it is to be shown in. Enough to tell a plain photo, which libjpeg alone turns into
// pixels (JpegCoefficients.h), from one that needs libvips's conversions.
#ifndef JPEG_HEADER_H
#define JPEG_HEADER_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

struct JpegHeader {
	static constexpr int32 kMostComponents = 4;

	int32 width = 0;
	int32 height = 0;
	// A progressive frame (SOF2, SOF6, SOF10, SOF14): its coefficients come in several scans.
	bool progressive = false;
	// Its colour components (those past kMostComponents not counted) and their sampling
	// factors, as its frame header gives them.
	int32 components = 0;
	int32 horizontal[kMostComponents] = {};
	int32 vertical[kMostComponents] = {};
	// One of its APP2 markers is a piece of an ICC profile.
	bool colourProfile = false;
	// The EXIF orientation (of the first APP1 marker of EXIF, in its first directory): 1 to 8,
	// or 0 where there is none or it cannot be read.
	int32 orientation = 0;

	// Reads the markers of the file at path up to its first scan. B_OK once a frame header with
	// a size came before that scan; B_ILLEGAL_DATA for a file that is not such a JPEG (or is
	// cut short before it, or is not a plain file: a pipe is never waited on), or the file's
	// status.
	status_t Read(const char* path);

	// The orientation tag of the EXIF data of an APP1 marker (after its "Exif\0\0"): a TIFF
	// header, then directories of 12-byte entries; 0 when it has none or it is out of range.
	static int32 OrientationOf(const uint8* tiff, size_t length);
};

}  // namespace BPrivate

#endif
