#include "Yuv420Rows.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define YUV420_AVX2 1
#endif

namespace BPrivate::media {

namespace {

constexpr int kBits = 16;

int32 Fixed(double value)
{
	return int32(std::lround(value * (1 << kBits)));
}

inline uint8 Clamp(int32 value)
{
	return uint8(std::clamp(value, 0, 255));
}

// One row of luma, from pixel `from` on.
void LumaRow(const Yuv420Matrix& m, const uint8* in, int32 from, int32 width, uint8* out)
{
	const int32 offset = (m.yOffset << kBits) + (1 << (kBits - 1));
	for (int32 x = from; x < width; x++) {
		const int32 b = in[x * 4], g = in[x * 4 + 1], r = in[x * 4 + 2];
		out[x] = Clamp((m.y[0] * r + m.y[1] * g + m.y[2] * b + offset) >> kBits);
	}
}

// One row of chroma from two rows of pixels (the same row twice at an odd height's end), from
// pair `from` on.
void ChromaRow(const Yuv420Matrix& m, const uint8* top, const uint8* bottom, int32 from,
	int32 width, uint8* u, uint8* v)
{
	// The sums of four pixels: two more fractional bits.
	constexpr int kShift = kBits + 2;
	const int32 offset = (128 << kShift) + (1 << (kShift - 1));
	const int32 pairs = width / 2;
	for (int32 x = from; x < pairs; x++) {
		const uint8* a = top + x * 8;
		const uint8* c = bottom + x * 8;
		const int32 b = a[0] + a[4] + c[0] + c[4];
		const int32 g = a[1] + a[5] + c[1] + c[5];
		const int32 r = a[2] + a[6] + c[2] + c[6];
		u[x] = Clamp((m.u[0] * r + m.u[1] * g + m.u[2] * b + offset) >> kShift);
		v[x] = Clamp((m.v[0] * r + m.v[1] * g + m.v[2] * b + offset) >> kShift);
	}
	if (width % 2 != 0) {
		const uint8* a = top + pairs * 8;
		const uint8* c = bottom + pairs * 8;
		const int32 b = 2 * (a[0] + c[0]), g = 2 * (a[1] + c[1]), r = 2 * (a[2] + c[2]);
		u[pairs] = Clamp((m.u[0] * r + m.u[1] * g + m.u[2] * b + offset) >> kShift);
		v[pairs] = Clamp((m.v[0] * r + m.v[1] * g + m.v[2] * b + offset) >> kShift);
	}
}

#if defined(YUV420_AVX2)
// The vector rows do what the plain ones do, eight pixels or pairs to a register in 32-bit
// lanes, with the same products and sums (none overflows), so the bytes are the same.

// Thirty-two results from four registers of eight, clamped to 0..255 as the plain rows clamp:
// packing saturates to 16 bits, then to unsigned bytes.
__attribute__((target("avx2"))) inline void Store32(uint8* out, __m256i a, __m256i b,
	__m256i c, __m256i d)
{
	const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
	// Packing works within each half: the 4-byte groups come out as 0, 2, 4, 6, 1, 3, 5, 7.
	_mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
		_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// Blue, green or red of eight pixels as 32-bit numbers.
__attribute__((target("avx2"))) inline __m256i Band(__m256i pixels, int shift)
{
	return _mm256_and_si256(_mm256_srli_epi32(pixels, shift), _mm256_set1_epi32(0xff));
}

__attribute__((target("avx2"))) inline __m256i Weigh(const int32 w[3], __m256i r, __m256i g,
	__m256i b, __m256i offset, int shift)
{
	const __m256i sum = _mm256_add_epi32(
		_mm256_add_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(w[0])),
			_mm256_mullo_epi32(g, _mm256_set1_epi32(w[1]))),
		_mm256_add_epi32(_mm256_mullo_epi32(b, _mm256_set1_epi32(w[2])), offset));
	return _mm256_srai_epi32(sum, shift);
}

// The luma of eight pixels.
__attribute__((target("avx2"))) inline __m256i Luma(const Yuv420Matrix& m, const uint8* p,
	__m256i offset)
{
	const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
	return Weigh(m.y, Band(pixels, 16), Band(pixels, 8), Band(pixels, 0), offset, kBits);
}

// Luma in steps of 32 pixels; the first pixel it did not do.
__attribute__((target("avx2"))) int32 LumaRowAvx2(const Yuv420Matrix& m, const uint8* in,
	int32 width, uint8* out)
{
	const __m256i offset = _mm256_set1_epi32((m.yOffset << kBits) + (1 << (kBits - 1)));
	int32 x = 0;
	for (; x + 32 <= width; x += 32) {
		const uint8* p = in + x * 4;
		Store32(out + x, Luma(m, p, offset), Luma(m, p + 32, offset), Luma(m, p + 64, offset),
			Luma(m, p + 96, offset));
	}
	return x;
}

// The sums of one band of eight 2 x 2 blocks, from sixteen pixels of each row (t0, t1 and b0,
// b1): the two rows added, then neighbours (within each half, so the pairs come out as 0, 1,
// 4, 5, 2, 3, 6, 7 and are put back in order).
__attribute__((target("avx2"))) inline __m256i BlockSums(__m256i t0, __m256i t1, __m256i b0,
	__m256i b1, int shift)
{
	const __m256i first = _mm256_add_epi32(Band(t0, shift), Band(b0, shift));
	const __m256i second = _mm256_add_epi32(Band(t1, shift), Band(b1, shift));
	return _mm256_permute4x64_epi64(_mm256_hadd_epi32(first, second), 0xd8);
}

__attribute__((target("avx2"))) inline __m256i Load(const uint8* p)
{
	return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Chroma in steps of 32 pairs; the first pair it did not do.
__attribute__((target("avx2"))) int32 ChromaRowAvx2(const Yuv420Matrix& m, const uint8* top,
	const uint8* bottom, int32 width, uint8* u, uint8* v)
{
	constexpr int kShift = kBits + 2;
	const __m256i offset = _mm256_set1_epi32((128 << kShift) + (1 << (kShift - 1)));
	int32 x = 0;
	for (; x + 32 <= width / 2; x += 32) {
		__m256i us[4], vs[4];
		for (int k = 0; k < 4; k++) {
			const uint8* t = top + (x + k * 8) * 8;
			const uint8* b = bottom + (x + k * 8) * 8;
			const __m256i t0 = Load(t), t1 = Load(t + 32), b0 = Load(b), b1 = Load(b + 32);
			const __m256i red = BlockSums(t0, t1, b0, b1, 16);
			const __m256i green = BlockSums(t0, t1, b0, b1, 8);
			const __m256i blue = BlockSums(t0, t1, b0, b1, 0);
			us[k] = Weigh(m.u, red, green, blue, offset, kShift);
			vs[k] = Weigh(m.v, red, green, blue, offset, kShift);
		}
		Store32(u + x, us[0], us[1], us[2], us[3]);
		Store32(v + x, vs[0], vs[1], vs[2], vs[3]);
	}
	return x;
}

const bool kHasAvx2 = [] {
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace

bool yuv420_has_vectors()
{
#if defined(YUV420_AVX2)
	return kHasAvx2;
#else
	return false;
#endif
}

Yuv420Matrix yuv420_matrix(bool bt709, bool fullRange)
{
	const double kr = bt709 ? 0.2126 : 0.299;
	const double kb = bt709 ? 0.0722 : 0.114;
	const double kg = 1.0 - kr - kb;
	const double luma = fullRange ? 1.0 : 219.0 / 255.0;
	const double chroma = fullRange ? 1.0 : 224.0 / 255.0;
	const double cb = chroma / (2.0 * (1.0 - kb));
	const double cr = chroma / (2.0 * (1.0 - kr));
	Yuv420Matrix m;
	m.y[0] = Fixed(luma * kr);
	m.y[1] = Fixed(luma * kg);
	m.y[2] = Fixed(luma * kb);
	m.u[0] = Fixed(-cb * kr);
	m.u[1] = Fixed(-cb * kg);
	m.u[2] = Fixed(cb * (1.0 - kb));
	m.v[0] = Fixed(cr * (1.0 - kr));
	m.v[1] = Fixed(-cr * kg);
	m.v[2] = Fixed(-cr * kb);
	m.yOffset = fullRange ? 0 : 16;
	return m;
}

void convert_to_yuv420(const Yuv420Matrix& matrix, const uint8* source, int32 bytesPerRow,
	int32 width, int32 height, uint8* const planes[3], const int planeBytesPerRow[3],
	bool vectors)
{
	vectors = vectors && yuv420_has_vectors();
	const auto luma = [&](const uint8* in, uint8* out) {
		int32 from = 0;
#if defined(YUV420_AVX2)
		if (vectors)
			from = LumaRowAvx2(matrix, in, width, out);
#endif
		LumaRow(matrix, in, from, width, out);
	};
	for (int32 y = 0; y < height; y += 2) {
		const uint8* top = source + size_t(y) * size_t(bytesPerRow);
		const uint8* bottom = y + 1 < height ? top + bytesPerRow : top;
		luma(top, planes[0] + size_t(y) * size_t(planeBytesPerRow[0]));
		if (y + 1 < height)
			luma(bottom, planes[0] + size_t(y + 1) * size_t(planeBytesPerRow[0]));
		uint8* u = planes[1] + size_t(y / 2) * size_t(planeBytesPerRow[1]);
		uint8* v = planes[2] + size_t(y / 2) * size_t(planeBytesPerRow[2]);
		int32 from = 0;
#if defined(YUV420_AVX2)
		if (vectors)
			from = ChromaRowAvx2(matrix, top, bottom, width, u, v);
#endif
		ChromaRow(matrix, top, bottom, from, width, u, v);
	}
}

}  // namespace BPrivate::media
