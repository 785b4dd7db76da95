#include <JpegPixels.h>

#include <CoefficientStore.h>
#include <ExifOrientation.h>
#include <InverseDct.h>
#include <PixelRows.h>
#include <WorkerPool.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <new>
#include <vector>

namespace BPrivate {

namespace {

static_assert(std::endian::native == std::endian::little,
	"B_RGB32 pixels are written as 32-bit words 0xffRRGGBB");

// Pixels a thread should have to make before another one is worth starting.
constexpr int64 kPixelsPerThread = int64(1) << 17;

// The JFIF matrix from YCbCr to RGB in 16-bit fixed point, as libjpeg rounds it.
constexpr int kScaleBits = 16;
constexpr int32 kHalf = int32(1) << (kScaleBits - 1);
constexpr int32 kRedFromCr = 91881;  // 1.40200
constexpr int32 kGreenFromCb = 22554;  // 0.34414
constexpr int32 kGreenFromCr = 46802;  // 0.71414
constexpr int32 kBlueFromCb = 116130;  // 1.77200

int32 CeilDiv(int64 value, int64 divisor)
{
	return int32((value + divisor - 1) / divisor);
}

inline uint32 Clamp(int32 value)
{
	return uint32(std::clamp(value, 0, 255));
}

// One component at the scale being made.
struct Layout {
	// The samples each block makes across and down.
	int32 blockWidth = 8;
	int32 blockHeight = 8;
	// Its samples at that scale, as libjpeg counts them (the rest of the last blocks is padding).
	int32 width = 0;
	int32 height = 0;
	// Its samples are at half the picture's width, or at half its width and height, and are
	// interpolated to the picture's grid.
	bool halfWidth = false;
	bool halfHeight = false;
};

struct Job {
	const JpegCoefficients& coefficients;
	int32 size;  // samples a block makes on each side: 8 / scale
	int32 outWidth;  // the stored (not upright) picture at that scale
	int32 outHeight;
	int32 orientation;
	uint32* pixels;
	ptrdiff_t rowPixels;
	std::vector<Layout> layouts;
	int32 unitRows;  // rows of blocks of the first component ...
	int32 units;  // ... in each of this many units, the rows of one row of MCUs
	int32 unitsPerBand;
	// The units made, and the rows of them written: pixels holds rows [firstRow, endRow) (the
	// whole picture, or a band of one upright as stored).
	int32 firstUnit = 0;
	int32 endUnit = 0;
	int32 firstRow = 0;
	int32 endRow = 0;
};

// The samples one band has made of a component: rows [first, first + rows) of it.
struct Plane {
	std::vector<uint8> samples;
	int32 first = 0;
	int32 stride = 0;

	const uint8* Row(int32 row) const
	{
		return samples.data() + size_t(row - first) * size_t(stride);
	}
};

// One thread's working memory, kept from band to band. It is all taken before the threads
// start, by the calling thread: memory a helper thread takes stays with its own heap afterwards.
struct Scratch {
	Plane planes[3];
	// A row of a component's coefficients.
	std::vector<int16> blocks;
	std::vector<uint8> colour[2];
	std::vector<uint16> sums;

	void Reserve(const Job& job)
	{
		const std::vector<JpegCoefficients::Component>& components =
			job.coefficients.Components();
		for (size_t c = 0; c < job.layouts.size(); c++) {
			const Layout& layout = job.layouts[c];
			const int32 rows = job.unitsPerBand * components[c].vertical
				+ (layout.halfHeight ? 2 : 0);
			blocks.reserve(size_t(components[c].blocks->BlocksPerRow()) * 64);
			planes[c].samples.reserve(size_t(rows) * size_t(layout.blockHeight)
				* size_t(components[c].widthInBlocks) * size_t(layout.blockWidth));
			if (layout.halfWidth) {
				colour[c == 1 ? 0 : 1].reserve(size_t(layout.width) * 2);
				sums.reserve(size_t(layout.width));
			}
		}
	}
};

void MakeBlocks(const Job& job, int component, int32 firstRow, int32 endRow, Plane& plane,
	std::vector<int16>& blocks)
{
	const JpegCoefficients::Component& from = job.coefficients.Components()[size_t(component)];
	const Layout& layout = job.layouts[size_t(component)];
	const int32 across = layout.blockWidth;
	const int32 down = layout.blockHeight;
	plane.first = firstRow * down;
	plane.stride = from.widthInBlocks * across;
	plane.samples.resize(size_t(std::max(0, endRow - firstRow)) * size_t(down)
		* size_t(plane.stride));
	for (int32 row = firstRow; row < endRow; row++) {
		uint8* out = plane.samples.data() + size_t(row - firstRow) * size_t(down)
			* size_t(plane.stride);
		blocks.resize(size_t(from.blocks->BlocksPerRow()) * 64);
		from.LoadRow(row, blocks.data());
		for (int32 column = 0; column < from.widthInBlocks; column++) {
			InverseDct(blocks.data() + size_t(column) * 64, from.quant, across, down,
				out + size_t(column) * size_t(across), plane.stride);
		}
	}
}

// Colour samples at half width spread over the picture's width: each output sample is three
// quarters of its own and a quarter of its other neighbour; the rounding alternates so that
// neither direction is favoured.
void SpreadHalfWidth(const uint8* in, int32 width, uint8* out)
{
	for (int32 i = 0; i < width; i++) {
		const int32 here = 3 * in[i];
		const int32 left = in[std::max(i - 1, 0)];
		const int32 right = in[std::min(i + 1, width - 1)];
		out[2 * i] = uint8((here + left + 1) >> 2);
		out[2 * i + 1] = uint8((here + right + 2) >> 2);
	}
}

// The same over both directions: sums of three quarters of the nearer row and a quarter of the
// farther one, spread across as above.
void SpreadHalfBoth(const uint8* nearer, const uint8* farther, int32 width, uint16* sums,
	uint8* out)
{
	for (int32 i = 0; i < width; i++)
		sums[i] = uint16(3 * nearer[i] + farther[i]);
	for (int32 i = 0; i < width; i++) {
		const int32 here = 3 * sums[i];
		const int32 left = sums[std::max(i - 1, 0)];
		const int32 right = sums[std::min(i + 1, width - 1)];
		out[2 * i] = uint8((here + left + 8) >> 4);
		out[2 * i + 1] = uint8((here + right + 7) >> 4);
	}
}

// A colour component's samples on picture row y, at the picture's width.
const uint8* ColourRow(const Layout& layout, const Plane& plane, int32 y,
	std::vector<uint8>& buffer, std::vector<uint16>& sums)
{
	if (!layout.halfWidth)
		return plane.Row(std::min(y, layout.height - 1));
	buffer.resize(size_t(layout.width) * 2);
	if (!layout.halfHeight) {
		SpreadHalfWidth(plane.Row(std::min(y, layout.height - 1)), layout.width, buffer.data());
	} else {
		const int32 row = std::min(y / 2, layout.height - 1);
		const int32 other = std::clamp(y % 2 == 0 ? y / 2 - 1 : y / 2 + 1, 0, layout.height - 1);
		sums.resize(size_t(layout.width));
		SpreadHalfBoth(plane.Row(row), plane.Row(other), layout.width, sums.data(),
			buffer.data());
	}
	return buffer.data();
}

template<bool kUpright>
void WriteColour(const uint8* luma, const uint8* blue, const uint8* red, int32 width,
	uint32* out, ptrdiff_t step)
{
	for (int32 x = 0; x < width; x++) {
		const int32 y = luma[x];
		const int32 cb = int32(blue[x]) - 128;
		const int32 cr = int32(red[x]) - 128;
		const int32 r = y + ((kRedFromCr * cr + kHalf) >> kScaleBits);
		const int32 g = y + ((-kGreenFromCb * cb - kGreenFromCr * cr + kHalf) >> kScaleBits);
		const int32 b = y + ((kBlueFromCb * cb + kHalf) >> kScaleBits);
		const uint32 pixel = 0xff000000u | Clamp(r) << 16 | Clamp(g) << 8 | Clamp(b);
		out[kUpright ? x : x * step] = pixel;
	}
}

void RunBand(const Job& job, int32 band, Scratch& scratch)
{
	const int32 firstUnit = job.firstUnit + band * job.unitsPerBand;
	const int32 endUnit = std::min(firstUnit + job.unitsPerBand, job.endUnit);
	const std::vector<JpegCoefficients::Component>& components =
		job.coefficients.Components();
	for (size_t c = 0; c < job.layouts.size(); c++) {
		const JpegCoefficients::Component& component = components[c];
		// Interpolating between rows needs the row of blocks on either side too.
		const int32 context = job.layouts[c].halfHeight ? 1 : 0;
		const int32 first = std::max(0, firstUnit * component.vertical - context);
		const int32 end = std::min(component.heightInBlocks, endUnit * component.vertical + context);
		MakeBlocks(job, int(c), first, end, scratch.planes[c], scratch.blocks);
	}

	const int32 top = std::max(firstUnit * job.unitRows * job.size, job.firstRow);
	const int32 bottom = std::min(endUnit * job.unitRows * job.size, job.endRow);
	const bool grey = job.layouts.size() == 1;
	for (int32 y = top; y < bottom; y++) {
		// A band's rows from the start of its memory (only a picture upright as stored is
		// made in bands).
		const RowPlacement place = PlaceStoredRow(job.orientation, job.outWidth, job.outHeight,
			y - job.firstRow, job.rowPixels);
		uint32* out = job.pixels + place.start;
		const uint8* luma = scratch.planes[0].Row(y);
		if (grey) {
			WriteRGB32Row(luma, 1, job.outWidth, out, place.step);
			continue;
		}
		const uint8* blue = ColourRow(job.layouts[1], scratch.planes[1], y,
			scratch.colour[0], scratch.sums);
		const uint8* red = ColourRow(job.layouts[2], scratch.planes[2], y,
			scratch.colour[1], scratch.sums);
		if (place.step == 1)
			WriteColour<true>(luma, blue, red, job.outWidth, out, 1);
		else
			WriteColour<false>(luma, blue, red, job.outWidth, out, place.step);
	}
}

}  // namespace

JpegPixels::JpegPixels(std::unique_ptr<JpegCoefficients> coefficients, int32 orientation)
	:
	fCoefficients(std::move(coefficients)),
	fOrientation(ValidOrientation(orientation))
{
}

int32 JpegPixels::Width() const
{
	return SwapsAxes(fOrientation) ? fCoefficients->Height() : fCoefficients->Width();
}

int32 JpegPixels::Height() const
{
	return SwapsAxes(fOrientation) ? fCoefficients->Width() : fCoefficients->Height();
}

status_t JpegPixels::MakePixels(uint8* bits, int32 bytesPerRow) const
{
	if (bits == nullptr || bytesPerRow < Width() * 4)
		return B_BAD_VALUE;
	return Make(1, reinterpret_cast<uint32*>(bits), bytesPerRow / 4);
}

status_t JpegPixels::FinishReading()
{
	// No row is made again: all of them go as they are decoded.
	fCoefficients->LetGo(fCoefficients->Units());
	return fCoefficients->Decode(fCoefficients->Units());
}

int32 JpegPixels::FinestScale() const
{
	return fCoefficients->FinestScale();
}

size_t JpegPixels::Bytes() const
{
	size_t bytes = 0;
	for (const JpegCoefficients::Component& component : fCoefficients->Components())
		bytes += component.blocks != nullptr ? component.blocks->Bytes() : 0;
	return bytes;
}

status_t JpegPixels::MakeReduced(int32 scale, ReducedPixels& out) const
{
	if (out.pixels == nullptr || out.width != CeilDiv(Width(), scale)
		|| out.height != CeilDiv(Height(), scale) || out.bytesPerRow < out.width * 4)
		return B_BAD_VALUE;
	// The stored picture's partial last blocks are on the right and at the bottom; turned around,
	// an upright direction starts with them.
	const bool reversedX = fOrientation == 2 || fOrientation == 3 || fOrientation == 6
		|| fOrientation == 7;
	const bool reversedY = fOrientation == 3 || fOrientation == 4 || fOrientation == 7
		|| fOrientation == 8;
	out.offsetX = reversedX ? out.width * scale - Width() : 0;
	out.offsetY = reversedY ? out.height * scale - Height() : 0;
	return Make(scale, out.pixels, out.bytesPerRow / 4);
}

int32 JpegPixels::BandRows(int32 scale) const
{
	const JpegCoefficients& coefficients = *fCoefficients;
	if (fOrientation != 1 || !coefficients.MakesPixels()
		|| (scale != 1 && scale != 2 && scale != 4 && scale != 8)
		|| scale < coefficients.FinestScale())
		return 0;
	return coefficients.MaxVertical() * (8 / scale);
}

status_t JpegPixels::MakeRows(int32 scale, int32 first, int32 end, uint32* pixels,
	ptrdiff_t rowPixels) const
{
	const int32 band = BandRows(scale);
	if (band == 0)
		return B_UNSUPPORTED;
	if (pixels == nullptr || first < 0 || first % band != 0 || end <= first
		|| end > CeilDiv(Height(), scale) || rowPixels < CeilDiv(Width(), scale))
		return B_BAD_VALUE;
	return Make(scale, pixels, rowPixels, first, end);
}

status_t JpegPixels::Make(int32 scale, uint32* pixels, ptrdiff_t rowPixels, int32 firstRow,
	int32 endRow) const
{
	const JpegCoefficients& coefficients = *fCoefficients;
	if (!coefficients.MakesPixels() || (scale != 1 && scale != 2 && scale != 4 && scale != 8))
		return B_BAD_VALUE;
	// Finer than the coefficients kept allow.
	if (scale < coefficients.FinestScale())
		return B_NOT_ALLOWED;
	const int32 size = 8 / scale;
	const int32 width = coefficients.Width();
	const int32 height = coefficients.Height();
	const int32 maxHorizontal = coefficients.MaxHorizontal();
	const int32 maxVertical = coefficients.MaxVertical();

	try {
		Job job{coefficients, size, CeilDiv(width, scale), CeilDiv(height, scale), fOrientation,
			pixels, rowPixels, {}, maxVertical, CeilDiv(height, int64(8) * maxVertical), 0};
		for (const JpegCoefficients::Component& component : coefficients.Components()) {
			Layout layout;
			const int32 wide = maxHorizontal / component.horizontal;
			const int32 high = maxVertical / component.vertical;
			if (scale == 1) {
				// At full size colour sampled at half width or height is interpolated, as libjpeg
				// does.
				layout.width = CeilDiv(width, wide);
				layout.height = CeilDiv(height, high);
				layout.halfWidth = wide == 2;
				layout.halfHeight = high == 2;
			} else {
				// Reduced, its blocks are made as many samples wider or higher as the colour is
				// sampled more coarsely, so that they land on the picture's grid (libjpeg's way
				// too): the colour keeps the detail it has.
				layout.blockWidth = size * wide;
				layout.blockHeight = size * high;
				layout.width = job.outWidth;
				layout.height = job.outHeight;
			}
			// Blocks must cover the samples (they do, as libjpeg lays them out).
			if (layout.blockWidth > 8 || layout.blockHeight > 8
				|| int64(component.widthInBlocks) * layout.blockWidth < layout.width
				|| int64(component.heightInBlocks) * layout.blockHeight < layout.height
				|| component.blocks == nullptr)
				return B_BAD_VALUE;
			job.layouts.push_back(layout);
		}

		// All of it, or the units that make rows [firstRow, endRow).
		const int32 unitHeight = job.unitRows * job.size;
		job.firstRow = firstRow;
		job.endRow = endRow < 0 ? job.outHeight : std::min(endRow, job.outHeight);
		job.firstUnit = firstRow / unitHeight;
		job.endUnit = std::min(CeilDiv(job.endRow, unitHeight), job.units);
		const int32 units = job.endUnit - job.firstUnit;
		const int64 work = int64(job.outWidth) * (job.endRow - job.firstRow);
		unsigned threads = WorkerPool::Threads();
		threads = std::min<unsigned>(threads, unsigned(std::max<int64>(1, work / kPixelsPerThread)));
		threads = std::min<unsigned>(threads, unsigned(std::max(units, 1)));
		// Bands of a few rows of MCUs each keep the threads' working memory small; at full size,
		// colour interpolated between rows makes each band decode a row of blocks on either
		// side, so there they are not too few.
		job.unitsPerBand = std::clamp(CeilDiv(units, int64(threads)), scale == 1 ? 4 : 1, 8);
		// Decoded as they are needed: these rows of MCUs (at full size, with one on either side
		// for the colour between rows) now, and those above let go.
		if (coefficients.Streams()) {
			const int32 context = scale == 1 ? 1 : 0;
			const int32 from = std::max(job.firstUnit - context, 0);
			const int32 to = std::min(job.endUnit + context, job.units);
			if (from < coefficients.LetGoUnits())
				return B_NOT_ALLOWED;
			fCoefficients->LetGo(from);
			if (const status_t decoded = fCoefficients->Decode(to); decoded != B_OK)
				return decoded;
		}
		const int32 bands = CeilDiv(units, job.unitsPerBand);

		std::atomic<int32> next = 0;
		std::atomic<bool> failed = false;
		std::vector<Scratch> scratches(threads);
		for (Scratch& scratch : scratches)
			scratch.Reserve(job);
		auto worker = [&](unsigned index) {
			try {
				for (int32 band = next++; band < bands; band = next++)
					RunBand(job, band, scratches[index]);
			} catch (const std::bad_alloc&) {
				failed = true;
			}
		};
		WorkerPool::Run(threads, worker);
		return failed ? B_NO_MEMORY : B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace BPrivate
