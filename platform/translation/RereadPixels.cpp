/*
 * Gives back a whole picture, or a reduction of it, after its source has been dropped. Each
 * request first reads the file again, accepting it only if size and colour space still match, and
 * otherwise stretches the kept pixels over the grid asked for. The constructors describe either
 * kind of kept pixels as one grid with edges in full-picture coordinates, so a single resampler
 * serves both.
 */
#include <RereadPixels.h>

#include <Bitmap.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace BPrivate {

namespace {

// The picture in the file now, when it is still one of width x height pixels in B_RGB32; a
// roster given, so that it is read from the file and never taken from a reading ahead.
std::unique_ptr<BBitmap> ReadAgain(const std::string& path, int32 width, int32 height)
{
	std::unique_ptr<BBitmap> again(
		BTranslationUtils::GetBitmap(path.c_str(), BTranslatorRoster::Default()));
	// The file may have been replaced since the first reading; callers copy fWidth by fHeight
	// pixels of four bytes, so another size or colour space must not get through.
	if (!again || !again->IsValid() || again->ColorSpace() != B_RGB32
		|| again->PixelWidth() != width || again->PixelHeight() != height)
		return nullptr;
	return again;
}

// Two reductions of one size and scale.
void Copy(const ReducedPixels& from, ReducedPixels& out)
{
	// Goes row by row because the two strides may differ; the bounds come from out, so from must
	// be at least as large.
	for (int32 y = 0; y < out.height; y++) {
		std::memcpy(reinterpret_cast<uint8*>(out.pixels) + size_t(y) * size_t(out.bytesPerRow),
			reinterpret_cast<const uint8*>(from.pixels) + size_t(y) * size_t(from.bytesPerRow),
			size_t(out.width) * 4);
	}
	out.offsetX = from.offsetX;
	out.offsetY = from.offsetY;
}

// Channel by channel from a towards b by t (0 to 1), opaque.
uint32 Blend(uint32 a, uint32 b, double t)
{
	uint32 result = 0xff000000u;
	for (int shift = 0; shift < 24; shift += 8) {
		const double ca = double((a >> shift) & 0xff), cb = double((b >> shift) & 0xff);
		// With t within 0 to 1 the rounded value stays within a byte and cannot spill into the
		// next channel: 10 towards 20 by 0.25 gives 12.5, stored as 13.
		result |= uint32(std::lround(ca + (cb - ca) * t)) << shift;
	}
	return result;
}

}  // namespace

RereadPixels::RereadPixels(const std::string& path, int32 width, int32 height,
	std::shared_ptr<const ReducedPixels> reduced)
	:
	RereadPixels(path, width, height, std::move(reduced), nullptr)
{
	KeepReduced(fReduced);
}

RereadPixels::RereadPixels(const std::string& path, int32 width, int32 height,
	std::shared_ptr<const DrawnPixels> drawn)
	:
	RereadPixels(path, width, height, nullptr, std::move(drawn))
{
}

RereadPixels::RereadPixels(const std::string& path, int32 width, int32 height,
	std::shared_ptr<const ReducedPixels> reduced, std::shared_ptr<const DrawnPixels> drawn)
	:
	fPath(path),
	fWidth(width),
	fHeight(height),
	fReduced(std::move(reduced)),
	fDrawn(std::move(drawn))
{
	// The pointer in fKept is borrowed; fReduced or fDrawn owns the pixels and keeps them alive as
	// long as this object.
	if (fReduced) {
		const ReducedPixels& kept = *fReduced;
		// A reduction 100 pixels wide at scale 4 with offsetX 2 covers -2 to 398 of the picture.
		fKept = Kept{kept.pixels, kept.width, kept.height, kept.bytesPerRow / 4,
			-double(kept.offsetX), -double(kept.offsetY),
			double(kept.width) * kept.scale - kept.offsetX,
			double(kept.height) * kept.scale - kept.offsetY};
	} else {
		const DrawnPixels& kept = *fDrawn;
		// srcRight and srcBottom are the last pixels covered, so the far edge is one more: 10 to
		// 19 spans 10 to 20.
		fKept = Kept{kept.pixels, kept.width, kept.height, kept.bytesPerRow / 4, kept.srcLeft,
			kept.srcTop, double(kept.srcRight) + 1, double(kept.srcBottom) + 1};
	}
}

int32 RereadPixels::Width() const
{
	return fWidth;
}

int32 RereadPixels::Height() const
{
	return fHeight;
}

size_t RereadPixels::Bytes() const
{
	return size_t(fKept.rowPixels) * 4 * size_t(fKept.height);
}

std::shared_ptr<const DrawnPixels> RereadPixels::Drawn() const
{
	return fDrawn;
}

status_t RereadPixels::MakePixels(uint8* bits, int32 bytesPerRow) const
{
	if (std::unique_ptr<BBitmap> again = ReadAgain(fPath, fWidth, fHeight)) {
		if (std::shared_ptr<DeferredPixels> deferred = DeferredPixels::Pending(again.get())) {
			// On failure control drops to FromKept(), which overwrites every pixel of the picture.
			if (deferred->MakePixels(bits, bytesPerRow) == B_OK)
				return B_OK;
		} else if (const uint8* from = static_cast<const uint8*>(again->Bits())) {
			for (int32 y = 0; y < fHeight; y++) {
				std::memcpy(bits + size_t(y) * size_t(bytesPerRow),
					from + size_t(y) * size_t(again->BytesPerRow()), size_t(fWidth) * 4);
			}
			return B_OK;
		}
	}
	FromKept(1, reinterpret_cast<uint32*>(bits), fWidth, fHeight, bytesPerRow / 4);
	return B_OK;
}

status_t RereadPixels::MakeReduced(int32 scale, ReducedPixels& out) const
{
	// The one kept, asked for again after another was made.
	if (fReduced && scale == fReduced->scale) {
		Copy(*fReduced, out);
		return B_OK;
	}
	if (std::unique_ptr<BBitmap> again = ReadAgain(fPath, fWidth, fHeight)) {
		std::shared_ptr<DeferredPixels> deferred = DeferredPixels::Pending(again.get());
		std::shared_ptr<const ReducedPixels> reduced
			= deferred ? deferred->Reduced(scale) : nullptr;
		// Copy() trusts out's size, so a reduction of other dimensions is passed over.
		if (reduced && reduced->width == out.width && reduced->height == out.height) {
			Copy(*reduced, out);
			return B_OK;
		}
	}
	// FromKept() lays its grid from the picture's own corner, hence no offset.
	out.offsetX = 0;
	out.offsetY = 0;
	FromKept(scale, out.pixels, out.width, out.height, out.bytesPerRow / 4);
	return B_OK;
}

void RereadPixels::FromKept(int32 scale, uint32* pixels, int32 width, int32 height,
	ptrdiff_t rowPixels) const
{
	const Kept& kept = fKept;
	// Where the centre of a pixel of the grid falls among the kept pixels' centres.
	auto place = [&](int32 at, double from, double to, int32 count, int32* first, double* t) {
		// Eight picture pixels over two kept ones: pixel 3 has its centre at 3.5, giving 3.5 * 2 /
		// 8 - 0.5 = 0.375, between kept pixels 0 and 1.
		const double centre = ((double(at) + 0.5) * scale - from) * count / (to - from) - 0.5;
		// Pixel 0 would land at -0.375; clamping repeats the edge pixel.
		const double clamped = std::clamp(centre, 0.0, double(count - 1));
		*first = std::min(int32(clamped), count - 1);
		*t = clamped - *first;
	};
	for (int32 y = 0; y < height; y++) {
		int32 top;
		double ty;
		place(y, kept.top, kept.bottom, kept.height, &top, &ty);
		const int32 bottom = std::min(top + 1, kept.height - 1);
		const uint32* upper = kept.pixels + top * kept.rowPixels;
		const uint32* lower = kept.pixels + bottom * kept.rowPixels;
		uint32* row = pixels + y * rowPixels;
		for (int32 x = 0; x < width; x++) {
			int32 left;
			double tx;
			place(x, kept.left, kept.right, kept.width, &left, &tx);
			// On the last column left has no neighbour, so it is blended with itself.
			const int32 right = std::min(left + 1, kept.width - 1);
			row[x] = Blend(Blend(upper[left], upper[right], tx),
				Blend(lower[left], lower[right], tx), ty);
		}
	}
}

}  // namespace BPrivate
