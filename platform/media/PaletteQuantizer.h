// Frames of at most 256 colours for the encoders that take FFmpeg's PAL8 (GIF): a palette made
// for each picture by libimagequant, and the picture's pixels mapped onto it with a light
// dithering. A fixed palette (3-3-2 bits) bands every photo; a palette of the picture's own
// colours leaves only the fine steps of smooth gradients, which the dithering breaks up while
// keeping the frame almost as compressible as an undithered one.
#ifndef PALETTE_QUANTIZER_H
#define PALETTE_QUANTIZER_H

#include <SupportDefs.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace BPrivate::media {

// Copies B_RGB32 rows into opaque RGBA bytes, 4 * width a row (libimagequant's order).
void copy_to_rgba(const uint8* source, uint32 bytesPerRow, int32 width, int32 height,
	uint8* rgba);

// Fills a writable PAL8 frame of width x height: the palette in data[1] (opaque 0xAARRGGBB,
// the unused entries opaque black) and the indices in data[0]. B_NO_MEMORY or B_ERROR when
// libimagequant fails.
status_t quantize_to_palette(const uint8* rgba, int32 width, int32 height, AVFrame* frame);

// libimagequant spreads some loops over OpenMP threads, which costs more than it gains at frame
// sizes (and spins cores that the caller needs); a thread that quantizes calls this once so that
// its quantizing stays on itself.
void quantize_on_calling_thread_only();

}  // namespace BPrivate::media

#endif
