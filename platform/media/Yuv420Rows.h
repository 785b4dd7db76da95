// Yuv420Rows: B_RGB32 frames (blue, green, red, unused bytes) turned into planar YUV 4:2:0, the
// format most encoders take, with the matrix (BT.601 or BT.709) and range (limited or full) of
// the frame's colour tags, in fixed point: every pixel's luma, and for each 2 x 2 block (the edge
// pixels repeated at an odd width or height) the chroma of its mean colour. With AVX2 where the
// processor has it, the same integer arithmetic either way; several times faster than
// libswscale's general path for the same conversion, which filters chroma with the scaler's
// kernel although nothing is scaled.
#ifndef YUV420_ROWS_H
#define YUV420_ROWS_H

#include <SupportDefs.h>

namespace BPrivate::media {

struct Yuv420Matrix {
	// Luma, blue-difference and red-difference weights of red, green and blue, 16 fractional
	// bits; the offsets in levels.
	int32 y[3];
	int32 u[3];
	int32 v[3];
	int32 yOffset;
};

// bt709: BT.709's matrix, else BT.601's; fullRange: 0 to 255 (JPEG's), else 16 to 235 and 240.
Yuv420Matrix yuv420_matrix(bool bt709, bool fullRange);

// Converts width x height pixels of source (rows bytesPerRow apart) into the three planes,
// with vector instructions where the processor has them, unless vectors is false (for comparing:
// both give the same bytes).
void convert_to_yuv420(const Yuv420Matrix& matrix, const uint8* source, int32 bytesPerRow,
	int32 width, int32 height, uint8* const planes[3], const int planeBytesPerRow[3],
	bool vectors = true);

// Whether this processor has the vector instructions the conversion above uses.
bool yuv420_has_vectors();

}  // namespace BPrivate::media

#endif
