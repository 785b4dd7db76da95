// TextControlInput: the field of a BTextControl. A BTextView that tells its control when the
// user changes the text, presses Enter, or the field gains or loses the focus, and that takes
// no input while its control is disabled. Internal to the interface kit.
#ifndef TEXT_CONTROL_INPUT_H
#define TEXT_CONTROL_INPUT_H

#include <TextView.h>

class BTextControl;

class TextControlInput : public BTextView {
public:
	// frame in the control's coordinates.
	TextControlInput(BRect frame, BTextControl* control);

	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float width, float height) override;

	// The text rect for a field of these bounds.
	static BRect TextRectFor(BRect bounds);

protected:
	void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs) override;
	void DeleteText(int32 fromOffset, int32 toOffset) override;

private:
	BTextControl* fControl;
};

#endif
