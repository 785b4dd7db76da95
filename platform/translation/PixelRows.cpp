#include <PixelRows.h>

#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PIXEL_ROWS_X86 1
#endif

namespace BPrivate {

namespace {

static_assert(std::endian::native == std::endian::little,
	"B_RGB32 pixels are written as 32-bit words 0xffRRGGBB");

// Composited over black, rounded.
inline uint32 OverBlack(uint32 value, uint32 alpha)
{
	return (value * alpha + 127) / 255;
}

template<int kBands>
inline uint32 Pixel(const uint8* in)
{
	uint32 red, green, blue;
	if constexpr (kBands == 1) {
		red = green = blue = in[0];
	} else if constexpr (kBands == 2) {
		red = green = blue = OverBlack(in[0], in[1]);
	} else if constexpr (kBands == 3) {
		red = in[0];
		green = in[1];
		blue = in[2];
	} else {
		red = OverBlack(in[0], in[3]);
		green = OverBlack(in[1], in[3]);
		blue = OverBlack(in[2], in[3]);
	}
	return 0xff000000u | red << 16 | green << 8 | blue;
}

// The upright rows (step 1) are by far the most common; written as a plain loop over
// consecutive pixels the compiler turns them into vector code.
template<int kBands>
void WriteRow(const uint8* in, int width, uint32* out, ptrdiff_t step)
{
	if (step == 1) {
		for (int x = 0; x < width; x++)
			out[x] = Pixel<kBands>(in + x * kBands);
	} else {
		for (int x = 0; x < width; x++)
			out[x * step] = Pixel<kBands>(in + x * kBands);
	}
}

#if defined(PIXEL_ROWS_X86)
// RGB to B_RGB32 is a byte shuffle: each group of three bytes reversed into four, the fourth
// then set to 255. Four pixels are twelve of a sixteen-byte load; the last load of a block is
// moved back four bytes (and its shuffle forward) so that it stays within the row.
#define PIXEL_ROWS_SHUFFLE(o) \
	2 + (o), 1 + (o), 0 + (o), -1, 5 + (o), 4 + (o), 3 + (o), -1, \
	8 + (o), 7 + (o), 6 + (o), -1, 11 + (o), 10 + (o), 9 + (o), -1

// Sixteen pixels a step; the first pixel it did not do.
__attribute__((target("ssse3"))) int RgbRowSsse3(const uint8* in, int width, uint32* out)
{
	const __m128i first = _mm_setr_epi8(PIXEL_ROWS_SHUFFLE(0));
	const __m128i last = _mm_setr_epi8(PIXEL_ROWS_SHUFFLE(4));
	const __m128i opaque = _mm_set1_epi32(int32(0xff000000u));
	int x = 0;
	for (; x + 16 <= width; x += 16) {
		const uint8* p = in + x * 3;
		__m128i* q = reinterpret_cast<__m128i*>(out + x);
		const auto load = [p](int at) {
			return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
		};
		_mm_storeu_si128(q, _mm_or_si128(_mm_shuffle_epi8(load(0), first), opaque));
		_mm_storeu_si128(q + 1, _mm_or_si128(_mm_shuffle_epi8(load(12), first), opaque));
		_mm_storeu_si128(q + 2, _mm_or_si128(_mm_shuffle_epi8(load(24), first), opaque));
		_mm_storeu_si128(q + 3, _mm_or_si128(_mm_shuffle_epi8(load(32), last), opaque));
	}
	return x;
}

// Two groups of four pixels, one in each half of a register.
__attribute__((target("avx2"))) inline __m256i LoadHalves(const uint8* low, const uint8* high)
{
	return _mm256_inserti128_si256(
		_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
		_mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Thirty-two pixels a step, eight to a register (the shuffle works within each half); the
// first pixel it did not do.
__attribute__((target("avx2"))) int RgbRowAvx2(const uint8* in, int width, uint32* out)
{
	const __m256i first = _mm256_setr_epi8(PIXEL_ROWS_SHUFFLE(0), PIXEL_ROWS_SHUFFLE(0));
	const __m256i last = _mm256_setr_epi8(PIXEL_ROWS_SHUFFLE(0), PIXEL_ROWS_SHUFFLE(4));
	const __m256i opaque = _mm256_set1_epi32(int32(0xff000000u));
	int x = 0;
	for (; x + 32 <= width; x += 32) {
		const uint8* p = in + x * 3;
		__m256i* q = reinterpret_cast<__m256i*>(out + x);
#define load(low, high) LoadHalves(p + (low), p + (high))
		_mm256_storeu_si256(q, _mm256_or_si256(_mm256_shuffle_epi8(load(0, 12), first), opaque));
		_mm256_storeu_si256(q + 1,
			_mm256_or_si256(_mm256_shuffle_epi8(load(24, 36), first), opaque));
		_mm256_storeu_si256(q + 2,
			_mm256_or_si256(_mm256_shuffle_epi8(load(48, 60), first), opaque));
		_mm256_storeu_si256(q + 3,
			_mm256_or_si256(_mm256_shuffle_epi8(load(72, 80), last), opaque));
#undef load
	}
	return x;
}
#undef PIXEL_ROWS_SHUFFLE
#endif

// Upright RGB rows, the most common of all (every PNG without alpha), in vector registers as
// far as the instructions allow; the rest as the other rows.
void WriteRgbRow(const uint8* in, int width, uint32* out, RowInstructions instructions)
{
	int x = 0;
#if defined(PIXEL_ROWS_X86)
	if (instructions == RowInstructions::kAvx2)
		x = RgbRowAvx2(in, width, out);
	if (instructions != RowInstructions::kPlain)
		x += RgbRowSsse3(in + x * 3, width - x, out + x);
#else
	(void)instructions;
#endif
	WriteRow<3>(in + x * 3, width - x, out + x, 1);
}

}  // namespace

RowInstructions best_row_instructions()
{
	static const RowInstructions best = [] {
#if defined(PIXEL_ROWS_X86)
		__builtin_cpu_init();
		if (__builtin_cpu_supports("avx2"))
			return RowInstructions::kAvx2;
		if (__builtin_cpu_supports("ssse3"))
			return RowInstructions::kSsse3;
#endif
		return RowInstructions::kPlain;
	}();
	return best;
}

void WriteRGB32Row(const uint8* in, int bands, int width, uint32* out, ptrdiff_t step,
	RowInstructions instructions)
{
	switch (bands) {
		case 1:
			WriteRow<1>(in, width, out, step);
			break;
		case 2:
			WriteRow<2>(in, width, out, step);
			break;
		case 3:
			if (step == 1)
				WriteRgbRow(in, width, out, instructions);
			else
				WriteRow<3>(in, width, out, step);
			break;
		default:
			WriteRow<4>(in, width, out, step);
			break;
	}
}

void WriteRGB32Row(const uint8* in, int bands, int width, uint32* out, ptrdiff_t step)
{
	WriteRGB32Row(in, bands, width, out, step, best_row_instructions());
}

}  // namespace BPrivate
