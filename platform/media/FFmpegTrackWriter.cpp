#include "FFmpegTrackWriter.h"

#include "PaletteQuantizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <system_error>

#include <OS.h>

extern "C" {
#include <libavutil/opt.h>
}

namespace BPrivate::media {

namespace {

constexpr uint32 kMaximumSide = 8192;
constexpr uint32 kMaximumRowBytes = 1 << 20;
constexpr float kMaximumRate = 1000.0f;
// The quality an encoder opens with when none was set.
constexpr float kDefaultQuality = 0.8f;
// Converted frames waiting for the encoder: enough to keep it busy, few enough to keep memory
// small (a 1280 x 1024 frame in 4:2:0 is 2 MB).
constexpr int32 kFramesInFlight = 3;
// Quantizer threads for palette frames: a frame takes one about as long as the caller takes to
// decode and scale a photo, so a few keep up with it; each adds a frame in flight.
constexpr uint32 kMostQuantizers = 3;
// Frames of fewer lines are converted on one thread.
constexpr int32 kSliceThreadsFrom = 240;

bool IsX264(const EncoderEntry& encoder)
{
	return strncmp(encoder.name, "libx264", 7) == 0;
}

bool IsMuxer(const FormatEntry& format, std::initializer_list<const char*> muxers)
{
	for (const char* muxer : muxers) {
		if (strcmp(format.muxer, muxer) == 0)
			return true;
	}
	return false;
}

// Whether the container keeps each frame's own time, so that a picture held for several frames
// is stored once. Ogg gives every packet one frame's length on reading, and in MPEG streams a
// gap breaks their timing rules (players take a long one for a jump). AVI has no presentation
// times: a frame shows at its place in the stream, which for x264's reordered frames is not
// their own once the gaps differ from frame to frame. There, held pictures are encoded again
// for every frame.
bool HoldsByTimestamps(const FormatEntry& format, const EncoderEntry& encoder)
{
	if (IsMuxer(format, {"ogv", "ogg", "mpeg", "mpegts"}))
		return false;
	return !(IsMuxer(format, {"avi"}) && IsX264(encoder));
}

// Whether a held last picture is shown once more at the movie's end (WriteClosingRepeat()).
// GIF and APNG store each frame's delay; their muxers give the last frame the delay of the one
// before it, which a repeat would make the held time once more.
bool WantsClosingRepeat(const FormatEntry& format)
{
	return !IsMuxer(format, {"gif", "apng"});
}

// NTSC-style rates (29.97 = 30000/1001) exactly, others as a close fraction.
AVRational RateFor(float fieldRate)
{
	double rate = fieldRate;
	double ntsc = std::round(rate * 1.001);
	if (std::fabs(rate - std::round(rate)) > 0.001 && std::fabs(rate - ntsc / 1.001) < 0.0005)
		return AVRational{int(ntsc) * 1000, 1001};
	return av_d2q(rate, 100000);
}

AVPixelFormat PixelFormatFor(const EncoderEntry& encoder, int32 width, int32 height)
{
	switch (encoder.pixelRule) {
		case PixelRule::kFixed:
			break;
		case PixelRule::kEvenOr444:
			if (width % 2 != 0 || height % 2 != 0)
				return AV_PIX_FMT_YUV444P;
			break;
		case PixelRule::kDv:
			if (height == 480)
				return AV_PIX_FMT_YUV411P;
			break;
	}
	return encoder.pixelFormat;
}

bool CodecTakes(const AVCodec* codec, AVPixelFormat format)
{
	if (codec->pix_fmts == nullptr)
		return true;
	for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; f++) {
		if (*f == format)
			return true;
	}
	return false;
}

// 2 (finest) to 31 (coarsest) for quality 1 to 0, as a lambda.
int QscaleLambda(float quality)
{
	float q = 2.0f + 29.0f * (1.0f - quality) * (1.0f - quality);
	return int(std::lround(q * FF_QP2LAMBDA));
}

// Converts frames of B_RGB32 to `format` at the same size; large frames in slices on several
// threads.
SwsContext* MakeScaler(int32 width, int32 height, AVPixelFormat format)
{
	SwsContext* scaler = sws_alloc_context();
	if (scaler == nullptr)
		return nullptr;
	av_opt_set_int(scaler, "srcw", width, 0);
	av_opt_set_int(scaler, "srch", height, 0);
	av_opt_set_int(scaler, "src_format", AV_PIX_FMT_BGR0, 0);
	av_opt_set_int(scaler, "dstw", width, 0);
	av_opt_set_int(scaler, "dsth", height, 0);
	av_opt_set_int(scaler, "dst_format", format, 0);
	av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
	av_opt_set_int(scaler, "threads", height >= kSliceThreadsFrom ? 0 : 1, 0);
	if (sws_init_context(scaler, nullptr, nullptr) < 0) {
		sws_freeContext(scaler);
		return nullptr;
	}
	return scaler;
}

void KeepCallersMemory(void*, uint8_t*)
{
}

void SetNumber(AVDictionary** options, const char* key, float value)
{
	av_dict_set_int(options, key, std::lround(value), 0);
}

// B_MEDIA_BAD_FORMAT for a format that is not raw video, B_BAD_VALUE for raw video this track
// cannot take (not B_RGB32, a size, rate or row length out of bounds).
status_t CheckFormat(const media_format& format)
{
	if (format.type != B_MEDIA_RAW_VIDEO)
		return B_MEDIA_BAD_FORMAT;
	const media_raw_video_format& raw = format.u.raw_video;
	if (raw.display.format != B_RGB32 || raw.display.line_width < 1
		|| raw.display.line_count < 1 || raw.display.line_width > kMaximumSide
		|| raw.display.line_count > kMaximumSide || !std::isfinite(raw.field_rate)
		|| raw.field_rate <= 0.0f || raw.field_rate > kMaximumRate) {
		return B_BAD_VALUE;
	}
	uint32 rowBytes = raw.display.line_width * 4;
	if (raw.display.bytes_per_row != 0 && (raw.display.bytes_per_row < rowBytes
		|| raw.display.bytes_per_row > kMaximumRowBytes
		|| uint64(raw.display.bytes_per_row) * raw.display.line_count > uint64(INT32_MAX))) {
		return B_BAD_VALUE;
	}
	return B_OK;
}

// The encoder of `codec` among those the file format offers, or NULL.
const EncoderEntry* OfferedEncoder(const FormatEntry& fileFormat, const media_codec_info& codec)
{
	const EncoderEntry* encoder = nullptr;
	for (const EncoderEntry* offered : available_encoders(fileFormat)) {
		if (offered->id == codec.id)
			encoder = offered;
	}
	return encoder;
}

// B_BAD_VALUE for a size or rate that the encoder's own rules refuse.
status_t CheckSizeAndRate(const EncoderEntry& encoder, int32 width, int32 height,
	float fieldRate)
{
	if (width < encoder.minimumSide || height < encoder.minimumSide)
		return B_BAD_VALUE;
	// FFmpeg's DV encoder would take any rate for a DV size.
	if (encoder.pixelRule == PixelRule::kDv) {
		AVRational rate = RateFor(fieldRate);
		bool pal = width == 720 && height == 576 && av_cmp_q(rate, AVRational{25, 1}) == 0;
		bool ntsc = width == 720 && height == 480
			&& av_cmp_q(rate, AVRational{30000, 1001}) == 0;
		if (!pal && !ntsc)
			return B_BAD_VALUE;
	}
	return B_OK;
}

// libavcodec's own encoders cut a frame into slices, one a thread, and wake every thread for
// every frame: on a small frame the waking costs more than the slices save (MPEG-4 at 320 x 240
// is quickest on four threads and slower on fifteen than on two). So a thread for every so
// many pixels, up to the processors there are and at most six: past that the waking costs more
// than the slices save on any frame (MPEG-4 alone on fifteen cores is quickest on four to six
// threads at 768 x 576 and on six at 1920 x 1080), and each thread has copies of the encoder's
// buffers of its own (0.7 MB at 768 x 576), which a render holds beside the pictures it reads
// ahead. An encoder with threads of its own (x264, libvpx) picks its number itself.
int ThreadsFor(const AVCodec* codec, int32 width, int32 height)
{
	constexpr int64 kPixelsPerSliceThread = 16384;
	constexpr int32 kMostSliceThreads = 6;
	if (codec == nullptr || (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS) == 0
		|| (codec->capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_OTHER_THREADS)) != 0)
		return 0;
	const int64 threads = int64(width) * int64(height) / kPixelsPerSliceThread;
	return int(std::clamp<int64>(threads, 1,
		std::clamp<int32>(usable_cpu_count(), 1, kMostSliceThreads)));
}

}  // namespace

std::unique_ptr<FFmpegTrackWriter> FFmpegTrackWriter::Create(AVFormatContext* muxer,
	const FormatEntry& fileFormat, media_format* format, const media_codec_info* codec,
	const status_t* ioStatus, status_t* why)
{
	*why = CheckFormat(*format);
	if (*why != B_OK)
		return nullptr;
	media_raw_video_format& raw = format->u.raw_video;

	const EncoderEntry* encoder = OfferedEncoder(fileFormat, *codec);
	if (encoder == nullptr) {
		*why = B_MEDIA_BAD_FORMAT;
		return nullptr;
	}
	int32 width = int32(raw.display.line_width);
	int32 height = int32(raw.display.line_count);
	*why = CheckSizeAndRate(*encoder, width, height, raw.field_rate);
	if (*why != B_OK)
		return nullptr;
	const AVCodec* avCodec = avcodec_find_encoder_by_name(encoder->name);
	AVPixelFormat pixelFormat = PixelFormatFor(*encoder, width, height);
	if (avCodec == nullptr || !CodecTakes(avCodec, pixelFormat)) {
		*why = B_UNSUPPORTED;
		return nullptr;
	}

	if (raw.display.bytes_per_row == 0)
		raw.display.bytes_per_row = raw.display.line_width * 4;
	const bool holdsByTimestamps = HoldsByTimestamps(fileFormat, *encoder);
	std::unique_ptr<FFmpegTrackWriter> track(new(std::nothrow) FFmpegTrackWriter(muxer,
		*encoder, avCodec, *format, pixelFormat, colour_tags(*encoder, fileFormat, width, height),
		ioStatus));
	if (!track) {
		*why = B_NO_MEMORY;
		return nullptr;
	}
	track->fHoldsByTimestamps = holdsByTimestamps;
	track->fClosingRepeat = WantsClosingRepeat(fileFormat);

	*why = track->OpenOnTrial();
	if (*why == B_OK)
		*why = track->SetUpConversion();
	if (*why == B_OK)
		*why = track->AddStream();
	if (*why != B_OK)
		return nullptr;
	return track;
}

// The encoder is opened once now to learn whether it takes this size and rate; the real one
// opens at CommitHeader(), after the quality is known. B_MEDIA_BAD_FORMAT when it refuses the
// settings.
status_t FFmpegTrackWriter::OpenOnTrial() const
{
	CodecContextPtr trial(avcodec_alloc_context3(fCodec));
	AVDictionary* options = nullptr;
	status_t status = trial ? Configure(trial.get(), &options, kDefaultQuality)
		: B_NO_MEMORY;
	if (status == B_OK)
		status = status_for_av_error(avcodec_open2(trial.get(), fCodec, &options));
	// An option the encoder did not take is a setting that silently does nothing.
	if (status == B_OK && av_dict_count(options) != 0)
		status = B_ERROR;
	av_dict_free(&options);
	return status == B_BAD_VALUE ? B_MEDIA_BAD_FORMAT : status;
}

// Chooses how the caller's pictures become the encoder's: palette frames are made by the
// quantizer, and 4:2:0 ones by Yuv420Rows, not by swscale.
status_t FFmpegTrackWriter::SetUpConversion()
{
	const ColourTags& colour = fColour;
	if ((fPixelFormat == AV_PIX_FMT_YUV420P || fPixelFormat == AV_PIX_FMT_YUVJ420P)
		&& colour.matrix != AVCOL_SPC_RGB) {
		fDirectYuv = true;
		fYuvMatrix = yuv420_matrix(colour.matrix == AVCOL_SPC_BT709,
			colour.range == AVCOL_RANGE_JPEG);
	} else if (!UsesPalette()) {
		fScaler.reset(MakeScaler(fWidth, fHeight, fPixelFormat));
		if (!fScaler)
			return B_NO_MEMORY;
		convert_colours(fColour, fScaler.get());
	}
	fSource.reset(av_frame_alloc());
	return fSource ? B_OK : B_NO_MEMORY;
}

// The packet the encoder fills, and the track's stream in the file.
status_t FFmpegTrackWriter::AddStream()
{
	fPacket.reset(av_packet_alloc());
	if (!fPacket)
		return B_NO_MEMORY;
	fStream = avformat_new_stream(fMuxer, nullptr);
	return fStream != nullptr ? B_OK : B_NO_MEMORY;
}

FFmpegTrackWriter::FFmpegTrackWriter(AVFormatContext* muxer, const EncoderEntry& encoder,
	const AVCodec* codec, const media_format& format, AVPixelFormat pixelFormat,
	const ColourTags& colour, const status_t* ioStatus)
	:
	fMuxer(muxer),
	fEncoder(encoder),
	fCodec(codec),
	fFormat(format),
	fPixelFormat(pixelFormat),
	fColour(colour),
	fRate(RateFor(format.u.raw_video.field_rate)),
	fWidth(int32(format.u.raw_video.display.line_width)),
	fHeight(int32(format.u.raw_video.display.line_count)),
	fIoStatus(ioStatus),
	fQuality(-1.0f)
{
}

status_t FFmpegTrackWriter::Configure(AVCodecContext* context, AVDictionary** options,
	float quality) const
{
	context->width = fWidth;
	context->height = fHeight;
	context->pix_fmt = fPixelFormat;
	context->time_base = av_inv_q(fRate);
	context->framerate = fRate;
	const media_raw_video_format& raw = fFormat.u.raw_video;
	if (raw.pixel_width_aspect != 0 && raw.pixel_height_aspect != 0)
		context->sample_aspect_ratio = AVRational{raw.pixel_width_aspect,
			raw.pixel_height_aspect};
	else
		context->sample_aspect_ratio = AVRational{1, 1};
	context->thread_count = ThreadsFor(fCodec, fWidth, fHeight);
	if (fEncoder.gopSize >= 0)
		context->gop_size = fEncoder.gopSize;
	if (fMuxer->oformat->flags & AVFMT_GLOBALHEADER)
		context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

	tag_colours(fColour, context);

	if (fEncoder.options[0] != '\0'
		&& av_dict_parse_string(options, fEncoder.options, "=", ":", 0) < 0)
		return B_NO_MEMORY;
	// x264's rate control weighs a frame by the time it is shown, and gives a held picture
	// several times the bits; as a constant-rate stream it gives it what any frame gets.
	if (IsX264(fEncoder) && fHoldsByTimestamps
		&& av_dict_set(options, "x264-params", "force-cfr=1", 0) < 0)
		return B_NO_MEMORY;

	float value = fEncoder.qualityBase + fEncoder.qualitySlope * quality;
	switch (fEncoder.quality) {
		case QualityControl::kNone:
			break;
		case QualityControl::kCrf:
			// Without a bit rate libvpx and libaom hold the quality constant.
			SetNumber(options, "crf", value);
			context->bit_rate = 0;
			break;
		case QualityControl::kQminQmax:
			// libvpx wants its constant-quality level between the two.
			context->qmin = context->qmax = int(std::lround(value));
			SetNumber(options, "crf", value);
			context->bit_rate = 0;
			break;
		case QualityControl::kQscale:
			context->flags |= AV_CODEC_FLAG_QSCALE;
			context->global_quality = QscaleLambda(quality);
			break;
		case QualityControl::kTheoraQuality:
			context->flags |= AV_CODEC_FLAG_QSCALE;
			context->global_quality = int(std::lround(value * FF_QP2LAMBDA));
			break;
		case QualityControl::kProresProfile:
			av_dict_set(options, "profile", quality < 0.25f ? "proxy" : quality < 0.5f ? "lt"
				: quality < 0.8f ? "standard" : "hq", 0);
			break;
	}
	return B_OK;
}

status_t FFmpegTrackWriter::SetQuality(float quality)
{
	if (!(quality >= 0.0f && quality <= 1.0f))
		return B_BAD_VALUE;
	if (fReleased)
		return B_NOT_ALLOWED;
	// After the encoder opened, only a quantiser set per frame can still change, and x264,
	// which reconfigures itself when its crf changes. Either goes with the next frame.
	if (fContext && fEncoder.quality != QualityControl::kQscale && !IsX264(fEncoder))
		return B_NOT_ALLOWED;
	fQuality = quality;
	return B_OK;
}

status_t FFmpegTrackWriter::GetQuality(float* quality) const
{
	*quality = fQuality < 0.0f ? kDefaultQuality : fQuality;
	return B_OK;
}

status_t FFmpegTrackWriter::EncodedFormat(media_format* format) const
{
	*format = media_format{};
	format->type = B_MEDIA_ENCODED_VIDEO;
	format->u.encoded_video.output = fFormat.u.raw_video;
	format->u.encoded_video.encoding = uint32(fCodec->id);
	format->u.encoded_video.frame_size = uint32(fWidth * fHeight);
	return B_OK;
}

status_t FFmpegTrackWriter::Open()
{
	if (fContext || fReleased)
		return B_NOT_ALLOWED;
	CodecContextPtr context(avcodec_alloc_context3(fCodec));
	if (!context)
		return Fail(B_NO_MEMORY);
	AVDictionary* options = nullptr;
	status_t status = Configure(context.get(), &options,
		fQuality < 0.0f ? kDefaultQuality : fQuality);
	if (status == B_OK)
		status = status_for_av_error(avcodec_open2(context.get(), fCodec, &options));
	av_dict_free(&options);
	if (status == B_OK)
		status = status_for_av_error(avcodec_parameters_from_context(fStream->codecpar,
			context.get()));
	if (status != B_OK)
		return Fail(status);
	fStream->time_base = context->time_base;
	fStream->avg_frame_rate = fRate;
	fStream->r_frame_rate = fRate;
	const uint32 quantizers = UsesPalette() ? std::min(uint32(usable_cpu_count()), kMostQuantizers) : 0;
	fMaximumInFlight = kFramesInFlight + int32(quantizers);
	// Every frame in circulation (those in flight and the one being converted) comes back to
	// this list; with its room taken now, giving one back cannot fail on a worker's thread.
	try {
		fFreeJobs.reserve(size_t(fMaximumInFlight) + 1);
		fQuantizers.reserve(quantizers);
	} catch (const std::bad_alloc&) {
		return Fail(B_NO_MEMORY);
	}
	fContext = std::move(context);
	fAppliedQuality = fQuality < 0.0f ? kDefaultQuality : fQuality;
	StartWorkers(quantizers);
	return B_OK;
}

// Without an encoder thread the frames are encoded on the caller's; without quantizer threads
// they are quantized there.
void FFmpegTrackWriter::StartWorkers(uint32 quantizers)
{
	try {
		fWorker = std::thread(&FFmpegTrackWriter::RunWorker, this);
	} catch (const std::system_error&) {
		return;
	}
	while (fQuantizers.size() < quantizers) {
		try {
			fQuantizers.emplace_back(&FFmpegTrackWriter::RunQuantizer, this);
		} catch (const std::system_error&) {
			return;
		}
	}
}

FFmpegTrackWriter::~FFmpegTrackWriter()
{
	StopWorker();
}

void FFmpegTrackWriter::Release()
{
	// The movie is not going to be whole: the frames still in flight are given back unencoded,
	// as after a failure, so that an abandoned movie ends at once.
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fError == B_OK)
			fError = B_CANCELED;
		fChanged.notify_all();
	}
	StopWorker();
	fReleased = true;
	fLastHeld.reset();
	fHeldLengths.clear();
	fContext.reset();
	fScaler.reset();
	fSource.reset();
	fPacket.reset();
	fFreeJobs.clear();
	fMuxer = nullptr;
	fStream = nullptr;
}

status_t FFmpegTrackWriter::WriteFrames(const void* data, int32 count, int32 flags)
{
	if (fReleased)
		return B_NOT_ALLOWED;
	if (!fContext)
		return B_NO_INIT;
	const size_t frameBytes = size_t(fFormat.u.raw_video.display.bytes_per_row)
		* size_t(fHeight);
	const uint8* source = static_cast<const uint8*>(data);
	for (int32 i = 0; i < count; i++) {
		status_t status = Submit(source, flags, 1);
		if (status != B_OK)
			return status;
		source += frameBytes;
	}
	return Error();
}

status_t FFmpegTrackWriter::WriteHeldFrame(const void* data, int32 frames, int32 flags)
{
	if (frames <= 1 || fHoldsByTimestamps) {
		if (fReleased)
			return B_NOT_ALLOWED;
		if (!fContext)
			return B_NO_INIT;
		status_t status = Submit(static_cast<const uint8*>(data), flags, std::max(frames, 1));
		return status != B_OK ? status : Error();
	}
	return TrackWriter::WriteHeldFrame(data, frames, flags);
}

status_t FFmpegTrackWriter::Submit(const uint8* source, int32 flags, int32 held)
{
	const float quality = fQuality < 0.0f ? kDefaultQuality : fQuality;
	Job job;
	{
		std::unique_lock<std::mutex> lock(fLock);
		fChanged.wait(lock, [this] {
			return fFramesInFlight < fMaximumInFlight || fError != B_OK;
		});
		if (fError != B_OK)
			return fError;
		if (!fFreeJobs.empty()) {
			job = std::move(fFreeJobs.back());
			fFreeJobs.pop_back();
		}
	}
	if (!job.frame) {
		job.frame.reset(av_frame_alloc());
		if (!job.frame)
			return Fail(B_NO_MEMORY);
	} else if (!av_frame_is_writable(job.frame.get())) {
		// The encoder still holds the old memory (frame threads, GIF's last frame, a held
		// picture kept for the end): the frame gets new memory. The conversion fills it
		// whole, so the old pictures need not be copied into it.
		av_frame_unref(job.frame.get());
	}
	AVFrame* frame = job.frame.get();
	if (frame->buf[0] == nullptr) {
		frame->format = fPixelFormat;
		frame->width = fWidth;
		frame->height = fHeight;
		if (av_frame_get_buffer(frame, 0) < 0)
			return Fail(B_NO_MEMORY);
	}
	status_t status = Convert(source, &job);
	if (status != B_OK)
		return Fail(status);
	// ProRes takes its header's tags from the frame.
	tag_colours(fColour, frame);
	frame->pts = fNextPts;
	fNextPts += held;
	bool key = (flags & B_MEDIA_KEY_FRAME) != 0;
	frame->pict_type = key && fEncoder.keyFrames == KeyFrameControl::kPictureType
		? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
	frame->key_frame = key ? 1 : 0;
	if (fEncoder.quality == QualityControl::kQscale)
		frame->quality = QscaleLambda(quality);
	job.quality = quality;
	job.held = held;

	if (!fWorker.joinable()) {
		ApplyQuality(quality);
		status = EncodeJob(job);
		if (status != B_OK)
			return status;
		std::lock_guard<std::mutex> lock(fLock);
		fFreeJobs.push_back(std::move(job));
		return B_OK;
	}
	std::lock_guard<std::mutex> lock(fLock);
	try {
		fJobs.push_back(std::move(job));
	} catch (const std::bad_alloc&) {
		if (fError == B_OK)
			fError = B_NO_MEMORY;
		return fError;
	}
	fFramesInFlight++;
	fChanged.notify_all();
	return B_OK;
}

// Converts one picture of the caller's into the job's frame with swscale; for a palette, copies
// it for the quantizers (or, without them, quantizes it here).
status_t FFmpegTrackWriter::Convert(const uint8* source, Job* job)
{
	const uint32 bytesPerRow = fFormat.u.raw_video.display.bytes_per_row;
	job->taken = false;
	job->ready = false;
	if (UsesPalette()) {
		try {
			job->picture.resize(size_t(fWidth) * size_t(fHeight) * 4);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		copy_to_rgba(source, bytesPerRow, fWidth, fHeight, job->picture.data());
		if (fQuantizers.empty()) {
			status_t status = quantize_to_palette(job->picture.data(), fWidth, fHeight,
				job->frame.get());
			if (status != B_OK)
				return status;
			job->ready = true;
		}
		return B_OK;
	}

	if (fDirectYuv) {
		AVFrame* frame = job->frame.get();
		convert_to_yuv420(fYuvMatrix, source, int32(bytesPerRow), fWidth, fHeight, frame->data,
			frame->linesize);
		job->ready = true;
		return B_OK;
	}

	// The caller's rows, lent to swscale for this one conversion.
	AVFrame* input = fSource.get();
	input->format = AV_PIX_FMT_BGR0;
	input->width = fWidth;
	input->height = fHeight;
	input->data[0] = const_cast<uint8*>(source);
	input->linesize[0] = int(bytesPerRow);
	input->buf[0] = av_buffer_create(input->data[0], int(bytesPerRow) * fHeight,
		KeepCallersMemory, nullptr, AV_BUFFER_FLAG_READONLY);
	if (input->buf[0] == nullptr)
		return B_NO_MEMORY;
	int converted = sws_scale_frame(fScaler.get(), job->frame.get(), input);
	av_frame_unref(input);
	if (converted < 0)
		return status_for_av_error(converted);
	job->ready = true;
	return B_OK;
}

status_t FFmpegTrackWriter::Finish()
{
	if (fReleased)
		return B_NOT_ALLOWED;
	if (!fContext)
		return B_NO_INIT;
	StopWorker();
	status_t status = Error();
	if (status == B_OK)
		status = WriteClosingRepeat();
	if (status != B_OK)
		return status;
	return Encode(nullptr);
}

// Players end a movie where its last frame starts, or soon after (a frame's length counts for
// little with them): a held last picture would flash by. Shown once more in the movie's last
// frame, it lasts its whole time.
status_t FFmpegTrackWriter::WriteClosingRepeat()
{
	if (!fLastHeld)
		return B_OK;
	FramePtr repeat(av_frame_clone(fLastHeld.get()));
	fLastHeld.reset();
	if (!repeat)
		return Fail(B_NO_MEMORY);
	const int64 last = fNextPts - 1;
	// The held picture now ends where its repeat begins.
	auto held = fHeldLengths.find(repeat->pts);
	if (held != fHeldLengths.end())
		held->second = last - repeat->pts;
	repeat->pts = last;
	repeat->pict_type = AV_PICTURE_TYPE_NONE;
	repeat->key_frame = 0;
	fHeldLengths[last] = 1;
	return Encode(repeat.get());
}

// Encodes a job's picture, noting the length of a held one for its packet, and keeping it for
// the closing repeat.
status_t FFmpegTrackWriter::EncodeJob(const Job& job)
{
	fLastHeld.reset();
	if (job.held > 1) {
		try {
			fHeldLengths[job.frame->pts] = job.held;
		} catch (const std::bad_alloc&) {
			return Fail(B_NO_MEMORY);
		}
		if (fClosingRepeat) {
			fLastHeld.reset(av_frame_clone(job.frame.get()));
			if (!fLastHeld)
				return Fail(B_NO_MEMORY);
		}
	}
	return Encode(job.frame.get());
}

// Encodes the frames handed over, in order, each once it is ready, until it is stopped and none
// is left; after a failure it only gives the frames back, so that the caller never waits for it.
void FFmpegTrackWriter::RunWorker()
{
	for (;;) {
		Job job;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fChanged.wait(lock, [this] {
				return (!fJobs.empty() && fJobs.front().ready) || (fStopping && fJobs.empty());
			});
			if (fJobs.empty())
				return;
			job = std::move(fJobs.front());
			fJobs.pop_front();
			if (fError != B_OK) {
				fFreeJobs.push_back(std::move(job));
				fFramesInFlight--;
				fChanged.notify_all();
				continue;
			}
		}
		ApplyQuality(job.quality);
		EncodeJob(job);
		std::lock_guard<std::mutex> lock(fLock);
		fFreeJobs.push_back(std::move(job));
		fFramesInFlight--;
		fChanged.notify_all();
	}
}

// Makes the palette frames of the pictures handed over, the oldest waiting first, until it is
// stopped and none waits; after a failure it only marks them ready for the encoder to give back.
void FFmpegTrackWriter::RunQuantizer()
{
	quantize_on_calling_thread_only();
	for (;;) {
		Job* job;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fChanged.wait(lock, [this] { return NextToQuantize() != nullptr || fStopping; });
			job = NextToQuantize();
			if (job == nullptr)
				return;
			job->taken = true;
			if (fError != B_OK) {
				job->ready = true;
				fChanged.notify_all();
				continue;
			}
		}
		// The job stays where it is in fJobs: the encoder takes only ready ones.
		status_t status = quantize_to_palette(job->picture.data(), fWidth, fHeight,
			job->frame.get());
		if (status != B_OK)
			Fail(status);
		std::lock_guard<std::mutex> lock(fLock);
		job->ready = true;
		fChanged.notify_all();
	}
}

// The oldest job no quantizer has taken, or NULL; under fLock.
FFmpegTrackWriter::Job* FFmpegTrackWriter::NextToQuantize()
{
	for (Job& job : fJobs) {
		if (!job.taken && !job.ready)
			return &job;
	}
	return nullptr;
}

void FFmpegTrackWriter::StopWorker()
{
	if (!fWorker.joinable())
		return;
	{
		std::lock_guard<std::mutex> lock(fLock);
		fStopping = true;
		fChanged.notify_all();
	}
	fWorker.join();
	for (std::thread& quantizer : fQuantizers)
		quantizer.join();
	fQuantizers.clear();
}

// x264 takes a new crf between frames; the quantiser codecs take theirs with each frame.
void FFmpegTrackWriter::ApplyQuality(float quality)
{
	if (quality == fAppliedQuality || !IsX264(fEncoder))
		return;
	double crf = fEncoder.qualityBase + fEncoder.qualitySlope * quality;
	av_opt_set_double(fContext->priv_data, "crf", crf, 0);
	fAppliedQuality = quality;
}

// Sends one frame (NULL: the end) and stores every packet the encoder has ready.
status_t FFmpegTrackWriter::Encode(const AVFrame* frame)
{
	int result = avcodec_send_frame(fContext.get(), frame);
	if (result < 0)
		return Fail(StatusFor(result));
	for (;;) {
		result = avcodec_receive_packet(fContext.get(), fPacket.get());
		if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
			return B_OK;
		if (result < 0)
			return Fail(StatusFor(result));
		AVPacket* packet = fPacket.get();
		if (!fHeldLengths.empty()) {
			auto held = fHeldLengths.find(packet->pts);
			if (held != fHeldLengths.end()) {
				packet->duration = held->second;
				fHeldLengths.erase(held);
			}
		}
		av_packet_rescale_ts(packet, fContext->time_base, fStream->time_base);
		packet->stream_index = fStream->index;
		result = av_interleaved_write_frame(fMuxer, packet);
		if (result < 0)
			return Fail(StatusFor(result));
	}
}

status_t FFmpegTrackWriter::Fail(status_t status)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fError == B_OK)
		fError = status;
	fChanged.notify_all();
	return fError;
}

status_t FFmpegTrackWriter::Error()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fError;
}

status_t FFmpegTrackWriter::StatusFor(int error) const
{
	if (*fIoStatus != B_OK)
		return *fIoStatus;
	return status_for_av_error(error);
}

}  // namespace BPrivate::media
