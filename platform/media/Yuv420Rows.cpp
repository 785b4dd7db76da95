#include "Yuv420Rows.h"

#include <algorithm>
#include <cmath>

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

// One row of luma.
void LumaRow(const Yuv420Matrix& m, const uint8* in, int32 width, uint8* out)
{
	const int32 offset = (m.yOffset << kBits) + (1 << (kBits - 1));
	for (int32 x = 0; x < width; x++) {
		const int32 b = in[x * 4], g = in[x * 4 + 1], r = in[x * 4 + 2];
		out[x] = Clamp((m.y[0] * r + m.y[1] * g + m.y[2] * b + offset) >> kBits);
	}
}

// One row of chroma from two rows of pixels (the same row twice at an odd height's end).
void ChromaRow(const Yuv420Matrix& m, const uint8* top, const uint8* bottom, int32 width,
	uint8* u, uint8* v)
{
	// The sums of four pixels: two more fractional bits.
	constexpr int kShift = kBits + 2;
	const int32 offset = (128 << kShift) + (1 << (kShift - 1));
	const int32 pairs = width / 2;
	for (int32 x = 0; x < pairs; x++) {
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

}  // namespace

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
	int32 width, int32 height, uint8* const planes[3], const int planeBytesPerRow[3])
{
	for (int32 y = 0; y < height; y += 2) {
		const uint8* top = source + size_t(y) * size_t(bytesPerRow);
		const uint8* bottom = y + 1 < height ? top + bytesPerRow : top;
		LumaRow(matrix, top, width, planes[0] + size_t(y) * size_t(planeBytesPerRow[0]));
		if (y + 1 < height) {
			LumaRow(matrix, bottom, width,
				planes[0] + size_t(y + 1) * size_t(planeBytesPerRow[0]));
		}
		ChromaRow(matrix, top, bottom, width,
			planes[1] + size_t(y / 2) * size_t(planeBytesPerRow[1]),
			planes[2] + size_t(y / 2) * size_t(planeBytesPerRow[2]));
	}
}

}  // namespace BPrivate::media
