#include "FFmpegColour.h"

namespace BPrivate::media {

namespace {

// High definition has BT.709 for its matrix, standard definition BT.601. A frame is high
// definition with more lines than PAL's 576, or as wide as 720-line HD's 1280 (HD cropped to a
// wider picture): the rule of mpv and LAV Filters. Other players look at the lines alone, which
// gives the same at every usual size.
bool IsHighDefinition(int32 width, int32 height)
{
	return width >= 1280 || height > 576;
}

AVColorSpace MatrixFor(const EncoderEntry& encoder, int32 width, int32 height)
{
	switch (encoder.colour) {
		case ColourRule::kRgb:
			return AVCOL_SPC_RGB;
		case ColourRule::kJpeg:
		case ColourRule::kBt601:
			return AVCOL_SPC_BT470BG;
		case ColourRule::kBySize:
			break;
	}
	if (IsHighDefinition(width, height))
		return AVCOL_SPC_BT709;
	// ProRes has BT.601 only under the name of SMPTE 170M, the same matrix.
	return encoder.colourHeader == ColourHeader::kProResCodes ? AVCOL_SPC_SMPTE170M
		: AVCOL_SPC_BT470BG;
}

}  // namespace

ColourTags colour_tags(const EncoderEntry& encoder, const FormatEntry& format, int32 width,
	int32 height)
{
	ColourTags tags;
	tags.matrix = MatrixFor(encoder, width, height);
	tags.range = encoder.colour == ColourRule::kRgb || encoder.colour == ColourRule::kJpeg
		? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
	tags.primaries = AVCOL_PRI_BT709;
	tags.transfer = AVCOL_TRC_IEC61966_2_1;
	switch (encoder.colourHeader) {
		case ColourHeader::kProResCodes:
			tags.transfer = AVCOL_TRC_BT709;
			break;
		case ColourHeader::kTheoraCodes:
			// Of the two it can name, the primaries nearest sRGB's (the same red and blue);
			// its decoders report BT.709's transfer for either.
			tags.primaries = AVCOL_PRI_BT470BG;
			tags.transfer = AVCOL_TRC_BT709;
			break;
		case ColourHeader::kNothing:
		case ColourHeader::kCicp:
		case ColourHeader::kImplied:
			break;
	}
	tags.said = encoder.colourHeader != ColourHeader::kNothing || format.saysColour;
	return tags;
}

void tag_colours(const ColourTags& tags, AVCodecContext* context)
{
	context->colorspace = tags.matrix;
	context->color_range = tags.range;
	context->color_primaries = tags.primaries;
	context->color_trc = tags.transfer;
}

void tag_colours(const ColourTags& tags, AVFrame* frame)
{
	frame->colorspace = tags.matrix;
	frame->color_range = tags.range;
	frame->color_primaries = tags.primaries;
	frame->color_trc = tags.transfer;
}

void convert_colours(const ColourTags& tags, SwsContext* scaler)
{
	if (tags.matrix == AVCOL_SPC_RGB)
		return;
	const int* matrix = sws_getCoefficients(tags.matrix == AVCOL_SPC_BT709 ? SWS_CS_ITU709
		: SWS_CS_ITU601);
	sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_DEFAULT), 1, matrix,
		tags.range == AVCOL_RANGE_JPEG ? 1 : 0, 0, 1 << 16, 1 << 16);
}

}  // namespace BPrivate::media
