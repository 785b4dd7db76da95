/*
 * Checks what Painter leaves in a bitmap by drawing into a small white Canvas and reading its
 * pixels back. Shapes with hard edges are compared pixel by pixel with a union of inclusive rects,
 * while curves, slanted lines and text are checked by their bounds and by samples that leave room
 * for grey edges. The table tests make a new Canvas for each case, so a pen, origin or clipping
 * set by one case cannot reach the next. Other tests cover modes and patterns, overlapping copies,
 * refused attachments and drawing from several threads at once.
 */
#include "PainterCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace {

// Alpha is 255 in these because Canvas::Rgb() puts 255 there in what it returns, so the two can be
// compared whole.
constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};
constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};

// Expected pixels: the union of inclusive rects.
bool Inside(const std::vector<BRect>& rects, int32 x, int32 y)
{
	// Both edges count, so BRect(2, 5, 7, 5) holds the six pixels x = 2 to 7 of row 5. Rects may
	// overlap, as the corners of an outline do, and an empty list holds no pixel.
	for (const BRect& r : rects) {
		if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
			return true;
	}
	return false;
}

// Every pixel inside the rects has exactly colour, every other pixel is still white.
void ExpectExactly(const Canvas& canvas, const std::vector<BRect>& rects, rgb_color colour,
	const char* what)
{
	// Mismatches are counted and reported once, so a failure prints one picture rather than a
	// message for each of up to 384 pixels. A shade between the colour and white counts as wrong
	// too, so this suits only shapes without soft edges.
	int wrong = 0;
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			const rgb_color expected = Inside(rects, x, y) ? colour : kWhite;
			if (canvas.Rgb(x, y) != expected)
				wrong++;
		}
	}
	EXPECT_EQ(wrong, 0) << what << "\n" << canvas.Picture();
}

// One drawing and the pixels it must colour. The pixels are in bitmap coordinates, after any
// origin the drawing sets; an empty list means the canvas must stay white.
struct CoverageCase {
	const char* what;
	std::function<void(Painter&)> draw;
	std::vector<BRect> pixels;
};

TEST(Painter, CoversExactlyThePixelsBeOSNames)
{
	const float kNaN = std::numeric_limits<float>::quiet_NaN();
	const CoverageCase cases[] = {
		{"horizontal line, inclusive ends",
			[](Painter& p) { p.StrokeLine(BPoint(2, 5), BPoint(7, 5)); }, {BRect(2, 5, 7, 5)}},
		{"the same line drawn backwards",
			[](Painter& p) { p.StrokeLine(BPoint(7, 5), BPoint(2, 5)); }, {BRect(2, 5, 7, 5)}},
		{"vertical line", [](Painter& p) { p.StrokeLine(BPoint(3, 1), BPoint(3, 8)); },
			{BRect(3, 1, 3, 8)}},
		{"a line of one point", [](Painter& p) { p.StrokeLine(BPoint(4, 4), BPoint(4, 4)); },
			{BRect(4, 4, 4, 4)}},
		{"half coordinates round to the pixel below and right",
			[](Painter& p) { p.StrokeLine(BPoint(1.5, 2.5), BPoint(6.4, 2.5)); },
			{BRect(2, 3, 6, 3)}},
		{"pen 2 grows down and right",
			[](Painter& p) {
				// An even pen puts its extra pixel after the coordinate on both axes: x = 2 to 7
				// becomes 2 to 8, and row 5 becomes rows 5 and 6.
				p.SetPenSize(2);
				p.StrokeLine(BPoint(2, 5), BPoint(7, 5));
			},
			{BRect(2, 5, 8, 6)}},
		{"pen 3 is centred",
			[](Painter& p) {
				// An odd pen spreads evenly, here one pixel to each side: x = 2 to 7 becomes 1 to
				// 8, and row 5 becomes rows 4 to 6.
				p.SetPenSize(3);
				p.StrokeLine(BPoint(2, 5), BPoint(7, 5));
			},
			{BRect(1, 4, 8, 6)}},
		{"pen below 1 draws as 1",
			[](Painter& p) {
				p.SetPenSize(0.2f);
				p.StrokeLine(BPoint(2, 5), BPoint(7, 5));
			},
			{BRect(2, 5, 7, 5)}},
		{"fill (0, 0, 9, 9) is 10 x 10", [](Painter& p) { p.FillRect(BRect(0, 0, 9, 9)); },
			{BRect(0, 0, 9, 9)}},
		{"fill of fractional edges", [](Painter& p) { p.FillRect(BRect(0.4, 0.6, 3.5, 3.4)); },
			{BRect(0, 1, 4, 3)}},
		{"fill of one pixel", [](Painter& p) { p.FillRect(BRect(5, 5, 5, 5)); },
			{BRect(5, 5, 5, 5)}},
		{"stroke rect is the inclusive outline",
			[](Painter& p) { p.StrokeRect(BRect(2, 2, 8, 6)); },
			{BRect(2, 2, 8, 2), BRect(2, 6, 8, 6), BRect(2, 2, 2, 6), BRect(8, 2, 8, 6)}},
		{"stroke rect with pen 2",
			[](Painter& p) {
				// Each side thickens as a pen 2 line does, so the right side at x = 9 covers 9 and
				// 10, and the outline ends one pixel beyond the rect.
				p.SetPenSize(2);
				p.StrokeRect(BRect(2, 2, 9, 7));
			},
			{BRect(2, 2, 10, 3), BRect(2, 7, 10, 8), BRect(2, 2, 3, 8), BRect(9, 2, 10, 8)}},
		{"stroke rect one pixel high is a line",
			[](Painter& p) { p.StrokeRect(BRect(2, 4, 9, 4)); }, {BRect(2, 4, 9, 4)}},
		{"origin moves everything",
			[](Painter& p) {
				// The origin is added to each coordinate: the line from (-5, 10) to (0, 10) lands
				// on (0, 13) to (5, 13).
				p.SetOrigin(BPoint(5, 3));
				p.FillRect(BRect(0, 0, 1, 1));
				p.StrokeLine(BPoint(-5, 10), BPoint(0, 10));
			},
			{BRect(5, 3, 6, 4), BRect(0, 13, 5, 13)}},
		{"clipping to a list of rects",
			[](Painter& p) {
				// The fill covers the whole 24 x 16 canvas, so what remains is the clipping
				// itself.
				const BRect clip[] = {BRect(0, 0, 4, 9), BRect(10, 2, 14, 3)};
				p.SetClipping(clip, 2);
				p.FillRect(BRect(0, 0, 23, 15));
			},
			{BRect(0, 0, 4, 9), BRect(10, 2, 14, 3)}},
		{"clipping in memory coordinates, not the origin's",
			[](Painter& p) {
				// The fill moves to 3 to 8 on both axes while the clip stays at 0 to 4, leaving 3
				// to 4. A clip that moved with the origin would leave 3 to 7.
				const BRect clip[] = {BRect(0, 0, 4, 4)};
				p.SetClipping(clip, 1);
				p.SetOrigin(BPoint(3, 3));
				p.FillRect(BRect(0, 0, 5, 5));
			},
			{BRect(3, 3, 4, 4)}},
		{"clipping reaching outside the memory",
			[](Painter& p) {
				const BRect clip[] = {BRect(-100, 12, 100, 200)};
				p.SetClipping(clip, 1);
				p.FillRect(BRect(0, 0, 23, 15));
			},
			{BRect(0, 12, 23, 15)}},
		{"an empty clipping draws nothing",
			[](Painter& p) {
				// A list of no rects allows no pixel at all, which differs from having no
				// clipping.
				p.SetClipping(nullptr, 0);
				p.FillRect(BRect(0, 0, 23, 15));
				p.StrokeLine(BPoint(0, 0), BPoint(20, 0));
			},
			{}},
		{"cleared clipping draws everywhere again",
			[](Painter& p) {
				// Starts from the clipping that blocks everything, so the fill shows only if
				// ClearClipping() removes it.
				p.SetClipping(nullptr, 0);
				p.ClearClipping();
				p.FillRect(BRect(1, 1, 2, 2));
			},
			{BRect(1, 1, 2, 2)}},
		{"huge line still shows its visible part",
			[](Painter& p) { p.StrokeLine(BPoint(-1e9, 5), BPoint(1e9, 5)); },
			{BRect(0, 5, 23, 5)}},
		{"huge stroked rect shows its edges that are inside",
			[](Painter& p) { p.StrokeRect(BRect(3, 2, 1e9, 1e12)); },
			{BRect(3, 2, 23, 2), BRect(3, 2, 3, 15)}},
		{"huge rect fills the memory",
			[](Painter& p) { p.FillRect(BRect(-1e30, 10, 1e30, 11)); }, {BRect(0, 10, 23, 11)}},
		{"inverted, NaN and infinite shapes draw nothing",
			[kNaN](Painter& p) {
				// All these calls share one canvas, so a stray pixel from any of them fails the
				// case; the picture shows where it fell, not which call drew it.
				const float inf = std::numeric_limits<float>::infinity();
				p.FillRect(BRect(5, 5, 2, 2));
				p.StrokeRect(BRect(5, 5, 5, 2));
				p.FillRect(BRect(kNaN, 0, 5, 5));
				p.StrokeLine(BPoint(kNaN, 1), BPoint(5, 5));
				p.StrokeLine(BPoint(0, 1), BPoint(inf, 5));
				p.FillEllipse(BRect(0, 0, kNaN, 5));
				p.StrokeEllipse(BRect(10, 10, 2, 2));
				p.FillRoundRect(BRect(0, 0, 9, 9), kNaN, 2);
				p.FillTriangle(BPoint(0, 0), BPoint(kNaN, 0), BPoint(5, 5));
				// Finite but huge: an ellipse of this size is expected to draw nothing, whereas
				// the rect and line cases above still show their visible part.
				p.FillEllipse(BRect(-1e30, -1e30, 1e30, 1e30));
				p.FillArc(BRect(0, 0, 9, 9), kNaN, 90);
				p.FillPolygon(nullptr, 3);
				p.StrokePolygon(nullptr, 0);
				p.DrawString(nullptr, BPoint(2, 10));
				p.DrawString("x", BPoint(kNaN, 10));
				p.InvertRect(BRect(3, 3, 1, 1));
				p.CopyBits(BRect(0, 0, kNaN, 3), BRect(5, 5, 8, 8));
			},
			{}},
		{"a refused pen size keeps the pen",
			[kNaN](Painter& p) {
				// Both sizes are refused, so the line must come out one pixel thick, as with the
				// pen a new painter has.
				p.SetPenSize(kNaN);
				p.SetPenSize(1e9);
				p.StrokeLine(BPoint(2, 5), BPoint(7, 5));
			},
			{BRect(2, 5, 7, 5)}},
	};
	for (const CoverageCase& c : cases) {
		Canvas canvas;
		canvas.painter.SetHighColor(kBlue);
		c.draw(canvas.painter);
		ExpectExactly(canvas, c.pixels, kBlue, c.what);
	}
}

// Anti-aliased shapes: the ink stays inside the shape's rect, the inside is solid, the corners
// that a curve cuts off stay (nearly) empty.
TEST(Painter, CurvesAndSlantsStayInsideTheirRect)
{
	// No ink may fall outside box; solid lists pixels that must be dark and empty those that must
	// be nearly white. The pie from 0 by 90 expects the upper right quarter, so angles run
	// counterclockwise from the right.
	struct Case {
		const char* what;
		std::function<void(Painter&)> draw;
		BRect box;
		std::vector<BPoint> solid;
		std::vector<BPoint> empty;
	} cases[] = {
		{"filled ellipse", [](Painter& p) { p.FillEllipse(BRect(2, 2, 21, 13)); },
			BRect(2, 2, 21, 13),
			{BPoint(11, 7), BPoint(2, 7), BPoint(21, 8), BPoint(11, 2), BPoint(12, 13)},
			{BPoint(2, 2), BPoint(21, 2), BPoint(2, 13), BPoint(21, 13)}},
		{"stroked ellipse", [](Painter& p) { p.StrokeEllipse(BRect(2, 2, 21, 13)); },
			BRect(2, 2, 21, 13), {BPoint(2, 7), BPoint(21, 8), BPoint(11, 2), BPoint(12, 13)},
			{BPoint(11, 7), BPoint(2, 2), BPoint(21, 13)}},
		{"filled round rect", [](Painter& p) { p.FillRoundRect(BRect(1, 1, 20, 12), 4, 4); },
			BRect(1, 1, 20, 12), {BPoint(10, 1), BPoint(1, 6), BPoint(20, 6), BPoint(10, 12)},
			{BPoint(1, 1), BPoint(20, 12)}},
		{"stroked round rect",
			[](Painter& p) { p.StrokeRoundRect(BRect(1, 1, 20, 12), 4, 4); },
			BRect(1, 1, 20, 12), {BPoint(10, 1), BPoint(1, 6), BPoint(20, 6), BPoint(10, 12)},
			{BPoint(1, 1), BPoint(10, 6)}},
		{"filled triangle",
			[](Painter& p) { p.FillTriangle(BPoint(2, 2), BPoint(12, 2), BPoint(2, 12)); },
			BRect(2, 2, 12, 12),
			{BPoint(2, 2), BPoint(12, 2), BPoint(2, 12), BPoint(7, 2), BPoint(2, 7),
				BPoint(4, 4)},
			{BPoint(11, 11)}},
		{"stroked triangle",
			[](Painter& p) { p.StrokeTriangle(BPoint(2, 2), BPoint(12, 2), BPoint(2, 12)); },
			BRect(2, 2, 12, 12), {BPoint(2, 2), BPoint(7, 2), BPoint(2, 7)},
			{BPoint(4, 4), BPoint(11, 11)}},
		{"slanted line", [](Painter& p) { p.StrokeLine(BPoint(1, 1), BPoint(13, 9)); },
			BRect(1, 1, 13, 9), {BPoint(1, 1), BPoint(13, 9)}, {BPoint(13, 1), BPoint(1, 9)}},
		{"filled quarter arc (pie)",
			[](Painter& p) { p.FillArc(BRect(2, 2, 21, 13), 0, 90); }, BRect(11, 2, 21, 8),
			{BPoint(15, 5)}, {BPoint(6, 5), BPoint(15, 11)}},
	};
	for (const Case& c : cases) {
		Canvas canvas;
		canvas.painter.SetHighColor(kBlack);
		c.draw(canvas.painter);
		int outside = 0;
		for (int32 y = 0; y < canvas.Height(); y++) {
			for (int32 x = 0; x < canvas.Width(); x++) {
				// Even the faintest tint outside the box counts, so soft edges must not spill over
				// it.
				if (!canvas.IsWhite(x, y) && !c.box.Contains(BPoint(x, y)))
					outside++;
			}
		}
		EXPECT_EQ(outside, 0) << c.what << "\n" << canvas.Picture();
		for (BPoint p : c.solid) {
			// Black over white makes red a measure of ink: below 100 means a pixel more than about
			// 60 percent covered.
			EXPECT_LT(canvas.Rgb(int32(p.x), int32(p.y)).red, 100)
				<< c.what << " at " << p.x << ", " << p.y << "\n" << canvas.Picture();
		}
		for (BPoint p : c.empty) {
			// Above 200 means less than about 22 percent covered, which lets a curve graze a
			// corner pixel.
			EXPECT_GT(canvas.Rgb(int32(p.x), int32(p.y)).red, 200)
				<< c.what << " at " << p.x << ", " << p.y << "\n" << canvas.Picture();
		}
	}
}

TEST(Painter, ModesAndPatterns)
{
	const rgb_color translucentRed = {255, 0, 0, 128};
	const rgb_color yellow = {255, 255, 0, 255};

	{
		Canvas canvas;
		canvas.painter.SetHighColor(translucentRed);
		canvas.painter.FillRect(BRect(0, 0, 3, 3));
		EXPECT_EQ(canvas.Rgb(1, 1), kRed) << "copy ignores alpha";
	}
	{
		Canvas canvas;
		ASSERT_EQ(canvas.painter.SetDrawingMode(B_OP_ALPHA), B_OK);
		canvas.painter.SetHighColor(translucentRed);
		canvas.painter.FillRect(BRect(0, 0, 3, 3));
		// Alpha 128 over white leaves 255 - 128 = 127 of green and blue, give or take one for
		// rounding. Red is 255 in both colours, so it must be exact.
		const rgb_color c = canvas.Rgb(1, 1);
		EXPECT_EQ(c.red, 255);
		EXPECT_NEAR(c.green, 127, 1) << "alpha blends by alpha";
		EXPECT_NEAR(c.blue, 127, 1);
	}
	{
		Canvas canvas;
		canvas.painter.SetHighColor(kBlue);
		canvas.painter.SetLowColor(yellow);
		canvas.painter.FillRect(BRect(0, 0, 7, 7), B_MIXED_COLORS);
		EXPECT_EQ(canvas.Rgb(0, 0), kBlue) << "copy draws high where the bit is set";
		EXPECT_EQ(canvas.Rgb(1, 0), yellow) << "and low where it is clear";
		EXPECT_EQ(canvas.Rgb(0, 1), yellow);
		EXPECT_EQ(canvas.Rgb(1, 1), kBlue);
		canvas.painter.FillRect(BRect(10, 0, 11, 1), B_SOLID_LOW);
		EXPECT_EQ(canvas.Rgb(10, 0), yellow);
	}
	{
		Canvas canvas;
		canvas.painter.SetHighColor(kBlue);
		canvas.painter.SetLowColor(yellow);
		canvas.painter.SetDrawingMode(B_OP_OVER);
		canvas.painter.FillRect(BRect(0, 0, 7, 7), B_MIXED_COLORS);
		EXPECT_EQ(canvas.Rgb(0, 0), kBlue);
		EXPECT_EQ(canvas.Rgb(1, 0), kWhite) << "over leaves out the low colour";
		// This pattern is low colour throughout, so in this mode the fill leaves no mark.
		canvas.painter.FillRect(BRect(10, 0, 11, 1), B_SOLID_LOW);
		EXPECT_EQ(canvas.Rgb(10, 0), kWhite);
	}
	{
		// Patterns repeat from the origin: moving it by one pixel swaps the checkerboard.
		Canvas canvas;
		canvas.painter.SetHighColor(kBlack);
		canvas.painter.SetOrigin(BPoint(1, 0));
		// Starting at -1 makes the fill begin in column 0 of the bitmap. That pixel is at x = -1
		// from the origin, an odd place in the checkerboard, so it takes the low colour, white
		// here without being set.
		canvas.painter.FillRect(BRect(-1, 0, 6, 7), B_MIXED_COLORS);
		EXPECT_EQ(canvas.Rgb(0, 0), kWhite);
		EXPECT_EQ(canvas.Rgb(1, 0), kBlack);
	}
	{
		Canvas canvas;
		// Inverting is refused as a mode and the old mode stays; InvertRect() does it instead.
		EXPECT_EQ(canvas.painter.SetDrawingMode(B_OP_INVERT), B_BAD_VALUE);
		EXPECT_EQ(canvas.painter.DrawingMode(), B_OP_COPY);
		canvas.painter.SetHighColor(kRed);
		canvas.painter.FillRect(BRect(0, 0, 3, 3));
		// Overlaps the red square at 2 to 3, so red becomes cyan there and white becomes black
		// elsewhere. Pixel (6, 6) is just past the inclusive corner.
		canvas.painter.InvertRect(BRect(2, 2, 5, 5));
		EXPECT_EQ(canvas.Rgb(1, 1), kRed);
		EXPECT_EQ(canvas.Rgb(2, 2), (rgb_color{0, 255, 255, 255}));
		EXPECT_EQ(canvas.Rgb(5, 5), kBlack);
		EXPECT_EQ(canvas.Rgb(6, 6), kWhite);
	}
	{
		// An alpha bitmap drawn into opaquely has alpha 255.
		Canvas canvas(8, 8, B_RGBA32);
		canvas.painter.SetHighColor(translucentRed);
		canvas.painter.FillRect(BRect(0, 0, 3, 3));
		// Read with At(), because Rgb() would put 255 in the alpha and hide a wrong value.
		EXPECT_EQ(canvas.At(1, 1), kRed);
	}
}

TEST(Painter, TextSitsOnItsBaselineInTheHighColour)
{
	Canvas canvas(60, 30);
	canvas.painter.SetHighColor(kRed);
	const float advance = canvas.painter.DrawString("HH", BPoint(5, 20));
	EXPECT_EQ(advance, be_plain_font->StringWidth("HH"));
	font_height height;
	be_plain_font->GetHeight(&height);

	// The bounds start inside out, so the first inked pixel sets all four. If nothing is drawn,
	// bottom stays -1 and the baseline check fails.
	int32 top = canvas.Height(), bottom = -1, left = canvas.Width(), right = -1;
	int darkest = 255;
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			const rgb_color c = canvas.Rgb(x, y);
			if (c == kWhite)
				continue;
			// Red ink and white paper both have red 255, so any blend of them keeps it, with green
			// and blue equal.
			EXPECT_EQ(c.red, 255) << "ink is red, blended with white only";
			EXPECT_EQ(c.green, c.blue);
			darkest = std::min<int>(darkest, c.green);
			top = std::min(top, y);
			bottom = std::max(bottom, y);
			left = std::min(left, x);
			right = std::max(right, x);
		}
	}
	EXPECT_LT(darkest, 80) << "the stems are nearly solid";
	EXPECT_EQ(bottom, 20) << "capitals end on the baseline's row";
	// The baseline's own row counts as part of the ascent: with an ascent of 10, the rows allowed
	// are 11 to 20.
	EXPECT_GE(top, 20 - height.ascent + 1);
	EXPECT_GE(left, 5);
	EXPECT_LT(right, 5 + advance);

	// A descender goes below, within the descent.
	Canvas descender(60, 30);
	descender.painter.SetHighColor(kBlack);
	descender.painter.DrawString("g", BPoint(5, 20));
	int32 lowest = -1;
	for (int32 y = 0; y < descender.Height(); y++) {
		for (int32 x = 0; x < descender.Width(); x++) {
			if (!descender.IsWhite(x, y))
				lowest = std::max(lowest, y);
		}
	}
	EXPECT_GT(lowest, 20);
	EXPECT_LE(lowest, 20 + height.descent);

	// Bad bytes are drawn as replacement characters, not dropped or crashed on.
	Canvas bad(60, 30);
	// Neither byte can occur in UTF-8, yet the text must still have a width.
	EXPECT_GT(bad.painter.DrawString("\xff\xfe", BPoint(5, 20)), 0);
	EXPECT_EQ(bad.painter.DrawString("abc", 0, BPoint(5, 20)), 0);
	// The length limits how many bytes are used, so the c adds no width.
	EXPECT_EQ(bad.painter.DrawString("abc", 2, BPoint(5, 20)), be_plain_font->StringWidth("ab"));
}

TEST(Painter, CopyBitsReadsTheSourceBeforeWriting)
{
	Canvas canvas;
	for (int32 x = 0; x < 8; x++)
		canvas.Set(x, 0, rgb_color{uint8(x * 30), 0, 0, 255});
	// Overlapping, to the right by two: a naive copy would smear the first pixels along.
	canvas.painter.CopyBits(BRect(0, 0, 7, 0), BRect(2, 0, 9, 0));
	// Copying in place from left to right would overwrite x = 2 before reading it, and x = 4 would
	// get 0 instead of 60.
	for (int32 x = 0; x < 8; x++)
		EXPECT_EQ(canvas.Rgb(x + 2, 0).red, x * 30) << x;
	// Clipped to the clipping and the memory.
	const BRect clip(0, 5, 23, 5);
	canvas.painter.SetClipping(&clip, 1);
	// Row 0 would land on row 1, outside the one clipped row, so (20, 1) stays white. The target
	// also runs to x = 43, past the last column, 23.
	canvas.painter.CopyBits(BRect(0, 0, 23, 9), BRect(20, 1, 43, 10));
	EXPECT_TRUE(canvas.IsWhite(20, 1));
	EXPECT_FALSE(canvas.IsWhite(0, 0));
}

TEST(Painter, AttachRefusesWhatCairoCannotDraw)
{
	Painter painter;
	// Exactly 4 x 4 pixels of four bytes, so a full row takes 16 bytes.
	uint32 pixels[16] = {};
	EXPECT_EQ(painter.Attach(nullptr, 4, 4, 16, B_RGB32), B_BAD_VALUE);
	EXPECT_EQ(painter.Attach(pixels, 4, 4, 8, B_RGB32), B_BAD_VALUE) << "rows too short";
	EXPECT_EQ(painter.Attach(pixels, 4, 4, 16, B_CMAP8), B_BAD_VALUE);
	EXPECT_EQ(painter.Attach(pixels, 0, 4, 16, B_RGB32), B_BAD_VALUE);
	EXPECT_EQ(painter.Attach(static_cast<BBitmap*>(nullptr)), B_BAD_VALUE);
	BBitmap invalid(BRect(0, 0, -5, 3), B_RGB32);
	EXPECT_EQ(painter.Attach(&invalid), B_NO_INIT);
	EXPECT_FALSE(painter.IsAttached());
	// Drawing with nothing attached does nothing.
	painter.FillRect(BRect(0, 0, 3, 3));
	// The width is returned even when nothing can be drawn, so a caller's text position still
	// advances.
	EXPECT_EQ(painter.DrawString("x", BPoint(0, 0)), be_plain_font->StringWidth("x"));

	ASSERT_EQ(painter.Attach(pixels, 4, 4, 16, B_RGB32), B_OK);
	EXPECT_EQ(painter.Width(), 4);
	painter.SetHighColor(kRed);
	// Far larger than the attached memory; the fill must stop at its edges or it would write past
	// the array.
	painter.FillRect(BRect(0, 0, 99, 99));
	painter.Detach();
	// The last pixel of the last row. The mask drops the byte B_RGB32 does not use, and bytes in
	// the order blue, green, red read as 0x00ff0000 for red on a little-endian machine.
	EXPECT_EQ(pixels[15] & 0x00ffffff, 0x00ff0000u);
}

// Several threads draw at once, each into its own bitmap, with shared fonts: every one gets
// the picture one thread alone draws.
TEST(Painter, ThreadsDrawAtOnceWithSharedFonts)
{
	// Paints the whole canvas white first and sets each colour and the font before using them, so
	// repeating it on the same canvas ends in the same picture.
	auto draw = [](Canvas& canvas) {
		Painter& p = canvas.painter;
		p.SetHighColor(kWhite);
		p.FillRect(BRect(0, 0, 79, 39));
		p.SetHighColor(kBlack);
		p.FillEllipse(BRect(2, 2, 60, 30));
		p.SetHighColor(kRed);
		p.StrokeLine(BPoint(0, 0), BPoint(79, 39));
		p.SetFont(*be_bold_font);
		p.DrawString("Frameloom", BPoint(4, 36));
	};
	Canvas reference(80, 40);
	draw(reference);

	constexpr int kThreads = 8;
	// Held by pointer because each painter is attached to the bitmap inside its own Canvas, which
	// must stay in place while the vector grows.
	std::vector<std::unique_ptr<Canvas>> canvases;
	for (int i = 0; i < kThreads; i++)
		canvases.push_back(std::make_unique<Canvas>(80, 40));
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		// The index is captured by value, since the loop changes it while the threads run. The
		// canvases are captured by reference and outlive the threads, which are joined below.
		threads.emplace_back([&, i] {
			for (int round = 0; round < 20; round++)
				draw(*canvases[size_t(i)]);
		});
	}
	// The bitmaps may be read only after every thread has finished writing.
	for (std::thread& t : threads)
		t.join();
	for (int i = 0; i < kThreads; i++) {
		// Compares the whole buffer, fourth bytes included, so the pictures must match byte for
		// byte.
		EXPECT_EQ(std::memcmp(canvases[size_t(i)]->bitmap.Bits(), reference.bitmap.Bits(),
					  size_t(reference.bitmap.BitsLength())), 0)
			<< "thread " << i;
	}
}

}  // namespace
