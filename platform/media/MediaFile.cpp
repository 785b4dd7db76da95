/*
 * Guards the order of calls on one movie and passes them to the writer that the current services
 * made for it. The constructor settles fInitStatus for good, and a failure there is what later
 * calls report. Once fClosed is set, they are refused with B_NOT_ALLOWED instead.
 */
#include <MediaFile.h>

#include <MediaTrack.h>

#include "MediaServices.h"

#include <new>

using BPrivate::media::current_services;

BMediaFile::BMediaFile(const entry_ref* ref, const media_file_format* format, int32 flags)
{
	if (ref == nullptr || format == nullptr || flags != 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	try {
		fWriter = current_services().CreateFileWriter(ref, format, flags);
	} catch (const std::bad_alloc&) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fInitStatus = fWriter ? fWriter->InitCheck() : B_NO_MEMORY;
}

BMediaFile::~BMediaFile()
{
	// The tracks point into the writer: they go first.
	fTracks.clear();
	fWriter.reset();
}

status_t BMediaFile::InitCheck() const
{
	return fInitStatus;
}

BMediaTrack* BMediaFile::CreateTrack(media_format* format, const media_codec_info* codec,
	uint32 flags)
{
	if (fInitStatus != B_OK || fClosed) {
		fTrackError = fClosed ? B_NOT_ALLOWED : fInitStatus;
		return nullptr;
	}
	if (format == nullptr || codec == nullptr || flags != 0) {
		fTrackError = B_BAD_VALUE;
		return nullptr;
	}
	try {
		// Room first, so that nothing can throw between making the track and keeping it.
		fTracks.reserve(fTracks.size() + 1);
		status_t why = B_MEDIA_BAD_FORMAT;
		BPrivate::media::TrackWriter* writer = fWriter->CreateTrack(format, codec, &why);
		if (writer == nullptr) {
			// A null track never goes with B_OK, even if the writer left that in why.
			fTrackError = why != B_OK ? why : B_MEDIA_BAD_FORMAT;
			return nullptr;
		}
		// The deleter is written here because the track's destructor is private and only this
		// class is its friend.
		fTracks.emplace_back(new BMediaTrack(writer), [](BMediaTrack* track) { delete track; });
	} catch (const std::bad_alloc&) {
		fTrackError = B_NO_MEMORY;
		return nullptr;
	}
	fTrackError = B_OK;
	return fTracks.back().get();
}

status_t BMediaFile::CommitHeader()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fClosed)
		return B_NOT_ALLOWED;
	return fWriter->CommitHeader();
}

status_t BMediaFile::CloseFile()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fClosed)
		return B_NOT_ALLOWED;
	// Set before the writer runs, so a failed close cannot be retried: the second call gets
	// B_NOT_ALLOWED.
	fClosed = true;
	return fWriter->CloseFile();
}
