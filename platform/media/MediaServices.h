// The seam between the media kit's calls and whoever does the work. The program always runs on
// the FFmpeg services; a test may install scripted ones (ScriptedMediaServices.h) for the cases
// that real encoders and disks cannot produce on demand.
#ifndef MEDIA_SERVICES_H
#define MEDIA_SERVICES_H

#include <EntryRef.h>
#include <MediaFormats.h>

#include <memory>

namespace BPrivate::media {

// One track being written. Owned by its file writer.
class TrackWriter {
public:
	virtual ~TrackWriter() = default;

	virtual status_t SetQuality(float quality) = 0;
	virtual status_t GetQuality(float* quality) const = 0;
	virtual status_t WriteFrames(const void* data, int32 count, int32 flags) = 0;
	// One picture shown for `frames` frames. Unless the writer stores it more cheaply, it is
	// written that many times, the first time with `flags`.
	virtual status_t WriteHeldFrame(const void* data, int32 frames, int32 flags)
	{
		status_t status = WriteFrames(data, 1, flags);
		for (int32 i = 1; i < frames && status == B_OK; i++)
			status = WriteFrames(data, 1, flags & ~B_MEDIA_KEY_FRAME);
		return status;
	}
	virtual status_t EncodedFormat(media_format* format) const = 0;
};

// One movie file being written. Destroying it without CloseFile() abandons the file: nothing is
// left where the movie was to go, and a file that was there is untouched.
class FileWriter {
public:
	virtual ~FileWriter() = default;

	virtual status_t InitCheck() const = 0;
	// NULL (and *why set) when no track can be made for this format and codec; the writer
	// keeps the track.
	virtual TrackWriter* CreateTrack(media_format* format, const media_codec_info* codec,
		status_t* why) = 0;
	virtual status_t CommitHeader() = 0;
	virtual status_t CloseFile() = 0;
};

// A file writer that could not be made: InitCheck() says why, every other call fails.
class RefusedFileWriter final : public FileWriter {
public:
	explicit RefusedFileWriter(status_t why) : fWhy(why) {}

	status_t InitCheck() const override { return fWhy; }
	TrackWriter* CreateTrack(media_format*, const media_codec_info*, status_t* why) override
	{
		*why = fWhy;
		return nullptr;
	}
	status_t CommitHeader() override { return fWhy; }
	status_t CloseFile() override { return fWhy; }

private:
	status_t fWhy;
};

class Services {
public:
	virtual ~Services() = default;

	virtual status_t GetNextFileFormat(int32* cookie, media_file_format* format) = 0;
	virtual status_t GetNextEncoder(int32* cookie, const media_file_format* fileFormat,
		const media_format* in, media_format* out, media_codec_info* info) = 0;
	// Never NULL except when memory runs out; its InitCheck() tells whether the file can be
	// written.
	virtual std::unique_ptr<FileWriter> CreateFileWriter(const entry_ref* ref,
		const media_file_format* format, int32 flags) = 0;
};

// The services in use: the installed ones, else FFmpeg's.
Services& current_services();

// Installs services for the calls that follow (NULL: back to FFmpeg's). The caller keeps them
// alive while they are installed. Not for use while another thread is inside a media call.
void install_services(Services* services);

}  // namespace BPrivate::media

#endif
