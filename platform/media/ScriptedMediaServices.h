// Media services for tests: the formats, encoders and failures a test names, behind the same
// calls as FFmpeg's (get_next_file_format, BMediaFile, BMediaTrack, ...), with a record of what
// was called. Not in the program: it lives in its own library, be_media_scripted.
//
// Construction installs the services for the calls that follow, destruction puts FFmpeg's back.
// Single-threaded use only.
#ifndef SCRIPTED_MEDIA_SERVICES_H
#define SCRIPTED_MEDIA_SERVICES_H

#include "MediaServices.h"

#include <string>
#include <vector>

class ScriptedMediaServices final : public BPrivate::media::Services {
public:
	struct Frame {
		int32 flags;
		uint32 firstPixel;  // the frame's first four bytes
	};

	ScriptedMediaServices();
	~ScriptedMediaServices() override;

	ScriptedMediaServices(const ScriptedMediaServices&) = delete;
	ScriptedMediaServices& operator=(const ScriptedMediaServices&) = delete;

	static media_file_format MakeFormat(media_format_family family, uint32 capabilities,
		const char* prettyName);
	static media_codec_info MakeCodec(int32 id, const char* prettyName);

	// Formats are listed in the order added; each offers its encoders in the order given.
	void AddFormat(const media_file_format& format, std::vector<media_codec_info> encoders = {});

	// Scripted failures, for every file made after the call.
	void FailInitCheck(status_t status) { fInitStatus = status; }
	void FailCreateTrack() { fCreateTrackFails = true; }
	// CommitHeader() fails `times` times in a row with `status`, then works.
	void FailCommitHeader(status_t status, int32 times = 1);
	// The frame of that index (from 0, counted over the file) fails with `status`.
	void FailWriteFrame(int32 index, status_t status);
	void FailCloseFile(status_t status) { fCloseStatus = status; }

	// What was called, in order, one line a call: "open <pretty name>", "create-track <id>",
	// "quality <q>", "commit-header", "write-frames <count> <flags>", "close-file",
	// "delete-file". Failed calls are recorded too.
	const std::vector<std::string>& Calls() const { return fCalls; }
	// The frames that were written and not failed.
	const std::vector<Frame>& Frames() const { return fFrames; }
	// The track format handed to the last CreateTrack().
	const media_format& LastTrackFormat() const { return fLastTrackFormat; }
	// The codec record handed to the last CreateTrack().
	const media_codec_info& LastCodec() const { return fLastCodec; }

	status_t GetNextFileFormat(int32* cookie, media_file_format* format) override;
	status_t GetNextEncoder(int32* cookie, const media_file_format* fileFormat,
		const media_format* in, media_format* out, media_codec_info* info) override;
	std::unique_ptr<BPrivate::media::FileWriter> CreateFileWriter(const entry_ref* ref,
		const media_file_format* format, int32 flags) override;

private:
	class File;
	class Track;
	friend class File;
	friend class Track;

	struct Entry {
		media_file_format format;
		std::vector<media_codec_info> encoders;
	};

	void Record(std::string call);

	std::vector<Entry> fEntries;
	std::vector<std::string> fCalls;
	std::vector<Frame> fFrames;
	media_format fLastTrackFormat{};
	media_codec_info fLastCodec{};
	status_t fInitStatus = B_OK;
	bool fCreateTrackFails = false;
	status_t fCommitStatus = B_OK;
	int32 fCommitFailures = 0;
	int32 fFailingFrame = -1;
	status_t fFrameStatus = B_OK;
	status_t fCloseStatus = B_OK;
};

#endif
