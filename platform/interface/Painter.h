// Painter: the drawing engine under every view and bitmap. It draws, with cairo, into 32-bit
// pixel memory that someone else owns (a BBitmap's bits, a window's surface), in BeOS's pixel
// semantics: a coordinate names a pixel, rects are inclusive, a 1-pixel line at integer
// coordinates covers exactly one row or column of pixels from end point to end point.
//
// Coordinates given to the drawing calls are the caller's (a view's); the origin maps them into
// the memory: point (x, y) is pixel (x + origin.x, y + origin.y). Points are rounded to the
// nearest pixel (halves up), so that a control's edge at 164.5 is as sharp as one at 164; only
// slanted lines, curves and text are anti-aliased.
//
// Thread-safety: a Painter is used by one thread at a time (the caller holds the lock of the
// memory it draws into); any number of Painters may draw at once, each into its own memory.
// Fonts are shared between them.
//
// Bad input (NULL, an inverted or empty rect, NaN, coordinates far outside the memory) draws
// nothing, or only the part of it that is inside, and never crashes.
#ifndef PAINTER_H
#define PAINTER_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Rect.h>
#include <Scaler.h>

#include <memory>
#include <vector>

class BBitmap;

namespace BPrivate {
class DeferredPixels;
struct DrawnPixels;
struct ReducedPixels;
}

class Painter {
public:
	Painter();
	~Painter();

	Painter(const Painter&) = delete;
	Painter& operator=(const Painter&) = delete;

	// Draws into width x height pixels at bits, bytesPerRow apart, of B_RGB32 (cairo's RGB24: the
	// fourth byte is unused and may be overwritten) or B_RGBA32 (cairo's premultiplied ARGB32;
	// opaque drawing makes alpha 255). The memory must outlive the attachment. B_BAD_VALUE for
	// NULL, another colour space, a size cairo cannot take or rows too short. Attaching resets the
	// origin to 0, 0 and the clipping to the whole memory; the drawing state stays.
	status_t Attach(void* bits, int32 width, int32 height, int32 bytesPerRow, color_space space);
	// The bitmap's bits, pixel (0, 0) being its first pixel whatever its bounds; B_NO_INIT for
	// an invalid bitmap.
	status_t Attach(BBitmap* bitmap);
	// Makes everything drawn so far visible in the memory and lets it go.
	void Detach();
	bool IsAttached() const;
	int32 Width() const;
	int32 Height() const;

	// See the header's comment. Not finite values leave the origin as it was.
	void SetOrigin(BPoint origin);
	BPoint Origin() const { return fOrigin; }

	// Only pixels inside one of these rects (in the memory's pixels, inclusive, rounded to
	// whole pixels, outside parts ignored) are drawn. An empty list draws nothing. Kept while
	// attached; ignored when nothing is attached.
	void SetClipping(const BRect* rects, int32 count);
	void SetClipping(const std::vector<BRect>& rects)
	{
		SetClipping(rects.data(), int32(rects.size()));
	}
	// Clipping to the whole memory.
	void ClearClipping();
	// The current clipping (empty when nothing can be drawn).
	const std::vector<BRect>& Clipping() const { return fClipping; }

	// The drawing state. Colours are used as given: B_OP_COPY and B_OP_OVER draw them opaque,
	// B_OP_ALPHA blends by their alpha.
	void SetHighColor(rgb_color color) { fHighColor = color; }
	rgb_color HighColor() const { return fHighColor; }
	void SetLowColor(rgb_color color) { fLowColor = color; }
	rgb_color LowColor() const { return fLowColor; }
	// Pen widths below 1 draw as 1; not finite or above 1000 is refused.
	void SetPenSize(float size);
	float PenSize() const { return fPenSize; }
	// B_BAD_VALUE (the mode unchanged) for a mode other than copy, over and alpha.
	status_t SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void SetFont(const BFont& font) { fFont = font; }
	const BFont& Font() const { return fFont; }
	// How DrawBitmap() shrinks a bitmap (Scaler.h): the stretched cubic unless set.
	void SetScaleFilter(ScaleFilter filter) { fScaleFilter = filter; }
	// The filter a window's views draw with: on the screen a shrunk bitmap is the mean of its
	// pixels under each of the screen's, as clean as the cubic for a fraction of its work.
	static constexpr ScaleFilter kScreenFilter = ScaleFilter::kArea;

	// Lines of the pen's width; ends are square and inclusive: a horizontal line from (2, 5) to
	// (7, 5) covers pixels 2 to 7 of row 5. A wider pen grows down and right first: a pen of 2
	// covers rows 5 and 6, a pen of 3 rows 4 to 6.
	void StrokeLine(BPoint start, BPoint end, const pattern& p = B_SOLID_HIGH);
	// The outline of the inclusive rect, one pen wide, centred on its edge pixels as a line is.
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	// Every pixel of the inclusive rect: (0, 0, 9, 9) is 10 x 10 pixels.
	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	// Inverts the colour of every pixel of the rect (whatever the mode and pattern).
	void InvertRect(BRect rect);
	// Triangles and polygons through the centres of their corner pixels; filling covers the
	// edge pixels as a 1-pixel stroke of the outline would, too.
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
		const pattern& p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 count, const pattern& p = B_SOLID_HIGH);
	// Round rects and ellipses inside the inclusive rect: filling covers the rect's pixels
	// minus the corners, stroking runs through the edge pixels.
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius,
		const pattern& p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius,
		const pattern& p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, const pattern& p = B_SOLID_HIGH);
	// Arcs of the ellipse inside rect, from startAngle through arcAngle degrees,
	// counterclockwise from the positive x axis (3 o'clock) as on screen.
	void StrokeArc(BRect rect, float startAngle, float arcAngle,
		const pattern& p = B_SOLID_HIGH);
	void FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p = B_SOLID_HIGH);

	// UTF-8 text in the current font and high colour, at a baseline point: the ink of a
	// letter without descender ends on row baseline.y, the first letter's origin is at the left
	// edge of pixel baseline.x. Returns the advance (what BFont::StringWidth gives), also where
	// nothing is drawn; 0 for NULL.
	float DrawString(const char* string, BPoint baseline);
	float DrawString(const char* string, int32 length, BPoint baseline);

	// Scales the src part of a bitmap (in the bitmap's own coordinates, inclusive, fractions
	// allowed; clipped to its bounds) into the inclusive dst rect, stretched, with a proper filter:
	// area-weighted when it shrinks, smooth when it grows, exact when the sizes match. Large scales
	// run on several threads. Modes: B_OP_COPY copies the colours (alpha ignored), B_OP_OVER leaves
	// out transparent pixels (alpha 0 in B_RGBA32, the colour B_TRANSPARENT_32_BIT), B_OP_ALPHA
	// blends by alpha (a B_RGB32 bitmap has none: drawn as with copy). Source alpha (B_RGBA32) is
	// straight, not premultiplied. B_OK also when nothing was visible; B_BAD_VALUE for NULL or
	// invalid rects, B_NO_INIT for an invalid bitmap or no memory attached, B_UNSUPPORTED for
	// colour spaces other than B_RGB32 and B_RGBA32, B_NO_MEMORY. A bitmap whose pixels are still
	// to be made (DeferredPixels.h) and whose src is at least twice the dst each way is drawn from
	// the picture made at a half, a quarter or an eighth of its size, the smallest that still has
	// the dst's pixels, or a larger one of those its source already holds; otherwise its pixels
	// are made.
	status_t DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst);
	// The src part of a bitmap whose pixels are still to be made, drawn ahead as DrawBitmap()
	// with this painter's filter draws it opaque into a destination of width x height pixels:
	// for the picture to keep (DeferredPixels::Drawn()), so that drawing it so later, anywhere,
	// copies these pixels (the same ones). A picture that makes its pixels a band of rows at a
	// time is drawn from a band of them at a time (the same pixels again). Needs no memory
	// attached. NULL for another bitmap, a src not inside the bitmap, or no memory.
	std::shared_ptr<BPrivate::DrawnPixels> DrawAhead(const BBitmap* bitmap, BRect src,
		int32 width, int32 height) const;
	// A drawing made ahead drawn whole as DrawBitmap() with this painter's filter draws a bitmap
	// of its pixels opaque into width x height pixels: for the drawing to keep
	// (DrawnPixels::shown), so that a bitmap that is a copy of it (kBitmapChangedOnlyByViews)
	// drawn so copies these pixels. NULL for no memory.
	std::shared_ptr<BPrivate::DrawnPixels> DrawAhead(const BPrivate::DrawnPixels& drawn,
		int32 width, int32 height) const;
	// The same from width x height pixels of memory (pixel (0, 0) at bits).
	status_t DrawPixels(const void* bits, int32 width, int32 height, int32 bytesPerRow,
		color_space space, BRect src, BRect dst);

	// Copies the pixels of src (in the caller's coordinates) to dst, which has the same size
	// (as a view scrolls); the source is read before anything is written. Clipped to the
	// clipping; the mode does not apply.
	void CopyBits(BRect src, BRect dst);

	// Writes what cairo still holds into the memory. The drawing calls do this themselves; it
	// is for those who read the memory while attached.
	void Flush();

private:
	struct Surface;
	struct PixelMapping;

	// DrawPixels() in its steps: where the pixels land (visible false when nowhere that
	// shows), and the scaling of opaque pixels straight into the memory or of translucent ones
	// through a layer.
	status_t MapPixels(int32 width, int32 height, BRect src, BRect dst, PixelMapping* mapping,
		bool* visible) const;
	status_t ScaleOpaque(const ScaleSource& source, const PixelMapping& mapping);
	// DrawBitmap() of a bitmap whose pixels are still to be made (src from its pixel 0, 0):
	// its drawing made ahead copied when it is this one (true), the reduced picture to draw
	// from when one serves, drawn from it. A drawing copied over all of a bitmap made with
	// kBitmapChangedOnlyByViews is what that bitmap is a copy of, until the next drawing into it.
	bool CopyDrawn(const std::shared_ptr<const BPrivate::DrawnPixels>& drawn, BRect src,
		BRect dst);
	// A drawing ahead of width x height pixels, painter attached to it with this painter's
	// filter (NULL for no memory); and, once drawn, what it was drawn from: the part src.
	std::shared_ptr<BPrivate::DrawnPixels> StartDrawing(int32 width, int32 height,
		Painter& painter) const;
	void FinishDrawing(BPrivate::DrawnPixels& drawn, BRect src) const;
	std::shared_ptr<const BPrivate::ReducedPixels> ReducedFor(
		BPrivate::DeferredPixels& deferred, BRect src, BRect dst) const;
	static BRect OnReducedGrid(BRect src, int32 scale, int32 offsetX, int32 offsetY);
	status_t DrawReduced(const BPrivate::ReducedPixels& reduced, BRect src, BRect dst);
	// DrawReduced() of the picture at 1/scale (at 1, DrawPixels() of its whole pixels) from
	// rows it makes a band at a time (DeferredPixels::MakeRows()), the same pixels, with a band
	// of the picture held at a time instead of all of it: the most it held in *heldBytes.
	// B_UNSUPPORTED, nothing drawn, where the picture, the mode or the scale does not allow it.
	status_t DrawInBands(const BPrivate::DeferredPixels& deferred, int32 scale, BRect src,
		BRect dst, size_t* heldBytes);
	status_t ScaleThroughLayer(const ScaleSource& source, const PixelMapping& mapping,
		ScaleAlpha alpha);

	bool PrepareSource(const pattern& p);
	void Finish();
	bool ToMemory(BPoint point, double& x, double& y) const;
	bool ToMemory(BRect rect, double& left, double& top, double& right, double& bottom) const;
	bool PolygonPath(const BPoint* points, int32 count, bool closed, double offset);

	std::unique_ptr<Surface> fSurface;
	BPoint fOrigin;
	std::vector<BRect> fClipping;
	rgb_color fHighColor = {0, 0, 0, 255};
	rgb_color fLowColor = {255, 255, 255, 255};
	float fPenSize = 1;
	drawing_mode fDrawingMode = B_OP_COPY;
	ScaleFilter fScaleFilter = ScaleFilter::kCubic;
	BFont fFont;
};

#endif
