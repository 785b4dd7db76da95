// Small helpers shared by the FFmpeg services: ownership of FFmpeg's objects, and statuses for
// FFmpeg's error codes.
#ifndef F_FMPEG_SUPPORT_H
#define F_FMPEG_SUPPORT_H

#include <SupportDefs.h>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace BPrivate::media {

struct CodecContextFree {
	void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
	void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
	void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SwsFree {
	void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct DictionaryFree {
	void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};
// An output context whose I/O context is our own (AVFMT_FLAG_CUSTOM_IO): freed here too.
struct OutputContextFree {
	void operator()(AVFormatContext* context) const;
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFree>;

// The muxer of that name, or NULL. The first of a name: FFmpeg has two "matroska" muxers, and
// the second is audio only.
const AVOutputFormat* muxer_named(const char* name);

// The status for an FFmpeg error code (a negative errno where FFmpeg passes one on).
status_t status_for_av_error(int error);

// FFmpeg's log goes nowhere: standard error belongs to the program's own error lines.
void silence_ffmpeg_log();

}  // namespace BPrivate::media

#endif
