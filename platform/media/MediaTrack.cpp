/*
 * Refuses NULL pointers and counts below one with B_BAD_VALUE, then passes a track's calls on to
 * its TrackWriter, whose status comes back unchanged.
 */
#include <MediaTrack.h>

#include "MediaServices.h"

// The writer is borrowed and not deleted with the track, so it must outlive it.
BMediaTrack::BMediaTrack(BPrivate::media::TrackWriter* writer)
	:
	fWriter(writer)
{
}

status_t BMediaTrack::SetQuality(float quality)
{
	// No range check here: a value outside 0..1 reaches the writer as it is.
	return fWriter->SetQuality(quality);
}

status_t BMediaTrack::GetQuality(float* quality)
{
	if (quality == nullptr)
		return B_BAD_VALUE;
	return fWriter->GetQuality(quality);
}

status_t BMediaTrack::WriteFrames(const void* data, int32 count, int32 flags)
{
	if (data == nullptr || count < 1)
		return B_BAD_VALUE;
	return fWriter->WriteFrames(data, count, flags);
}

status_t BMediaTrack::WriteHeldFrame(const void* data, int32 frames, int32 flags)
{
	if (data == nullptr || frames < 1)
		return B_BAD_VALUE;
	return fWriter->WriteHeldFrame(data, frames, flags);
}

status_t BMediaTrack::EncodedFormat(media_format* format) const
{
	if (format == nullptr)
		return B_BAD_VALUE;
	return fWriter->EncodedFormat(format);
}
