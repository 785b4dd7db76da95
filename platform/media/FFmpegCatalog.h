// What the FFmpeg services offer: the movie formats, the encoders, and which encoder goes into
// which format. FFmpeg's own answer to "does this codec fit this muxer" is wrong both ways for
// some pairs, so the pairs are a table here, each one verified by writing and reading a movie;
// at run time it is narrowed to the muxers and encoders the linked FFmpeg has.
#ifndef F_FMPEG_CATALOG_H
#define F_FMPEG_CATALOG_H

#include <MediaFormats.h>

#include <span>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace BPrivate::media {

// How SetQuality() in 0..1 becomes the encoder's own control: value = base + slope * quality
// (for kQscale: 2 + 29 * (1 - quality)^2, as a lambda for the whole encoder and every frame).
enum class QualityControl {
	kNone,             // lossless or fixed-rate: nothing to set
	kCrf,              // "crf" option (and b=0 for the libvpx and libaom ones)
	kQminQmax,         // qmin = qmax = value (VP8: crf does not act on key frames)
	kQscale,           // fixed quantiser through global_quality and AVFrame.quality
	kTheoraQuality,    // global_quality = value * FF_QP2LAMBDA with the QSCALE flag
	kProresProfile,    // proxy < 0.25 <= lt < 0.5 <= standard < 0.8 <= hq
};

// How the encoder is made to write a key frame.
enum class KeyFrameControl {
	kPictureType,      // pict_type I on the frame (with the encoder's own option below)
	kIntraOnly,        // every frame is a key frame anyway
	kFormatsChoice,    // GIF, APNG: a frame is stored whole or as a change, as is smaller
};

enum class PixelRule {
	kFixed,            // pixelFormat at every size
	kEvenOr444,        // pixelFormat when both sides are even, else 4:4:4 (x264)
	kDv,               // 4:2:0 for 625-line PAL, 4:1:1 for 525-line NTSC
};

// Which matrix and range an encoder's YUV pictures are made with (FFmpegColour.h applies it).
enum class ColourRule {
	kRgb,              // RGB or a palette: no matrix
	kJpeg,             // JPEG's own (JFIF): BT.601 at full range, at every size
	kBt601,            // the codec is defined on BT.601 (video range), at every size
	kBySize,           // BT.601 at standard definition, BT.709 at high definition, as
	                   // television and players have it
};

// What the codec's own header can say about its colours (the container may say it too).
enum class ColourHeader {
	kNothing,          // no place for it
	kCicp,             // matrix and range, and mostly primaries and transfer, in H.273's codes
	kProResCodes,      // H.273's codes of its time only: BT.601 as SMPTE 170M, no sRGB transfer
	kTheoraCodes,      // BT.601 only: primaries of 470M or 470BG, transfer BT.709's
	kImplied,          // no place, but the codec's definition fixes matrix and range, and
	                   // decoders report them whatever a tag says
};

struct EncoderEntry {
	int32 id;
	const char* name;          // FFmpeg's encoder name
	const char* prettyName;
	AVPixelFormat pixelFormat;
	PixelRule pixelRule;
	int32 minimumSide;         // smaller frames are refused (the result could not be decoded)
	QualityControl quality;
	float qualityBase;
	float qualitySlope;
	KeyFrameControl keyFrames;
	// Speed and behaviour settings chosen on purpose, as FFmpeg option strings "k=v:k=v" for
	// the encoder's private options; gopSize 0 keeps FFmpeg's default.
	const char* options;
	int32 gopSize;
	ColourRule colour;
	ColourHeader colourHeader;
};

struct FormatEntry {
	const char* muxer;         // FFmpeg's muxer name
	const char* prettyName;
	const char* extension;
	const char* mimeType;
	media_format_family family;
	uint32 capabilities;
	std::span<const int32> encoders;  // ids, best first
	// Whether the container has a place for the colour tags (MP4 and QuickTime `colr`,
	// Matroska `Colour`); in the others only the codec's own header can say them.
	bool saysColour;
};

// The formats present in the linked FFmpeg, in the order they are offered.
std::span<const FormatEntry* const> available_formats();
// The entry for a muxer name among those, or NULL.
const FormatEntry* find_format(const char* muxer);
// The encoders of `format` present in the linked FFmpeg, best first.
std::span<const EncoderEntry* const> available_encoders(const FormatEntry& format);
const EncoderEntry* find_encoder(int32 id);

// The whole tables, before narrowing (for tests that check them against FFmpeg).
std::span<const FormatEntry> all_formats();
std::span<const EncoderEntry> all_encoders();

}  // namespace BPrivate::media

#endif
