// The one rule for a movie's colours: which matrix and range an encoder's YUV pictures are made
// with, and the tags that say so. The same tags go on the encoder's settings (whence the muxer
// copies them into the container), on every frame (whence some encoders write their header) and
// into the conversion, so that what a movie says is what its pixels are.
//
// The pictures are sRGB: BT.709 primaries and the sRGB transfer, whatever the matrix.
#ifndef F_FMPEG_COLOUR_H
#define F_FMPEG_COLOUR_H

#include "FFmpegCatalog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace BPrivate::media {

struct ColourTags {
	AVColorSpace matrix;                     // AVCOL_SPC_RGB for RGB and palette pictures
	AVColorRange range;
	AVColorPrimaries primaries;
	AVColorTransferCharacteristic transfer;
	// Whether the movie says it, in the codec's header or in the container. Where it does not,
	// players guess, and the matrix above is the one they are expected to guess.
	bool said;
};

// The colours of `encoder`'s pictures of width x height pixels in `format`.
ColourTags colour_tags(const EncoderEntry& encoder, const FormatEntry& format, int32 width,
	int32 height);

void tag_colours(const ColourTags& tags, AVCodecContext* context);
void tag_colours(const ColourTags& tags, AVFrame* frame);

// Makes `scaler`, which converts full-range RGB to a YUV pixel format, use the tags' matrix and
// range. Nothing for RGB and palette pictures.
void convert_colours(const ColourTags& tags, SwsContext* scaler);

}  // namespace BPrivate::media

#endif
