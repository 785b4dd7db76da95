// BScrollBar: scrolls its target view. Its value is the target's scroll position along its
// direction; its range is what the content can scroll (0 to the content's size less the visible
// size), its proportion the visible part of the whole (0 to 1), which sizes the thumb. Dragging
// the thumb, the arrows (a small step, repeated while held), a click on the track (a big step)
// and the mouse wheel over the bar or its target change it; the target scrolls with it, and a
// target that scrolls itself moves the bar.
#ifndef _BE_SCROLL_BAR_H
#define _BE_SCROLL_BAR_H

#include <View.h>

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

	// Hook: the value changed (by the user or the program).
	virtual void ValueChanged(float newValue);

private:
	// Implementation state: the implementer's.
};

#endif
