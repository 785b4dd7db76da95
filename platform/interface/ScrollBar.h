// BScrollBar: scrolls its target view. Its value is the target's scroll position along its
// direction; its range is what the content can scroll (0 to the content's size less the visible
// size), its proportion the visible part of the whole (0 to 1), which sizes the thumb. Dragging
// the thumb, the arrows (a small step, repeated while held: after 300 ms, then every 50 ms), a
// click on the track (a big step towards the pointer, repeated while held until the thumb reaches
// it) and the mouse wheel over the bar or its target (three small steps a notch) change it; the
// target scrolls with it, and a target that scrolls itself moves the bar.
//
// The parts, along the bar: an arrow button at each end (as long as the bar is wide), the track
// between them, and in it the thumb, as long as the proportion of the track (12 pixels at least).
// With nothing to scroll (an empty range) the track is flat and the thumb is not shown.
#ifndef SCROLL_BAR_H
#define SCROLL_BAR_H

#include <View.h>

#include <memory>

class RepeatTicker;

constexpr float B_V_SCROLL_BAR_WIDTH = 14;
constexpr float B_H_SCROLL_BAR_HEIGHT = 14;

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	// Lets go of the target.
	virtual ~BScrollBar();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;

	// Kept within the range; scrolls the target.
	void SetValue(float value);
	float Value() const;
	void SetProportion(float proportion);
	float Proportion() const;
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	BView* Target() const;
	orientation Orientation() const;

	// Hook: the value changed (by the user or the program). The base class scrolls the target
	// to it.
	virtual void ValueChanged(float newValue);

private:
	enum Part {
		kNoPart,
		kDecrementArrow,
		kIncrementArrow,
		kTrackBefore,
		kTrackAfter,
		kThumb,
	};

	// The parts, in the bar's coordinates (invalid when the part is not there): the one
	// geometry that drawing, hit-testing and invalidating use.
	BRect ArrowFrame(bool increment) const;
	BRect TrackFrame() const;
	BRect ThumbFrame() const;
	Part PartAt(BPoint where) const;
	// Along the bar's direction.
	float Along(BPoint point) const { return fOrientation == B_VERTICAL ? point.y : point.x; }
	// One step of the part held (an arrow or the track); false when the track's paging has
	// reached the pointer.
	bool Step(Part part);
	void StartRepeat();
	void StopPress();
	// Redraws where the thumb was (before) and is now, when it moved or changed size.
	void InvalidateThumb(BRect before);

	BView* fTarget = nullptr;
	orientation fOrientation;
	float fValue = 0;
	float fMin = 0;
	float fMax = 0;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;

	// The press being followed: which part, where the thumb was grabbed (its distance from the
	// thumb's start), the pointer's last position along the bar, and a number that tells this
	// press's repeat messages from an earlier one's.
	Part fPressed = kNoPart;
	float fGrab = 0;
	float fPointer = 0;
	int32 fPressSerial = 0;
	std::unique_ptr<RepeatTicker> fRepeat;
};

#endif
