// PicturePlacer: draws a picture into a frame as one placement (RenderChoices.h) has it: the
// frame's rectangle is covered whole by every placement, with the picture's own pixels where it
// lies and black bars or a blurred copy where it does not.
#ifndef PICTURE_PLACER_H
#define PICTURE_PLACER_H

#include <Rect.h>

class BBitmap;
class BView;

class PicturePlacer {
public:
	explicit PicturePlacer(int32 placement);

	// The part of a picture of `picture`'s bounds that is drawn, and where in `frame` it goes
	// (whole pixels, inclusive edges as BRect has them).
	BRect Source(BRect picture, BRect frame) const;
	BRect Destination(BRect picture, BRect frame) const;

	// Whether Draw() is one drawing of the picture, its Source() into its Destination() (every
	// placement but the blurred copy's, which draws it twice).
	bool DrawsOnce() const;

	// Draws picture into frame of view (a view attached to a bitmap, locked by the caller).
	void Draw(BView* view, const BBitmap* picture, BRect frame) const;

private:
	void DrawBlurredCopy(BView* view, const BBitmap* picture, BRect frame) const;

	int32 mPlacement;
};

#endif
