// The pictures libvips may hand to ImageMagick. ImageMagick reads hundreds of formats, some of
// which are programs rather than pictures (MVG and MSL drawing scripts, which can name other
// files) or plain text; libvips picks it for anything the others do not know. Here it reads
// only raster formats recognised by their signature bytes: BMP, ICO and CUR, PCX, Photoshop
// PSD, Sun raster and SGI.
#ifndef MAGICK_FORMATS_H
#define MAGICK_FORMATS_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// How many leading bytes of a file IsMagickRaster() looks at.
constexpr size_t kMagickSignatureLength = 4;

// Whether a file that starts with these bytes (length of them) is one of the raster formats
// above.
bool IsMagickRaster(const uint8* start, size_t length);

}  // namespace BPrivate

#endif
