#include <Bitmap.h>

#include <DeferredPixels.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

// Rows start on a cache line, so that the scalers' and encoders' vector loads stay aligned.
constexpr size_t kBitsAlignment = 64;

// Memory of a photo's size is a fresh anonymous mapping, advised into huge pages: the kernel
// maps it in a few dozen faults instead of tens of thousands (a 24-megapixel bitmap: 55 ms less,
// each time), and hands it out zeroed, so it need not be cleared again.
constexpr size_t kHugePage = size_t(2) << 20;

struct BitsMemory {
	void* memory = nullptr;
	size_t mappedLength = 0;  // 0: from the heap, and not yet cleared
};

BitsMemory AllocateBits(size_t length)
{
	if (length < kHugePage) {
		const size_t rounded = (length + kBitsAlignment - 1) / kBitsAlignment * kBitsAlignment;
		return {std::aligned_alloc(kBitsAlignment, rounded), 0};
	}
	// Huge pages need huge-page alignment: map one more, then give back the ends.
	const size_t rounded = (length + kHugePage - 1) / kHugePage * kHugePage;
	void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (mapped == MAP_FAILED)
		return {};
	uint8* start = static_cast<uint8*>(mapped);
	uint8* aligned = reinterpret_cast<uint8*>(
		(reinterpret_cast<uintptr_t>(start) + kHugePage - 1) / kHugePage * kHugePage);
	if (aligned != start)
		munmap(start, size_t(aligned - start));
	if (const size_t tail = size_t(start + rounded + kHugePage - (aligned + rounded)); tail != 0)
		munmap(aligned + rounded, tail);
	madvise(aligned, rounded, MADV_HUGEPAGE);  // only advice: without it, small pages
	return {aligned, rounded};
}

bool KnownColorSpace(color_space space)
{
	return space == B_GRAY1 || bytes_per_pixel(space) != 0;
}

// Pixels covered by the inclusive span from low to high, or -1 when that is not a whole,
// possible number.
int32 PixelSpan(float low, float high)
{
	const double span = std::floor(double(high)) - std::ceil(double(low)) + 1.0;
	if (!std::isfinite(span) || span < 1.0 || span > double(kMaxBitmapDimension))
		return -1;
	return int32(span);
}

}  // namespace

void BBitmap::FreeBits::operator()(void* bits) const
{
	if (mappedLength != 0)
		munmap(bits, mappedLength);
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
		BView* view = fChildren.back();
		RemoveChild(view);
		delete view;
	}
}

void BBitmap::Allocate(BRect bounds, uint32 flags, color_space space, int32 bytesPerRow)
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
	if (bytesPerRow < minimumRow) {
		fInitStatus = B_BAD_VALUE;
		return;
	}

	const size_t length = size_t(bytesPerRow) * size_t(fPixelHeight);
	if (length > kMaxBitmapBytes || length > size_t(INT32_MAX)) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	const BitsMemory bits = AllocateBits(length);
	if (bits.memory == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0)
		std::memset(bits.memory, 0xff, length);
	else if (bits.mappedLength == 0)
		std::memset(bits.memory, 0, length);
	fBits = std::unique_ptr<void, FreeBits>(bits.memory, FreeBits{bits.mappedLength});
	fBytesPerRow = bytesPerRow;
	fBitsLength = int32(length);
	fInitStatus = B_OK;
}

void* BBitmap::Bits() const
{
	if (fDeferredPending.load(std::memory_order_acquire) && !MakeDeferredPixels())
		return nullptr;
	return fBits.get();
}

bool BBitmap::MakeDeferredPixels() const
{
	std::lock_guard<std::mutex> lock(fDeferredLock);
	if (!fDeferred)
		return true;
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
	if (bytesPerRow != fBytesPerRow)
		return B_MISMATCHED_VALUES;
	if (offset >= fBitsLength)
		return B_BAD_VALUE;
	// Pixels still to be made are made first: the import may cover only some of them.
	uint8* bits = static_cast<uint8*>(Bits());
	if (bits == nullptr)
		return B_NO_MEMORY;
	const size_t count = std::min<size_t>(size_t(length), size_t(fBitsLength - offset));
	std::memcpy(bits + offset, data, count);
	return B_OK;
}
