// BMediaFile: a movie file being written, with its tracks.
//
// The movie is written to a hidden file beside the target and moved into place by CloseFile():
// a render that fails, is abandoned (the object deleted without CloseFile()) or is killed never
// truncates or replaces an existing file. Files left by a killed process are named
// ".frameloom-partial.<pid>.<n>.<name>" and removed the next time a movie is written to that
// folder.
#ifndef _BE_MEDIA_FILE_H
#define _BE_MEDIA_FILE_H

#include <EntryRef.h>
#include <MediaFormats.h>

#include <memory>
#include <vector>

class BMediaTrack;

namespace BPrivate::media {
class FileWriter;
}

class BMediaFile {
public:
	// A new movie of `format` for ref; flags must be 0.
	BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags = 0);
	// Without CloseFile() the movie is abandoned (see above).
	virtual ~BMediaFile();

	BMediaFile(const BMediaFile&) = delete;
	BMediaFile& operator=(const BMediaFile&) = delete;

	// B_OK when the movie can be written; else why not: B_BAD_VALUE (no ref or format, or a
	// format the services do not know), B_ENTRY_NOT_FOUND (no such folder), B_NOT_A_DIRECTORY,
	// B_IS_A_DIRECTORY (the target is a folder), B_NOT_ALLOWED (the target is a pipe, a device
	// or another file that is not a plain one), B_NAME_TOO_LONG, B_PERMISSION_DENIED,
	// B_READ_ONLY_DEVICE, ...
	status_t InitCheck() const;

	// A track owned by the file, or NULL when the encoder cannot be set up for that format, size
	// or rate (then LastTrackError() tells why). `format` is raw video; the services may fill in
	// fields (bytes_per_row when 0). One track per movie.
	BMediaTrack* CreateTrack(media_format* format, const media_codec_info* codec,
		uint32 flags = 0);
	status_t LastTrackError() const { return fTrackError; }
	int32 CountTracks() const { return int32(fTracks.size()); }

	// Opens the encoders and writes the container's header; once, after the tracks and before
	// the first frame.
	status_t CommitHeader();

	// Flushes the encoders, writes the trailer and moves the movie into place; the status is
	// that of the whole movie (a frame that failed to encode or store fails it too).
	status_t CloseFile();

private:
	std::unique_ptr<BPrivate::media::FileWriter> fWriter;
	std::vector<std::unique_ptr<BMediaTrack, void (*)(BMediaTrack*)>> fTracks;
	status_t fInitStatus = B_NO_INIT;
	status_t fTrackError = B_OK;
	bool fClosed = false;
};

#endif
