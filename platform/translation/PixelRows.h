// Turning one row of 8-bit pixels of one to four bands (grey, grey and alpha, RGB, RGBA) into
// opaque B_RGB32 pixels: transparency composited over black, the fourth byte 255.
#ifndef PIXEL_ROWS_H
#define PIXEL_ROWS_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// Reads width pixels of `bands` bands from in and writes the first at out, each next one
// `step` pixels further (negative steps and steps of a whole row turn the picture).
void WriteRGB32Row(const uint8* in, int bands, int width, uint32* out, ptrdiff_t step);

// The instructions the rows may be written with; every choice gives the same bytes.
enum class RowInstructions {
	kPlain,
	kSsse3,
	kAvx2,
};

// The widest this processor has, the one WriteRGB32Row above takes.
RowInstructions best_row_instructions();

// WriteRGB32Row with the given instructions (at most the best), for comparing them.
void WriteRGB32Row(const uint8* in, int bands, int width, uint32* out, ptrdiff_t step,
	RowInstructions instructions);

}  // namespace BPrivate

#endif
