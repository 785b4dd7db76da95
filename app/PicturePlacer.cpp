/*
 * Places a picture in a movie frame. Draw() asks Source() which part of the picture to take and
 * Destination() where to put it; a placement changes at most one of the two from the whole
 * rectangle. Where the destination leaves some of the frame bare, bars or a blurred copy are drawn
 * first and the picture goes on top. Rectangles include their last pixel, so sizes are counted
 * with PixelsOf() and 1 is taken off again when a BRect is made.
 */
#include "PicturePlacer.h"

#include "RenderChoices.h"

#include <Bitmap.h>
#include <View.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The blurred copy is made this many times smaller than the frame, blurred there and scaled
// up: a wide blur for the cost of a small one.
const int32 kBlurReduction = 8;
const int32 kBlurRadius = 2;
const int32 kBlurPasses = 2;
// What the blurred copy keeps of its brightness, in 256ths.
const int32 kBlurBrightness = 120;
const rgb_color kBarColor = {0, 0, 0, 255};

// An extent of 319 covers 320 pixels. The minimum of 1 keeps an empty rectangle from causing a
// division by zero in the scales.
int32 PixelsOf(float extent)
{
	return std::max(int32(std::lround(extent)) + 1, 1);
}

// One pass of a box blur along rows (step 4) or columns (step bytesPerRow) of B_RGB32 pixels,
// the edges repeated.
void BoxBlur(uint8* bits, int32 count, int32 lines, int32 step, int32 lineStep)
{
	// The averages need the neighbours' old values, which writing back into the bitmap would
	// already have replaced.
	std::vector<uint8> line(size_t(count) * 4);
	const int32 taps = 2 * kBlurRadius + 1;
	for (int32 l = 0; l < lines; l++) {
		uint8* start = bits + size_t(l) * size_t(lineStep);
		for (int32 i = 0; i < count; i++) {
			for (int32 c = 0; c < 4; c++)
				line[size_t(i) * 4 + size_t(c)] = start[size_t(i) * size_t(step) + size_t(c)];
		}
		for (int32 i = 0; i < count; i++) {
			int32 sum[3] = {0, 0, 0};
			for (int32 k = -kBlurRadius; k <= kBlurRadius; k++) {
				// At i = 0 the five taps read pixels 0, 0, 0, 1 and 2, so the divisor is the same
				// at the edges as in the middle.
				const size_t at = size_t(std::clamp(i + k, int32(0), count - 1)) * 4;
				for (int32 c = 0; c < 3; c++)
					sum[c] += line[at + size_t(c)];
			}
			for (int32 c = 0; c < 3; c++)
				start[size_t(i) * size_t(step) + size_t(c)] = uint8(sum[c] / taps);
		}
	}
}

}  // namespace

PicturePlacer::PicturePlacer(int32 placement)
	:
	mPlacement(IsPlacement(placement) ? placement : kPlaceStretch)
{
}

BRect PicturePlacer::Source(BRect picture, BRect frame) const
{
	if (mPlacement != kPlaceFill)
		return picture;
	const double pictureWidth = PixelsOf(picture.Width());
	const double pictureHeight = PixelsOf(picture.Height());
	// The larger ratio makes the picture cover the frame both ways. A 640 x 240 picture for a 320
	// x 240 frame has ratios 0.5 and 1, so the scale is 1 and the part taken is 320 wide, from
	// column 160 to 479. The clamps keep rounding from reaching outside the picture or down to
	// nothing.
	const double scale = std::max(PixelsOf(frame.Width()) / pictureWidth,
		PixelsOf(frame.Height()) / pictureHeight);
	// The centre of the picture, of the frame's shape, in whole pixels.
	const int32 width = std::clamp(int32(std::lround(PixelsOf(frame.Width()) / scale)),
		int32(1), int32(pictureWidth));
	const int32 height = std::clamp(int32(std::lround(PixelsOf(frame.Height()) / scale)),
		int32(1), int32(pictureHeight));
	const float left = picture.left + float((int32(pictureWidth) - width) / 2);
	const float top = picture.top + float((int32(pictureHeight) - height) / 2);
	return BRect(left, top, left + width - 1, top + height - 1);
}

BRect PicturePlacer::Destination(BRect picture, BRect frame) const
{
	if (mPlacement != kPlaceFit && mPlacement != kPlaceBlur)
		return frame;
	const int32 frameWidth = PixelsOf(frame.Width());
	const int32 frameHeight = PixelsOf(frame.Height());
	const double pictureWidth = PixelsOf(picture.Width());
	const double pictureHeight = PixelsOf(picture.Height());
	// The smaller ratio keeps the whole picture inside the frame. A 640 x 240 picture in a 320 x
	// 240 frame is scaled by 0.5 to 320 x 120 and sits on rows 60 to 179.
	const double scale = std::min(frameWidth / pictureWidth, frameHeight / pictureHeight);
	const int32 width = std::clamp(int32(std::lround(pictureWidth * scale)), int32(1),
		frameWidth);
	const int32 height = std::clamp(int32(std::lround(pictureHeight * scale)), int32(1),
		frameHeight);
	const float left = frame.left + float((frameWidth - width) / 2);
	const float top = frame.top + float((frameHeight - height) / 2);
	return BRect(left, top, left + width - 1, top + height - 1);
}

bool PicturePlacer::DrawsOnce() const
{
	// Only the blurred placement can draw the picture twice, into the small copy and then over it;
	// bars are a plain fill.
	return mPlacement != kPlaceBlur;
}

void PicturePlacer::Draw(BView* view, const BBitmap* picture, BRect frame) const
{
	const BRect bounds = picture->Bounds();
	const BRect destination = Destination(bounds, frame);
	// A picture that ends up covering the frame hides whatever is behind it, so the background is
	// skipped.
	if (destination != frame) {
		if (mPlacement == kPlaceBlur) {
			DrawBlurredCopy(view, picture, frame);
		} else {
			view->SetHighColor(kBarColor);
			view->FillRect(frame);
		}
	}
	view->DrawBitmap(picture, Source(bounds, frame), destination);
}

// The picture stretched to the frame, blurred and darkened: drawn small, blurred there, and
// scaled up to the frame, which smooths it further.
void PicturePlacer::DrawBlurredCopy(BView* view, const BBitmap* picture, BRect frame) const
{
	// A 320 x 240 frame gives a 40 x 30 copy; a side under 8 pixels still gives 1.
	const int32 width = std::max(PixelsOf(frame.Width()) / kBlurReduction, int32(1));
	const int32 height = std::max(PixelsOf(frame.Height()) / kBlurReduction, int32(1));
	BBitmap small(BRect(0, 0, width - 1, height - 1), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
	// Without the small bitmap the frame gets plain bars, so the area around the picture is still
	// painted.
	if (!small.IsValid() || small.Bits() == NULL) {
		view->SetHighColor(kBarColor);
		view->FillRect(frame);
		return;
	}
	BView* drawing = new BView(small.Bounds(), "blurred copy", B_FOLLOW_NONE, B_WILL_DRAW);
	small.AddChild(drawing);
	small.Lock();
	drawing->DrawBitmap(picture, small.Bounds());
	// Waits until the drawing has reached the bitmap, since its bytes are read directly below.
	drawing->Sync();
	small.Unlock();
	// A child still attached belongs to the bitmap, so the view is taken out before it is deleted
	// here.
	small.RemoveChild(drawing);
	delete drawing;

	uint8* bits = static_cast<uint8*>(small.Bits());
	const int32 bytesPerRow = small.BytesPerRow();
	// Rows, then columns, with the two steps swapped. Two passes of radius 2 reach 4 small pixels
	// each way, about 32 in the frame.
	for (int32 pass = 0; pass < kBlurPasses; pass++) {
		BoxBlur(bits, width, height, 4, bytesPerRow);
		BoxBlur(bits, height, width, bytesPerRow, 4);
	}
	for (int32 y = 0; y < height; y++) {
		uint8* row = bits + size_t(y) * size_t(bytesPerRow);
		for (int32 x = 0; x < width * 4; x++) {
			// The fourth byte of each pixel is not a colour and stays as it is; a colour byte of
			// 255 becomes 119.
			if (x % 4 != 3)
				row[x] = uint8(row[x] * kBlurBrightness / 256);
		}
	}
	view->DrawBitmap(&small, frame);
}
