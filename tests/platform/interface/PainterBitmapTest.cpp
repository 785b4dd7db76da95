// DrawBitmap: copies, scales (shrinking without aliasing, growing smoothly), modes, clipping
// and bad input.
#include "PainterCanvas.h"

#include <Scaler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

constexpr rgb_color kWhite = {255, 255, 255, 255};

// A bitmap whose pixels come from a function of x and y.
std::unique_ptr<BBitmap> MakeBitmap(int32 width, int32 height, color_space space,
	const std::function<rgb_color(int32, int32)>& colour, BPoint leftTop = B_ORIGIN)
{
	auto bitmap = std::make_unique<BBitmap>(
		BRect(leftTop.x, leftTop.y, leftTop.x + width - 1, leftTop.y + height - 1), space);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			const rgb_color c = colour(x, y);
			uint8* p = static_cast<uint8*>(bitmap->Bits())
				+ size_t(y) * size_t(bitmap->BytesPerRow()) + size_t(x) * 4;
			p[0] = c.blue;
			p[1] = c.green;
			p[2] = c.red;
			p[3] = c.alpha;
		}
	}
	return bitmap;
}

rgb_color Grey(int32 level)
{
	return rgb_color{uint8(level), uint8(level), uint8(level), 255};
}

rgb_color Checker(int32 x, int32 y)
{
	return Grey((x + y) % 2 == 0 ? 0 : 255);
}

TEST(PainterBitmap, SameSizeCopiesExactly)
{
	auto picture = MakeBitmap(8, 6, B_RGB32, [](int32 x, int32 y) {
		return rgb_color{uint8(x * 30), uint8(y * 40), uint8(x * y), 255};
	});
	Canvas canvas;
	ASSERT_EQ(canvas.painter.DrawBitmap(picture.get(), picture->Bounds(), BRect(3, 2, 10, 7)),
		B_OK);
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			const bool inside = x >= 3 && x <= 10 && y >= 2 && y <= 7;
			const rgb_color expected = inside
				? rgb_color{uint8((x - 3) * 30), uint8((y - 2) * 40), uint8((x - 3) * (y - 2)), 255}
				: kWhite;
			ASSERT_EQ(canvas.Rgb(x, y), expected) << x << ", " << y;
		}
	}

	// A part of it, from a bitmap whose bounds do not start at 0, 0, at an origin.
	auto offset = MakeBitmap(8, 6, B_RGB32, [](int32 x, int32 y) {
		return rgb_color{uint8(x * 30), uint8(y * 40), 0, 255};
	}, BPoint(100, 50));
	Canvas part;
	part.painter.SetOrigin(BPoint(1, 1));
	ASSERT_EQ(part.painter.DrawBitmap(offset.get(), BRect(102, 51, 104, 52), BRect(0, 0, 2, 1)),
		B_OK);
	EXPECT_EQ(part.Rgb(1, 1), (rgb_color{60, 40, 0, 255}));
	EXPECT_EQ(part.Rgb(3, 2), (rgb_color{120, 80, 0, 255}));
	EXPECT_TRUE(part.IsWhite(4, 1));
	EXPECT_TRUE(part.IsWhite(1, 3));
}

// Shrinking fine detail gives its average, wherever the pixels fall; a filter that samples
// would give black or white.
TEST(PainterBitmap, ShrinkingAveragesFineDetail)
{
	struct Case {
		const char* what;
		int32 width, height;
		std::function<rgb_color(int32, int32)> colour;
		double average;
		BRect dst;
	} cases[] = {
		{"checkerboard, 10 x", 640, 480, Checker, 127.5, BRect(0, 0, 63, 47)},
		{"checkerboard, 7.34 x 5.51 like the photo", 564, 317, Checker, 127.5,
			BRect(0, 0, 76, 57)},
		{"vertical stripes, one dark in three", 900, 300,
			[](int32 x, int32) { return Grey(x % 3 == 0 ? 0 : 255); }, 170, BRect(0, 0, 122, 40)},
		{"horizontal lines, one in two", 300, 900,
			[](int32, int32 y) { return Grey(y % 2 == 0 ? 0 : 255); }, 127.5,
			BRect(0, 0, 40, 122)},
	};
	for (const Case& c : cases) {
		auto picture = MakeBitmap(c.width, c.height, B_RGB32, c.colour);
		Canvas canvas(int32(c.dst.right) + 1, int32(c.dst.bottom) + 1);
		ASSERT_EQ(canvas.painter.DrawBitmap(picture.get(), picture->Bounds(), c.dst), B_OK);
		double worst = 0;
		for (int32 y = 1; y < canvas.Height() - 1; y++) {
			for (int32 x = 1; x < canvas.Width() - 1; x++) {
				const rgb_color p = canvas.Rgb(x, y);
				EXPECT_EQ(p.red, p.green);
				worst = std::max(worst, std::fabs(p.red - c.average));
			}
		}
		EXPECT_LE(worst, 6) << c.what;
	}
}

TEST(PainterBitmap, GrowingIsSmooth)
{
	// Black and white halves, four times as large: a ramp between them, no steps of more than
	// a quarter of the way at once, and flat where the source is flat.
	auto picture = MakeBitmap(4, 2, B_RGB32, [](int32 x, int32) { return Grey(x < 2 ? 0 : 255); });
	Canvas canvas(64, 8);
	ASSERT_EQ(canvas.painter.DrawBitmap(picture.get(), picture->Bounds(), BRect(0, 0, 63, 7)),
		B_OK);
	for (int32 y = 0; y < 8; y++) {
		for (int32 x = 1; x < 64; x++) {
			const int step = canvas.Rgb(x, y).red - canvas.Rgb(x - 1, y).red;
			EXPECT_GE(step, 0) << x;
			EXPECT_LE(step, 64) << x;
		}
		EXPECT_EQ(canvas.Rgb(0, y).red, 0);
		EXPECT_EQ(canvas.Rgb(63, y).red, 255);
		EXPECT_EQ(canvas.Rgb(0, y), canvas.Rgb(0, 0)) << "rows alike";
	}
	// A single pixel fills its whole destination.
	auto one = MakeBitmap(1, 1, B_RGB32, [](int32, int32) { return rgb_color{10, 20, 30, 255}; });
	Canvas single(9, 9);
	ASSERT_EQ(single.painter.DrawBitmap(one.get(), one->Bounds(), BRect(0, 0, 8, 8)), B_OK);
	for (int32 y = 0; y < 9; y++)
		for (int32 x = 0; x < 9; x++)
			ASSERT_EQ(single.Rgb(x, y), (rgb_color{10, 20, 30, 255}));
}

// A source rect names pixels, its fractions are pixel fractions: on a ramp the output's values
// show where each output pixel's centre lands in the source.
TEST(PainterBitmap, SourceFractionsMapPixelCentres)
{
	auto ramp = MakeBitmap(26, 1, B_RGB32, [](int32 x, int32) { return Grey(10 * x); });
	struct Case {
		BRect src;
		double first;  // the value at output pixel 0; each next one is 5 more
	} cases[] = {
		{BRect(5, 0, 14, 0), 47.5},
		{BRect(5.5, 0, 14.5, 0), 52.5},
	};
	for (const Case& c : cases) {
		Canvas canvas(20, 1);
		ASSERT_EQ(canvas.painter.DrawBitmap(ramp.get(), c.src, BRect(0, 0, 19, 0)), B_OK);
		// Away from the ends, where the kernel would reach outside the source rect.
		for (int32 x = 5; x < 15; x++)
			EXPECT_NEAR(canvas.Rgb(x, 0).red, c.first + 5 * x, 1.5) << c.src.left << " " << x;
	}
}

TEST(PainterBitmap, LargeScalesFillEveryRow)
{
	// Large enough to run on several threads: every band must be written.
	auto picture = MakeBitmap(2000, 1500, B_RGB32,
		[](int32, int32) { return rgb_color{40, 80, 120, 255}; });
	Canvas canvas(333, 217);
	ASSERT_EQ(canvas.painter.DrawBitmap(picture.get(), picture->Bounds(), BRect(0, 0, 332, 216)),
		B_OK);
	for (int32 y = 0; y < canvas.Height(); y++)
		for (int32 x = 0; x < canvas.Width(); x++)
			ASSERT_EQ(canvas.Rgb(x, y), (rgb_color{40, 80, 120, 255})) << x << ", " << y;
}

TEST(PainterBitmap, ThreadsGiveTheSamePixelsAsOne)
{
	// Detail everywhere, so that a band computed from the wrong rows would show.
	auto picture = MakeBitmap(1800, 1200, B_RGBA32, [](int32 x, int32 y) {
		return rgb_color{uint8(x * 7 + y), uint8(x ^ y), uint8(y * 3), uint8(x + 2 * y)};
	});
	const unsigned threads = scale_threads();
	for (drawing_mode mode : {B_OP_COPY, B_OP_ALPHA}) {
		Canvas one(301, 199), many(301, 199);
		one.painter.SetDrawingMode(mode);
		many.painter.SetDrawingMode(mode);
		set_scale_threads(1);
		ASSERT_EQ(one.painter.DrawBitmap(picture.get(), picture->Bounds(), BRect(0, 0, 300, 198)),
			B_OK);
		set_scale_threads(8);
		ASSERT_EQ(many.painter.DrawBitmap(picture.get(), picture->Bounds(),
			BRect(0, 0, 300, 198)), B_OK);
		EXPECT_EQ(std::memcmp(one.bitmap.Bits(), many.bitmap.Bits(),
			size_t(one.bitmap.BitsLength())), 0) << int(mode);
	}
	set_scale_threads(threads);
}

TEST(PainterBitmap, ModesTreatAlphaAsBeOSDoes)
{
	const rgb_color red = {255, 0, 0, 255};
	const rgb_color halfRed = {255, 0, 0, 128};
	// Column 0 opaque red, 1 half red, 2 alpha 0 red, 3 the transparent colour.
	auto picture = MakeBitmap(4, 1, B_RGBA32, [&](int32 x, int32) {
		switch (x) {
			case 0: return red;
			case 1: return halfRed;
			case 2: return rgb_color{255, 0, 0, 0};
			default: return B_TRANSPARENT_32_BIT;
		}
	});
	struct Case {
		drawing_mode mode;
		rgb_color expected[4];
	} cases[] = {
		{B_OP_COPY, {red, red, red, {0x77, 0x74, 0x77, 255}}},
		{B_OP_OVER, {red, red, kWhite, kWhite}},
		{B_OP_ALPHA, {red, {255, 127, 127, 255}, kWhite, kWhite}},
	};
	for (const Case& c : cases) {
		Canvas canvas(4, 1);
		canvas.painter.SetDrawingMode(c.mode);
		ASSERT_EQ(canvas.painter.DrawBitmap(picture.get(), picture->Bounds(), BRect(0, 0, 3, 0)),
			B_OK);
		for (int32 x = 0; x < 4; x++) {
			const rgb_color got = canvas.Rgb(x, 0);
			EXPECT_NEAR(got.red, c.expected[x].red, 1) << int(c.mode) << " " << x;
			EXPECT_NEAR(got.green, c.expected[x].green, 1) << int(c.mode) << " " << x;
			EXPECT_NEAR(got.blue, c.expected[x].blue, 1) << int(c.mode) << " " << x;
		}
	}

	// In a B_RGB32 bitmap the transparent colour is transparent whatever its fourth byte.
	auto keyed = MakeBitmap(2, 1, B_RGB32, [](int32 x, int32) {
		return x == 0 ? rgb_color{0x77, 0x74, 0x77, 255} : rgb_color{0, 0, 255, 0};
	});
	Canvas over(2, 1);
	over.painter.SetDrawingMode(B_OP_OVER);
	ASSERT_EQ(over.painter.DrawBitmap(keyed.get(), keyed->Bounds(), BRect(0, 0, 1, 0)), B_OK);
	EXPECT_EQ(over.Rgb(0, 0), kWhite);
	EXPECT_EQ(over.Rgb(1, 0), (rgb_color{0, 0, 255, 255}));

	// Scaled with B_OP_OVER, a transparent half stays transparent, not darkened or smeared.
	auto half = MakeBitmap(40, 40, B_RGBA32, [](int32 x, int32) {
		return x < 20 ? rgb_color{0, 0, 0, 255} : rgb_color{0, 0, 0, 0};
	});
	Canvas scaled(10, 10);
	scaled.painter.SetDrawingMode(B_OP_OVER);
	ASSERT_EQ(scaled.painter.DrawBitmap(half.get(), half->Bounds(), BRect(0, 0, 9, 9)), B_OK);
	EXPECT_EQ(scaled.Rgb(1, 5), (rgb_color{0, 0, 0, 255}));
	EXPECT_EQ(scaled.Rgb(8, 5), kWhite);
}

TEST(PainterBitmap, ClippedToTheClipping)
{
	auto picture = MakeBitmap(100, 100, B_RGB32, [](int32, int32) { return Grey(0); });
	for (drawing_mode mode : {B_OP_COPY, B_OP_ALPHA, B_OP_OVER}) {
		Canvas canvas(20, 20);
		const BRect clip[] = {BRect(0, 0, 4, 4), BRect(10, 10, 12, 19)};
		canvas.painter.SetClipping(clip, 2);
		canvas.painter.SetDrawingMode(mode);
		ASSERT_EQ(canvas.painter.DrawBitmap(picture.get(), picture->Bounds(), BRect(2, 2, 17, 17)),
			B_OK);
		for (int32 y = 0; y < 20; y++) {
			for (int32 x = 0; x < 20; x++) {
				const bool inDst = x >= 2 && x <= 17 && y >= 2 && y <= 17;
				const bool inClip = (x <= 4 && y <= 4) || (x >= 10 && x <= 12 && y >= 10);
				EXPECT_EQ(canvas.IsWhite(x, y), !(inDst && inClip))
					<< int(mode) << " " << x << ", " << y << "\n" << canvas.Picture();
			}
		}
	}
}

TEST(PainterBitmap, BadInputDrawsNothing)
{
	const float kNaN = std::numeric_limits<float>::quiet_NaN();
	auto picture = MakeBitmap(16, 16, B_RGB32, [](int32, int32) { return Grey(0); });
	BBitmap invalid(BRect(0, 0, -1, -1), B_RGB32);
	BBitmap cmap(BRect(0, 0, 15, 15), B_CMAP8);
	const BRect all = picture->Bounds();
	struct Case {
		const char* what;
		const BBitmap* bitmap;
		BRect src;
		BRect dst;
		status_t status;
	} cases[] = {
		{"NULL", nullptr, all, BRect(0, 0, 9, 9), B_BAD_VALUE},
		{"invalid bitmap", &invalid, all, BRect(0, 0, 9, 9), B_NO_INIT},
		{"colour space", &cmap, all, BRect(0, 0, 9, 9), B_UNSUPPORTED},
		{"inverted dst", picture.get(), all, BRect(9, 9, 0, 0), B_BAD_VALUE},
		{"inverted src", picture.get(), BRect(9, 9, 0, 0), BRect(0, 0, 9, 9), B_BAD_VALUE},
		{"NaN src", picture.get(), BRect(0, 0, kNaN, 9), BRect(0, 0, 9, 9), B_BAD_VALUE},
		{"NaN dst", picture.get(), all, BRect(kNaN, 0, 9, 9), B_BAD_VALUE},
		{"infinite dst", picture.get(), all, BRect(0, 0, INFINITY, 9), B_BAD_VALUE},
		{"huge dst", picture.get(), all, BRect(-1e9, -1e9, 1e9, 1e9), B_BAD_VALUE},
		{"src outside the bitmap", picture.get(), BRect(100, 100, 120, 120), BRect(0, 0, 9, 9),
			B_OK},
		{"dst outside the memory", picture.get(), all, BRect(1000, 1000, 1100, 1100), B_OK},
		{"dst far outside the memory", picture.get(), all, BRect(2e6, 5, 2e6 + 15, 20), B_OK},
		{"dst beyond 32 bits", picture.get(), all, BRect(-5e9, 3e9, -4.9999e9, 3.0001e9),
			B_OK},
	};
	for (const Case& c : cases) {
		Canvas canvas;
		EXPECT_EQ(canvas.painter.DrawBitmap(c.bitmap, c.src, c.dst), c.status) << c.what;
		EXPECT_EQ(canvas.Picture().find('#'), std::string::npos) << c.what;
	}
	Painter detached;
	EXPECT_EQ(detached.DrawBitmap(picture.get(), all, BRect(0, 0, 9, 9)), B_NO_INIT);

	// A source reaching past the bitmap keeps its scale: only the part over the bitmap draws.
	Canvas canvas;
	EXPECT_EQ(canvas.painter.DrawBitmap(picture.get(), BRect(8, 0, 23, 15), BRect(0, 0, 15, 15)),
		B_OK);
	EXPECT_FALSE(canvas.IsWhite(7, 5));
	EXPECT_TRUE(canvas.IsWhite(8, 5));
}

}  // namespace
