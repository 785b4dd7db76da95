// One video track written with an FFmpeg encoder: converts B_RGB32 frames with swscale to the
// encoder's pixel format, encodes them and hands the packets to the file's muxer.
#ifndef _BE_FFMPEG_TRACK_WRITER_H
#define _BE_FFMPEG_TRACK_WRITER_H

#include "FFmpegCatalog.h"
#include "FFmpegSupport.h"
#include "MediaServices.h"

namespace BPrivate::media {

class FFmpegTrackWriter final : public TrackWriter {
public:
	// NULL (with *why set) when the encoder cannot be set up for this format, size or rate:
	// the encoder is opened once on trial to find out. `format` gets its bytes_per_row filled in
	// when it is 0. `ioStatus` points at the file's record of its last I/O failure.
	static std::unique_ptr<FFmpegTrackWriter> Create(AVFormatContext* muxer,
		const FormatEntry& fileFormat, media_format* format, const media_codec_info* codec,
		const status_t* ioStatus, status_t* why);

	status_t SetQuality(float quality) override;
	status_t GetQuality(float* quality) const override;
	status_t WriteFrames(const void* data, int32 count, int32 flags) override;
	status_t EncodedFormat(media_format* format) const override;

	// Opens the encoder with the quality set by then and describes the stream to the muxer.
	status_t Open();
	// Drains the encoder into the muxer. The first failure of the track, B_OK if none.
	status_t Finish();

private:
	FFmpegTrackWriter(AVFormatContext* muxer, const EncoderEntry& encoder, const AVCodec* codec,
		const media_format& format, AVPixelFormat pixelFormat, const status_t* ioStatus);

	status_t Configure(AVCodecContext* context, AVDictionary** options, float quality) const;
	status_t Encode(const AVFrame* frame);
	status_t Fail(status_t status);
	status_t StatusFor(int error) const;

	AVFormatContext* fMuxer;
	AVStream* fStream = nullptr;
	const EncoderEntry& fEncoder;
	const AVCodec* fCodec;
	media_format fFormat;
	AVPixelFormat fPixelFormat;
	AVRational fRate;
	int32 fWidth;
	int32 fHeight;
	const status_t* fIoStatus;
	float fQuality;
	CodecContextPtr fContext;
	SwsPtr fScaler;
	FramePtr fFrame;
	PacketPtr fPacket;
	int64 fNextPts = 0;
	status_t fError = B_OK;
};

}  // namespace BPrivate::media

#endif
