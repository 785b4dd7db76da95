#include <PixelRows.h>

#include <bit>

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

}  // namespace

void WriteRGB32Row(const uint8* in, int bands, int width, uint32* out, ptrdiff_t step)
{
	switch (bands) {
		case 1:
			WriteRow<1>(in, width, out, step);
			break;
		case 2:
			WriteRow<2>(in, width, out, step);
			break;
		case 3:
			WriteRow<3>(in, width, out, step);
			break;
		default:
			WriteRow<4>(in, width, out, step);
			break;
	}
}

}  // namespace BPrivate
