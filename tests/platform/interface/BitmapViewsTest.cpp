// Bitmaps that accept views: the views draw into the bitmap's own memory.
#include <Bitmap.h>
#include <View.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads a pixel straight from the bitmap's memory as 0xRRGGBB, dropping the top byte so that alpha
// does not affect comparisons. x and y count from the first pixel in memory, not from the bitmap's
// bounds, which matters when those do not start at the origin.
uint32 PixelAt(const BBitmap& bitmap, int32 x, int32 y)
{
	const uint8* row = static_cast<const uint8*>(bitmap.Bits())
		+ size_t(y) * size_t(bitmap.BytesPerRow());
	uint32 pixel;
	std::memcpy(&pixel, row + size_t(x) * 4, 4);
	return pixel & 0x00ffffff;
}

TEST(BitmapViews, AViewDrawsIntoTheBitsAndSyncsThem)
{
	BBitmap frame(BRect(0, 0, 31, 23), B_RGB32, true);
	ASSERT_TRUE(frame.IsValid());
	BView* view = new BView(frame.Bounds(), "bitmap view", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	frame.AddChild(view);
	EXPECT_EQ(frame.CountChildren(), 1);
	EXPECT_EQ(frame.ChildAt(0), view);
	EXPECT_EQ(frame.FindView("bitmap view"), view);
	// The view is attached to a bitmap, so it has a parent surface but no window.
	EXPECT_EQ(view->Window(), nullptr);

	ASSERT_TRUE(frame.Lock());
	view->SetHighColor(255, 0, 0);
	view->FillRect(BRect(0, 0, 15, 23));
	view->SetHighColor(0, 0, 255);
	view->StrokeLine(BPoint(16, 5), BPoint(31, 5));
	// Sync completes the drawing before the pixels are read from memory below.
	view->Sync();
	frame.Unlock();

	EXPECT_EQ(PixelAt(frame, 0, 0), 0xff0000u);
	EXPECT_EQ(PixelAt(frame, 15, 23), 0xff0000u);
	EXPECT_EQ(PixelAt(frame, 16, 0), 0u);
	EXPECT_EQ(PixelAt(frame, 16, 5), 0x0000ffu);
	EXPECT_EQ(PixelAt(frame, 31, 5), 0x0000ffu);
	EXPECT_EQ(PixelAt(frame, 31, 6), 0u);

	// Removing the view hands it back to the caller, who must then delete it.
	EXPECT_TRUE(frame.RemoveChild(view));
	EXPECT_EQ(frame.CountChildren(), 0);
	delete view;
}

TEST(BitmapViews, APictureIsStretchedOverTheWholeFrame)
{
	// The rendering loop's path: a picture of another size and aspect, drawn into the frame.
	BBitmap picture(BRect(0, 0, 99, 9), B_RGB32);
	uint32* bits = static_cast<uint32*>(picture.Bits());
	// Each row is 100 pixels of four bytes with no padding, so one running index reaches every
	// pixel. Columns 0 to 49 are green, the rest white.
	for (int32 i = 0; i < 100 * 10; i++)
		bits[i] = (i % 100) < 50 ? 0x0000ff00 : 0x00ffffff;
	BBitmap frame(BRect(0, 0, 39, 29), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
	BView* view = new BView(frame.Bounds(), "bitmap view", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW);
	frame.AddChild(view);
	frame.Lock();
	// The 100 by 10 picture becomes 40 by 30, so the colour change at column 50 lands at column
	// 20. The pixels checked at 10 and 30 lie well clear of any blending there.
	view->DrawBitmap(&picture, frame.Bounds());
	view->Sync();
	frame.Unlock();
	EXPECT_EQ(PixelAt(frame, 0, 0), 0x00ff00u);
	EXPECT_EQ(PixelAt(frame, 10, 29), 0x00ff00u);
	EXPECT_EQ(PixelAt(frame, 39, 0), 0xffffffu);
	EXPECT_EQ(PixelAt(frame, 30, 29), 0xffffffu);
	// The bitmap deletes the view still attached to it.
}

TEST(BitmapViews, ViewsOffsetInsideTheBitmapAreClippedToIt)
{
	BBitmap frame(BRect(10, 10, 29, 29), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
	// The view's frame is in the bitmap's coordinates and reaches past its edge at 29. Only 20 to
	// 29 is visible, which is 10 to 19 in memory.
	BView* view = new BView(BRect(20, 20, 39, 39), "corner", B_FOLLOW_NONE, B_WILL_DRAW);
	frame.AddChild(view);
	frame.Lock();
	view->SetHighColor(255, 255, 255);
	// The fill is far larger than the view on all sides, so a black pixel at (9, 9) shows that the
	// view's own frame clips it too.
	view->FillRect(BRect(-100, -100, 100, 100));
	frame.Unlock();
	EXPECT_EQ(PixelAt(frame, 9, 9), 0u);
	EXPECT_EQ(PixelAt(frame, 10, 10), 0xffffffu);
	EXPECT_EQ(PixelAt(frame, 19, 19), 0xffffffu);
	EXPECT_EQ(frame.FindView(BPoint(25, 25)), view);
	EXPECT_EQ(frame.FindView(BPoint(15, 15)), nullptr);
}

TEST(BitmapViews, BitmapsWithoutViewSupportRefuseViews)
{
	BBitmap plain(BRect(0, 0, 9, 9), B_RGB32);
	// The view can live on the stack because the bitmap refuses it and so never comes to own it.
	BView view(BRect(0, 0, 9, 9), "refused", B_FOLLOW_NONE, B_WILL_DRAW);
	plain.AddChild(&view);
	EXPECT_EQ(plain.CountChildren(), 0);
	plain.AddChild(nullptr);
	EXPECT_FALSE(plain.RemoveChild(&view));
	// Drawing with nowhere to draw does nothing.
	view.FillRect(BRect(0, 0, 9, 9));
}

}  // namespace
