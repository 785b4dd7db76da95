#include "Scaler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Weights are 2.14 fixed point; the vertical pass leaves 6 fractional bits in its 16-bit
// intermediate, which holds the kernel's overshoot (about -0.2 to 1.25 of 255) with room.
constexpr int kWeightBits = 14;
constexpr int kMiddleBits = 6;
constexpr int32 kWeightOne = 1 << kWeightBits;

// Multiply-adds a thread should have at least before another one is worth starting.
constexpr double kWorkPerThread = 3e6;
constexpr unsigned kDefaultThreads = 8;
std::atomic<unsigned> sMaxThreads = kDefaultThreads;

constexpr uint32 kTransparentMagic = 0x00777477;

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
};

Taps MakeTaps(double s0, double s1, int32 srcSize, int32 dstSize, int32 w0, int32 w1)
{
	Taps taps;
	const double scale = (s1 - s0) / dstSize;
	const double stretch = std::max(scale, 1.0);
	const double radius = kKernelRadius * stretch;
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
		for (int32 j = j0; j < j1; j++)
			w.push_back(Kernel((j + 0.5 - centre) / stretch));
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
	return (value & 0x00ffffff) == kTransparentMagic;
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
	Taps columns;
	Taps rows;
	ScaleWindow window;
	uint8* out;
	int32 outBytesPerRow;
	ScaleAlpha alpha;
};

// Output rows [begin, end) of the window (indices from the window's top).
void RunBand(const Job& job, int32 begin, int32 end)
{
	const Taps& columns = job.columns;
	const Taps& rows = job.rows;
	const int32 cols = columns.high - columns.low;
	const size_t n = size_t(cols) * 4;
	// kOpaque reads the source as it is: its fourth byte is never used in the output.
	const bool convert = job.alpha != ScaleAlpha::kOpaque;
	std::vector<int32> acc(n);
	std::vector<int16> middle(n);
	std::vector<uint8> converted[2];
	if (convert) {
		converted[0].resize(n);
		converted[1].resize(n);
	}
	const int32 outCols = job.window.right - job.window.left;

	for (int32 y = begin; y < end; y++) {
		std::fill(acc.begin(), acc.end(), 0);
		const int16* vw = &rows.weights[size_t(y) * size_t(rows.width)];
		const int32 count = rows.count[size_t(y)];
		auto row = [&](int32 k, int buffer) {
			const uint8* bits = job.source.bits
				+ size_t(rows.start[size_t(y)] + k) * size_t(job.source.bytesPerRow)
				+ size_t(columns.low) * 4;
			if (!convert)
				return bits;
			uint8* out = converted[buffer].data();
			for (int32 x = 0; x < cols; x++)
				Convert(bits + size_t(x) * 4, out + size_t(x) * 4, job.alpha);
			return static_cast<const uint8*>(out);
		};
		int32* a = acc.data();
		// Two rows at a time, as 16-bit products summed in pairs: the form the vectoriser
		// turns into multiply-add instructions.
		int32 k = 0;
		for (; k + 1 < count; k += 2) {
			const int16 w0 = vw[k];
			const int16 w1 = vw[k + 1];
			const uint8* r0 = row(k, 0);
			const uint8* r1 = row(k + 1, 1);
			for (size_t i = 0; i < n; i++)
				a[i] += int32(int16(r0[i]) * w0) + int32(int16(r1[i]) * w1);
		}
		if (k < count) {
			const int16 w0 = vw[k];
			const uint8* r0 = row(k, 0);
			for (size_t i = 0; i < n; i++)
				a[i] += int32(int16(r0[i])) * w0;
		}
		constexpr int32 kMiddleRound = 1 << (kWeightBits - kMiddleBits - 1);
		for (size_t i = 0; i < n; i++)
			middle[i] = int16((acc[i] + kMiddleRound) >> (kWeightBits - kMiddleBits));

		uint8* out = job.out + size_t(y) * size_t(job.outBytesPerRow);
		constexpr int kShift = kWeightBits + kMiddleBits;
		constexpr int32 kRound = 1 << (kShift - 1);
		for (int32 x = 0; x < outCols; x++) {
			const int16* hw = &columns.weights[size_t(x) * size_t(columns.width)];
			const int16* p = &middle[size_t(columns.start[size_t(x)] - columns.low) * 4];
			int32 b = 0, g = 0, r = 0, a = 0;
			for (int32 k = 0; k < columns.count[size_t(x)]; k++) {
				const int32 w = hw[k];
				b += w * p[0];
				g += w * p[1];
				r += w * p[2];
				a += w * p[3];
				p += 4;
			}
			uint8* o = out + size_t(x) * 4;
			if (job.alpha == ScaleAlpha::kOpaque) {
				o[0] = uint8(std::clamp((b + kRound) >> kShift, 0, 255));
				o[1] = uint8(std::clamp((g + kRound) >> kShift, 0, 255));
				o[2] = uint8(std::clamp((r + kRound) >> kShift, 0, 255));
				o[3] = 255;
			} else {
				// Premultiplied colour never exceeds its alpha.
				const int32 alpha = std::clamp((a + kRound) >> kShift, 0, 255);
				o[0] = uint8(std::clamp((b + kRound) >> kShift, 0, alpha));
				o[1] = uint8(std::clamp((g + kRound) >> kShift, 0, alpha));
				o[2] = uint8(std::clamp((r + kRound) >> kShift, 0, alpha));
				o[3] = uint8(alpha);
			}
		}
	}
}

// Same size at whole offsets: a copy with the mode's conversion.
void Copy(const ScaleSource& source, int32 dx, int32 dy, const ScaleWindow& window, uint8* out,
	int32 outBytesPerRow, ScaleAlpha alpha)
{
	const int32 cols = window.right - window.left;
	for (int32 y = window.top; y < window.bottom; y++) {
		const uint8* in = source.bits + size_t(y + dy) * size_t(source.bytesPerRow)
			+ size_t(window.left + dx) * 4;
		uint8* o = out + size_t(y - window.top) * size_t(outBytesPerRow);
		for (int32 x = 0; x < cols; x++)
			Convert(in + size_t(x) * 4, o + size_t(x) * 4, alpha);
	}
}

bool IsWhole(double value)
{
	return value == std::floor(value);
}

}  // namespace

status_t scale_pixels(const ScaleSource& source, double srcLeft, double srcTop, double srcRight,
	double srcBottom, int32 dstWidth, int32 dstHeight, const ScaleWindow& window, uint8* out,
	int32 outBytesPerRow, ScaleAlpha alpha)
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

	if (srcRight - srcLeft == dstWidth && srcBottom - srcTop == dstHeight && IsWhole(srcLeft)
		&& IsWhole(srcTop)) {
		Copy(source, int32(srcLeft), int32(srcTop), window, out, outBytesPerRow, alpha);
		return B_OK;
	}

	try {
		Job job{source,
			MakeTaps(srcLeft, srcRight, source.width, dstWidth, window.left, window.right),
			MakeTaps(srcTop, srcBottom, source.height, dstHeight, window.top, window.bottom),
			window, out, outBytesPerRow, alpha};

		const int32 outRows = window.bottom - window.top;
		const double perRow = double(job.rows.width) * (job.columns.high - job.columns.low) * 4
			+ double(job.columns.width) * (window.right - window.left) * 4;
		const double work = perRow * outRows;
		unsigned threads = std::max(1u, std::min(std::thread::hardware_concurrency(),
			sMaxThreads.load()));
		threads = std::min<unsigned>(threads, unsigned(std::max(1.0, work / kWorkPerThread)));
		threads = std::min<unsigned>(threads, unsigned(std::max(1, outRows / 4)));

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
		std::vector<std::thread> helpers;
		helpers.reserve(threads - 1);
		unsigned next = 1;
		for (; next < threads; next++) {
			try {
				helpers.emplace_back(band, next);
			} catch (const std::system_error&) {
				break;
			}
		}
		band(0);
		// Bands no thread could be had for run here.
		for (unsigned rest = next; rest < threads; rest++)
			band(rest);
		for (std::thread& helper : helpers)
			helper.join();
		return failed ? B_NO_MEMORY : B_OK;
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
	return sMaxThreads;
}
