// BMediaTrack: one track of a movie file being written. Made and owned by its BMediaFile.
#ifndef MEDIA_TRACK_H
#define MEDIA_TRACK_H

#include <MediaDefs.h>

namespace BPrivate::media {
class TrackWriter;
}

class BMediaTrack {
public:
	BMediaTrack(const BMediaTrack&) = delete;
	BMediaTrack& operator=(const BMediaTrack&) = delete;

	// 0.0 (smallest file) to 1.0 (best picture); applies to the frames encoded after it. Before
	// BMediaFile::CommitHeader() every encoder takes it; afterwards only those with a control
	// per frame do, the others return B_NOT_ALLOWED. B_BAD_VALUE outside 0..1.
	status_t SetQuality(float quality);
	status_t GetQuality(float* quality);

	// count frames laid out as the track's format says (rows of its bytes_per_row, one frame
	// after the other). flags: B_MEDIA_KEY_FRAME makes each frame a key frame. The data may be
	// reused as soon as the call returns. Encoding may go on after that; a failure is then
	// returned by a later call or by BMediaFile::CloseFile(). After CloseFile(): B_NOT_ALLOWED.
	status_t WriteFrames(const void* data, int32 count, int32 flags = 0);
	// One frame's picture shown for `frames` frames of the track's rate: the movie's time goes
	// on by that many frames. Where the file format has frames of their own length (AVI, MP4,
	// QuickTime, Matroska, WebM, ASF, FLV, GIF, APNG) the picture is stored once, and the last
	// picture of the movie once more at its end, so that players show it for its whole time;
	// elsewhere (MPEG streams, Ogg) it is encoded `frames` times. flags as for WriteFrames(),
	// for the first of them. B_BAD_VALUE for fewer than one frame.
	status_t WriteHeldFrame(const void* data, int32 frames, int32 flags = 0);

	// The encoded format of the track.
	status_t EncodedFormat(media_format* format) const;

private:
	friend class BMediaFile;
	explicit BMediaTrack(BPrivate::media::TrackWriter* writer);
	~BMediaTrack() = default;

	BPrivate::media::TrackWriter* fWriter;
};

#endif
