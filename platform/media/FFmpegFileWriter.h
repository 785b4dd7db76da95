// One movie file written with an FFmpeg muxer, through a hidden file beside the target that
// CloseFile() moves into place. Where the file system allows, the file has no name until the
// movie is whole: a movie that fails, or a process that is killed, leaves nothing behind, even
// in a folder that can no longer be changed.
#ifndef F_FMPEG_FILE_WRITER_H
#define F_FMPEG_FILE_WRITER_H

#include "FFmpegCatalog.h"
#include "FFmpegSupport.h"
#include "FFmpegTrackWriter.h"
#include "MediaServices.h"

#include <string>

namespace BPrivate::media {

class FFmpegFileWriter final : public FileWriter {
public:
	FFmpegFileWriter(const entry_ref& ref, const FormatEntry& format);
	// Abandons the movie unless it was closed: the hidden file is removed.
	~FFmpegFileWriter() override;

	status_t InitCheck() const override { return fInitStatus; }
	TrackWriter* CreateTrack(media_format* format, const media_codec_info* codec,
		status_t* why) override;
	status_t CommitHeader() override;
	status_t CloseFile() override;

private:
	status_t Open(const entry_ref& ref);
	// Opens the file to write: without a name where the file system allows, else as the hidden
	// name.
	status_t OpenPartial();
	// Gives the file without a name its hidden name.
	status_t NamePartial();
	void Discard();
	static int WritePacket(void* opaque, uint8_t* buffer, int size);
	static int64_t Seek(void* opaque, int64_t offset, int whence);

	const FormatEntry& fFormat;
	std::string fTargetPath;
	std::string fPartialPath;
	// The hidden file's name in the folder it was made in, and that folder, open: the hidden file
	// is removed from there also when the folder was moved or made read-only for paths since.
	std::string fPartialName;
	int fFolderFd = -1;
	int fFd = -1;
	// Whether the file is written without a name (given fPartialName only when whole), and
	// whether fPartialName is in the folder now.
	bool fUnnamed = false;
	bool fNamed = false;
	OutputContextPtr fMuxer;
	std::unique_ptr<FFmpegTrackWriter> fTrack;
	status_t fInitStatus = B_NO_INIT;
	// The first failure of a write or seek; the muxer only sees "I/O error".
	status_t fIoStatus = B_OK;
	bool fHeaderWritten = false;
	bool fTrailerWritten = false;
	bool fClosed = false;
};

}  // namespace BPrivate::media

#endif
