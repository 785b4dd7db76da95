// RereadPixels: the source (DeferredPixels.h) of a picture that keeps only the picture made at a
// half, a quarter or an eighth of its size, or only its drawing made ahead for a frame
// (DrawnPixels), in place of what it was made from (a JPEG's coefficients), so that a picture
// read ahead to be drawn small holds no more than that.
//
// Drawn at that reduction or a smaller size, or drawn as it was drawn ahead, it is the picture as
// it was read. Anything else (its whole pixels, as Bits() or a copy makes them, or another
// reduction) is made by reading the file again; when that fails, or the file no longer holds a
// picture of that size (for a reduction: a JPEG kept as its coefficients), it is made from the
// kept pixels scaled to the picture's grid, blurred by as much as they are smaller (outside a
// drawing's part of the picture, its edge pixels go on). Either way every pixel comes from one of
// the two, never some from each, and the picture is always whole.
#ifndef REREAD_PIXELS_H
#define REREAD_PIXELS_H

#include <DeferredPixels.h>

#include <memory>
#include <string>

namespace BPrivate {

class RereadPixels : public DeferredPixels {
public:
	// The picture of width x height pixels read from path, kept as reduced (not NULL, with
	// pixels, of that picture's reduced size).
	RereadPixels(const std::string& path, int32 width, int32 height,
		std::shared_ptr<const ReducedPixels> reduced);
	// The same, kept as its drawing made ahead (not NULL, with pixels).
	RereadPixels(const std::string& path, int32 width, int32 height,
		std::shared_ptr<const DrawnPixels> drawn);

	int32 Width() const override;
	int32 Height() const override;
	status_t MakePixels(uint8* bits, int32 bytesPerRow) const override;
	std::shared_ptr<const DrawnPixels> Drawn() const override;

	// The memory the kept pixels take.
	size_t Bytes() const;

protected:
	status_t MakeReduced(int32 scale, ReducedPixels& out) const override;

private:
	// What is kept: a grid of pixels over a part of the picture (its pixels' edges).
	struct Kept {
		const uint32* pixels = nullptr;
		int32 width = 0;
		int32 height = 0;
		ptrdiff_t rowPixels = 0;
		double left = 0;
		double top = 0;
		double right = 0;
		double bottom = 0;
	};

	// One of reduced and drawn.
	RereadPixels(const std::string& path, int32 width, int32 height,
		std::shared_ptr<const ReducedPixels> reduced, std::shared_ptr<const DrawnPixels> drawn);

	// The kept pixels resampled (bilinear) onto the picture's grid at 1/scale (1 for the whole
	// picture), starting at its left and top edges: width x height pixels, rows rowPixels apart.
	void FromKept(int32 scale, uint32* pixels, int32 width, int32 height,
		ptrdiff_t rowPixels) const;

	const std::string fPath;
	const int32 fWidth;
	const int32 fHeight;
	const std::shared_ptr<const ReducedPixels> fReduced;
	const std::shared_ptr<const DrawnPixels> fDrawn;
	Kept fKept;
};

}  // namespace BPrivate

#endif
