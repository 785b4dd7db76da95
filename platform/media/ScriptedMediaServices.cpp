/*
 * Plays the media services from a script: it installs itself for its lifetime, offers the formats
 * added to it, and logs calls and frames as they come. Files and their tracks share this object's
 * log and failure settings by reference, so it must outlive them; even a file's destructor writes
 * to the log. Failures are set beforehand and come out at the matching call.
 */
#include "ScriptedMediaServices.h"

#include <cstdio>
#include <cstring>

using BPrivate::media::FileWriter;
using BPrivate::media::TrackWriter;

class ScriptedMediaServices::Track final : public TrackWriter {
public:
	Track(ScriptedMediaServices& services, int32* frameCounter, const media_format& format)
		: fServices(services), fFrameCounter(frameCounter), fFormat(format) {}

	status_t SetQuality(float quality) override
	{
		char line[64];
		// %g drops trailing zeros: 0.5 is logged as "quality 0.5", 1.0 as "quality 1".
		snprintf(line, sizeof(line), "quality %g", quality);
		fServices.Record(line);
		fQuality = quality;
		return B_OK;
	}

	status_t GetQuality(float* quality) const override
	{
		*quality = fQuality;
		return B_OK;
	}

	status_t WriteFrames(const void* data, int32 count, int32 flags) override
	{
		fServices.Record("write-frames " + std::to_string(count) + " " + std::to_string(flags));
		for (int32 i = 0; i < count; i++) {
			// The counter belongs to the file and moves past the failing frame too. With
			// fFailingFrame 2, a first call of 5 frames keeps 0 and 1 and fails at 2; the next
			// call starts at 3 and succeeds.
			if ((*fFrameCounter)++ == fServices.fFailingFrame)
				return fServices.fFrameStatus;
			Frame frame{flags, 0};
			memcpy(&frame.firstPixel, data, sizeof(frame.firstPixel));
			fServices.fFrames.push_back(frame);
		}
		return B_OK;
	}

	status_t EncodedFormat(media_format* format) const override
	{
		*format = fFormat;
		return B_OK;
	}

private:
	ScriptedMediaServices& fServices;
	int32* fFrameCounter;
	media_format fFormat;
	// Outside 0..1, so it shows that no quality was set.
	float fQuality = -1.0f;
};

class ScriptedMediaServices::File final : public FileWriter {
public:
	File(ScriptedMediaServices& services) : fServices(services) {}
	~File() override { fServices.Record("delete-file"); }

	status_t InitCheck() const override { return fServices.fInitStatus; }

	TrackWriter* CreateTrack(media_format* format, const media_codec_info* codec,
		status_t* why) override
	{
		fServices.Record("create-track " + std::to_string(codec->id));
		fServices.fLastTrackFormat = *format;
		fServices.fLastCodec = *codec;
		// A second track is refused like a scripted failure; the request is already recorded by
		// then.
		if (fServices.fCreateTrackFails || fTrack) {
			*why = B_MEDIA_BAD_FORMAT;
			return nullptr;
		}
		fTrack = std::make_unique<Track>(fServices, &fFrames, *format);
		return fTrack.get();
	}

	status_t CommitHeader() override
	{
		fServices.Record("commit-header");
		// The count lives in the services, so it carries over from one file to the next. With 2,
		// two calls fail and the third returns B_OK.
		if (fServices.fCommitFailures > 0) {
			fServices.fCommitFailures--;
			return fServices.fCommitStatus;
		}
		return B_OK;
	}

	status_t CloseFile() override
	{
		fServices.Record("close-file");
		return fServices.fCloseStatus;
	}

private:
	ScriptedMediaServices& fServices;
	std::unique_ptr<Track> fTrack;
	int32 fFrames = 0;
};

ScriptedMediaServices::ScriptedMediaServices()
{
	BPrivate::media::install_services(this);
}

ScriptedMediaServices::~ScriptedMediaServices()
{
	// Goes back to the default services, not to ones installed before this object, so instances do
	// not nest.
	BPrivate::media::install_services(nullptr);
}

media_file_format ScriptedMediaServices::MakeFormat(media_format_family family,
	uint32 capabilities, const char* prettyName)
{
	media_file_format format{};
	format.capabilities = capabilities;
	format.family = family;
	// The record starts zeroed and the copy stops a byte short, so a long name is cut but stays
	// terminated: 63 characters here, 31 in short_name.
	strncpy(format.pretty_name, prettyName, sizeof(format.pretty_name) - 1);
	strncpy(format.short_name, prettyName, sizeof(format.short_name) - 1);
	return format;
}

media_codec_info ScriptedMediaServices::MakeCodec(int32 id, const char* prettyName)
{
	media_codec_info info{};
	info.id = id;
	strncpy(info.pretty_name, prettyName, sizeof(info.pretty_name) - 1);
	strncpy(info.short_name, prettyName, sizeof(info.short_name) - 1);
	return info;
}

void ScriptedMediaServices::AddFormat(const media_file_format& format,
	std::vector<media_codec_info> encoders)
{
	fEntries.push_back(Entry{format, std::move(encoders)});
	// Replaces the caller's id with the entry's position counted from 1. GetNextEncoder() searches
	// by it, so a format straight from MakeFormat(), with id 0, matches nothing and gets
	// B_BAD_VALUE.
	fEntries.back().format.id.internal_id = uint32(fEntries.size());
}

void ScriptedMediaServices::FailCommitHeader(status_t status, int32 times)
{
	fCommitStatus = status;
	fCommitFailures = times;
}

void ScriptedMediaServices::FailWriteFrame(int32 index, status_t status)
{
	fFailingFrame = index;
	fFrameStatus = status;
}

void ScriptedMediaServices::Record(std::string call)
{
	fCalls.push_back(std::move(call));
}

status_t ScriptedMediaServices::GetNextFileFormat(int32* cookie, media_file_format* format)
{
	if (size_t(*cookie) >= fEntries.size())
		return B_BAD_INDEX;
	*format = fEntries[size_t((*cookie)++)].format;
	return B_OK;
}

status_t ScriptedMediaServices::GetNextEncoder(int32* cookie,
	const media_file_format* fileFormat, const media_format* in, media_format* out,
	media_codec_info* info)
{
	for (const Entry& entry : fEntries) {
		if (entry.format.id.internal_id != fileFormat->id.internal_id)
			continue;
		if (size_t(*cookie) >= entry.encoders.size())
			return B_BAD_INDEX;
		*info = entry.encoders[size_t((*cookie)++)];
		// in does not narrow the walk; it only supplies the output part of out.
		if (out != nullptr) {
			*out = media_format{};
			out->type = B_MEDIA_ENCODED_VIDEO;
			if (in != nullptr)
				out->u.encoded_video.output = in->u.raw_video;
		}
		return B_OK;
	}
	return B_BAD_VALUE;
}

std::unique_ptr<FileWriter> ScriptedMediaServices::CreateFileWriter(const entry_ref* ref,
	const media_file_format* format, int32)
{
	// strnlen keeps the read inside pretty_name even if it has no terminator.
	Record(std::string("open ") + (ref->name != nullptr ? ref->name : "") + " "
		+ std::string(format->pretty_name, strnlen(format->pretty_name,
			sizeof(format->pretty_name))));
	return std::make_unique<File>(*this);
}
