// The samples of one 8 x 8 block of a JPEG picture from its DCT coefficients, at the block's full
// size or reduced to 4, 2 or 1 samples in either direction.
//
// A block reduced to n samples in a direction keeps its lowest n frequencies in that direction
// and transforms them back as an n-point DCT. JPEG's 8-point DCT is orthonormal: for the block
// averaged down to n samples, the coefficient of a frequency u < n is sqrt(n / 8) times the
// 8-point one, and the n-point inverse weighs it by sqrt(2 / n) C(u) cos((2i + 1) u pi / 2n). So
// in each direction a coefficient adds C(u) / 2 cos((2i + 1) u pi / 2n) of itself to sample i,
// whatever n is (C(0) = 1 / sqrt(2), else 1): at n = 1 the block's mean (DC / 8), at n = 8 the
// exact inverse.
#ifndef INVERSE_DCT_H
#define INVERSE_DCT_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// coefficients: the block's 64 quantised values; quant: its 64 quantisation steps; both in
// natural order (row by row, lowest frequency first). width and height: 8, 4, 2 or 1 each, the
// samples made across and down (the two directions are independent, so a block of colour sampled
// at half width can be made twice as wide as it is high). Anything else writes nothing. Writes
// height rows of width samples, level-shifted by 128, rounded and clamped to 0-255, at out, rows
// stride bytes apart.
void InverseDct(const int16* coefficients, const uint16* quant, int width, int height, uint8* out,
	ptrdiff_t stride);

}  // namespace BPrivate

#endif
