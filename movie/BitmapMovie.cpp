/*
 * Drives a media file through its stages: create the file and its track, commit the header at the
 * first accepted frame, write frames, then close or abandon. The open flag decides whether frames
 * are accepted and whether closing finishes the file; the track pointer is dropped whenever the
 * file object is deleted.
 */
#include "BitmapMovie.h"

#include <new>

BitmapMovie::BitmapMovie(float width, float height, color_space space)
	:
	mWidth(width),
	mHeight(height),
	mColorSpace(space),
	mFile(NULL),
	mTrack(NULL),
	mIsOpen(false),
	mHeaderCommitted(false)
{
}

BitmapMovie::~BitmapMovie()
{
	if (mFile != NULL) {
		if (mIsOpen)
			CloseFile();
		// After CloseFile() the pointer is already NULL and this does nothing; it frees only a
		// file object that was not marked open.
		delete mFile;
	}
}

status_t BitmapMovie::CreateFile(const entry_ref& ref, const media_file_format& format,
	const media_format& trackFormat, const media_codec_info& codec, float quality)
{
	BMediaFile* file = new(std::nothrow) BMediaFile(&ref, &format, 0);
	status_t status = file != NULL ? file->InitCheck() : B_NO_MEMORY;
	if (status == B_OK) {
		mIsOpen = true;
		mHeaderCommitted = false;
		mFile = file;
		media_format track = trackFormat;
		mTrack = mFile->CreateTrack(&track, &codec);
		if (mTrack == NULL) {
			status = B_ERROR;
		} else {
			if (quality >= 0.0)
				mTrack->SetQuality(quality);
			return B_OK;
		}
	}

	// The file is deleted unclosed, which abandons it.
	mHeaderCommitted = false;
	mIsOpen = false;
	delete file;
	mFile = NULL;
	mTrack = NULL;
	return status;
}

status_t BitmapMovie::WriteFrame(BBitmap* bitmap, bool isKeyFrame)
{
	return WriteFrame(bitmap, isKeyFrame, 1);
}

status_t BitmapMovie::WriteFrame(BBitmap* bitmap, bool isKeyFrame, int32 frames)
{
	if (bitmap == NULL || frames < 1)
		return B_BAD_VALUE;
	if (!mIsOpen)
		return B_NO_INIT;

	BRect bounds = bitmap->Bounds();
	// Bounds are inclusive: a bitmap 640 pixels wide runs from 0 to 639, so its extent is the
	// width less one.
	if (bounds.right - bounds.left != mWidth - 1 || bounds.bottom - bounds.top != mHeight - 1
		|| bitmap->ColorSpace() != mColorSpace)
		return B_MISMATCHED_VALUES;

	if (!mHeaderCommitted) {
		status_t status = mFile->CommitHeader();
		if (status != B_OK)
			return status;
		// Set only on success, so after a failed commit the next frame tries again.
		mHeaderCommitted = true;
	}
	const int32 flags = isKeyFrame ? B_MEDIA_KEY_FRAME : 0;
	if (frames == 1)
		return mTrack->WriteFrames(bitmap->Bits(), 1, flags);
	return mTrack->WriteHeldFrame(bitmap->Bits(), frames, flags);
}

status_t BitmapMovie::CloseFile()
{
	status_t result = B_OK;
	if (mIsOpen) {
		if (mFile == NULL)
			return B_OK;
		// Cleared before closing, so even a failed close leaves no open movie; the file object is
		// freed either way.
		mIsOpen = false;
		result = mFile->CloseFile();
	}
	if (mFile != NULL) {
		delete mFile;
		mFile = NULL;
		mTrack = NULL;
	}
	return result;
}

void BitmapMovie::AbandonFile()
{
	// A media file deleted without being closed is abandoned.
	mIsOpen = false;
	delete mFile;
	mFile = NULL;
	mTrack = NULL;
}

BMediaTrack* BitmapMovie::GetTrack() const
{
	return mTrack;
}
