/*
 * Decodes one video stream of a movie from start to end with FFmpeg and gathers its frames as
 * 4-byte pixels, along with packet counts and colour tags. read_movie runs the demuxing and
 * decoding loop, and each decoded frame goes through Convert, which takes matrix and range from
 * that frame's own tags. Failures to open or to find a stream or decoder come back as text in the
 * result, so a caller checks opened before using the rest.
 */
#include "MovieReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// Only an unspecified space follows the caller's choice. Named spaces other than BT.709 and
// BT.2020 use the BT.601 coefficients.
int MatrixFor(AVColorSpace space, UntaggedMatrix untagged)
{
	switch (space) {
		case AVCOL_SPC_UNSPECIFIED:
			return untagged == UntaggedMatrix::kBt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
		case AVCOL_SPC_BT709:
			return SWS_CS_ITU709;
		case AVCOL_SPC_BT2020_NCL:
		case AVCOL_SPC_BT2020_CL:
			return SWS_CS_BT2020;
		default:
			return SWS_CS_ITU601;
	}
}

// The YUVJ formats imply full range by themselves, so they count as full even when the frame's
// range tag is unspecified.
bool IsFullRangeFormat(int format)
{
	return format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P
		|| format == AV_PIX_FMT_YUVJ444P;
}

ColorTags TagsOf(const AVCodecParameters& parameters)
{
	return ColorTags{parameters.color_space, parameters.color_range, parameters.color_primaries,
		parameters.color_trc};
}

ColorTags TagsOf(const AVFrame& frame)
{
	return ColorTags{frame.colorspace, frame.color_range, frame.color_primaries,
		frame.color_trc};
}

void Convert(const AVFrame* frame, UntaggedMatrix untagged, ReadMovie* movie)
{
	// Source and target have the same size, so only the pixel format changes.
	SwsContext* scaler = sws_getContext(frame->width, frame->height,
		AVPixelFormat(frame->format), frame->width, frame->height, AV_PIX_FMT_BGR0,
		SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
	if (scaler == nullptr)
		return;
	bool full = frame->color_range == AVCOL_RANGE_JPEG || IsFullRangeFormat(frame->format);
	const int* matrix = sws_getCoefficients(MatrixFor(frame->colorspace, untagged));
	// The target is full range (the 1 after its table), with brightness 0 and contrast and
	// saturation at 1 << 16, which is 1.0 in 16.16 fixed point, so the picture is not adjusted
	// further.
	sws_setColorspaceDetails(scaler, matrix, full ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT),
		1, 0, 1 << 16, 1 << 16);
	std::vector<uint8_t> pixels(size_t(frame->width) * size_t(frame->height) * 4);
	uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
	int strides[4] = {frame->width * 4, 0, 0, 0};
	sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
	sws_freeContext(scaler);
	movie->width = frame->width;
	movie->height = frame->height;
	movie->pixels.push_back(std::move(pixels));
}

}  // namespace

void ReadMovie::MeanColor(int frame, double* red, double* green, double* blue) const
{
	// at() throws for a frame index outside the stored pictures.
	const std::vector<uint8_t>& data = pixels.at(size_t(frame));
	double sums[3] = {0, 0, 0};
	for (size_t i = 0; i + 3 < data.size(); i += 4) {
		// Bytes lie blue, green, red, unused: a pixel of 40, 30, 200, 0 adds 200 to red, 30 to
		// green and 40 to blue.
		sums[0] += data[i + 2];
		sums[1] += data[i + 1];
		sums[2] += data[i];
	}
	double count = double(data.size() / 4);
	*red = sums[0] / count;
	*green = sums[1] / count;
	*blue = sums[2] / count;
}

ReadMovie read_movie(const std::string& path, const char* demuxer, UntaggedMatrix untagged)
{
	ReadMovie movie;
	AVFormatContext* format = nullptr;
	// A demuxer name FFmpeg does not know gives null here, which means probing, the same as
	// passing no name.
	const AVInputFormat* input = demuxer != nullptr ? av_find_input_format(demuxer) : nullptr;
	// On failure avformat_open_input frees the context itself, so returning here leaks nothing.
	if (avformat_open_input(&format, path.c_str(), input, nullptr) < 0) {
		movie.error = "cannot open " + path;
		return movie;
	}
	// The container's header, before probing decodes frames and fills in what they say.
	for (unsigned i = 0; i < format->nb_streams; i++) {
		if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
			movie.container = TagsOf(*format->streams[i]->codecpar);
			break;
		}
	}
	AVCodecContext* decoder = nullptr;
	AVPacket* packet = av_packet_alloc();
	AVFrame* frame = av_frame_alloc();
	int index = -1;
	if (avformat_find_stream_info(format, nullptr) < 0)
		movie.error = "no stream info";
	else
		index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
	// index is still -1 if probing failed, and the earlier error text is then kept.
	if (index < 0) {
		if (movie.error.empty())
			movie.error = "no video stream";
	} else {
		AVStream* stream = format->streams[index];
		const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
		decoder = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
		if (decoder == nullptr
			|| avcodec_parameters_to_context(decoder, stream->codecpar) < 0
			|| avcodec_open2(decoder, codec, nullptr) < 0) {
			movie.error = "no decoder";
		} else {
			movie.opened = true;
			movie.codec = codec->name;
			movie.colorSpace = stream->codecpar->color_space;
			movie.colorRange = stream->codecpar->color_range;
			movie.rate = av_q2d(av_guess_frame_rate(format, stream, nullptr));
			auto drain = [&] {
				// Receiving until the decoder has no more to give lets it accept the next packet;
				// one packet may yield no frame or several.
				while (avcodec_receive_frame(decoder, frame) == 0) {
					if (movie.frames++ == 0)
						movie.frame = TagsOf(*frame);
					Convert(frame, untagged, &movie);
					av_frame_unref(frame);
				}
			};
			while (av_read_frame(format, packet) >= 0) {
				if (packet->stream_index == index) {
					movie.packets++;
					if (packet->flags & AV_PKT_FLAG_KEY)
						movie.keyPackets++;
					avcodec_send_packet(decoder, packet);
					drain();
				}
				av_packet_unref(packet);
			}
			// A null packet starts the flush, which brings out frames the decoder held back for
			// reordering or delay.
			avcodec_send_packet(decoder, nullptr);
			drain();
		}
	}
	// Every path after a successful open ends here; decoder may still be null, which
	// avcodec_free_context accepts.
	av_frame_free(&frame);
	av_packet_free(&packet);
	avcodec_free_context(&decoder);
	avformat_close_input(&format);
	return movie;
}
