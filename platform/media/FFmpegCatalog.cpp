#include "FFmpegCatalog.h"

#include "FFmpegSupport.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace BPrivate::media {

namespace {

// Encoder ids: stable, one per encoder (not per codec).
enum : int32 {
	kX264 = 1,
	kX264Rgb = 2,
	kMpeg4 = 3,
	kVp9 = 4,
	kVp8 = 5,
	kAom = 6,
	kTheora = 7,
	kMpeg2 = 8,
	kMpeg1 = 9,
	kMjpeg = 10,
	kMsMpeg4 = 11,
	kFlv = 12,
	kDvVideo = 13,
	kProRes = 14,
	kFfv1 = 15,
	kHuffYuv = 16,
	kPng = 17,
	kQtRle = 18,
	kGif = 19,
	kApng = 20,
};

using enum QualityControl;
using enum KeyFrameControl;
using enum PixelRule;
using enum ColourRule;
using enum ColourHeader;

// The one table from quality to each encoder's control, with each encoder's speed settings.
// The mappings give similar fidelity across encoders at equal quality (measured as RGB PSNR on a
// photo); the speed settings keep a 768 x 576 frame within tens of milliseconds.
//
// Colours: where a codec's header has no place for the matrix, the choice made for it is given
// beside its entry; it is the choice in every container, those that can say it and those that
// cannot, so that a movie means the same however it is stored.
const EncoderEntry kEncoders[] = {
	{kX264, "libx264", "H.264 (x264)", AV_PIX_FMT_YUV420P, kEvenOr444, 1,
		kCrf, 40, -32, kPictureType, "preset=veryfast:forced-idr=1", 250, kBySize, kCicp},
	{kX264Rgb, "libx264rgb", "H.264 RGB (x264rgb)", AV_PIX_FMT_BGR0, kFixed, 1,
		kCrf, 40, -32, kPictureType, "preset=veryfast:forced-idr=1", 250, kRgb, kCicp},
	// FFmpeg's encoder writes no video_signal_type, so outside MP4, QuickTime and Matroska
	// players guess (mpv, VLC, GStreamer, SDL, Media Foundation): BT.601 at standard definition,
	// BT.709 at high definition. At standard definition that is also what Xvid and DivX
	// decoders always assumed.
	{kMpeg4, "mpeg4", "MPEG-4 Part 2 (FFmpeg)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kQscale, 0, 0, kPictureType, "", -1, kBySize, kNothing},
	{kVp9, "libvpx-vp9", "VP9 (libvpx)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kCrf, 63, -33, kPictureType, "deadline=realtime:cpu-used=8:row-mt=1", 250,
		kBySize, kCicp},
	// VP8 is defined on BT.601 (RFC 6386, "color_space" 0), and FFmpeg's decoder reports it
	// so whatever the container says.
	{kVp8, "libvpx", "VP8 (libvpx)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kQminQmax, 63, -59, kPictureType, "deadline=good:cpu-used=4", 250, kBt601, kImplied},
	{kAom, "libaom-av1", "AV1 (libaom)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kCrf, 60, -48, kIntraOnly, "usage=allintra:cpu-used=8:row-mt=1", 0, kBySize, kCicp},
	// FFmpeg's Theora decoder cannot read frames of 17 pixels or less on a side. Theora is
	// defined on BT.601; its header says so when given 470BG primaries, else it says nothing.
	{kTheora, "libtheora", "Theora (libtheora)", AV_PIX_FMT_YUV420P, kFixed, 18,
		kTheoraQuality, 1, 9, kIntraOnly, "", 1, kBt601, kTheoraCodes},
	{kMpeg2, "mpeg2video", "MPEG-2 Video (FFmpeg)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kQscale, 0, 0, kPictureType, "", -1, kBySize, kCicp},
	// MPEG-1 has no colour fields and no decoder reports a matrix: players guess from the size
	// as for MPEG-4 Part 2; at the sizes MPEG-1 was made for that is BT.601, its own.
	{kMpeg1, "mpeg1video", "MPEG-1 Video (FFmpeg)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kQscale, 0, 0, kPictureType, "", -1, kBySize, kNothing},
	// JFIF fixes BT.601 at full range, and every decoder reads a JPEG so at every size.
	{kMjpeg, "mjpeg", "Motion JPEG (FFmpeg)", AV_PIX_FMT_YUVJ420P, kFixed, 1,
		kQscale, 0, 0, kIntraOnly, "", -1, kJpeg, kImplied},
	// Nothing in the stream. Windows' video renderers take untagged pictures as BT.601 at
	// standard definition and BT.709 at high definition, as the players elsewhere do.
	{kMsMpeg4, "msmpeg4", "MS MPEG-4 v3 (FFmpeg)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kQscale, 0, 0, kPictureType, "", -1, kBySize, kNothing},
	// Sorenson Spark is H.263, written for BT.601 at standard definition, but no decoder
	// reports a matrix and today's players guess from the size: BT.709 at high definition.
	{kFlv, "flv", "Sorenson Spark (FFmpeg)", AV_PIX_FMT_YUV420P, kFixed, 1,
		kQscale, 0, 0, kPictureType, "", -1, kBySize, kNothing},
	// DV takes only 720 x 576 at 25 and 720 x 480 at 29.97 frames a second, and is BT.601 by
	// definition (IEC 61834), which is also what players guess for those sizes.
	{kDvVideo, "dvvideo", "DV (FFmpeg)", AV_PIX_FMT_YUV420P, kDv, 1,
		kNone, 0, 0, kIntraOnly, "", -1, kBt601, kNothing},
	{kProRes, "prores_ks", "Apple ProRes (prores_ks)", AV_PIX_FMT_YUV422P10LE, kFixed, 1,
		kProresProfile, 0, 1, kIntraOnly, "", -1, kBySize, kProResCodes},
	// FFV1 and QuickTime Animation carry state from frame to frame unless every frame is a key.
	{kFfv1, "ffv1", "FFV1 lossless (FFmpeg)", AV_PIX_FMT_BGR0, kFixed, 1,
		kNone, 0, 0, kIntraOnly, "slicecrc=1", 1, kRgb, kNothing},
	{kHuffYuv, "huffyuv", "HuffYUV lossless (FFmpeg)", AV_PIX_FMT_RGB24, kFixed, 1,
		kNone, 0, 0, kIntraOnly, "", -1, kRgb, kNothing},
	{kPng, "png", "PNG lossless (FFmpeg)", AV_PIX_FMT_RGB24, kFixed, 1,
		kNone, 0, 0, kIntraOnly, "", -1, kRgb, kNothing},
	{kQtRle, "qtrle", "QuickTime Animation (FFmpeg)", AV_PIX_FMT_RGB24, kFixed, 1,
		kNone, 0, 0, kIntraOnly, "", 1, kRgb, kNothing},
	// Without offsetting and transparency between frames, every GIF frame is a whole picture,
	// though only the first is marked key. Each frame has a palette of its own (PAL8, made by
	// PaletteQuantizer); FFmpeg's muxer writes the first as the global one and the others as
	// local palettes.
	{kGif, "gif", "GIF (FFmpeg)", AV_PIX_FMT_PAL8, kFixed, 1,
		kNone, 0, 0, kFormatsChoice, "gifflags=0", -1, kRgb, kNothing},
	{kApng, "apng", "APNG (FFmpeg)", AV_PIX_FMT_RGB24, kFixed, 1,
		kNone, 0, 0, kFormatsChoice, "", -1, kRgb, kNothing},
};

// The verified pairs, best widely playable encoder first, lossless and niche ones last.
// Where neither the container nor the codec's header has a place for the colour tags, the pair
// is listed under "untagged" with the choice its encoder's entry gives (and why, there).
// AVI: no place for tags. Untagged: MPEG-4 Part 2, MS MPEG-4, Sorenson Spark (by size);
// DV (BT.601). The others' headers say it (Motion JPEG and VP8 by definition).
const int32 kAviEncoders[] = {kMpeg4, kX264, kMjpeg, kMsMpeg4, kMpeg2, kVp9, kVp8, kTheora,
	kFlv, kDvVideo, kHuffYuv, kFfv1, kPng, kX264Rgb};
const int32 kMovEncoders[] = {kX264, kMpeg4, kMjpeg, kMpeg2, kProRes, kDvVideo, kPng, kQtRle,
	kX264Rgb};
const int32 kMp4Encoders[] = {kX264, kMpeg4, kVp9, kAom, kMjpeg, kMpeg2, kPng, kX264Rgb};
const int32 kMkvEncoders[] = {kX264, kVp9, kAom, kVp8, kMpeg4, kMjpeg, kMpeg2, kTheora,
	kProRes, kFfv1, kX264Rgb};
const int32 kWebmEncoders[] = {kVp9, kVp8, kAom};
const int32 kOgvEncoders[] = {kTheora, kVp8};
// Untagged: MPEG-1 (by size).
const int32 kMpegPsEncoders[] = {kMpeg2, kMpeg1};
// Untagged: MPEG-1 (by size).
const int32 kMpegTsEncoders[] = {kX264, kMpeg2, kMpeg1};
// Untagged: Sorenson Spark (by size).
const int32 kFlvEncoders[] = {kX264, kFlv};
// Untagged: MS MPEG-4, MPEG-4 Part 2 (by size).
const int32 kAsfEncoders[] = {kMsMpeg4, kMpeg4, kX264, kMjpeg};
// FFmpeg writes no `colr` into 3GP. Untagged: MPEG-4 Part 2 (by size).
const int32 k3gpEncoders[] = {kX264, kMpeg4};
const int32 kGifEncoders[] = {kGif};
const int32 kApngEncoders[] = {kApng};

constexpr uint32 kVideo = media_file_format::B_WRITABLE
	| media_file_format::B_KNOWS_ENCODED_VIDEO | media_file_format::B_KNOWS_ENCODED_AUDIO;
constexpr uint32 kAnimation = media_file_format::B_WRITABLE
	| media_file_format::B_KNOWS_ENCODED_VIDEO;
constexpr uint32 kAudio = media_file_format::B_WRITABLE
	| media_file_format::B_KNOWS_ENCODED_AUDIO;

// AVI first: the program's default output is an .avi file.
const FormatEntry kFormats[] = {
	{"avi", "AVI (Audio Video Interleaved)", "avi", "video/x-msvideo",
		B_AVI_FORMAT_FAMILY, kVideo, kAviEncoders, false},
	{"mov", "QuickTime", "mov", "video/quicktime",
		B_QUICKTIME_FORMAT_FAMILY, kVideo, kMovEncoders, true},
	{"mp4", "MPEG-4 (MP4)", "mp4", "video/mp4",
		B_MPEG4_FORMAT_FAMILY, kVideo, kMp4Encoders, true},
	{"matroska", "Matroska", "mkv", "video/x-matroska",
		B_MATROSKA_FORMAT_FAMILY, kVideo, kMkvEncoders, true},
	{"webm", "WebM", "webm", "video/webm",
		B_WEBM_FORMAT_FAMILY, kVideo, kWebmEncoders, true},
	{"ogv", "Ogg Video", "ogv", "video/ogg",
		B_OGG_FORMAT_FAMILY, kVideo, kOgvEncoders, false},
	{"mpeg", "MPEG Program Stream", "mpg", "video/mpeg",
		B_MPEG_FORMAT_FAMILY, kVideo, kMpegPsEncoders, false},
	{"mpegts", "MPEG Transport Stream", "ts", "video/mp2t",
		B_MPEG_TS_FORMAT_FAMILY, kVideo, kMpegTsEncoders, false},
	{"flv", "Flash Video", "flv", "video/x-flv",
		B_FLV_FORMAT_FAMILY, kVideo, kFlvEncoders, false},
	{"asf", "ASF (Windows Media)", "asf", "video/x-ms-asf",
		B_ASF_FORMAT_FAMILY, kVideo, kAsfEncoders, false},
	{"3gp", "3GP", "3gp", "video/3gpp",
		B_3GP_FORMAT_FAMILY, kVideo, k3gpEncoders, false},
	{"gif", "Animated GIF", "gif", "image/gif",
		B_GIF_FORMAT_FAMILY, kAnimation, kGifEncoders, false},
	{"apng", "Animated PNG", "apng", "image/apng",
		B_APNG_FORMAT_FAMILY, kAnimation, kApngEncoders, false},
	{"wav", "WAV Audio", "wav", "audio/x-wav",
		B_WAV_FORMAT_FAMILY, kAudio | media_file_format::B_KNOWS_RAW_AUDIO, {}, false},
	{"aiff", "AIFF Audio", "aiff", "audio/x-aiff",
		B_AIFF_FORMAT_FAMILY, kAudio | media_file_format::B_KNOWS_RAW_AUDIO, {}, false},
	{"flac", "FLAC Audio", "flac", "audio/flac",
		B_FLAC_FORMAT_FAMILY, kAudio, {}, false},
	{"mp3", "MP3 Audio", "mp3", "audio/mpeg",
		B_MP3_FORMAT_FAMILY, kAudio, {}, false},
};

bool EncoderPresent(const char* name)
{
	const AVCodec* codec = avcodec_find_encoder_by_name(name);
	return codec != nullptr && av_codec_is_encoder(codec)
		&& (codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE)) == 0;
}

struct Catalog {
	std::vector<const FormatEntry*> formats;
	std::vector<std::vector<const EncoderEntry*>> encoders;  // per entry of formats
};

// Built once; the linked FFmpeg does not change while the program runs.
const Catalog* BuildCatalog()
{
	static Catalog* sCatalog = nullptr;
	static std::once_flag sOnce;
	std::call_once(sOnce, [] {
		try {
			auto* catalog = new Catalog;
			for (const FormatEntry& format : kFormats) {
				if (muxer_named(format.muxer) == nullptr)
					continue;
				std::vector<const EncoderEntry*> encoders;
				for (int32 id : format.encoders) {
					const EncoderEntry* encoder = find_encoder(id);
					if (encoder != nullptr && EncoderPresent(encoder->name))
						encoders.push_back(encoder);
				}
				catalog->formats.push_back(&format);
				catalog->encoders.push_back(std::move(encoders));
			}
			sCatalog = catalog;
		} catch (const std::bad_alloc&) {
			sCatalog = nullptr;
		}
	});
	return sCatalog;
}

}  // namespace

std::span<const FormatEntry* const> available_formats()
{
	const Catalog* catalog = BuildCatalog();
	if (catalog == nullptr)
		return {};
	return catalog->formats;
}

const FormatEntry* find_format(const char* muxer)
{
	for (const FormatEntry* format : available_formats()) {
		if (strcmp(format->muxer, muxer) == 0)
			return format;
	}
	return nullptr;
}

std::span<const EncoderEntry* const> available_encoders(const FormatEntry& format)
{
	const Catalog* catalog = BuildCatalog();
	if (catalog == nullptr)
		return {};
	for (size_t i = 0; i < catalog->formats.size(); i++) {
		if (catalog->formats[i] == &format)
			return catalog->encoders[i];
	}
	return {};
}

const EncoderEntry* find_encoder(int32 id)
{
	for (const EncoderEntry& encoder : kEncoders) {
		if (encoder.id == id)
			return &encoder;
	}
	return nullptr;
}

std::span<const FormatEntry> all_formats()
{
	return kFormats;
}

std::span<const EncoderEntry> all_encoders()
{
	return kEncoders;
}

}  // namespace BPrivate::media
