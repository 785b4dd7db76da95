// Turning one row of 8-bit pixels of one to four bands (grey, grey and alpha, RGB, RGBA) into
// opaque B_RGB32 pixels: transparency composited over black, the fourth byte 255.
#ifndef _BE_PIXEL_ROWS_H
#define _BE_PIXEL_ROWS_H

#include <SupportDefs.h>

#include <cstddef>

namespace BPrivate {

// Reads width pixels of `bands` bands from in and writes the first at out, each next one
// `step` pixels further (negative steps and steps of a whole row turn the picture).
void WriteRGB32Row(const uint8* in, int bands, int width, uint32* out, ptrdiff_t step);

}  // namespace BPrivate

#endif
