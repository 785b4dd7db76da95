/*
 * Keeps the source of a bitmap's unmade pixels and the last reduced picture made from it. Defer()
 * attaches a source, Pending() hands it to drawing code, and Replace() swaps it, all under the
 * bitmap's fDeferredLock. Reduced pictures are shared pointers behind fReducedLock, so a caller
 * can go on using one after another has taken its place.
 */
#include <DeferredPixels.h>

#include <Bitmap.h>
#include <LargeMemory.h>

#include <new>

namespace BPrivate {

PicturePixels::PicturePixels(int32 width, int32 height)
	:
	width(width),
	height(height),
	bytesPerRow(width * 4)
{
	if (width <= 0 || height <= 0)
		return;
	pixels = static_cast<uint32*>(
		allocate_large(size_t(bytesPerRow) * size_t(height), false, &fMapped));
}

PicturePixels::~PicturePixels()
{
	free_large(pixels, fMapped, false);
}

DeferredPixels::~DeferredPixels() = default;

std::shared_ptr<const DrawnPixels> DeferredPixels::Drawn() const
{
	return nullptr;
}

int32 DeferredPixels::BandRows(int32) const
{
	return 0;
}

status_t DeferredPixels::MakeRows(int32, int32, int32, uint32*, ptrdiff_t) const
{
	return B_UNSUPPORTED;
}

std::shared_ptr<const ReducedPixels> DeferredPixels::Reduced(int32 scale)
{
	if (scale != 2 && scale != 4 && scale != 8)
		return nullptr;
	{
		// The lock is not held while the picture is made, so other threads can still fetch the
		// kept one. Two threads may therefore make the same scale; the later one is kept.
		std::lock_guard<std::mutex> lock(fReducedLock);
		if (fReduced && fReduced->scale == scale)
			return fReduced;
	}
	std::shared_ptr<ReducedPixels> reduced;
	try {
		// Sizes round up so that a partial last block gets a pixel: 1001 at scale 8 gives 126.
		reduced = std::make_shared<ReducedPixels>(scale, (Width() + scale - 1) / scale,
			(Height() + scale - 1) / scale);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
	if (reduced->pixels == nullptr || MakeReduced(scale, *reduced) != B_OK)
		return nullptr;
	std::lock_guard<std::mutex> lock(fReducedLock);
	fReduced = reduced;
	return reduced;
}

std::shared_ptr<const ReducedPixels> DeferredPixels::ReducedFor(int32 scale)
{
	{
		std::lock_guard<std::mutex> lock(fReducedLock);
		// A kept half-size picture serves a request for an eighth, but not the other way round.
		if (fReduced && fReduced->scale <= scale)
			return fReduced;
	}
	return Reduced(scale);
}

bool DeferredPixels::KeepsReducedFor(int32 scale)
{
	std::lock_guard<std::mutex> lock(fReducedLock);
	return fReduced && fReduced->scale <= scale;
}

void DeferredPixels::KeepReduced(std::shared_ptr<const ReducedPixels> reduced)
{
	std::lock_guard<std::mutex> lock(fReducedLock);
	fReduced = std::move(reduced);
}

int32 DeferredPixels::ScaleFor(double srcWidth, double srcHeight, double dstWidth,
	double dstHeight)
{
	// Written as a negation so that NaN also gives 1.
	if (!(dstWidth > 0 && dstHeight > 0))
		return 1;
	for (int32 scale = 8; scale > 1; scale /= 2) {
		// 4000 x 3000 into 900 x 700: an eighth is 500 wide, too small; a quarter is 1000 x 750,
		// so 4 is returned.
		if (srcWidth / scale >= dstWidth && srcHeight / scale >= dstHeight)
			return scale;
	}
	return 1;
}

int32 DeferredPixels::ScaleFor(BRect src, BRect dst)
{
	// A BRect's Width() is right minus left, one less than the pixels it covers.
	return ScaleFor(double(src.Width()) + 1, double(src.Height()) + 1, double(dst.Width()) + 1,
		double(dst.Height()) + 1);
}

status_t DeferredPixels::Defer(BBitmap* bitmap, std::shared_ptr<DeferredPixels> pixels)
{
	if (bitmap == nullptr || !pixels || !bitmap->IsValid() || bitmap->ColorSpace() != B_RGB32
		|| bitmap->PixelWidth() != pixels->Width() || bitmap->PixelHeight() != pixels->Height())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(bitmap->fDeferredLock);
	bitmap->fDeferred = std::move(pixels);
	bitmap->fDeferredPending.store(true, std::memory_order_release);
	return B_OK;
}

std::shared_ptr<DeferredPixels> DeferredPixels::Pending(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->fDeferredPending.load(std::memory_order_acquire))
		return nullptr;
	std::lock_guard<std::mutex> lock(bitmap->fDeferredLock);
	// NULL if the pixels were made between the test of the flag and the lock.
	return bitmap->fDeferred;
}

bool DeferredPixels::Replace(BBitmap* bitmap, const std::shared_ptr<DeferredPixels>& current,
	std::shared_ptr<DeferredPixels> replacement)
{
	if (bitmap == nullptr || !current || !replacement
		|| replacement->Width() != current->Width() || replacement->Height() != current->Height())
		return false;
	// Under the lock that making the pixels holds: they are made from one source or the other.
	std::lock_guard<std::mutex> lock(bitmap->fDeferredLock);
	// Once the pixels are made, or another source has taken over, the replacement is refused.
	if (!bitmap->fDeferredPending.load(std::memory_order_acquire) || bitmap->fDeferred != current)
		return false;
	bitmap->fDeferred = std::move(replacement);
	return true;
}

}  // namespace BPrivate
