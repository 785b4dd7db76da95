#include "Scaler.h"

#include <GraphicsDefs.h>
#include <WorkerPool.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SCALER_AVX2 1
#endif

namespace {

// Weights are 2.14 fixed point; the vertical pass leaves 6 fractional bits in its 16-bit
// intermediate, which holds the kernel's overshoot (about -0.2 to 1.25 of 255) with room.
constexpr int kWeightBits = 14;
constexpr int kMiddleBits = 6;
constexpr int32 kWeightOne = 1 << kWeightBits;

// Multiply-adds a thread should have at least before another one is worth starting.
constexpr double kWorkPerThread = 3e6;
// The most bands a scale is cut into; 0: as many as the worker pool has threads.
std::atomic<unsigned> sMaxThreads = 0;

unsigned MaxThreads()
{
	const unsigned most = sMaxThreads.load();
	return most != 0 ? most : BPrivate::WorkerPool::Threads();
}

// The cubic convolution kernel with a = -0.6, the one libswscale's bicubic scaler uses: it
// interpolates (1 at 0, 0 at the other whole numbers), is smooth, and keeps more detail than a
// tent or a box. Stretched by the scale when shrinking, so that every source pixel under an
// output pixel counts and fine detail averages out instead of aliasing.
double Kernel(double x)
{
	constexpr double a = -0.6;
	x = std::fabs(x);
	if (x < 1)
		return (a + 2) * x * x * x - (a + 3) * x * x + 1;
	if (x < 2)
		return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
	return 0;
}
constexpr double kKernelRadius = 2.0;

// Along one axis: for every output index of the window, the first source index, the number of
// taps and that many weights (padded to the widest).
struct Taps {
	std::vector<int32> start;
	std::vector<int32> count;
	std::vector<int16> weights;
	int32 width = 0;  // weights per output index
	int32 low = 0;  // the lowest and one past the highest source index any output reads
	int32 high = 0;
	// The weights in pairs, (second << 16) | first, zero past each output's taps: pairPitch
	// pairs per output (the horizontal pass reads them so).
	std::vector<int32> pairs;
	int32 pairPitch = 0;
	// For the horizontal pass that makes two outputs at once: for each two outputs and each
	// pair of taps, the first one's pair four times, then the second one's.
	std::vector<int32> pairsByTwo;
};

Taps MakeTaps(double s0, double s1, int32 srcSize, int32 dstSize, int32 w0, int32 w1,
	ScaleFilter filter)
{
	Taps taps;
	const double scale = (s1 - s0) / dstSize;
	const double stretch = std::max(scale, 1.0);
	const bool area = filter == ScaleFilter::kArea && scale > 1.0;
	const double radius = area ? scale / 2 : kKernelRadius * stretch;
	const int32 lo = std::max<int32>(0, int32(std::floor(s0)));
	const int32 hi = std::min<int32>(srcSize, int32(std::ceil(s1)));
	const int32 n = w1 - w0;

	std::vector<std::vector<double>> all(static_cast<size_t>(n));
	taps.start.resize(size_t(n));
	taps.count.resize(size_t(n));
	taps.low = hi;
	taps.high = lo;
	for (int32 i = 0; i < n; i++) {
		const double centre = s0 + (w0 + i + 0.5) * scale;
		int32 j0 = std::max(lo, int32(std::floor(centre - radius)));
		int32 j1 = std::min(hi, int32(std::ceil(centre + radius)) + 1);
		std::vector<double>& w = all[size_t(i)];
		for (int32 j = j0; j < j1; j++) {
			if (area) {
				// How much of source pixel j the output pixel covers.
				const double from = std::max(double(j), centre - radius);
				const double to = std::min(double(j + 1), centre + radius);
				w.push_back(std::max(0.0, to - from));
			} else {
				w.push_back(Kernel((j + 0.5 - centre) / stretch));
			}
		}
		// Drop the zero weights at either end.
		size_t first = 0;
		while (first < w.size() && w[first] == 0.0)
			first++;
		size_t last = w.size();
		while (last > first && w[last - 1] == 0.0)
			last--;
		double sum = 0;
		for (size_t k = first; k < last; k++)
			sum += w[k];
		if (!(sum > 1e-9)) {
			// Nothing under the kernel (a sliver of a source): the nearest pixel.
			j0 = std::clamp(int32(std::floor(centre)), lo, hi - 1);
			w.assign(1, 1.0);
			sum = 1.0;
		} else {
			j0 += int32(first);
			w = std::vector<double>(w.begin() + std::ptrdiff_t(first),
				w.begin() + std::ptrdiff_t(last));
		}
		for (double& weight : w)
			weight /= sum;
		taps.start[size_t(i)] = j0;
		taps.count[size_t(i)] = int32(w.size());
		taps.width = std::max(taps.width, int32(w.size()));
		taps.low = std::min(taps.low, j0);
		taps.high = std::max(taps.high, j0 + int32(w.size()));
	}

	taps.weights.assign(size_t(n) * size_t(taps.width), 0);
	for (int32 i = 0; i < n; i++) {
		const std::vector<double>& w = all[size_t(i)];
		int16* out = &taps.weights[size_t(i) * size_t(taps.width)];
		int32 total = 0;
		size_t largest = 0;
		for (size_t k = 0; k < w.size(); k++) {
			out[k] = int16(std::lround(w[k] * kWeightOne));
			total += out[k];
			if (w[k] > w[largest])
				largest = k;
		}
		// Rounding must not change the sum, or flat areas would shift in level.
		out[largest] = int16(out[largest] + (kWeightOne - total));
	}
	return taps;
}

inline bool IsMagic(const uint8* p)
{
	uint32 value;
	std::memcpy(&value, p, 4);
	return (value & 0x00ffffff) == B_TRANSPARENT_MAGIC_RGBA32;
}

// One source pixel as the filter reads it: premultiplied by the alpha the mode gives it.
inline void Convert(const uint8* in, uint8* out, ScaleAlpha alpha)
{
	switch (alpha) {
		case ScaleAlpha::kOpaque:
			out[0] = in[0];
			out[1] = in[1];
			out[2] = in[2];
			out[3] = 255;
			break;
		case ScaleAlpha::kKeyed:
		case ScaleAlpha::kKeyedAlpha:
			if (IsMagic(in) || (alpha == ScaleAlpha::kKeyedAlpha && in[3] == 0)) {
				std::memset(out, 0, 4);
			} else {
				out[0] = in[0];
				out[1] = in[1];
				out[2] = in[2];
				out[3] = 255;
			}
			break;
		case ScaleAlpha::kStraight: {
			const uint32 a = in[3];
			out[0] = uint8((in[0] * a + 127) / 255);
			out[1] = uint8((in[1] * a + 127) / 255);
			out[2] = uint8((in[2] * a + 127) / 255);
			out[3] = uint8(a);
			break;
		}
	}
}

struct Job {
	ScaleSource source;
	const Taps& columns;
	const Taps& rows;
	ScaleWindow window;
	uint8* out;
	int32 outBytesPerRow;
	ScaleAlpha alpha;
};

constexpr int32 kMiddleRound = 1 << (kWeightBits - kMiddleBits - 1);
constexpr int kShift = kWeightBits + kMiddleBits;
constexpr int32 kRound = 1 << (kShift - 1);

inline int32 Pair(int16 first, int16 second)
{
	return int32(uint32(uint16(second)) << 16 | uint16(first));
}

void MakePairs(Taps& taps, bool byTwo)
{
	const size_t n = taps.count.size();
	const size_t pitch = size_t(taps.width + 1) / 2;
	taps.pairPitch = int32(pitch);
	taps.pairs.assign(n * pitch, 0);
	for (size_t x = 0; x < n; x++) {
		const int16* w = &taps.weights[x * size_t(taps.width)];
		const int32 count = taps.count[x];
		for (int32 k = 0; k < count; k += 2)
			taps.pairs[x * pitch + size_t(k / 2)]
				= Pair(w[k], k + 1 < count ? w[k + 1] : int16(0));
	}
	if (!byTwo)
		return;
	taps.pairsByTwo.assign((n + 1) / 2 * pitch * 8, 0);
	for (size_t x = 0; x < n; x++) {
		for (size_t k = 0; k < pitch; k++) {
			int32* to = &taps.pairsByTwo[((x / 2) * pitch + k) * 8 + (x % 2) * 4];
			std::fill(to, to + 4, taps.pairs[x * pitch + k]);
		}
	}
}

// The taps of the last few mappings: a movie scales picture after picture of one size to one
// frame, and making the taps again each time costs more than scaling a small picture.
class TapsCache {
public:
	// columns: the taps of the horizontal pass, which also wants them two outputs at a time.
	std::shared_ptr<const Taps> Get(double s0, double s1, int32 srcSize, int32 dstSize,
		int32 w0, int32 w1, ScaleFilter filter, bool columns)
	{
		const Key key{s0, s1, srcSize, dstSize, w0, w1, filter, columns};
		{
			std::lock_guard<std::mutex> lock(fLock);
			for (const Entry& entry : fEntries) {
				if (entry.taps && entry.key == key)
					return entry.taps;
			}
		}
		auto taps = std::make_shared<Taps>(MakeTaps(s0, s1, srcSize, dstSize, w0, w1, filter));
		MakePairs(*taps, columns);
		std::lock_guard<std::mutex> lock(fLock);
		fEntries[fNext] = Entry{key, taps};
		fNext = (fNext + 1) % kEntries;
		return taps;
	}

private:
	struct Key {
		double s0, s1;
		int32 srcSize, dstSize, w0, w1;
		ScaleFilter filter;
		bool columns;
		bool operator==(const Key&) const = default;
	};
	struct Entry {
		Key key;
		std::shared_ptr<const Taps> taps;
	};
	// Both axes of a frame, its preview's and a placement's background's.
	static constexpr size_t kEntries = 8;
	std::mutex fLock;
	Entry fEntries[kEntries] = {};
	size_t fNext = 0;
};

TapsCache sTaps;

// The memory of halved sources, taken for one scale and given back after, the last few kept for
// the next, whichever thread scales: a render's preview shrinks one frame after another, and the
// readers draw pictures for the screen on every worker, which must not each keep their own.
class HalvesMemory {
public:
	std::vector<uint8> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fCount > 0 ? std::move(fKept[--fCount]) : std::vector<uint8>();
	}

	// Memory not kept is freed on return, after the lock.
	void Give(std::vector<uint8> memory)
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fCount < kKept)
			fKept[fCount++] = std::move(memory);
	}

private:
	// Two levels of halving for one scale at a time.
	static constexpr size_t kKept = 2;
	std::mutex fLock;
	std::vector<uint8> fKept[kKept];
	size_t fCount = 0;
};

HalvesMemory sHalves;

#if defined(SCALER_AVX2)
// Whether the processor has AVX2: the passes then take twice the bytes a step, with the same
// arithmetic, so that the pixels are the same either way.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

// The vertical pass's bytes from 0 in steps of 32; the first byte it did not do.
__attribute__((target("avx2"))) size_t VerticalAvx2(const uint8* const* rows,
	const int16* weights, int32 count, size_t n, int16* middle)
{
	const __m256i zero = _mm256_setzero_si256();
	const __m256i round = _mm256_set1_epi32(kMiddleRound);
	constexpr int kDown = kWeightBits - kMiddleBits;
	size_t i = 0;
	for (; i + 32 <= n; i += 32) {
		__m256i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
		for (int32 k = 0; k < count; k += 2) {
			const bool pair = k + 1 < count;
			const __m256i w
				= _mm256_set1_epi32(Pair(weights[k], pair ? weights[k + 1] : int16(0)));
			const __m256i r0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
			const __m256i r1 = pair
				? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i)) : zero;
			// Within each 16-byte half, as the SSE2 pass does.
			const __m256i lo = _mm256_unpacklo_epi8(r0, r1);
			const __m256i hi = _mm256_unpackhi_epi8(r0, r1);
			acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), w));
			acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), w));
			acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), w));
			acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), w));
		}
		acc0 = _mm256_srai_epi32(_mm256_add_epi32(acc0, round), kDown);
		acc1 = _mm256_srai_epi32(_mm256_add_epi32(acc1, round), kDown);
		acc2 = _mm256_srai_epi32(_mm256_add_epi32(acc2, round), kDown);
		acc3 = _mm256_srai_epi32(_mm256_add_epi32(acc3, round), kDown);
		// Each half holds bytes 0-7 (first) and 8-15 (second) of its 16: back in order.
		const __m256i first = _mm256_packs_epi32(acc0, acc1);
		const __m256i second = _mm256_packs_epi32(acc2, acc3);
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(middle + i),
			_mm256_permute2x128_si256(first, second, 0x20));
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(middle + i + 16),
			_mm256_permute2x128_si256(first, second, 0x31));
	}
	return i;
}
#endif

// The vertical pass over n bytes: middle[i] is the weighted sum of rows[k][i], keeping
// kMiddleBits fractional bits.
void Vertical(const uint8* const* rows, const int16* weights, int32 count, size_t n,
	int16* middle)
{
	size_t i = 0;
#if defined(SCALER_AVX2)
	if (kHasAvx2)
		i = VerticalAvx2(rows, weights, count, n, middle);
#endif
#if defined(__SSE2__)
	// Sixteen bytes at a time, the accumulators in registers; two rows per multiply-add, their
	// bytes interleaved so that each 32-bit lane sums one byte of both.
	const __m128i zero = _mm_setzero_si128();
	const __m128i round = _mm_set1_epi32(kMiddleRound);
	for (; i + 16 <= n; i += 16) {
		__m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
		for (int32 k = 0; k < count; k += 2) {
			const bool pair = k + 1 < count;
			const __m128i w = _mm_set1_epi32(Pair(weights[k], pair ? weights[k + 1] : int16(0)));
			const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
			const __m128i r1 = pair
				? _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i)) : zero;
			const __m128i lo = _mm_unpacklo_epi8(r0, r1);
			const __m128i hi = _mm_unpackhi_epi8(r0, r1);
			acc0 = _mm_add_epi32(acc0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
			acc1 = _mm_add_epi32(acc1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
			acc2 = _mm_add_epi32(acc2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
			acc3 = _mm_add_epi32(acc3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
		}
		constexpr int kDown = kWeightBits - kMiddleBits;
		acc0 = _mm_srai_epi32(_mm_add_epi32(acc0, round), kDown);
		acc1 = _mm_srai_epi32(_mm_add_epi32(acc1, round), kDown);
		acc2 = _mm_srai_epi32(_mm_add_epi32(acc2, round), kDown);
		acc3 = _mm_srai_epi32(_mm_add_epi32(acc3, round), kDown);
		_mm_storeu_si128(reinterpret_cast<__m128i*>(middle + i), _mm_packs_epi32(acc0, acc1));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(middle + i + 8), _mm_packs_epi32(acc2, acc3));
	}
#endif
	for (; i < n; i++) {
		int32 sum = 0;
		for (int32 k = 0; k < count; k++)
			sum += int32(int16(rows[k][i])) * weights[k];
		middle[i] = int16((sum + kMiddleRound) >> (kWeightBits - kMiddleBits));
	}
}

#if defined(SCALER_AVX2)
// The middle row of count pixels as the horizontal pass reads it: for each pixel, its four
// channels interleaved with the next pixel's (a pair of taps' inputs, ready for one
// multiply-add); count - 1 of them.
__attribute__((target("avx2"))) void PairPixels(const int16* middle, size_t count,
	int16* paired)
{
	size_t j = 0;
	// Pixels j, j + 1 and j + 1, j + 2: their low and high interleavings are two pairs.
	for (; j + 3 <= count; j += 2) {
		const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(middle + j * 4));
		const __m128i b
			= _mm_loadu_si128(reinterpret_cast<const __m128i*>(middle + (j + 1) * 4));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(paired + j * 8), _mm_unpacklo_epi16(a, b));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(paired + (j + 1) * 8),
			_mm_unpackhi_epi16(a, b));
	}
	if (j + 2 == count) {
		const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(middle + j * 4));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(paired + j * 8),
			_mm_unpacklo_epi16(two, _mm_srli_si128(two, 8)));
	}
}

// Two outputs' sums from the paired row, one in each half: pairs multiply-adds (kPairs when
// that is not 0, so that the loop unrolls).
template<int32 kPairs>
__attribute__((target("avx2"))) inline __m256i SumTwo(const int16* first,
	const int16* second, const int32* weights, int32 pairs)
{
	if (kPairs != 0)
		pairs = kPairs;
	__m256i acc = _mm256_setzero_si256();
	for (int32 k = 0; k < pairs; k++) {
		const __m256i two = _mm256_inserti128_si256(_mm256_castsi128_si256(
			_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k * 16))),
			_mm_loadu_si128(reinterpret_cast<const __m128i*>(second + k * 16)), 1);
		const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + k * 8));
		acc = _mm256_add_epi32(acc, _mm256_madd_epi16(two, w));
	}
	return _mm256_srai_epi32(_mm256_add_epi32(acc, _mm256_set1_epi32(kRound)), kShift);
}

// The horizontal pass of opaque pixels from the paired row (PairPixels()): two outputs in each
// step's registers, one in each half, four outputs a loop, every output over all the pairs of
// taps any has (zero weights past its own, read from the row's zero padding): the same number
// of steps for each, which the processor predicts, and the same sums as the other passes, so
// the same pixels.
template<int32 kPairs>
__attribute__((target("avx2"))) void HorizontalOpaqueRow(const Job& job,
	const int16* paired, uint8* out)
{
	const Taps& columns = job.columns;
	const int32 outCols = job.window.right - job.window.left;
	const size_t pitch = size_t(columns.pairPitch);
	const int32 pairs = columns.pairPitch;
	auto input = [&](int32 x) {
		return paired + size_t(columns.start[size_t(x)] - columns.low) * 8;
	};
	auto weights = [&](int32 x) { return &columns.pairsByTwo[size_t(x / 2) * pitch * 8]; };
	const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
	const __m128i opaque = _mm_set1_epi32(int32(0xff000000u));
	int32 x = 0;
	for (; x + 4 <= outCols; x += 4) {
		const __m256i a = SumTwo<kPairs>(input(x), input(x + 1), weights(x), pairs);
		const __m256i b = SumTwo<kPairs>(input(x + 2), input(x + 3), weights(x + 2), pairs);
		// Halves: (x, x + 2) and (x + 1, x + 3) as bytes; the four pixels back in order.
		const __m256i packed = _mm256_packs_epi32(a, b);
		const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(packed, packed),
			order);
		_mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * 4),
			_mm_or_si128(_mm256_castsi256_si128(bytes), opaque));
	}
	for (; x < outCols; x++) {
		// Alone in the low half, the high half a copy of it.
		const int32* w = &columns.pairs[size_t(x) * pitch];
		__m128i acc = _mm_setzero_si128();
		for (int32 k = 0; k < pairs; k++) {
			acc = _mm_add_epi32(acc, _mm_madd_epi16(
				_mm_loadu_si128(reinterpret_cast<const __m128i*>(input(x) + k * 16)),
				_mm_set1_epi32(w[k])));
		}
		acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kRound)), kShift);
		const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(acc, acc), acc);
		const uint32 pixel = uint32(_mm_cvtsi128_si32(bytes)) | 0xff000000u;
		std::memcpy(out + size_t(x) * 4, &pixel, 4);
	}
}

// The same with the loop over the pairs of taps unrolled for the few a small scale has.
__attribute__((target("avx2"))) void HorizontalOpaqueAvx2(const Job& job,
	const int16* paired, uint8* out)
{
	switch (job.columns.pairPitch) {
		case 1:
			return HorizontalOpaqueRow<1>(job, paired, out);
		case 2:
			return HorizontalOpaqueRow<2>(job, paired, out);
		case 3:
			return HorizontalOpaqueRow<3>(job, paired, out);
		case 4:
			return HorizontalOpaqueRow<4>(job, paired, out);
		default:
			return HorizontalOpaqueRow<0>(job, paired, out);
	}
}
#endif

// The horizontal pass of one output row. middle holds the row from the lowest column any
// output reads, with zero pixels after it: two (a pair of taps may reach one pixel past), and
// two for every pair of taps an output may have (the paired pass runs both of its outputs over
// the wider one's taps).
void Horizontal(const Job& job, const int16* middle, uint8* out)
{
	const Taps& columns = job.columns;
	const int32 outCols = job.window.right - job.window.left;
	const bool opaque = job.alpha == ScaleAlpha::kOpaque;
	for (int32 x = 0; x < outCols; x++) {
		const int32* w = &columns.pairs[size_t(x) * size_t(columns.pairPitch)];
		const int16* p = &middle[size_t(columns.start[size_t(x)] - columns.low) * 4];
		const int32 pairs = (columns.count[size_t(x)] + 1) / 2;
		uint8* o = out + size_t(x) * 4;
		int32 sum[4];
#if defined(__SSE2__)
		// Two source pixels a step: their channels interleaved, one multiply-add gives the four
		// channels' sums.
		__m128i acc = _mm_setzero_si128();
		for (int32 k = 0; k < pairs; k++) {
			const __m128i two = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * 8));
			const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
			acc = _mm_add_epi32(acc, _mm_madd_epi16(mixed, _mm_set1_epi32(w[k])));
		}
		acc = _mm_srai_epi32(_mm_add_epi32(acc, _mm_set1_epi32(kRound)), kShift);
		if (opaque) {
			// Saturating packs clamp to 0..255 as the scalar form does.
			const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(acc, acc), acc);
			const uint32 pixel = uint32(_mm_cvtsi128_si32(bytes)) | 0xff000000u;
			std::memcpy(o, &pixel, 4);
			continue;
		}
		_mm_storeu_si128(reinterpret_cast<__m128i*>(sum), acc);
#else
		sum[0] = sum[1] = sum[2] = sum[3] = 0;
		for (int32 k = 0; k < pairs * 2; k++) {
			const int32 weight = k % 2 == 0 ? int16(w[k / 2] & 0xffff) : int16(w[k / 2] >> 16);
			for (int c = 0; c < 4; c++)
				sum[c] += weight * p[k * 4 + c];
		}
		for (int c = 0; c < 4; c++)
			sum[c] = (sum[c] + kRound) >> kShift;
		if (opaque) {
			o[0] = uint8(std::clamp(sum[0], 0, 255));
			o[1] = uint8(std::clamp(sum[1], 0, 255));
			o[2] = uint8(std::clamp(sum[2], 0, 255));
			o[3] = 255;
			continue;
		}
#endif
		// Premultiplied colour never exceeds its alpha.
		const int32 alpha = std::clamp(sum[3], 0, 255);
		o[0] = uint8(std::clamp(sum[0], 0, alpha));
		o[1] = uint8(std::clamp(sum[1], 0, alpha));
		o[2] = uint8(std::clamp(sum[2], 0, alpha));
		o[3] = uint8(alpha);
	}
}

// Output rows [begin, end) of the window (indices from the window's top).
void RunBand(const Job& job, int32 begin, int32 end)
{
	const Taps& columns = job.columns;
	const Taps& rows = job.rows;
	const int32 cols = columns.high - columns.low;
	const size_t n = size_t(cols) * 4;
	// kOpaque reads the source as it is: its fourth byte is never used in the output. The other
	// modes convert each source row once, into a ring that holds the rows one output reads
	// (their starts only grow, so rows.width slots never collide).
	const bool convert = job.alpha != ScaleAlpha::kOpaque;
	const size_t ringSize = convert ? size_t(rows.width) : 0;
	std::vector<uint8> ring(ringSize * n);
	std::vector<int32> ringRow(ringSize, -1);
	std::vector<int16> middle(n + 8 + size_t(columns.pairPitch) * 8, 0);
	std::vector<const uint8*> sources(size_t(rows.width));
#if defined(SCALER_AVX2)
	const bool paired = job.alpha == ScaleAlpha::kOpaque && kHasAvx2;
	const size_t middlePixels = middle.size() / 4;
	std::vector<int16> pairedRow(paired ? (middlePixels - 1) * 8 : 0);
#endif

	for (int32 y = begin; y < end; y++) {
		const int16* vw = &rows.weights[size_t(y) * size_t(rows.width)];
		const int32 count = rows.count[size_t(y)];
		for (int32 k = 0; k < count; k++) {
			const int32 sourceRow = rows.start[size_t(y)] + k;
			const uint8* bits = job.source.bits
				+ size_t(sourceRow - job.source.firstRow) * size_t(job.source.bytesPerRow)
				+ size_t(columns.low) * 4;
			if (convert) {
				const size_t slot = size_t(sourceRow) % ringSize;
				uint8* converted = &ring[slot * n];
				if (ringRow[slot] != sourceRow) {
					for (int32 x = 0; x < cols; x++)
						Convert(bits + size_t(x) * 4, converted + size_t(x) * 4, job.alpha);
					ringRow[slot] = sourceRow;
				}
				bits = converted;
			}
			sources[size_t(k)] = bits;
		}
		Vertical(sources.data(), vw, count, n, middle.data());
		uint8* out = job.out + size_t(y) * size_t(job.outBytesPerRow);
#if defined(SCALER_AVX2)
		if (paired) {
			PairPixels(middle.data(), middlePixels, pairedRow.data());
			HorizontalOpaqueAvx2(job, pairedRow.data(), out);
			continue;
		}
#endif
		Horizontal(job, middle.data(), out);
	}
}

// Same size at whole offsets: a copy with the mode's conversion.
void Copy(const ScaleSource& source, int32 dx, int32 dy, const ScaleWindow& window, uint8* out,
	int32 outBytesPerRow, ScaleAlpha alpha)
{
	const int32 cols = window.right - window.left;
	for (int32 y = window.top; y < window.bottom; y++) {
		const uint8* in = source.bits
			+ size_t(y + dy - source.firstRow) * size_t(source.bytesPerRow)
			+ size_t(window.left + dx) * 4;
		uint8* o = out + size_t(y - window.top) * size_t(outBytesPerRow);
		int32 x = 0;
		if (alpha == ScaleAlpha::kOpaque) {
			// The common case, a frame shown at its size: whole pixels, alpha set.
#if defined(__SSE2__)
			const __m128i opaque = _mm_set1_epi32(int32(0xff000000u));
			for (; x + 4 <= cols; x += 4) {
				const __m128i four
					= _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + size_t(x) * 4));
				_mm_storeu_si128(reinterpret_cast<__m128i*>(o + size_t(x) * 4),
					_mm_or_si128(four, opaque));
			}
#endif
		}
		for (; x < cols; x++)
			Convert(in + size_t(x) * 4, o + size_t(x) * 4, alpha);
	}
}

bool IsWhole(double value)
{
	return value == std::floor(value);
}

// Whether the area filter halves the whole source before it scales (scale_pixels() below).
bool HalvesFirst(double srcLeft, double srcTop, double srcRight, double srcBottom,
	int32 dstWidth, int32 dstHeight, ScaleFilter filter)
{
	return filter == ScaleFilter::kArea && srcRight - srcLeft >= 2.0 * dstWidth
		&& srcBottom - srcTop >= 2.0 * dstHeight;
}

#if defined(SCALER_AVX2)
// Four outputs at a time of Halve() below, from eight pixels of each row; the first output it
// did not make.
__attribute__((target("avx2"))) int32 HalveAvx2(const uint8* r0, const uint8* r1, int32 count,
	uint8* o)
{
	const __m256i zero = _mm256_setzero_si256();
	const __m256i two = _mm256_set1_epi16(2);
	int32 i = 0;
	for (; 2 * i + 8 <= count; i += 4) {
		const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + i * 8));
		const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + i * 8));
		// In each half: pixels 0, 1 and 2, 3 of its four, the two rows added.
		const __m256i first = _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero),
			_mm256_unpacklo_epi8(b, zero));
		const __m256i second = _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero),
			_mm256_unpackhi_epi8(b, zero));
		const __m256i sums = _mm256_add_epi16(_mm256_unpacklo_epi64(first, second),
			_mm256_unpackhi_epi64(first, second));
		const __m256i means = _mm256_srli_epi16(_mm256_add_epi16(sums, two), 2);
		const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(means, means), 0x08);
		_mm_storeu_si128(reinterpret_cast<__m128i*>(o + i * 4), _mm256_castsi256_si128(bytes));
	}
	return i;
}
#endif

// The columns [x0, x1) and rows [y0, y1) of source halved each way into half (its memory
// resized): each pixel the mean of two by two, the last column or row repeated when odd.
void Halve(const ScaleSource& source, int32 x0, int32 y0, int32 x1, int32 y1,
	std::vector<uint8>& memory, ScaleSource& half)
{
	half.width = (x1 - x0 + 1) / 2;
	half.height = (y1 - y0 + 1) / 2;
	half.bytesPerRow = half.width * 4;
	memory.resize(size_t(half.bytesPerRow) * size_t(half.height));
	half.bits = memory.data();
	for (int32 j = 0; j < half.height; j++) {
		const uint8* r0 = source.bits + size_t(y0 + 2 * j) * size_t(source.bytesPerRow)
			+ size_t(x0) * 4;
		const uint8* r1 = y0 + 2 * j + 1 < y1 ? r0 + source.bytesPerRow : r0;
		uint8* o = memory.data() + size_t(j) * size_t(half.bytesPerRow);
		int32 i = 0;
#if defined(SCALER_AVX2)
		if (kHasAvx2)
			i = HalveAvx2(r0, r1, x1 - x0, o);
#endif
#if defined(__SSE2__)
		// Two outputs from four pixels of each row: the rows' sums, then each pair's.
		const __m128i zero = _mm_setzero_si128();
		const __m128i two = _mm_set1_epi16(2);
		for (; x0 + 2 * i + 4 <= x1; i += 2) {
			const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + i * 8));
			const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + i * 8));
			const __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(a, zero),
				_mm_unpacklo_epi8(b, zero));
			const __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(a, zero),
				_mm_unpackhi_epi8(b, zero));
			const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(first, second),
				_mm_unpackhi_epi64(first, second));
			const __m128i means = _mm_srli_epi16(_mm_add_epi16(sums, two), 2);
			_mm_storel_epi64(reinterpret_cast<__m128i*>(o + i * 4),
				_mm_packus_epi16(means, means));
		}
#endif
		for (; i < half.width; i++) {
			const int32 right = x0 + 2 * i + 1 < x1 ? 4 : 0;
			for (int c = 0; c < 4; c++) {
				const int32 sum = r0[i * 8 + c] + r0[i * 8 + right + c] + r1[i * 8 + c]
					+ r1[i * 8 + right + c];
				o[i * 4 + c] = uint8((sum + 2) >> 2);
			}
		}
	}
}

}  // namespace

status_t scale_pixels(const ScaleSource& source, double srcLeft, double srcTop, double srcRight,
	double srcBottom, int32 dstWidth, int32 dstHeight, const ScaleWindow& window, uint8* out,
	int32 outBytesPerRow, ScaleAlpha alpha, ScaleFilter filter)
{
	if (source.bits == nullptr || out == nullptr || source.width <= 0 || source.height <= 0
		|| int64(source.bytesPerRow) < int64(source.width) * 4 || dstWidth <= 0
		|| dstHeight <= 0)
		return B_BAD_VALUE;
	if (!(srcLeft >= 0 && srcTop >= 0 && srcRight <= source.width
			&& srcBottom <= source.height && srcLeft < srcRight && srcTop < srcBottom))
		return B_BAD_VALUE;
	if (window.left < 0 || window.top < 0 || window.right > dstWidth
		|| window.bottom > dstHeight || window.left >= window.right
		|| window.top >= window.bottom)
		return B_BAD_VALUE;
	const int32 endRow = source.endRow != 0 ? source.endRow : source.height;
	const bool partial = source.firstRow != 0 || endRow != source.height;
	if (source.firstRow < 0 || endRow > source.height || source.firstRow >= endRow)
		return B_BAD_VALUE;

	if (srcRight - srcLeft == dstWidth && srcBottom - srcTop == dstHeight && IsWhole(srcLeft)
		&& IsWhole(srcTop)) {
		if (window.top + int32(srcTop) < source.firstRow
			|| window.bottom + int32(srcTop) > endRow)
			return B_BAD_VALUE;
		Copy(source, int32(srcLeft), int32(srcTop), window, out, outBytesPerRow, alpha);
		return B_OK;
	}

	// The mean of an area is the mean of its halves' means: while the source is twice the
	// output each way, it is halved first, which costs a little more than reading it once.
	if (HalvesFirst(srcLeft, srcTop, srcRight, srcBottom, dstWidth, dstHeight, filter)
		&& alpha == ScaleAlpha::kOpaque) {
		if (partial)
			return B_BAD_VALUE;
		std::vector<uint8> memory = sHalves.Take();
		const int32 x0 = int32(std::floor(srcLeft));
		const int32 y0 = int32(std::floor(srcTop));
		ScaleSource half;
		try {
			Halve(source, x0, y0, int32(std::ceil(srcRight)), int32(std::ceil(srcBottom)),
				memory, half);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
		const status_t status = scale_pixels(half, (srcLeft - x0) / 2, (srcTop - y0) / 2,
			(srcRight - x0) / 2, (srcBottom - y0) / 2, dstWidth, dstHeight, window, out,
			outBytesPerRow, alpha, filter);
		sHalves.Give(std::move(memory));
		return status;
	}

	try {
		const std::shared_ptr<const Taps> columns = sTaps.Get(srcLeft, srcRight, source.width,
			dstWidth, window.left, window.right, filter, true);
		const std::shared_ptr<const Taps> rows = sTaps.Get(srcTop, srcBottom, source.height,
			dstHeight, window.top, window.bottom, filter, false);
		if (rows->low < source.firstRow || rows->high > endRow)
			return B_BAD_VALUE;
		Job job{source, *columns, *rows, window, out, outBytesPerRow, alpha};

		const int32 outRows = window.bottom - window.top;
		const double perRow = double(job.rows.width) * (job.columns.high - job.columns.low) * 4
			+ double(job.columns.width) * (window.right - window.left) * 4;
		const double work = perRow * outRows;
		unsigned threads = 1;
		if (work >= 2 * kWorkPerThread && outRows >= 8) {
			threads = std::min(MaxThreads(), BPrivate::WorkerPool::Threads());
			threads = std::min<unsigned>(threads, unsigned(work / kWorkPerThread));
			threads = std::min<unsigned>(threads, unsigned(outRows / 4));
		}

		std::atomic<bool> failed = false;
		auto band = [&](unsigned index) {
			const int32 begin = int32(int64(outRows) * index / threads);
			const int32 end = int32(int64(outRows) * (index + 1) / threads);
			try {
				RunBand(job, begin, end);
			} catch (const std::bad_alloc&) {
				failed = true;
			}
		};
		BPrivate::WorkerPool::Run(threads, band);
		return failed ? B_NO_MEMORY : B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t scale_source_rows(int32 srcWidth, int32 srcHeight, double srcLeft, double srcTop,
	double srcRight, double srcBottom, int32 dstWidth, int32 dstHeight, int32 windowTop,
	int32 windowBottom, ScaleFilter filter, int32* first, int32* end)
{
	if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0
		|| !(srcLeft >= 0 && srcTop >= 0 && srcRight <= srcWidth && srcBottom <= srcHeight
			&& srcLeft < srcRight && srcTop < srcBottom)
		|| windowTop < 0 || windowBottom > dstHeight || windowTop >= windowBottom)
		return B_BAD_VALUE;
	if (srcRight - srcLeft == dstWidth && srcBottom - srcTop == dstHeight && IsWhole(srcLeft)
		&& IsWhole(srcTop)) {
		*first = windowTop + int32(srcTop);
		*end = windowBottom + int32(srcTop);
		return B_OK;
	}
	if (HalvesFirst(srcLeft, srcTop, srcRight, srcBottom, dstWidth, dstHeight, filter))
		return B_NOT_ALLOWED;
	try {
		const std::shared_ptr<const Taps> rows = sTaps.Get(srcTop, srcBottom, srcHeight,
			dstHeight, windowTop, windowBottom, filter, false);
		*first = rows->low;
		*end = rows->high;
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

void set_scale_threads(unsigned threads)
{
	sMaxThreads = std::max(1u, threads);
}

unsigned scale_threads()
{
	return MaxThreads();
}
