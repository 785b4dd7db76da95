// Views drawing on the in-memory screen: what a person would see, pixel by pixel.
#include "ScreenTest.h"

#include <Bitmap.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kGreen = {0, 255, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};
constexpr rgb_color kWhite = {255, 255, 255, 255};

using ViewDrawing = ScreenTest;

// Scaling filters may blend a little at the edges of a colour.
::testing::AssertionResult Near(rgb_color actual, rgb_color expected)
{
	// Each channel may be off by up to 8, so 247 still passes for 255 and 246 does not. The
	// channels are promoted to int before subtracting, so a smaller actual value gives a negative
	// number and does not wrap. Alpha is not compared.
	const int tolerance = 8;
	if (std::abs(actual.red - expected.red) <= tolerance
		&& std::abs(actual.green - expected.green) <= tolerance
		&& std::abs(actual.blue - expected.blue) <= tolerance)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

// A BRect includes its right and bottom edges: 10 to 19 by 20 to 24 is 10 x 5 pixels. Two opposite
// corners must be red and the pixel just past each of the four sides must still be the
// background's grey, so a frame taken one pixel too small or too large fails.
TEST_F(ViewDrawing, ViewColourFillsTheInclusiveFrameBeforeDraw)
{
	ProbeView* view = new ProbeView(BRect(10, 20, 19, 24), "red");
	view->SetViewColor(kRed);
	Add(view);
	Show();
	EXPECT_EQ(Pixel(10, 20), kRed);
	EXPECT_EQ(Pixel(19, 24), kRed);
	EXPECT_EQ(Pixel(9, 20), kGray);
	EXPECT_EQ(Pixel(20, 20), kGray);
	EXPECT_EQ(Pixel(10, 19), kGray);
	EXPECT_EQ(Pixel(10, 25), kGray);
	EXPECT_GE(view->draws, 1);
}

TEST_F(ViewDrawing, TransparentViewColourLeavesTheParentsPixels)
{
	ProbeView* view = new ProbeView(BRect(10, 10, 29, 29), "glass");
	// With this colour the view is not erased before it draws, and with no onDraw set nothing else
	// inks it, so the background's grey has to remain.
	view->SetViewColor(B_TRANSPARENT_COLOR);
	Add(view);
	Show();
	EXPECT_EQ(Pixel(15, 15), kGray);
}

// Both corners of a rect and both ends of a line are inked. FillRect(2, 2, 5, 5) therefore covers
// 4 x 4 pixels, the line from 0 to 9 covers ten, and the stroked rect inks its edge pixels but
// leaves (25, 25) inside it white.
TEST_F(ViewDrawing, OperationsInDrawFollowBeOSPixelRules)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 49, 49), "canvas");
	view->SetViewColor(kWhite);
	view->onDraw = [](BView* v, BRect) {
		v->SetHighColor(kRed);
		v->FillRect(BRect(2, 2, 5, 5));
		v->SetHighColor(kBlue);
		v->StrokeLine(BPoint(0, 10), BPoint(9, 10));
		v->SetHighColor(kGreen);
		v->StrokeRect(BRect(20, 20, 29, 29));
	};
	Add(view);
	Show();

	// Inked pixels are paired with white neighbours one step outside, such as (9, 10) and (10, 10)
	// at the end of the line, which catches an error of a single pixel in either direction.
	struct Case {
		float x, y;
		rgb_color color;
	} cases[] = {
		{2, 2, kRed}, {5, 5, kRed}, {1, 2, kWhite}, {6, 5, kWhite}, {5, 6, kWhite},
		{0, 10, kBlue}, {9, 10, kBlue}, {10, 10, kWhite}, {0, 9, kWhite}, {0, 11, kWhite},
		{20, 20, kGreen}, {29, 29, kGreen}, {29, 20, kGreen}, {25, 25, kWhite}, {30, 30, kWhite},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Pixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

TEST_F(ViewDrawing, ShapesDrawInTheViewsCoordinatesInsideTheirBoxes)
{
	// Each shape is drawn alone in a view placed at (30, 20), inside the box (10, 10, 29, 29)
	// of the view: its centre is inked and nothing outside the box is.
	using Shape = std::function<void(BView*)>;
	const BRect box(10, 10, 29, 29);
	struct Case {
		const char* name;
		Shape draw;
	} cases[] = {
		{"fill triangle", [](BView* v) {
			v->FillTriangle(BPoint(10, 29), BPoint(20, 10), BPoint(29, 29));
		}},
		{"fill round rect", [&box](BView* v) { v->FillRoundRect(box, 5, 5); }},
		{"fill ellipse", [&box](BView* v) { v->FillEllipse(box); }},
		{"fill ellipse by centre", [](BView* v) { v->FillEllipse(BPoint(19.5, 19.5), 9.5, 9.5); }},
		{"thick line", [](BView* v) {
			// A pen of 5 reaches two pixels to each side of the line, and the ends at 12 and 27
			// leave two pixels to the box's edges at 10 and 29, so even extended line ends stay
			// inside.
			v->SetPenSize(5);
			v->StrokeLine(BPoint(12, 20), BPoint(27, 20));
		}},
	};
	for (const Case& c : cases) {
		ProbeView* view = new ProbeView(BRect(30, 20, 79, 69), c.name);
		view->SetViewColor(kWhite);
		// The case is captured by reference, which holds because the table outlives the loop and
		// the view is deleted before the next pass.
		view->onDraw = [&c](BView* v, BRect) {
			v->SetHighColor(kRed);
			c.draw(v);
		};
		Add(view);
		// The background tells whether the window is already on screen: the first shape's pass
		// shows it, and later passes only ask for the new view to be drawn.
		if (fBackground == nullptr)
			Show();
		else
			Locked([&] { view->Invalidate(); });
		Idle();
		// The box's centre is (20, 20) in the view, and adding the view's origin (30, 20) gives
		// the window's pixel (50, 40).
		EXPECT_EQ(Pixel(30 + 20, 20 + 20), kRed) << c.name;
		int outside = 0;
		for (int y = 20; y < 70; y++) {
			for (int x = 30; x < 80; x++) {
				// The box is moved into window coordinates, (40, 30, 59, 49), to match the loop
				// over the view's 50 x 50 pixels. Stray pixels are counted rather than checked
				// singly, so a failing shape gives one message and not hundreds.
				const bool inBox = box.OffsetByCopy(30, 20).Contains(BPoint(x, y));
				outside += !inBox && Pixel(x, y) != kWhite;
			}
		}
		EXPECT_EQ(outside, 0) << c.name;
		// The view is detached and deleted under the lock, so that the next shape starts without
		// this one's ink beneath it.
		Locked([&] {
			view->RemoveSelf();
			delete view;
		});
	}
}

TEST_F(ViewDrawing, DrawingIsClippedToTheViewAndItsAncestors)
{
	ProbeView* parent = new ProbeView(BRect(10, 10, 39, 39), "parent");
	parent->SetViewColor(kWhite);
	// Reaches beyond its parent on the right and bottom.
	ProbeView* child = new ProbeView(BRect(20, 20, 59, 59), "child");
	child->onDraw = [](BView* v, BRect) {
		v->SetHighColor(kRed);
		// The fill is far larger than the child, so nothing but clipping decides where the red
		// ends: at the child's own left and top, and at the parent's right and bottom.
		v->FillRect(BRect(-1000, -1000, 1000, 1000));
	};
	Add(parent);
	Add(child, parent);
	Show();
	// The child's pixels are from window (30, 30) to its parent's edge at (39, 39).
	EXPECT_EQ(Pixel(30, 30), kRed);
	EXPECT_EQ(Pixel(39, 39), kRed);
	EXPECT_EQ(Pixel(29, 30), kWhite);
	EXPECT_EQ(Pixel(40, 35), kGray);
	EXPECT_EQ(Pixel(35, 40), kGray);
}

TEST_F(ViewDrawing, AParentDrawsAroundItsChildren)
{
	ProbeView* parent = new ProbeView(BRect(0, 0, 59, 59), "parent");
	parent->SetViewColor(kWhite);
	ProbeView* child = new ProbeView(BRect(10, 10, 19, 19), "child");
	child->SetViewColor(kGreen);
	Add(parent);
	Add(child, parent);
	Show();
	// Drawn by this thread outside any update: straight to the screen, but not over the child.
	Locked([&] {
		parent->SetHighColor(kBlue);
		parent->FillRect(parent->Bounds());
	});
	// There is no Idle() before these reads: the pixels must be there as soon as the lock is
	// released. Column 20 is the first one past the child, which ends at 19.
	EXPECT_EQ(Pixel(5, 5), kBlue);
	EXPECT_EQ(Pixel(15, 15), kGreen);
	EXPECT_EQ(Pixel(20, 15), kBlue);
}

TEST_F(ViewDrawing, HiddenViewsShowWhatIsBehindThem)
{
	ProbeView* view = new ProbeView(BRect(10, 10, 19, 19), "red");
	view->SetViewColor(kRed);
	Add(view);
	Show();
	// Red has to be seen first, or the grey found after hiding would prove nothing. Idle() then
	// gives the window time to redraw what the view had covered.
	ASSERT_EQ(Pixel(15, 15), kRed);
	Locked([&] { view->Hide(); });
	Idle();
	EXPECT_EQ(Pixel(15, 15), kGray);
	Locked([&] {
		EXPECT_TRUE(view->IsHidden());
		view->Show();
	});
	Idle();
	EXPECT_EQ(Pixel(15, 15), kRed);
}

TEST_F(ViewDrawing, ManyInvalidationsGiveOneUpdate)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 99, 49), "counted");
	Add(view);
	Show();
	const int drawsBefore = view->draws;
	const int32 presentsBefore = fScreen.PresentCount(fWindow);
	// Holding the lock throughout keeps the window's thread from drawing between the calls, so all
	// 50 rects are pending together. They are one column wide at x = 0 to 49, and their union is
	// the single update rect (0, 0, 49, 10).
	Locked([&] {
		for (int i = 0; i < 50; i++)
			view->Invalidate(BRect(i, 0, i, 10));
	});
	Idle();
	EXPECT_EQ(view->draws, drawsBefore + 1);
	EXPECT_EQ(view->lastUpdate, BRect(0, 0, 49, 10));
	EXPECT_EQ(fScreen.PresentCount(fWindow), presentsBefore + 1);
}

TEST_F(ViewDrawing, ATransactionReachesTheScreenAsOne)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 99, 49), "drawn");
	view->SetViewColor(kWhite);
	Add(view);
	Show();
	const int32 presentsBefore = fScreen.PresentCount(fWindow);
	Locked([&] {
		fWindow->BeginViewTransaction();
		view->SetHighColor(kRed);
		view->FillRect(BRect(0, 0, 9, 9));
		view->SetHighColor(kBlue);
		view->FillRect(BRect(20, 0, 29, 9));
		// Inside the transaction the screen still shows the old white, although the red rect has
		// already been filled. Both rects appear with EndViewTransaction(), in one present.
		EXPECT_EQ(Pixel(5, 5), kWhite);
		fWindow->EndViewTransaction();
	});
	EXPECT_EQ(Pixel(5, 5), kRed);
	EXPECT_EQ(Pixel(25, 5), kBlue);
	EXPECT_EQ(fScreen.PresentCount(fWindow), presentsBefore + 1);
}

TEST_F(ViewDrawing, ViewBitmapIsAScaledCopyDrawnBeforeDraw)
{
	ProbeView* view = new ProbeView(BRect(10, 10, 49, 29), "preview");
	Add(view);
	Show();
	// Two pixels, red and blue, stretched over the 40 x 20 view: left half red, right half blue.
	BBitmap* picture = new BBitmap(BRect(0, 0, 1, 0), B_RGB32);
	uint32* bits = static_cast<uint32*>(picture->Bits());
	// A B_RGB32 pixel written as a uint32 holds red in bits 16 to 23, green in 8 to 15 and blue in
	// 0 to 7.
	bits[0] = 0x00ff0000;
	bits[1] = 0x000000ff;
	Locked([&] {
		// The last two zeros are the follow flags and the options. Without the tiling option the
		// picture is drawn once, stretched to the destination.
		view->SetViewBitmap(picture, picture->Bounds(), view->Bounds(), 0, 0);
		view->Invalidate();
	});
	// The picture is deleted without waiting for the redraw, so the view must draw from a copy of
	// its own.
	delete picture;
	Idle();
	// These are the view's columns 1 and 38, well away from the middle, where scaling may blend
	// red into blue.
	EXPECT_TRUE(Near(Pixel(11, 20), kRed));
	EXPECT_TRUE(Near(Pixel(48, 20), kBlue));
	EXPECT_TRUE(Near(Pixel(9, 20), kGray));

	Locked([&] {
		view->ClearViewBitmap();
		view->SetViewColor(kGreen);
		view->Invalidate();
	});
	Idle();
	EXPECT_TRUE(Near(Pixel(11, 20), kGreen));
}

// Tiles repeat the view bitmap from its destination over the whole view, also a view scrolled
// so far that a float no longer counts single pixels there.
TEST_F(ViewDrawing, ATiledViewBitmapCoversTheViewWhereverItIsScrolled)
{
	ProbeView* view = new ProbeView(BRect(10, 10, 49, 29), "tiled");
	Add(view);
	Show();
	// Red and blue pixels side by side from (1, 0): the view's columns alternate, blue first.
	BBitmap picture(BRect(0, 0, 1, 0), B_RGB32);
	uint32* bits = static_cast<uint32*>(picture.Bits());
	bits[0] = 0x00ff0000;
	bits[1] = 0x000000ff;
	Locked([&] {
		// With the options left at their default the bitmap is tiled. Red lands on the view's
		// column 1 and blue on 2, and repeating backwards makes column 0 blue. The view starts at
		// window x = 10, so even window columns are blue and odd ones red.
		view->SetViewBitmap(&picture, picture.Bounds(), BRect(1, 0, 2, 0));
		view->Invalidate();
	});
	Idle();
	for (float x : {10.0f, 12.0f, 46.0f, 48.0f}) {
		EXPECT_EQ(Pixel(x, 10), kBlue) << x;
		EXPECT_EQ(Pixel(x + 1, 29), kRed) << x;
	}
	EXPECT_EQ(Pixel(9, 20), kGray);

	// There the view's columns are floats eight apart, so which colour comes first is the
	// rounding's; the columns still alternate over the whole view.
	Locked([&] { view->ScrollTo(1e8, 0); });
	Idle();
	for (float x = 10; x <= 49; x++) {
		const rgb_color colour = Pixel(x, 10);
		EXPECT_TRUE(colour == kRed || colour == kBlue) << x << ": " << colour;
		EXPECT_EQ(Pixel(x, 29), colour) << x;
		// Column 49 is the view's last, and its right neighbour is background, so it has no column
		// to alternate with.
		if (x < 49) {
			EXPECT_NE(Pixel(x + 1, 10), colour) << x;
		}
	}
	EXPECT_EQ(Pixel(9, 20), kGray);
	EXPECT_EQ(Pixel(50, 20), kGray);
}

TEST_F(ViewDrawing, DrawBitmapScalesAWholeOrPartialBitmapIntoARect)
{
	BBitmap picture(BRect(0, 0, 3, 0), B_RGB32);
	uint32* bits = static_cast<uint32*>(picture.Bits());
	bits[0] = bits[1] = 0x00ff0000;
	bits[2] = bits[3] = 0x0000ff00;
	ProbeView* view = new ProbeView(BRect(0, 0, 79, 19), "bitmaps");
	// The whole bitmap is stretched to 40 x 10, half red and half green. The second call takes
	// only source columns 2 and 3, so its target must be green from its first pixels on, without
	// red from next to the source. The third draws at natural size, four pixels from x = 0, which
	// leaves (4, 15) white.
	view->onDraw = [&picture](BView* v, BRect) {
		v->DrawBitmap(&picture, BRect(0, 0, 39, 9));
		v->DrawBitmap(&picture, BRect(2, 0, 3, 0), BRect(40, 0, 79, 9));
		v->DrawBitmap(&picture, BPoint(0, 15));
	};
	Add(view);
	Show();
	EXPECT_TRUE(Near(Pixel(1, 5), kRed));
	EXPECT_TRUE(Near(Pixel(38, 5), kGreen));
	EXPECT_TRUE(Near(Pixel(41, 5), kGreen));
	EXPECT_TRUE(Near(Pixel(78, 5), kGreen));
	EXPECT_TRUE(Near(Pixel(1, 15), kRed));
	EXPECT_TRUE(Near(Pixel(3, 15), kGreen));
	EXPECT_TRUE(Near(Pixel(4, 15), kWhite));
}

TEST_F(ViewDrawing, StringsDrawAtTheBaselineAndMoveThePen)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 199, 49), "text");
	BPoint penAfter;
	view->onDraw = [&penAfter](BView* v, BRect) {
		v->SetHighColor(0, 0, 0);
		v->MovePenTo(10, 30);
		v->DrawString("Frameloom");
		penAfter = v->PenLocation();
	};
	Add(view);
	Show();
	float width = 0;
	font_height height;
	Locked([&] {
		width = view->StringWidth("Frameloom");
		view->GetFontHeight(&height);
	});
	// The pen moves by the string's width, so drawing and measuring must agree on the same font
	// metrics.
	EXPECT_FLOAT_EQ(penAfter.x, 10 + width);
	// Some ink above the baseline inside the string's box, none far away from it.
	int ink = 0;
	int stray = 0;
	for (int y = 0; y < 50; y++) {
		for (int x = 0; x < 200; x++) {
			const bool dark = Pixel(x, y).red < 128;
			// Ascent and descent are both distances from the baseline at y = 30, one upwards and
			// one downwards. A pixel of slack on each side allows for smoothed edges, and faint
			// pixels with red at 128 or more do not count as ink.
			const bool inside = x >= 9 && x <= 11 + width && y >= 30 - height.ascent - 1
				&& y <= 30 + height.descent + 1;
			ink += dark && inside;
			stray += dark && !inside;
		}
	}
	EXPECT_GT(ink, 30);
	EXPECT_EQ(stray, 0);
}

TEST_F(ViewDrawing, ALockedWindowStillShowsWhatTheLockingThreadDraws)
{
	ProbeView* view = new ProbeView(BRect(0, 0, 49, 49), "progress");
	view->SetViewColor(kWhite);
	Add(view);
	Show();

	ASSERT_TRUE(fWindow->Lock());
	fScreen.Click(fWindow, BPoint(10, 10));
	// Another thread asks the window to catch up: it cannot while this thread holds the lock.
	status_t waited = B_OK;
	std::thread other([&] { waited = fScreen.WaitForIdle(fWindow, 200000); });
	// Joining before the check makes the other thread's write to the result visible here.
	other.join();
	EXPECT_EQ(waited, B_TIMED_OUT);
	view->SetHighColor(kRed);
	view->FillRect(BRect(0, 0, 9, 9));
	EXPECT_EQ(Pixel(5, 5), kRed);
	// The click was sent before the drawing, but stays queued while the lock is held; it arrives
	// only after Unlock().
	EXPECT_TRUE(view->Events("down").empty());
	fWindow->Unlock();

	Idle();
	EXPECT_EQ(view->Events("down"), std::vector<std::string>{"down 10,10"});
}

TEST_F(ViewDrawing, ARenderingThreadShowsEachFrameWhileItHoldsTheWindow)
{
	// The movie rendering's way: another thread holds the window throughout, draws each frame
	// into a bitmap through a view of its own, shows it scaled in the preview, and finally makes
	// the last frame the preview's view bitmap.
	ProbeView* preview = new ProbeView(BRect(10, 10, 89, 69), "bitmap view");
	Add(preview);
	Show();
	const rgb_color colors[] = {kRed, kGreen, kBlue};
	std::vector<rgb_color> shown;
	// A value of -1 remains if the thread never reaches its count, so an early exit cannot pass
	// for zero clicks.
	int clicksWhileRendering = -1;
	std::thread rendering([&] {
		// A fatal assertion in this lambda only ends the lambda. The check of the number of frames
		// after the join then stops the test before it indexes an empty vector.
		ASSERT_TRUE(fWindow->Lock());
		BBitmap frame(BRect(0, 0, 31, 23), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
		BView* drawing = new BView(frame.Bounds(), "bitmap view", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW);
		frame.AddChild(drawing);
		for (const rgb_color& color : colors) {
			BBitmap picture(BRect(0, 0, 63, 47), B_RGB32);
			uint32* bits = static_cast<uint32*>(picture.Bits());
			for (int32 i = 0; i < 64 * 48; i++)
				bits[i] = uint32(color.red) << 16 | uint32(color.green) << 8 | color.blue;
			frame.Lock();
			drawing->DrawBitmap(&picture, frame.Bounds());
			// Sync() waits until the drawing has reached the frame bitmap, which is read directly
			// afterwards to fill the preview.
			drawing->Sync();
			frame.Unlock();
			// The thread already holds this lock. Window locks nest, so the inner pair does not
			// let the window go, and the clicks keep waiting.
			fWindow->Lock();
			preview->DrawBitmap(&frame, preview->Bounds());
			fWindow->Unlock();
			shown.push_back(Pixel(50, 40));
			fScreen.Click(fWindow, BPoint(50, 40));
		}
		// This is read before the outer Unlock(), with three clicks already sent.
		clicksWhileRendering = int(preview->Events("down").size());
		frame.RemoveChild(drawing);
		delete drawing;
		// The frame is a local of this thread's function and is gone before the final pixel is
		// read, so the preview must keep its own copy.
		preview->SetViewBitmap(&frame, frame.Bounds(), preview->Bounds(), 0, 0);
		preview->Invalidate();
		fWindow->Unlock();
	});
	rendering.join();
	Idle();
	ASSERT_EQ(shown.size(), 3u);
	for (size_t i = 0; i < 3; i++)
		EXPECT_EQ(shown[i], colors[i]) << "frame " << i;
	EXPECT_EQ(clicksWhileRendering, 0) << "input waits while the window is held";
	EXPECT_EQ(preview->Events("down").size(), 3u);
	EXPECT_EQ(Pixel(50, 40), kBlue) << "the last frame stays as the preview's background";
}

TEST_F(ViewDrawing, ASnapshotIsWrittenAsAPNG)
{
	ProbeView* view = new ProbeView(BRect(10, 10, 59, 39), "red");
	view->SetViewColor(kRed);
	Add(view);
	Show();
	const std::string path = testing::TempDir() + "/view-drawing-snapshot.png";
	ASSERT_EQ(fScreen.WritePNG(fWindow, path.c_str()), B_OK);
	FILE* file = fopen(path.c_str(), "rb");
	ASSERT_NE(file, nullptr);
	unsigned char signature[8] = {};
	EXPECT_EQ(fread(signature, 1, 8, file), 8u);
	fclose(file);
	// These eight bytes are the signature that opens every PNG file.
	EXPECT_EQ(std::memcmp(signature, "\x89PNG\r\n\x1a\n", 8), 0);
	EXPECT_EQ(fScreen.WritePNG(fWindow, "/nonexistent-folder/x.png"), B_IO_ERROR);
	remove(path.c_str());
}

}  // namespace
