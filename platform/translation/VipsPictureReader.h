// VipsPictureReader: reads one picture file of any format the linked libvips decodes (JPEG, PNG,
// GIF, WebP, TIFF, HEIC, AVIF, JPEG XL, JPEG 2000, SVG, PDF, ...; through ImageMagick, only the
// raster formats of MagickFormats.h, BMP among them) into a new B_RGB32 bitmap that looks the
// way a person expects the picture to look:
// - upright: the EXIF orientation is applied;
// - in sRGB: an embedded colour profile (or, for CMYK, a standard CMYK profile) is converted;
//   grey, 16-bit and floating-point pictures become 8-bit sRGB;
// - opaque: transparency is composited over black, and the fourth byte of every pixel is 255;
// - of its first frame or page, at its natural size (SVG and PDF at 72 dots per inch).
//
// Only pictures whose upright bitmap is possible are decoded: neither side above
// kMaxBitmapDimension and at most kMaxBitmapBytes of B_RGB32 pixels. The size is checked from
// the file's header before any pixel is decoded, so a file that claims a huge size fails at
// once, without the memory. The bitmap itself is made only once the first rows have decoded, and
// a JPEG or netpbm (PBM, PGM, PPM) file must be large enough for the size it claims, so that a
// file that claims a large but possible size with too little data behind it fails without the
// memory, and without the time, too.
//
// A JPEG that libjpeg alone turns into pixels (grey or YCbCr, no colour profile) is first read
// to its end as far as its DCT coefficients (JpegCoefficients.h), so it fails here exactly when
// it would fail decoded whole (cut short, or data libjpeg cannot decode). At 8 bits and 4:4:4,
// 4:2:2 or 4:2:0 it keeps them: its bitmap makes its pixels from them when they are first read,
// and is drawn from them at a half, a quarter or an eighth of its size when it is drawn that
// small (JpegPixels.h, DeferredPixels.h).
#ifndef VIPS_PICTURE_READER_H
#define VIPS_PICTURE_READER_H

#include <SupportDefs.h>

class BBitmap;

namespace BPrivate {

class VipsPictureReader {
public:
	// On B_OK *bitmap is a new bitmap the caller deletes; otherwise it is NULL and the status
	// says why: B_BAD_VALUE (NULL, empty or not UTF-8 path, or a picture too large),
	// B_ENTRY_NOT_FOUND and the other file statuses, B_IS_A_DIRECTORY, B_NO_TRANSLATOR (not a
	// picture libvips reads, or a table of numbers), B_ILLEGAL_DATA (a damaged or truncated
	// picture), B_NO_MEMORY. Nothing is printed, and libvips keeps nothing of the picture.
	static status_t Read(const char* path, BBitmap** bitmap);
};

}  // namespace BPrivate

#endif
