// PictureReadAhead: the pictures of a list read on the worker pool (WorkerPool.h) before they are
// asked for, so that a program that turns each of them into a frame in turn finds the next one
// read while it draws and writes the last.
//
// The program hands over the list before its loop and ends the reading after it; in between, the
// thread that started it gets every picture of the list, in the list's order, from
// BTranslationUtils::GetBitmap(path, NULL) as that reads it (the same bitmap, or NULL for a
// picture that cannot be read), with its pixels already made at the size the frame draws them:
// a JPEG kept as its coefficients (DeferredPixels.h) drawn as the loop will draw it when the
// program says how (a placement hook; from its pixels made a band of rows at a time when it is
// upright as stored, Painter::DrawAhead(), one of a single sequential scan decoded as it is
// drawn and its file then read to its end, JpegCoefficients.h), else made at the smallest of a half, a quarter or an
// eighth that still covers the frame in both directions (which covers a picture stretched,
// fitted or filled into it); any other picture whole. Such a JPEG then keeps only those pixels
// (RereadPixels.h): drawn so, or at that size or smaller, it is as it was read, and its whole
// pixels, should they be asked for, are read from its file again, or made from the pixels kept
// when the file no longer holds that picture's size. Any other picture is read as it is at the
// time of its reading: a file changed or removed after that is given as it was read. A drawing
// that covers the frame is also drawn as the screen will show that frame, when the program says
// at what size (its preview), so that showing it is a copy too.
//
// How far ahead it reads is bounded by memory, not by a count of pictures: the pictures read and
// not yet taken (a JPEG counted by the pixels it keeps), and those being read, stay within the
// budget, except the one asked for next, which is always read. One being read is counted at what
// the same file took while it was read before in the list; else a JPEG at what its header says
// (its coefficients at the scale it is read at, and its drawing); else at the median of what
// those lately read took, or the size of its file when that is more (before any is read, only
// JPEGs start). A render's budget grows with its frames (BudgetFor()). A reading that let go of
// megabytes of working memory gives the heap's free memory back to the system. So thumbnails
// keep every core busy and photos of a hundred megapixels are read one at a time.
// Pictures are started by when each must start at the latest for the loop not to wait for it,
// guessed from the sizes of their files: the next few, and before them the large photos a little
// further on, which take one reader as long as a stretch of small pictures takes all of them.
#ifndef PICTURE_READ_AHEAD_H
#define PICTURE_READ_AHEAD_H

#include <Rect.h>
#include <SupportDefs.h>

#include <cstddef>

class BBitmap;
class BList;

namespace BPrivate {

class PictureReadAhead {
public:
	static constexpr size_t kDefaultBudget = size_t(128) << 20;

	// A budget for frames of frameWidth x frameHeight shown at shownWidth x shownHeight (0 x 0:
	// not shown): room for every reader's drawing of a frame (and of its preview) while it is
	// made and for about as many again waiting, more for larger frames, at least
	// kLeastFrameBudget (a few large photos read side by side) and at most kMostFrameBudget.
	static size_t BudgetFor(int32 frameWidth, int32 frameHeight, int32 shownWidth = 0,
		int32 shownHeight = 0);
	static constexpr size_t kLeastFrameBudget = size_t(64) << 20;
	static constexpr size_t kMostFrameBudget = size_t(256) << 20;

	// Where the loop draws a picture of the given bounds into a frame of the given bounds, as
	// one DrawBitmap() of its part *source into *destination (whole pixels) in a view of a
	// bitmap; false when it draws the picture otherwise.
	typedef bool (*placement_hook)(BRect picture, BRect frame, BRect* source,
		BRect* destination, void* cookie);

	PictureReadAhead() = delete;

	// Starts reading the pictures at paths (C strings, copied here), in order, for frames of
	// frameWidth x frameHeight pixels, ending a reading this thread started before. Given a
	// placement (called on the workers, with cookie), a picture is also drawn as the loop will
	// draw it (Painter::DrawAhead()), and keeps only that: the loop's drawing is a copy. Given
	// the size each frame is then shown at whole on the screen (a preview), a drawing that
	// covers the frame is also drawn as the screen will draw that frame (DrawnPixels::shown):
	// showing a frame that is a copy of it (kBitmapChangedOnlyByViews) is a copy too.
	// B_BAD_VALUE for a NULL list, a NULL path or a frame without pixels, B_NO_MEMORY; B_BUSY
	// while another thread's reading is on (one reading at a time: that thread then reads its
	// own pictures).
	static status_t Start(const BList* paths, int32 frameWidth, int32 frameHeight,
		size_t budget = kDefaultBudget, placement_hook placement = NULL, void* cookie = NULL,
		int32 shownWidth = 0, int32 shownHeight = 0);

	// Ends the reading the calling thread started: readings not begun are dropped, those under
	// way are waited for, and every picture not taken is deleted. Nothing of it is left.
	static void Stop();

	// Returns once the calling thread's reading has no picture being read: as many as the
	// budget allows are read and waiting to be taken. For tests that change files after.
	static void WaitUntilIdle();

	// For GetBitmap(): true when the calling thread started a reading whose next picture is at
	// path; *bitmap is then that picture (waited for, or read here if no worker has begun it),
	// NULL when it could not be read. False otherwise: the caller reads the file itself.
	static bool Take(const char* path, BBitmap** bitmap);
};

}  // namespace BPrivate

#endif
