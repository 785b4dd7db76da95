/*
 * Turns a requested size, colour space and row length into pixel memory, or into an error kept in
 * fInitStatus. The constructors go through Allocate(), and later calls depend on its outcome.
 * Where a source of deferred pixels is attached, the first Bits() call has it write into that
 * memory under fDeferredLock. The record of which drawing the pixels copy has its own lock, and
 * ImportBits() clears it.
 */
#include <Bitmap.h>

#include <DeferredPixels.h>
#include <LargeMemory.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Rows start on a cache line, so that the scalers' and encoders' vector loads stay aligned.
constexpr size_t kBitsAlignment = 64;

struct BitsMemory {
	void* memory = nullptr;
	size_t mappedLength = 0;  // 0: from the heap, and not yet cleared
};

// Memory of a photo's size has a mapping of its own (LargeMemory.h): fresh and zero when it is
// to be cleared, else perhaps one let go before.
BitsMemory AllocateBits(size_t length, bool cleared)
{
	if (length < BPrivate::kLargeMemory) {
		// aligned_alloc() wants a size that is a multiple of the alignment: 100 bytes become 128.
		const size_t rounded = (length + kBitsAlignment - 1) / kBitsAlignment * kBitsAlignment;
		return {std::aligned_alloc(kBitsAlignment, rounded), 0};
	}
	size_t mapped = 0;
	void* memory = BPrivate::allocate_large(length, cleared, &mapped);
	return {memory, memory != nullptr ? mapped : 0};
}

bool KnownColorSpace(color_space space)
{
	// One-bit gray packs several pixels into a byte, so it is accepted by name and not by its
	// bytes per pixel.
	return space == B_GRAY1 || bytes_per_pixel(space) != 0;
}

// Pixels covered by the inclusive span from low to high, or -1 when that is not a whole,
// possible number.
int32 PixelSpan(float low, float high)
{
	// Edges between pixels round inwards: 0 to 639 gives 640, 0.5 to 9.5 gives 9. The checks come
	// before the cast, since converting NaN or an oversized double to int32 is undefined.
	const double span = std::floor(double(high)) - std::ceil(double(low)) + 1.0;
	if (!std::isfinite(span) || span < 1.0 || span > double(kMaxBitmapDimension))
		return -1;
	return int32(span);
}

}  // namespace

void BBitmap::FreeBits::operator()(void* bits) const
{
	// The length recorded at allocation tells which allocator the memory came from, and so which
	// one must take it back.
	if (mappedLength != 0)
		BPrivate::free_large(bits, mappedLength, cleared);
	else
		std::free(bits);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow, screen_id)
{
	Allocate(bounds, flags, space, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space space, bool acceptsViews, bool needsContiguous)
{
	uint32 flags = 0;
	if (acceptsViews)
		flags |= B_BITMAP_ACCEPTS_VIEWS;
	if (needsContiguous)
		flags |= B_BITMAP_IS_CONTIGUOUS;
	Allocate(bounds, flags, space, B_ANY_BYTES_PER_ROW);
}

BBitmap::~BBitmap()
{
	// The views still attached belong to the bitmap.
	while (!fChildren.empty()) {
		// Each view is detached before it is deleted, so fChildren holds no pointer to a deleted
		// view; the loop ends because RemoveChild() shrinks the list.
		BView* view = fChildren.back();
		RemoveChild(view);
		delete view;
	}
}

BBitmap::BBitmap(BRect bounds, color_space space, ToFill)
{
	Allocate(bounds, 0, space, B_ANY_BYTES_PER_ROW, false);
}

BBitmap* BPrivate::new_bitmap_to_fill(BRect bounds, color_space space)
{
	// nothrow covers the object itself; a failure to get its pixels shows in InitCheck() instead.
	return new (std::nothrow) BBitmap(bounds, space, BBitmap::ToFill{});
}

void BBitmap::Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow,
	bool cleared)
{
	fBounds = bounds;
	fFlags = flags;
	fColorSpace = space;

	fPixelWidth = PixelSpan(bounds.left, bounds.right);
	fPixelHeight = PixelSpan(bounds.top, bounds.bottom);
	if (fPixelWidth < 0 || fPixelHeight < 0 || !KnownColorSpace(space)) {
		fPixelWidth = fPixelHeight = 0;
		fInitStatus = B_BAD_VALUE;
		return;
	}

	const int32 minimumRow = default_bytes_per_row(space, fPixelWidth);
	if (bytesPerRow == B_ANY_BYTES_PER_ROW)
		bytesPerRow = minimumRow;
	// Negative lengths are refused here too, which the cast to size_t below relies on.
	if (bytesPerRow < minimumRow) {
		fInitStatus = B_BAD_VALUE;
		return;
	}

	const size_t length = size_t(bytesPerRow) * size_t(fPixelHeight);
	// The length must also fit the int32 fBitsLength, so exactly 2^31 bytes is refused although
	// kMaxBitmapBytes would admit it.
	if (length > kMaxBitmapBytes || length > size_t(INT32_MAX)) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	const BitsMemory bits = AllocateBits(length, cleared);
	if (bits.memory == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	// A mapping asked for cleared is already zero, so only heap memory is zeroed here; with
	// cleared false the contents stay undefined for the caller to fill.
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0)
		std::memset(bits.memory, 0xff, length);
	else if (cleared && bits.mappedLength == 0)
		std::memset(bits.memory, 0, length);
	fBits = std::unique_ptr<void, FreeBits>(bits.memory, FreeBits{bits.mappedLength, cleared});
	fBytesPerRow = bytesPerRow;
	fBitsLength = int32(length);
	fInitStatus = B_OK;
}

void* BBitmap::Bits() const
{
	// The acquire pairs with the release in MakeDeferredPixels(): a thread that sees the flag
	// false also sees the finished pixels, without taking the lock.
	if (fDeferredPending.load(std::memory_order_acquire) && !MakeDeferredPixels())
		return nullptr;
	return fBits.get();
}

bool BBitmap::MakeDeferredPixels() const
{
	std::lock_guard<std::mutex> lock(fDeferredLock);
	// Two threads may both have seen the flag set; the second waits for the lock, finds the source
	// gone and uses the first one's pixels.
	if (!fDeferred)
		return true;
	// On failure the source and the flag stay, so a later Bits() tries again.
	if (fDeferred->MakePixels(static_cast<uint8*>(fBits.get()), fBytesPerRow) != B_OK)
		return false;
	fDeferred.reset();
	fDeferredPending.store(false, std::memory_order_release);
	return true;
}

status_t BBitmap::LockBits(uint32* state)
{
	if (state != nullptr)
		*state = 0;
	if (!IsValid())
		return B_NO_INIT;
	return fBitsLock.Lock() ? B_OK : B_ERROR;
}

void BBitmap::UnlockBits()
{
	fBitsLock.Unlock();
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow, int32 offset,
	color_space space)
{
	if (!IsValid())
		return B_NO_INIT;
	if (data == nullptr || length < 0 || offset < 0 || space != fColorSpace)
		return B_BAD_VALUE;
	if (bytesPerRow == B_ANY_BYTES_PER_ROW)
		bytesPerRow = fBytesPerRow;
	// The data is copied as one run of bytes, which is right only when both sides have equal rows.
	if (bytesPerRow != fBytesPerRow)
		return B_MISMATCHED_VALUES;
	if (offset >= fBitsLength)
		return B_BAD_VALUE;
	// Pixels still to be made are made first: the import may cover only some of them.
	uint8* bits = static_cast<uint8*>(Bits());
	if (bits == nullptr)
		return B_NO_MEMORY;
	// Data past the end is dropped without an error: with 1000 bytes of bits, offset 900 and
	// length 200 copy 100.
	const size_t count = std::min<size_t>(size_t(length), size_t(fBitsLength - offset));
	std::memcpy(bits + offset, data, count);
	BPrivate::set_drawn_copy(this, nullptr);
	return B_OK;
}

std::shared_ptr<const BPrivate::DrawnPixels> BPrivate::drawn_copy(const BBitmap* bitmap)
{
	if (bitmap == nullptr || (bitmap->fFlags & kBitmapChangedOnlyByViews) == 0)
		return nullptr;
	std::lock_guard<std::mutex> lock(bitmap->fDrawnCopyLock);
	return bitmap->fDrawnCopy;
}

void BPrivate::set_drawn_copy(BBitmap* bitmap, std::shared_ptr<const DrawnPixels> drawn)
{
	if (bitmap == nullptr || (bitmap->fFlags & kBitmapChangedOnlyByViews) == 0)
		return;
	// Declared before the guard, and so destroyed after it has released the mutex.
	std::shared_ptr<const DrawnPixels> old;
	std::lock_guard<std::mutex> lock(bitmap->fDrawnCopyLock);
	// The one let go is freed outside the lock.
	old = std::exchange(bitmap->fDrawnCopy, std::move(drawn));
}
