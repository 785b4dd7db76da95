// One video track written with an FFmpeg encoder: converts B_RGB32 frames with swscale to the
// encoder's pixel format, encodes them and hands the packets to the file's muxer.
//
// Frames are converted on the caller's thread and encoded on a worker thread of the track, a
// few frames behind, so that encoding overlaps the caller's work on the next picture. Frames for
// a palette (GIF) are only copied on the caller's thread: a few quantizer threads make their
// palettes side by side, and the encoder takes them in the order they were written. A failure
// of a worker is kept and returned by the next WriteFrames() or by Finish().
#ifndef F_FMPEG_TRACK_WRITER_H
#define F_FMPEG_TRACK_WRITER_H

#include "FFmpegCatalog.h"
#include "FFmpegColour.h"
#include "FFmpegSupport.h"
#include "MediaServices.h"
#include "Yuv420Rows.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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
	status_t WriteHeldFrame(const void* data, int32 frames, int32 flags) override;
	status_t EncodedFormat(media_format* format) const override;

	// Opens the encoder with the quality set by then and describes the stream to the muxer.
	status_t Open();
	// Waits for the frames in flight and drains the encoder into the muxer. The first failure
	// of the track, B_OK if none.
	status_t Finish();

	// Frees the encoder once the movie is finished or abandoned, without encoding the frames
	// still in flight; every later call is refused with B_NOT_ALLOWED (the BMediaTrack may
	// still be called).
	void Release();

	~FFmpegTrackWriter() override;

private:
	// A frame on its way to the encoder.
	struct Job {
		FramePtr frame;
		// For a palette: the caller's picture as RGBA, until a quantizer fills `frame` from it.
		std::vector<uint8> picture;
		float quality = 0.0f;
		int32 held = 1;       // frames the picture is shown for
		bool taken = false;   // a quantizer works on it
		bool ready = false;   // `frame` holds the picture
	};

	FFmpegTrackWriter(AVFormatContext* muxer, const EncoderEntry& encoder, const AVCodec* codec,
		const media_format& format, AVPixelFormat pixelFormat, const ColourTags& colour,
		const status_t* ioStatus);

	// The steps of Create() once the encoder is known; each returns the reason it gives.
	status_t OpenOnTrial() const;
	status_t SetUpConversion();
	status_t AddStream();

	status_t Configure(AVCodecContext* context, AVDictionary** options, float quality) const;
	// Converts one picture and hands it to the encoder, shown for `held` frames.
	status_t Submit(const uint8* source, int32 flags, int32 held);
	status_t EncodeJob(const Job& job);
	status_t Encode(const AVFrame* frame);
	// The last picture once more, one frame before the movie's end, when it was held.
	status_t WriteClosingRepeat();
	status_t Fail(status_t status);
	status_t Error();
	status_t StatusFor(int error) const;
	void ApplyQuality(float quality);
	bool UsesPalette() const { return fPixelFormat == AV_PIX_FMT_PAL8; }
	status_t Convert(const uint8* source, Job* job);
	void StartWorkers(uint32 quantizers);
	void RunWorker();
	void RunQuantizer();
	Job* NextToQuantize();
	void StopWorker();

	AVFormatContext* fMuxer;
	AVStream* fStream = nullptr;
	const EncoderEntry& fEncoder;
	const AVCodec* fCodec;
	media_format fFormat;
	AVPixelFormat fPixelFormat;
	ColourTags fColour;
	AVRational fRate;
	int32 fWidth;
	int32 fHeight;
	const status_t* fIoStatus;
	float fQuality;
	CodecContextPtr fContext;
	float fAppliedQuality = -1.0f;  // the worker's: what the open encoder was last given
	SwsPtr fScaler;
	// 4:2:0 pictures are made by Yuv420Rows, not by swscale.
	bool fDirectYuv = false;
	Yuv420Matrix fYuvMatrix{};
	FramePtr fSource;
	PacketPtr fPacket;
	int64 fNextPts = 0;
	// Whether a held picture is stored once, with the time up to the next one as its length
	// (else it is encoded once for every frame it is shown).
	bool fHoldsByTimestamps = false;
	bool fClosingRepeat = true;
	// The encoder's thread's: the lengths of held pictures by their timestamps, until their
	// packets come out, and the last picture when it was held.
	std::map<int64, int64> fHeldLengths;
	FramePtr fLastHeld;
	bool fReleased = false;

	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<Job> fJobs;               // for the workers, oldest first
	std::vector<Job> fFreeJobs;          // frames' memory, back from the encoder
	int32 fFramesInFlight = 0;
	int32 fMaximumInFlight = 0;
	status_t fError = B_OK;              // the first failure, under fLock
	bool fStopping = false;              // the workers end once fJobs is empty
	std::thread fWorker;                 // the encoder's
	std::vector<std::thread> fQuantizers;
};

}  // namespace BPrivate::media

#endif
