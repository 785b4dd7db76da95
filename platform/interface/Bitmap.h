// BBitmap: a picture in memory, of one colour space and size. Its rows are laid out so that a
// cairo image surface (B_RGB32: CAIRO_FORMAT_RGB24, B_RGBA32: CAIRO_FORMAT_ARGB32) and swscale
// (AV_PIX_FMT_BGR0 / BGRA) read and write them in place.
#ifndef BITMAP_H
#define BITMAP_H

#include <GraphicsDefs.h>
#include <Locker.h>
#include <Rect.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class BView;

class BBitmap;

namespace BPrivate {
class DeferredPixels;
struct DrawnPixels;

// A bitmap as BBitmap(bounds, space) makes it, for a caller that writes every byte of its memory
// before anything reads it (a decoder): its memory is not cleared first, and for a photo's size
// may be that of a bitmap deleted before. NULL when it cannot be made; check IsValid().
BBitmap* new_bitmap_to_fill(BRect bounds, color_space space);

// A flag for BBitmap's constructor beside BeOS's: the bitmap's owner changes its pixels only by
// drawing into it with its views (or ImportBits()), and only reads what Bits() points to. So
// while a drawing made ahead (DeferredPixels.h) that was copied over all of it is known to be its
// pixels, drawing the bitmap elsewhere may copy what that drawing keeps for the same drawing
// (a render's frame shown in its preview: DrawnPixels::shown).
constexpr uint32 kBitmapChangedOnlyByViews = 0x10000000;

// What all the pixels of a bitmap made with kBitmapChangedOnlyByViews are a copy of, or NULL:
// the painter sets it when it copies a drawing made ahead over all of them, and clears it when
// it draws anything else into them. Always NULL for another bitmap.
std::shared_ptr<const DrawnPixels> drawn_copy(const BBitmap* bitmap);
void set_drawn_copy(BBitmap* bitmap, std::shared_ptr<const DrawnPixels> drawn);
}

enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

// The largest width or height a bitmap may have (cairo's own limit), and the most memory one may
// take. Larger requests give an invalid bitmap, not a crash.
constexpr int32 kMaxBitmapDimension = 32767;
constexpr size_t kMaxBitmapBytes = size_t(1) << 31;

class BBitmap {
public:
	// bounds: inclusive, so (0, 0, w - 1, h - 1) is w x h pixels; the left-top need not be 0, 0.
	// bytesPerRow: B_ANY_BYTES_PER_ROW for the default, or a row length of at least one row of
	// pixels. The memory starts zeroed (white with B_BITMAP_CLEAR_TO_WHITE).
	BBitmap(BRect bounds, uint32 flags, color_space space,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW, screen_id screenID = B_MAIN_SCREEN_ID);
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguous = false);
	virtual ~BBitmap();

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	// B_OK, B_BAD_VALUE for an impossible size, colour space or row length, B_NO_MEMORY when the
	// memory could not be had.
	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	// NULL when the bitmap is not valid. A picture whose pixels are made on their first use
	// (DeferredPixels.h) makes them here, once; NULL also when the memory for that is lacking.
	void* Bits() const;
	int32 BitsLength() const { return fBitsLength; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	BRect Bounds() const { return fBounds; }
	color_space ColorSpace() const { return fColorSpace; }
	uint32 Flags() const { return fFlags; }

	// Pixels as integers.
	int32 PixelWidth() const { return fPixelWidth; }
	int32 PixelHeight() const { return fPixelHeight; }

	// Guards the memory against a reader on another thread (the display, the encoder).
	status_t LockBits(uint32* state = nullptr);
	void UnlockBits();

	// Copies length bytes of data in the given colour space into the bits from offset; only
	// data of the bitmap's own colour space is accepted.
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
		color_space space);

	// Views, for a bitmap made with B_BITMAP_ACCEPTS_VIEWS (others refuse them): a view added
	// here draws into the bitmap's memory, its frame in the bitmap's coordinates; each drawing
	// call is done, its pixels in Bits(), when it returns (Sync() on the view confirms it). The
	// bitmap owns its views and deletes those still attached when it is deleted. Lock() guards
	// the views as a window's lock guards a window's; it nests.
	void AddChild(BView* view);
	bool RemoveChild(BView* view);
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The front-most view under point (bitmap coordinates), or NULL.
	BView* FindView(BPoint point) const;
	bool Lock();
	void Unlock();
	bool IsLocked() const;

private:
	// Small bits come from the heap, large ones from a mapping of their own (mappedLength).
	struct FreeBits {
		size_t mappedLength;
		bool cleared;
		void operator()(void* bits) const;
	};

	friend class BPrivate::DeferredPixels;
	friend BBitmap* BPrivate::new_bitmap_to_fill(BRect bounds, color_space space);
	friend std::shared_ptr<const BPrivate::DrawnPixels> BPrivate::drawn_copy(const BBitmap*);
	friend void BPrivate::set_drawn_copy(BBitmap*, std::shared_ptr<const BPrivate::DrawnPixels>);

	struct ToFill {};
	BBitmap(BRect bounds, color_space space, ToFill);

	void Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow,
		bool cleared = true);
	bool MakeDeferredPixels() const;

	BRect fBounds;
	color_space fColorSpace = B_NO_COLOR_SPACE;
	uint32 fFlags = 0;
	int32 fPixelWidth = 0;
	int32 fPixelHeight = 0;
	int32 fBytesPerRow = 0;
	int32 fBitsLength = 0;
	std::unique_ptr<void, FreeBits> fBits{nullptr, FreeBits{0, true}};
	status_t fInitStatus = B_NO_INIT;
	BLocker fBitsLock{"bitmap bits"};
	std::vector<BView*> fChildren;
	BLocker fViewLock{"bitmap views"};
	// Pixels still to be made on their first use, and whether there are any (read without the
	// lock on every Bits()).
	mutable std::shared_ptr<BPrivate::DeferredPixels> fDeferred;
	mutable std::atomic<bool> fDeferredPending = false;
	mutable std::mutex fDeferredLock;
	// What its pixels are a copy of (BPrivate::drawn_copy()); drawn by one thread, drawn from by
	// another.
	std::shared_ptr<const BPrivate::DrawnPixels> fDrawnCopy;
	mutable std::mutex fDrawnCopyLock;
};

#endif
