// BSlider: a value in a range, set by dragging a thumb along a bar, clicking the bar, or the arrow
// keys (Left/Down lower, Right/Up raise by the key increment; Home and End go to the limits).
// Above the bar its label (and the value's text, when a subclass gives one); below it the limit
// labels, at the ends. Hash marks below, above or on both sides of the bar. The value always
// stays inside the range; the message is sent when the user lets go of the thumb (or presses a
// key), the modification message while the thumb is dragged.
#ifndef SLIDER_H
#define SLIDER_H

#include <Control.h>
#include <String.h>

enum hash_mark_location {
	B_HASH_MARKS_NONE = 0,
	B_HASH_MARKS_TOP = 1,
	B_HASH_MARKS_LEFT = 1,
	B_HASH_MARKS_BOTTOM = 2,
	B_HASH_MARKS_RIGHT = 2,
	B_HASH_MARKS_BOTH = 3,
};

enum thumb_style {
	B_BLOCK_THUMB,
	B_TRIANGLE_THUMB,
};

class BSlider : public BControl {
public:
	BSlider(BRect frame, const char* name, const char* label, BMessage* message, int32 minValue,
		int32 maxValue, thumb_style thumbType = B_BLOCK_THUMB,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	virtual ~BSlider();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;

	// Clamped to the range.
	void SetValue(int32 value) override;
	virtual void SetLimits(int32 minimum, int32 maximum);
	void GetLimits(int32* minimum, int32* maximum) const;

	// NULL for none.
	virtual void SetLimitLabels(const char* minLabel, const char* maxLabel);
	const char* MinLimitLabel() const;
	const char* MaxLimitLabel() const;

	virtual void SetHashMarks(hash_mark_location where);
	hash_mark_location HashMarks() const;
	virtual void SetHashMarkCount(int32 count);
	int32 HashMarkCount() const;
	virtual void SetStyle(thumb_style style);
	thumb_style Style() const;
	virtual void SetKeyIncrementValue(int32 increment);
	int32 KeyIncrementValue() const;
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;
	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	virtual void UseFillColor(bool useFill, const rgb_color* color = NULL);
	bool FillColor(rgb_color* color) const;

	// 0 to 1 along the bar.
	virtual void SetPosition(float position);
	float Position() const;
	// The value the thumb would take with its centre at point.
	virtual int32 ValueForPoint(BPoint point) const;

	// The parts, in the view's coordinates: the bar, the area of the hash marks, the thumb.
	virtual BRect BarFrame() const;
	virtual BRect HashMarksFrame() const;
	virtual BRect ThumbFrame() const;

private:
	// The line of the label, and the top of the limit labels' line.
	float TextHeight() const;
	// The thumb's size for its style.
	float ThumbWidth() const;
	float ThumbHeight() const;
	// Sets the value from a user's action: redraws, and sends the modification message when it
	// changed.
	void SetValueFromUser(int32 value);

	int32 fMin;
	int32 fMax;
	thumb_style fStyle;
	BString fMinLabel;
	BString fMaxLabel;
	bool fHasMinLabel = false;
	bool fHasMaxLabel = false;
	hash_mark_location fHashMarks = B_HASH_MARKS_NONE;
	int32 fHashMarkCount = 0;
	int32 fKeyIncrement = 1;
	BMessage* fModificationMessage = nullptr;
	rgb_color fBarColor;
	rgb_color fFillColor;
	bool fUseFill = false;
	// Where the pointer held the thumb, from its centre, while it is dragged.
	float fGrabOffset = 0;
	int32 fValueAtPress = 0;
};

#endif
