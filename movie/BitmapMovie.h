// BitmapMovie: one movie file written frame by frame from bitmaps of one size and colour space,
// with a single video track whose header is committed when the first frame arrives.
#ifndef BITMAP_MOVIE_H
#define BITMAP_MOVIE_H

#include <Bitmap.h>
#include <EntryRef.h>
#include <MediaFile.h>
#include <MediaFormats.h>
#include <MediaTrack.h>

class BitmapMovie {
public:
	BitmapMovie(float width, float height, color_space space);
	// Closes an open file, then frees the file object.
	~BitmapMovie();

	BitmapMovie(const BitmapMovie&) = delete;
	BitmapMovie& operator=(const BitmapMovie&) = delete;

	// Opens a new movie with one track of trackFormat and codec (the media services get a copy
	// of trackFormat, which they may adjust); a quality >= 0 is handed to the track, a negative
	// one leaves the encoder's default. Only while no file is open. InitCheck()'s status, or
	// B_ERROR when no track can be made.
	status_t CreateFile(const entry_ref& ref, const media_file_format& format,
		const media_format& trackFormat, const media_codec_info& codec, float quality);

	// B_BAD_VALUE for a NULL bitmap, B_NO_INIT without an open file, B_MISMATCHED_VALUES for a
	// bitmap of another extent or colour space; else the header's status (the first frame) or
	// the track's.
	status_t WriteFrame(BBitmap* bitmap, bool isKeyFrame);
	// The same, the frame shown for `frames` frames of the movie (the track stores it as
	// cheaply as its format allows); B_BAD_VALUE for fewer than one.
	status_t WriteFrame(BBitmap* bitmap, bool isKeyFrame, int32 frames);

	// Finishes and frees the file; B_OK when none is open, else the platform's close status.
	status_t CloseFile();
	// Frees the file without finishing it: the movie is not made, and whatever was at its path
	// stays as it was. Nothing happens when no file is set.
	void AbandonFile();

	BMediaTrack* GetTrack() const;

	// Read by the application; mWidth and mHeight are set by it only while mIsOpen is false.
	float mWidth;
	float mHeight;
	color_space mColorSpace;

private:
	BMediaFile* mFile;
	BMediaTrack* mTrack;

public:
	bool mIsOpen;

private:
	bool mHeaderCommitted;
};

#endif
