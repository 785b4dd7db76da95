#include <Painter.h>

#include "FontShaping.h"
#include "Scaler.h"

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <LargeMemory.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// cairo keeps coordinates in 24.8 fixed point; shapes are kept well inside that range (lines
// and rects are cut down to the memory first, other shapes farther out draw nothing).
constexpr double kFar = double(1 << 20);
constexpr float kMaxPenSize = 1000;
// The miter limit at which a right angle is still mitred and anything sharper is bevelled.
constexpr double kRightAngleMiter = 1.415;

// A coordinate that names a pixel, rounded to it (halves up), or NAN.
inline double Snap(double value)
{
	return std::floor(value + 0.5);
}

inline bool Finite(BPoint p)
{
	return std::isfinite(p.x) && std::isfinite(p.y);
}

inline bool Level(BPoint a, BPoint b)
{
	return a.x == b.x || a.y == b.y;
}

inline bool Near(double value)
{
	return std::fabs(value) <= kFar;
}

// Pixel rect in memory coordinates: [left, right) x [top, bottom).
struct PixelRect {
	int32 left = 0;
	int32 top = 0;
	int32 right = 0;
	int32 bottom = 0;

	bool IsEmpty() const { return left >= right || top >= bottom; }
	bool operator==(const PixelRect&) const = default;
	PixelRect operator&(const PixelRect& other) const
	{
		return PixelRect{std::max(left, other.left), std::max(top, other.top),
			std::min(right, other.right), std::min(bottom, other.bottom)};
	}
};

// Inclusive float rect edges (already in memory coordinates, snapped) as a pixel rect cut to
// bound.
PixelRect Cut(double left, double top, double right, double bottom, const PixelRect& bound)
{
	PixelRect r;
	r.left = int32(std::clamp(left, double(bound.left), double(bound.right)));
	r.top = int32(std::clamp(top, double(bound.top), double(bound.bottom)));
	r.right = int32(std::clamp(right + 1, double(bound.left), double(bound.right)));
	r.bottom = int32(std::clamp(bottom + 1, double(bound.top), double(bound.bottom)));
	return r;
}

// The offset that puts a pen of width w on whole pixels: odd widths are centred on the pixel,
// even ones start at it and grow down and right.
inline double PenOffset(double width)
{
	const double whole = std::max(1.0, std::round(width));
	return width / 2 - std::floor((whole - 1) / 2);
}

// Cuts the segment a-b to the box [lo, hi] on both axes (Liang-Barsky); false when nothing is
// left.
bool CutSegment(double& x0, double& y0, double& x1, double& y1, double lo, double hi)
{
	double t0 = 0;
	double t1 = 1;
	const double dx = x1 - x0;
	const double dy = y1 - y0;
	const double p[4] = {-dx, dx, -dy, dy};
	const double q[4] = {x0 - lo, hi - x0, y0 - lo, hi - y0};
	for (int i = 0; i < 4; i++) {
		if (p[i] == 0) {
			if (q[i] < 0)
				return false;
			continue;
		}
		const double t = q[i] / p[i];
		if (p[i] < 0)
			t0 = std::max(t0, t);
		else
			t1 = std::min(t1, t);
		if (t0 > t1)
			return false;
	}
	const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
	const double nx1 = x0 + t1 * dx, ny1 = y0 + t1 * dy;
	x0 = nx0;
	y0 = ny0;
	x1 = nx1;
	y1 = ny1;
	return true;
}

}  // namespace

struct Painter::Surface {
	cairo_surface_t* surface = nullptr;
	cairo_t* cr = nullptr;
	uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
	color_space space = B_NO_COLOR_SPACE;
	// The clipping as pixel rects, cut to the memory; the same as the Painter's list.
	std::vector<PixelRect> clip;
	// A bitmap made with kBitmapChangedOnlyByViews: whether what it is a copy of is set, to be
	// cleared by the first change after.
	BBitmap* copyTarget = nullptr;
	bool copySet = false;

	~Surface()
	{
		if (cr != nullptr)
			cairo_destroy(cr);
		if (surface != nullptr) {
			cairo_surface_flush(surface);
			cairo_surface_destroy(surface);
		}
	}

	PixelRect Bounds() const { return PixelRect{0, 0, width, height}; }

	// The clipping, given to cairo as one path of rectangles.
	void ApplyClip()
	{
		cairo_reset_clip(cr);
		cairo_new_path(cr);
		for (const PixelRect& r : clip)
			cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
		cairo_clip(cr);
	}

	PixelRect ClipBounds() const
	{
		PixelRect bounds{width, height, 0, 0};
		for (const PixelRect& r : clip) {
			bounds.left = std::min(bounds.left, r.left);
			bounds.top = std::min(bounds.top, r.top);
			bounds.right = std::max(bounds.right, r.right);
			bounds.bottom = std::max(bounds.bottom, r.bottom);
		}
		return bounds;
	}

	void MarkDirty(const PixelRect& r)
	{
		cairo_surface_mark_dirty_rectangle(surface, r.left, r.top, r.right - r.left,
			r.bottom - r.top);
		Changed();
	}

	// Every drawing ends here or in MarkDirty(): the pixels are no longer a copy.
	void Changed()
	{
		if (copySet) {
			copySet = false;
			BPrivate::set_drawn_copy(copyTarget, nullptr);
		}
	}
};

Painter::Painter() = default;

Painter::~Painter() = default;

status_t Painter::Attach(void* bits, int32 width, int32 height, int32 bytesPerRow,
	color_space space)
{
	Detach();
	if (bits == nullptr || width <= 0 || height <= 0 || width > kMaxBitmapDimension
		|| height > kMaxBitmapDimension)
		return B_BAD_VALUE;
	cairo_format_t format;
	if (space == B_RGB32)
		format = CAIRO_FORMAT_RGB24;
	else if (space == B_RGBA32)
		format = CAIRO_FORMAT_ARGB32;
	else
		return B_BAD_VALUE;
	if (bytesPerRow < width * 4 || bytesPerRow % 4 != 0)
		return B_BAD_VALUE;

	try {
		auto surface = std::make_unique<Surface>();
		surface->surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits),
			format, width, height, bytesPerRow);
		if (cairo_surface_status(surface->surface) != CAIRO_STATUS_SUCCESS)
			return cairo_surface_status(surface->surface) == CAIRO_STATUS_NO_MEMORY
				? B_NO_MEMORY : B_BAD_VALUE;
		surface->cr = cairo_create(surface->surface);
		if (cairo_status(surface->cr) != CAIRO_STATUS_SUCCESS)
			return B_NO_MEMORY;
		surface->bits = static_cast<uint8*>(bits);
		surface->width = width;
		surface->height = height;
		surface->bytesPerRow = bytesPerRow;
		surface->space = space;
		fSurface = std::move(surface);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	fOrigin = BPoint(0, 0);
	ClearClipping();
	return B_OK;
}

status_t Painter::Attach(BBitmap* bitmap)
{
	if (bitmap == nullptr)
		return B_BAD_VALUE;
	if (!bitmap->IsValid())
		return B_NO_INIT;
	const status_t status = Attach(bitmap->Bits(), bitmap->PixelWidth(),
		bitmap->PixelHeight(), bitmap->BytesPerRow(), bitmap->ColorSpace());
	if (status == B_OK && (bitmap->Flags() & BPrivate::kBitmapChangedOnlyByViews) != 0) {
		// Whatever is drawn now, it is not known to be a copy until a copy says so.
		fSurface->copyTarget = bitmap;
		BPrivate::set_drawn_copy(bitmap, nullptr);
	}
	return status;
}

void Painter::Detach()
{
	fSurface.reset();
	fClipping.clear();
}

bool Painter::IsAttached() const
{
	return fSurface != nullptr;
}

int32 Painter::Width() const
{
	return fSurface ? fSurface->width : 0;
}

int32 Painter::Height() const
{
	return fSurface ? fSurface->height : 0;
}

void Painter::SetOrigin(BPoint origin)
{
	if (Finite(origin))
		fOrigin = origin;
}

void Painter::SetClipping(const BRect* rects, int32 count)
{
	fClipping.clear();
	if (!fSurface)
		return;
	fSurface->clip.clear();
	try {
		for (int32 i = 0; rects != nullptr && i < count; i++) {
			const BRect& r = rects[i];
			if (!(r.IsValid() && std::isfinite(r.left) && std::isfinite(r.top)
					&& std::isfinite(r.right) && std::isfinite(r.bottom)))
				continue;
			const PixelRect cut = Cut(Snap(r.left), Snap(r.top), Snap(r.right), Snap(r.bottom),
				fSurface->Bounds());
			if (cut.IsEmpty())
				continue;
			fSurface->clip.push_back(cut);
			fClipping.push_back(BRect(cut.left, cut.top, cut.right - 1, cut.bottom - 1));
		}
	} catch (const std::bad_alloc&) {
		// What could not be kept is not drawn into.
	}
	fSurface->ApplyClip();
}

void Painter::ClearClipping()
{
	if (!fSurface) {
		fClipping.clear();
		return;
	}
	const BRect all(0, 0, fSurface->width - 1, fSurface->height - 1);
	SetClipping(&all, 1);
}

void Painter::SetPenSize(float size)
{
	if (std::isfinite(size) && size <= kMaxPenSize)
		fPenSize = std::max(size, 1.0f);
}

status_t Painter::SetDrawingMode(drawing_mode mode)
{
	if (mode != B_OP_COPY && mode != B_OP_OVER && mode != B_OP_ALPHA)
		return B_BAD_VALUE;
	fDrawingMode = mode;
	return B_OK;
}

// Sets cairo's source for the pattern in the current colours and mode; false when it draws
// nothing at all (only the low colour, in B_OP_OVER) or nothing is attached.
bool Painter::PrepareSource(const pattern& p)
{
	if (!fSurface || fSurface->clip.empty())
		return false;
	cairo_t* cr = fSurface->cr;
	const bool alpha = fDrawingMode == B_OP_ALPHA;
	auto component = [](uint8 value) { return value / 255.0; };
	auto colour = [&](rgb_color c) {
		return std::array<double, 4>{component(c.red), component(c.green), component(c.blue),
			alpha ? component(c.alpha) : 1.0};
	};
	cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
	const bool onlyHigh = p == B_SOLID_HIGH;
	const bool onlyLow = p == B_SOLID_LOW;
	if (onlyLow && fDrawingMode == B_OP_OVER)
		return false;
	if (onlyHigh || onlyLow) {
		const auto c = colour(onlyHigh ? fHighColor : fLowColor);
		cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
		return true;
	}

	// An 8 x 8 tile repeating from the origin, without smoothing.
	cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
	if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(tile);
		return false;
	}
	auto premultiplied = [&](rgb_color c, bool draw) -> uint32 {
		if (!draw)
			return 0;
		const uint32 a = alpha ? c.alpha : 255;
		return (a << 24) | (uint32((c.red * a + 127) / 255) << 16)
			| (uint32((c.green * a + 127) / 255) << 8) | uint32((c.blue * a + 127) / 255);
	};
	const uint32 high = premultiplied(fHighColor, true);
	const uint32 low = premultiplied(fLowColor, fDrawingMode != B_OP_OVER);
	cairo_surface_flush(tile);
	uint8* data = cairo_image_surface_get_data(tile);
	const int stride = cairo_image_surface_get_stride(tile);
	for (int y = 0; y < 8; y++) {
		uint32* row = reinterpret_cast<uint32*>(data + y * stride);
		for (int x = 0; x < 8; x++)
			row[x] = (p.data[y] & (0x80 >> x)) != 0 ? high : low;
	}
	cairo_surface_mark_dirty(tile);
	cairo_pattern_t* source = cairo_pattern_create_for_surface(tile);
	cairo_surface_destroy(tile);
	cairo_pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
	cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
	cairo_matrix_t matrix;
	cairo_matrix_init_translate(&matrix, -Snap(fOrigin.x), -Snap(fOrigin.y));
	cairo_pattern_set_matrix(source, &matrix);
	cairo_set_source(cr, source);
	cairo_pattern_destroy(source);
	return true;
}

void Painter::Finish()
{
	cairo_new_path(fSurface->cr);
	cairo_surface_flush(fSurface->surface);
	fSurface->Changed();
}

bool Painter::ToMemory(BPoint point, double& x, double& y) const
{
	if (!Finite(point))
		return false;
	x = Snap(double(point.x) + fOrigin.x);
	y = Snap(double(point.y) + fOrigin.y);
	return Near(x) && Near(y);
}

bool Painter::ToMemory(BRect rect, double& left, double& top, double& right,
	double& bottom) const
{
	if (!rect.IsValid() || !ToMemory(rect.LeftTop(), left, top)
		|| !ToMemory(rect.RightBottom(), right, bottom))
		return false;
	return left <= right && top <= bottom;
}

void Painter::StrokeLine(BPoint start, BPoint end, const pattern& p)
{
	if (!Finite(start) || !Finite(end) || !PrepareSource(p))
		return;
	double x0 = double(start.x) + fOrigin.x;
	double y0 = double(start.y) + fOrigin.y;
	double x1 = double(end.x) + fOrigin.x;
	double y1 = double(end.y) + fOrigin.y;
	// Cut far lines down to the memory and a margin wider than the pen, before rounding, so
	// that the part that shows keeps its slope.
	const double margin = fPenSize + 4;
	const double extent = std::max(fSurface->width, fSurface->height) + margin;
	if (!CutSegment(x0, y0, x1, y1, -margin, extent))
		return;
	x0 = Snap(x0);
	y0 = Snap(y0);
	x1 = Snap(x1);
	y1 = Snap(y1);
	cairo_t* cr = fSurface->cr;
	const double offset = PenOffset(fPenSize);
	cairo_set_line_width(cr, fPenSize);
	// Square ends make a level line cover exactly its end pixels; a slanted one gets round
	// ends, which stay inside the end pixels where a turned square would poke out of them.
	cairo_set_line_cap(cr, x0 == x1 || y0 == y1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
	cairo_new_path(cr);
	if (x0 == x1 && y0 == y1) {
		// One point: a square of the pen.
		const double half = fPenSize / 2;
		cairo_rectangle(cr, x0 + offset - half, y0 + offset - half, fPenSize, fPenSize);
		cairo_fill(cr);
	} else {
		cairo_move_to(cr, x0 + offset, y0 + offset);
		cairo_line_to(cr, x1 + offset, y1 + offset);
		cairo_stroke(cr);
	}
	Finish();
}

void Painter::StrokeRect(BRect rect, const pattern& p)
{
	if (!rect.IsValid() || !Finite(rect.LeftTop()) || !Finite(rect.RightBottom())
		|| !PrepareSource(p))
		return;
	// Edges far outside are brought in to just outside the memory, where they still do not
	// show, so that the edges inside do.
	const double margin = fPenSize + 4;
	auto bring = [&](double value, int32 size) {
		return std::clamp(Snap(value), -margin, size + margin);
	};
	const double l = bring(double(rect.left) + fOrigin.x, fSurface->width);
	const double t = bring(double(rect.top) + fOrigin.y, fSurface->height);
	const double r = bring(double(rect.right) + fOrigin.x, fSurface->width);
	const double b = bring(double(rect.bottom) + fOrigin.y, fSurface->height);
	if (l == r || t == b) {
		// A rect one pixel wide or high is a line; keep it in the caller's coordinates.
		StrokeLine(rect.LeftTop(), rect.RightBottom(), p);
		return;
	}
	cairo_t* cr = fSurface->cr;
	const double offset = PenOffset(fPenSize);
	cairo_set_line_width(cr, fPenSize);
	cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
	cairo_new_path(cr);
	cairo_rectangle(cr, l + offset, t + offset, r - l, b - t);
	cairo_stroke(cr);
	Finish();
}

void Painter::FillRect(BRect rect, const pattern& p)
{
	double l, t, r, b;
	if (!rect.IsValid() || !PrepareSource(p))
		return;
	if (!Finite(rect.LeftTop()) || !Finite(rect.RightBottom()))
		return;
	l = Snap(double(rect.left) + fOrigin.x);
	t = Snap(double(rect.top) + fOrigin.y);
	r = Snap(double(rect.right) + fOrigin.x);
	b = Snap(double(rect.bottom) + fOrigin.y);
	const PixelRect cut = Cut(l, t, r, b, fSurface->Bounds());
	if (cut.IsEmpty())
		return;
	cairo_t* cr = fSurface->cr;
	cairo_new_path(cr);
	cairo_rectangle(cr, cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top);
	cairo_fill(cr);
	Finish();
}

void Painter::InvertRect(BRect rect)
{
	if (!fSurface || !rect.IsValid() || !Finite(rect.LeftTop()) || !Finite(rect.RightBottom()))
		return;
	const PixelRect area = Cut(Snap(double(rect.left) + fOrigin.x),
		Snap(double(rect.top) + fOrigin.y), Snap(double(rect.right) + fOrigin.x),
		Snap(double(rect.bottom) + fOrigin.y), fSurface->Bounds());
	cairo_surface_flush(fSurface->surface);
	for (const PixelRect& clip : fSurface->clip) {
		const PixelRect r = area & clip;
		if (r.IsEmpty())
			continue;
		for (int32 y = r.top; y < r.bottom; y++) {
			uint8* row = fSurface->bits + size_t(y) * size_t(fSurface->bytesPerRow);
			for (int32 x = r.left; x < r.right; x++) {
				uint8* pixel = row + size_t(x) * 4;
				if (fSurface->space == B_RGBA32) {
					// Premultiplied: the inverse of c within its alpha is a - c.
					pixel[0] = uint8(pixel[3] - std::min(pixel[0], pixel[3]));
					pixel[1] = uint8(pixel[3] - std::min(pixel[1], pixel[3]));
					pixel[2] = uint8(pixel[3] - std::min(pixel[2], pixel[3]));
				} else {
					pixel[0] = uint8(255 - pixel[0]);
					pixel[1] = uint8(255 - pixel[1]);
					pixel[2] = uint8(255 - pixel[2]);
				}
			}
		}
		fSurface->MarkDirty(r);
	}
}

bool Painter::PolygonPath(const BPoint* points, int32 count, bool closed, double offset)
{
	if (points == nullptr || count < 1)
		return false;
	cairo_t* cr = fSurface->cr;
	cairo_new_path(cr);
	for (int32 i = 0; i < count; i++) {
		double x, y;
		if (!ToMemory(points[i], x, y)) {
			cairo_new_path(cr);
			return false;
		}
		if (i == 0)
			cairo_move_to(cr, x + offset, y + offset);
		else
			cairo_line_to(cr, x + offset, y + offset);
	}
	if (closed)
		cairo_close_path(cr);
	return true;
}

void Painter::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
	const BPoint points[3] = {p1, p2, p3};
	StrokePolygon(points, 3, true, p);
}

void Painter::FillTriangle(BPoint p1, BPoint p2, BPoint p3, const pattern& p)
{
	const BPoint points[3] = {p1, p2, p3};
	FillPolygon(points, 3, p);
}

void Painter::StrokePolygon(const BPoint* points, int32 count, bool closed, const pattern& p)
{
	if (points == nullptr || count < 1 || !PrepareSource(p))
		return;
	if (count == 1) {
		StrokeLine(points[0], points[0], p);
		return;
	}
	if (!PolygonPath(points, count, closed, PenOffset(fPenSize)))
		return;
	cairo_t* cr = fSurface->cr;
	cairo_set_line_width(cr, fPenSize);
	// Corners of 90 degrees and more are mitred (filling the corner pixel), sharper ones
	// bevelled so that they stay inside it; open ends as StrokeLine has them.
	cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
	cairo_set_miter_limit(cr, kRightAngleMiter);
	cairo_set_line_cap(cr, Level(points[0], points[1]) && Level(points[count - 2],
		points[count - 1]) ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND);
	cairo_stroke(cr);
	Finish();
}

void Painter::FillPolygon(const BPoint* points, int32 count, const pattern& p)
{
	if (points == nullptr || count < 1 || !PrepareSource(p))
		return;
	// The shape's coverage is its inside and a 1-pixel stroke of its outline together, drawn
	// as one mask so that a translucent colour is blended once. The mask is kept to the
	// shape's bounds.
	if (!PolygonPath(points, count, true, 0.5))
		return;
	cairo_t* cr = fSurface->cr;
	double x0, y0, x1, y1;
	cairo_path_extents(cr, &x0, &y0, &x1, &y1);
	cairo_pattern_t* source = cairo_get_source(cr);
	cairo_pattern_reference(source);
	cairo_new_path(cr);

	cairo_save(cr);
	cairo_rectangle(cr, std::floor(x0) - 1, std::floor(y0) - 1, std::ceil(x1 - x0) + 3,
		std::ceil(y1 - y0) + 3);
	cairo_clip(cr);
	cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
	cairo_set_source_rgba(cr, 0, 0, 0, 1);
	PolygonPath(points, count, true, 0.5);
	cairo_set_line_width(cr, 1);
	cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
	cairo_set_miter_limit(cr, kRightAngleMiter);
	cairo_fill_preserve(cr);
	cairo_stroke(cr);
	cairo_pattern_t* mask = cairo_pop_group(cr);
	cairo_set_source(cr, source);
	cairo_mask(cr, mask);
	cairo_pattern_destroy(mask);
	cairo_restore(cr);
	cairo_pattern_destroy(source);
	Finish();
}

// A round rect path over [left, right] x [top, bottom] with elliptical corners.
static void RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom,
	double rx, double ry)
{
	rx = std::clamp(rx, 0.0, (right - left) / 2);
	ry = std::clamp(ry, 0.0, (bottom - top) / 2);
	cairo_new_path(cr);
	if (rx <= 0 || ry <= 0) {
		cairo_rectangle(cr, left, top, right - left, bottom - top);
		return;
	}
	auto corner = [&](double cx, double cy, double from) {
		cairo_save(cr);
		cairo_translate(cr, cx, cy);
		cairo_scale(cr, rx, ry);
		cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
		cairo_restore(cr);
	};
	corner(right - rx, top + ry, -M_PI / 2);
	corner(right - rx, bottom - ry, 0);
	corner(left + rx, bottom - ry, M_PI / 2);
	corner(left + rx, top + ry, M_PI);
	cairo_close_path(cr);
}

void Painter::StrokeRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	double l, t, r, b;
	if (!std::isfinite(xRadius) || !std::isfinite(yRadius) || !ToMemory(rect, l, t, r, b)
		|| !PrepareSource(p))
		return;
	if (l == r || t == b) {
		StrokeLine(rect.LeftTop(), rect.RightBottom(), p);
		return;
	}
	const double offset = PenOffset(fPenSize);
	cairo_t* cr = fSurface->cr;
	RoundRectPath(cr, l + offset, t + offset, r + offset, b + offset, xRadius, yRadius);
	cairo_set_line_width(cr, fPenSize);
	cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
	cairo_stroke(cr);
	Finish();
}

void Painter::FillRoundRect(BRect rect, float xRadius, float yRadius, const pattern& p)
{
	double l, t, r, b;
	if (!std::isfinite(xRadius) || !std::isfinite(yRadius) || !ToMemory(rect, l, t, r, b)
		|| !PrepareSource(p))
		return;
	cairo_t* cr = fSurface->cr;
	RoundRectPath(cr, l, t, r + 1, b + 1, xRadius, yRadius);
	cairo_fill(cr);
	Finish();
}

// An elliptical arc path (degrees, counterclockwise on screen) inside [left, right] x [top,
// bottom]; a pie slice when fromCentre.
static void ArcPath(cairo_t* cr, double left, double top, double right, double bottom,
	double startAngle, double arcAngle, bool fromCentre)
{
	const double cx = (left + right) / 2;
	const double cy = (top + bottom) / 2;
	const double rx = (right - left) / 2;
	const double ry = (bottom - top) / 2;
	arcAngle = std::clamp(arcAngle, -360.0, 360.0);
	const double from = -startAngle * M_PI / 180;
	const double to = -(startAngle + arcAngle) * M_PI / 180;
	cairo_new_path(cr);
	cairo_save(cr);
	cairo_translate(cr, cx, cy);
	cairo_scale(cr, std::max(rx, 1e-6), std::max(ry, 1e-6));
	if (fromCentre)
		cairo_move_to(cr, 0, 0);
	if (arcAngle >= 0)
		cairo_arc_negative(cr, 0, 0, 1, from, to);
	else
		cairo_arc(cr, 0, 0, 1, from, to);
	if (fromCentre)
		cairo_close_path(cr);
	cairo_restore(cr);
}

void Painter::StrokeEllipse(BRect rect, const pattern& p)
{
	StrokeArc(rect, 0, 360, p);
}

void Painter::FillEllipse(BRect rect, const pattern& p)
{
	double l, t, r, b;
	if (!ToMemory(rect, l, t, r, b) || !PrepareSource(p))
		return;
	cairo_t* cr = fSurface->cr;
	ArcPath(cr, l, t, r + 1, b + 1, 0, 360, false);
	cairo_close_path(cr);
	cairo_fill(cr);
	Finish();
}

void Painter::StrokeArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
	double l, t, r, b;
	if (!std::isfinite(startAngle) || !std::isfinite(arcAngle) || !ToMemory(rect, l, t, r, b)
		|| !PrepareSource(p))
		return;
	if (l == r || t == b) {
		StrokeLine(rect.LeftTop(), rect.RightBottom(), p);
		return;
	}
	const double offset = PenOffset(fPenSize);
	cairo_t* cr = fSurface->cr;
	ArcPath(cr, l + offset, t + offset, r + offset, b + offset, startAngle, arcAngle, false);
	cairo_set_line_width(cr, fPenSize);
	cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
	cairo_stroke(cr);
	Finish();
}

void Painter::FillArc(BRect rect, float startAngle, float arcAngle, const pattern& p)
{
	double l, t, r, b;
	if (!std::isfinite(startAngle) || !std::isfinite(arcAngle) || !ToMemory(rect, l, t, r, b)
		|| !PrepareSource(p))
		return;
	cairo_t* cr = fSurface->cr;
	ArcPath(cr, l, t, r + 1, b + 1, startAngle, arcAngle, std::fabs(arcAngle) < 360);
	cairo_fill(cr);
	Finish();
}

float Painter::DrawString(const char* string, BPoint baseline)
{
	return string != nullptr ? DrawString(string, int32(std::strlen(string)), baseline) : 0;
}

float Painter::DrawString(const char* string, int32 length, BPoint baseline)
{
	if (string == nullptr || length <= 0)
		return 0;
	const std::shared_ptr<const ShapedLine> line = shape_line(fFont.SharedFace(), fFont.Size(),
		string, size_t(length));
	double x = 0, y = 0;
	if (!line->glyphs.empty() && ToMemory(baseline, x, y) && PrepareSource(B_SOLID_HIGH)) {
		cairo_t* cr = fSurface->cr;
		cairo_save(cr);
		// The baseline is the lower edge of row y.
		cairo_translate(cr, x, y + 1);
		for (const ShapedLine::Run& run : line->runs) {
			cairo_set_scaled_font(cr, run.font);
			cairo_show_glyphs(cr, line->glyphs.data() + run.first, int(run.count));
		}
		cairo_restore(cr);
		Finish();
	}
	return line->advance;
}

status_t Painter::DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst)
{
	if (bitmap == nullptr)
		return B_BAD_VALUE;
	if (!bitmap->IsValid())
		return B_NO_INIT;
	const BRect bounds = bitmap->Bounds();
	src.OffsetBy(-bounds.left, -bounds.top);
	// A picture whose pixels are still to be made is copied from its drawing made ahead when
	// this is that drawing; drawn at half its size or less, it is drawn from the picture made
	// at that smaller size, or from one already made at a size between that and the whole: its
	// whole size is never made.
	if (std::shared_ptr<BPrivate::DeferredPixels> deferred =
			BPrivate::DeferredPixels::Pending(bitmap)) {
		if (std::shared_ptr<const BPrivate::DrawnPixels> drawn = deferred->Drawn()) {
			if (CopyDrawn(drawn, src, dst))
				return B_OK;
		}
		if (std::shared_ptr<const BPrivate::ReducedPixels> reduced = ReducedFor(*deferred, src,
				dst))
			return DrawReduced(*reduced, src, dst);
	}
	// A bitmap that is a copy of a drawing made ahead is drawn as that drawing was drawn ahead
	// for the screen, when this is that drawing: a render's frame in its preview.
	if (std::shared_ptr<const BPrivate::DrawnPixels> copy = BPrivate::drawn_copy(bitmap)) {
		if (copy->shown && CopyDrawn(copy->shown, src, dst))
			return B_OK;
	}
	const void* bits = bitmap->Bits();
	if (bits == nullptr)
		return B_NO_MEMORY;
	return DrawPixels(bits, bitmap->PixelWidth(), bitmap->PixelHeight(), bitmap->BytesPerRow(),
		bitmap->ColorSpace(), src, dst);
}

std::shared_ptr<const BPrivate::ReducedPixels> Painter::ReducedFor(
	BPrivate::DeferredPixels& deferred, BRect src, BRect dst) const
{
	const int32 scale = BPrivate::DeferredPixels::ScaleFor(src, dst);
	return scale > 1 ? deferred.ReducedFor(scale) : nullptr;
}

// A part of the picture (its pixels from 0, 0) on the grid of the picture at 1/scale whose
// grid starts offsetX, offsetY pixels before the picture (ReducedPixels).
BRect Painter::OnReducedGrid(BRect src, int32 scale, int32 offsetX, int32 offsetY)
{
	const float k = 1.0f / float(scale);
	const float x = float(offsetX), y = float(offsetY);
	return BRect((src.left + x) * k, (src.top + y) * k, (src.right + 1 + x) * k - 1,
		(src.bottom + 1 + y) * k - 1);
}

status_t Painter::DrawReduced(const BPrivate::ReducedPixels& reduced, BRect src, BRect dst)
{
	return DrawPixels(reduced.pixels, reduced.width, reduced.height, reduced.bytesPerRow,
		B_RGB32, OnReducedGrid(src, reduced.scale, reduced.offsetX, reduced.offsetY), dst);
}

// The scaled pixels depend only on the source part, the destination's size in whole pixels and
// the filter (a source inside the picture is never cut, so the destination is not either): a
// drawing of the same part to the same size is the one made ahead, wherever it lands.
bool Painter::CopyDrawn(const std::shared_ptr<const BPrivate::DrawnPixels>& drawnPointer,
	BRect src, BRect dst)
{
	const BPrivate::DrawnPixels& drawn = *drawnPointer;
	if (!fSurface || fDrawingMode == B_OP_OVER || drawn.filter != int32(fScaleFilter)
		|| src.left != drawn.srcLeft || src.top != drawn.srcTop || src.right != drawn.srcRight
		|| src.bottom != drawn.srcBottom || !Finite(dst.LeftTop()) || !Finite(dst.RightBottom()))
		return false;
	const double dl = Snap(double(dst.left) + fOrigin.x), dt = Snap(double(dst.top) + fOrigin.y);
	const double dr = Snap(double(dst.right) + fOrigin.x) + 1;
	const double db = Snap(double(dst.bottom) + fOrigin.y) + 1;
	if (dr - dl != drawn.width || db - dt != drawn.height)
		return false;
	// Far outside the memory, nothing of it shows.
	if (dr <= 0 || db <= 0 || dl >= fSurface->width || dt >= fSurface->height)
		return true;
	const PixelRect target{int32(dl), int32(dt), int32(dr), int32(db)};
	cairo_surface_flush(fSurface->surface);
	for (const PixelRect& clip : fSurface->clip) {
		const PixelRect r = target & clip;
		if (r.IsEmpty())
			continue;
		const size_t rowBytes = size_t(r.right - r.left) * 4;
		for (int32 y = r.top; y < r.bottom; y++) {
			std::memcpy(fSurface->bits + size_t(y) * size_t(fSurface->bytesPerRow)
					+ size_t(r.left) * 4,
				reinterpret_cast<const uint8*>(drawn.pixels)
					+ size_t(y - target.top) * size_t(drawn.bytesPerRow)
					+ size_t(r.left - target.left) * 4,
				rowBytes);
		}
		fSurface->MarkDirty(r);
	}
	const PixelRect whole = fSurface->Bounds();
	if (fSurface->copyTarget != nullptr && target == whole && fSurface->clip.size() == 1
		&& fSurface->clip.front() == whole) {
		fSurface->copySet = true;
		BPrivate::set_drawn_copy(fSurface->copyTarget, drawnPointer);
	}
	return true;
}

std::shared_ptr<BPrivate::DrawnPixels> Painter::DrawAhead(const BPrivate::DrawnPixels& drawn,
	int32 width, int32 height) const
{
	if (drawn.pixels == nullptr || width <= 0 || height <= 0)
		return nullptr;
	Painter painter;
	std::shared_ptr<BPrivate::DrawnPixels> shown = StartDrawing(width, height, painter);
	const BRect src(0, 0, drawn.width - 1, drawn.height - 1);
	if (!shown
		|| painter.DrawPixels(drawn.pixels, drawn.width, drawn.height, drawn.bytesPerRow,
			   B_RGB32, src, BRect(0, 0, width - 1, height - 1)) != B_OK)
		return nullptr;
	painter.Detach();
	FinishDrawing(*shown, src);
	return shown;
}

std::shared_ptr<BPrivate::DrawnPixels> Painter::StartDrawing(int32 width, int32 height,
	Painter& painter) const
{
	std::shared_ptr<BPrivate::DrawnPixels> drawn;
	try {
		drawn = std::make_shared<BPrivate::DrawnPixels>(width, height);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
	painter.SetScaleFilter(fScaleFilter);
	if (drawn->pixels == nullptr
		|| painter.Attach(drawn->pixels, width, height, drawn->bytesPerRow, B_RGB32) != B_OK)
		return nullptr;
	return drawn;
}

void Painter::FinishDrawing(BPrivate::DrawnPixels& drawn, BRect src) const
{
	drawn.srcLeft = src.left;
	drawn.srcTop = src.top;
	drawn.srcRight = src.right;
	drawn.srcBottom = src.bottom;
	drawn.filter = int32(fScaleFilter);
}

std::shared_ptr<BPrivate::DrawnPixels> Painter::DrawAhead(const BBitmap* bitmap, BRect src,
	int32 width, int32 height) const
{
	std::shared_ptr<BPrivate::DeferredPixels> deferred
		= BPrivate::DeferredPixels::Pending(bitmap);
	if (!deferred || width <= 0 || height <= 0 || !src.IsValid() || !Finite(src.LeftTop())
		|| !Finite(src.RightBottom()))
		return nullptr;
	const BRect bounds = bitmap->Bounds();
	src.OffsetBy(-bounds.left, -bounds.top);
	if (src.left < 0 || src.top < 0 || double(src.right) + 1 > bitmap->PixelWidth()
		|| double(src.bottom) + 1 > bitmap->PixelHeight())
		return nullptr;
	Painter painter;
	std::shared_ptr<BPrivate::DrawnPixels> drawn = StartDrawing(width, height, painter);
	if (!drawn)
		return nullptr;
	const BRect dst(0, 0, width - 1, height - 1);
	// A picture that makes its rows a band at a time is drawn so, unless it keeps a reduction
	// made before, which DrawBitmap() would draw from.
	const int32 scale = BPrivate::DeferredPixels::ScaleFor(src, dst);
	status_t status = deferred->KeepsReducedFor(scale) ? B_UNSUPPORTED
		: painter.DrawInBands(*deferred, scale, src, dst, &drawn->drawnFromBytes);
	if (status == B_UNSUPPORTED) {
		if (std::shared_ptr<const BPrivate::ReducedPixels> reduced
				= ReducedFor(*deferred, src, dst)) {
			status = painter.DrawReduced(*reduced, src, dst);
			drawn->drawnFromBytes = size_t(reduced->bytesPerRow) * size_t(reduced->height);
		} else {
			// Drawn at its size or near it: from its whole pixels, made here as Bits() would
			// make them in the bitmap, and let go.
			const int32 rowBytes = bitmap->PixelWidth() * 4;
			const size_t length = size_t(rowBytes) * size_t(bitmap->PixelHeight());
			size_t mapped = 0;
			void* whole = BPrivate::allocate_large(length, false, &mapped);
			if (whole == nullptr)
				return nullptr;
			status = deferred->MakePixels(static_cast<uint8*>(whole), rowBytes);
			if (status == B_OK) {
				status = painter.DrawPixels(whole, bitmap->PixelWidth(), bitmap->PixelHeight(),
					rowBytes, B_RGB32, src, dst);
			}
			BPrivate::free_large(whole, mapped, false);
			drawn->drawnFromBytes = length;
		}
	}
	painter.Detach();
	if (status != B_OK)
		return nullptr;
	FinishDrawing(*drawn, src);
	return drawn;
}

// Where a source part of width x height pixels lands: its pixel edges (cut to the pixels), and
// the destination's pixels in memory coordinates.
struct Painter::PixelMapping {
	double sl = 0, st = 0, sr = 0, sb = 0;
	int32 left = 0, top = 0, right = 0, bottom = 0;  // [left, right) x [top, bottom)
};

status_t Painter::DrawPixels(const void* bits, int32 width, int32 height, int32 bytesPerRow,
	color_space space, BRect src, BRect dst)
{
	if (space != B_RGB32 && space != B_RGBA32)
		return B_UNSUPPORTED;
	if (bits == nullptr || width <= 0 || height <= 0 || int64(bytesPerRow) < int64(width) * 4)
		return B_BAD_VALUE;
	if (!fSurface)
		return B_NO_INIT;
	if (!src.IsValid() || !dst.IsValid() || !Finite(src.LeftTop()) || !Finite(src.RightBottom())
		|| !Finite(dst.LeftTop()) || !Finite(dst.RightBottom()))
		return B_BAD_VALUE;

	PixelMapping mapping;
	bool visible = false;
	const status_t mapped = MapPixels(width, height, src, dst, &mapping, &visible);
	if (mapped != B_OK || !visible)
		return mapped;
	const ScaleSource source{static_cast<const uint8*>(bits), width, height, bytesPerRow};

	ScaleAlpha alpha = ScaleAlpha::kOpaque;
	if (fDrawingMode == B_OP_OVER)
		alpha = space == B_RGBA32 ? ScaleAlpha::kKeyedAlpha : ScaleAlpha::kKeyed;
	else if (fDrawingMode == B_OP_ALPHA && space == B_RGBA32)
		alpha = ScaleAlpha::kStraight;

	cairo_surface_flush(fSurface->surface);
	if (alpha == ScaleAlpha::kOpaque)
		return ScaleOpaque(source, mapping);
	return ScaleThroughLayer(source, mapping, alpha);
}

status_t Painter::MapPixels(int32 width, int32 height, BRect src, BRect dst,
	PixelMapping* mapping, bool* visible) const
{
	*visible = false;
	// Source pixel edges, and the destination's pixels in memory coordinates.
	double sl = src.left, st = src.top, sr = double(src.right) + 1, sb = double(src.bottom) + 1;
	double dl = Snap(double(dst.left) + fOrigin.x), dt = Snap(double(dst.top) + fOrigin.y);
	double dr = Snap(double(dst.right) + fOrigin.x) + 1;
	double db = Snap(double(dst.bottom) + fOrigin.y) + 1;
	if (!(dl < dr && dt < db))
		return B_BAD_VALUE;

	// A source reaching outside the bitmap keeps its mapping: the destination shrinks with it.
	const double kx = (dr - dl) / (sr - sl);
	const double ky = (db - dt) / (sb - st);
	if (sl < 0) {
		dl += (0 - sl) * kx;
		sl = 0;
	}
	if (st < 0) {
		dt += (0 - st) * ky;
		st = 0;
	}
	if (sr > width) {
		dr -= (sr - width) * kx;
		sr = width;
	}
	if (sb > height) {
		db -= (sb - height) * ky;
		sb = height;
	}
	dl = std::round(dl);
	dt = std::round(dt);
	dr = std::round(dr);
	db = std::round(db);
	if (!(sl < sr && st < sb && dl < dr && dt < db))
		return B_OK;
	// No destination larger than 16 times the largest bitmap each way.
	if ((dr - dl) > kMaxBitmapDimension * 16.0 || (db - dt) > kMaxBitmapDimension * 16.0)
		return B_BAD_VALUE;
	// However far away a destination outside the memory is, none of it shows; one that meets
	// the memory is no larger than the check above, so its edges are well inside 32 bits.
	if (dr <= 0 || db <= 0 || dl >= fSurface->width || dt >= fSurface->height)
		return B_OK;

	mapping->sl = sl;
	mapping->st = st;
	mapping->sr = sr;
	mapping->sb = sb;
	mapping->left = int32(dl);
	mapping->top = int32(dt);
	mapping->right = int32(dr);
	mapping->bottom = int32(db);
	*visible = true;
	return B_OK;
}

// Rows of the destination scaled from one band of the picture's rows: the band held is about
// this many rows scaled back to the picture's (a 2560 x 1600 photo drawn at a half into 768 x
// 576: 0.25 MB; a reader holds one while it draws), and each band starts the scaler again.
constexpr int32 kBandOutputRows = 32;

status_t Painter::DrawInBands(const BPrivate::DeferredPixels& deferred, int32 scale, BRect src,
	BRect dst, size_t* heldBytes)
{
	const int32 bandRows = deferred.BandRows(scale);
	if (bandRows <= 0 || !fSurface || fDrawingMode == B_OP_OVER)
		return B_UNSUPPORTED;
	const int32 width = (deferred.Width() + scale - 1) / scale;
	const int32 height = (deferred.Height() + scale - 1) / scale;
	// The part on that grid, as DrawReduced() has it.
	if (scale > 1)
		src = OnReducedGrid(src, scale, 0, 0);
	if (!src.IsValid() || !dst.IsValid() || !Finite(src.LeftTop())
		|| !Finite(src.RightBottom()) || !Finite(dst.LeftTop()) || !Finite(dst.RightBottom()))
		return B_UNSUPPORTED;
	PixelMapping mapping;
	bool visible = false;
	if (MapPixels(width, height, src, dst, &mapping, &visible) != B_OK || !visible)
		return B_UNSUPPORTED;
	const PixelRect target{mapping.left, mapping.top, mapping.right, mapping.bottom};
	const int32 targetWidth = target.right - target.left;
	const int32 targetHeight = target.bottom - target.top;
	// A scale that reads every row whatever the band is drawn from all of them.
	int32 first, end;
	if (scale_source_rows(width, height, mapping.sl, mapping.st, mapping.sr, mapping.sb,
			targetWidth, targetHeight, 0, targetHeight, fScaleFilter, &first, &end) != B_OK)
		return B_UNSUPPORTED;

	cairo_surface_flush(fSurface->surface);
	// Rows [low, high) of the picture, kept while the bands below read them.
	std::unique_ptr<uint32[]> rows;
	size_t capacity = 0;
	int32 low = 0, high = 0;
	*heldBytes = 0;
	for (const PixelRect& clip : fSurface->clip) {
		const PixelRect r = target & clip;
		if (r.IsEmpty())
			continue;
		low = high = 0;
		for (int32 top = r.top; top < r.bottom; top += kBandOutputRows) {
			const ScaleWindow window{r.left - target.left, top - target.top,
				r.right - target.left,
				std::min(top + kBandOutputRows, r.bottom) - target.top};
			status_t status = scale_source_rows(width, height, mapping.sl, mapping.st,
				mapping.sr, mapping.sb, targetWidth, targetHeight, window.top, window.bottom,
				fScaleFilter, &first, &end);
			if (status != B_OK)
				return status;
			// Rows above the band go; rows of the picture are made a band at a time.
			const int32 keepFrom = first / bandRows * bandRows;
			if (keepFrom >= high) {
				low = high = keepFrom;
			} else if (keepFrom > low) {
				std::memmove(rows.get(), rows.get() + size_t(keepFrom - low) * size_t(width),
					size_t(high - keepFrom) * size_t(width) * 4);
				low = keepFrom;
			}
			const int32 need = std::min(height, (end + bandRows - 1) / bandRows * bandRows);
			if (need > high) {
				const size_t wanted = size_t(need - low) * size_t(width);
				if (wanted > capacity) {
					std::unique_ptr<uint32[]> larger(new (std::nothrow) uint32[wanted]);
					if (larger == nullptr)
						return B_NO_MEMORY;
					if (high > low) {
						std::memcpy(larger.get(), rows.get(),
							size_t(high - low) * size_t(width) * 4);
					}
					rows = std::move(larger);
					capacity = wanted;
					*heldBytes = std::max(*heldBytes, capacity * 4);
				}
				status = deferred.MakeRows(scale, high, need,
					rows.get() + size_t(high - low) * size_t(width), width);
				if (status != B_OK)
					return status;
				high = need;
			}
			const ScaleSource source{reinterpret_cast<const uint8*>(rows.get()), width, height,
				width * 4, low, high};
			uint8* out = fSurface->bits + size_t(top) * size_t(fSurface->bytesPerRow)
				+ size_t(r.left) * 4;
			status = scale_pixels(source, mapping.sl, mapping.st, mapping.sr, mapping.sb,
				targetWidth, targetHeight, window, out, fSurface->bytesPerRow,
				ScaleAlpha::kOpaque, fScaleFilter);
			if (status != B_OK)
				return status;
			fSurface->MarkDirty(PixelRect{r.left, top, r.right, top + (window.bottom
				- window.top)});
		}
	}
	return B_OK;
}

status_t Painter::ScaleOpaque(const ScaleSource& source, const PixelMapping& mapping)
{
	// Opaque pixels go straight into the memory, clip rect by clip rect.
	const PixelRect target{mapping.left, mapping.top, mapping.right, mapping.bottom};
	for (const PixelRect& clip : fSurface->clip) {
		const PixelRect r = target & clip;
		if (r.IsEmpty())
			continue;
		const ScaleWindow window{r.left - target.left, r.top - target.top,
			r.right - target.left, r.bottom - target.top};
		uint8* out = fSurface->bits + size_t(r.top) * size_t(fSurface->bytesPerRow)
			+ size_t(r.left) * 4;
		const status_t status = scale_pixels(source, mapping.sl, mapping.st, mapping.sr,
			mapping.sb, target.right - target.left, target.bottom - target.top, window, out,
			fSurface->bytesPerRow, ScaleAlpha::kOpaque, fScaleFilter);
		if (status != B_OK)
			return status;
		fSurface->MarkDirty(r);
	}
	return B_OK;
}

status_t Painter::ScaleThroughLayer(const ScaleSource& source, const PixelMapping& mapping,
	ScaleAlpha alpha)
{
	// Translucent pixels: scaled (premultiplied) into a buffer over the visible part, which
	// cairo lays over the memory through the clipping.
	const PixelRect target{mapping.left, mapping.top, mapping.right, mapping.bottom};
	const PixelRect visible = target & fSurface->ClipBounds();
	if (visible.IsEmpty())
		return B_OK;
	const int32 w = visible.right - visible.left;
	const int32 h = visible.bottom - visible.top;
	const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
	cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
	if (cairo_surface_status(layer) != CAIRO_STATUS_SUCCESS) {
		cairo_surface_destroy(layer);
		return B_NO_MEMORY;
	}
	cairo_surface_flush(layer);
	const ScaleWindow window{visible.left - target.left, visible.top - target.top,
		visible.right - target.left, visible.bottom - target.top};
	const status_t status = scale_pixels(source, mapping.sl, mapping.st, mapping.sr,
		mapping.sb, target.right - target.left, target.bottom - target.top, window,
		cairo_image_surface_get_data(layer), stride, alpha, fScaleFilter);
	if (status == B_OK) {
		cairo_surface_mark_dirty(layer);
		cairo_t* cr = fSurface->cr;
		cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
		cairo_set_source_surface(cr, layer, visible.left, visible.top);
		cairo_paint(cr);
		Finish();
	}
	cairo_surface_destroy(layer);
	return status;
}

void Painter::CopyBits(BRect src, BRect dst)
{
	if (!fSurface || !src.IsValid() || !Finite(src.LeftTop()) || !Finite(src.RightBottom())
		|| !Finite(dst.LeftTop()))
		return;
	double sl, st, sr, sb;
	if (!ToMemory(src, sl, st, sr, sb))
		return;
	double dl, dt;
	if (!ToMemory(dst.LeftTop(), dl, dt))
		return;
	const PixelRect bounds = fSurface->Bounds();
	const PixelRect from = Cut(sl, st, sr, sb, bounds);
	if (from.IsEmpty())
		return;
	const int32 dx = int32(dl - sl);
	const int32 dy = int32(dt - st);
	const PixelRect to{from.left + dx, from.top + dy, from.right + dx, from.bottom + dy};

	cairo_surface_flush(fSurface->surface);
	try {
		// The source is read whole first: source and destination may overlap.
		const size_t rowBytes = size_t(from.right - from.left) * 4;
		std::vector<uint8> copy(rowBytes * size_t(from.bottom - from.top));
		for (int32 y = from.top; y < from.bottom; y++) {
			std::memcpy(&copy[size_t(y - from.top) * rowBytes],
				fSurface->bits + size_t(y) * size_t(fSurface->bytesPerRow)
					+ size_t(from.left) * 4, rowBytes);
		}
		for (const PixelRect& clip : fSurface->clip) {
			const PixelRect r = to & clip & bounds;
			if (r.IsEmpty())
				continue;
			for (int32 y = r.top; y < r.bottom; y++) {
				std::memcpy(fSurface->bits + size_t(y) * size_t(fSurface->bytesPerRow)
						+ size_t(r.left) * 4,
					&copy[size_t(y - to.top) * rowBytes + size_t(r.left - to.left) * 4],
					size_t(r.right - r.left) * 4);
			}
			fSurface->MarkDirty(r);
		}
	} catch (const std::bad_alloc&) {
		// Nothing is copied.
	}
}

void Painter::Flush()
{
	if (fSurface)
		cairo_surface_flush(fSurface->surface);
}
