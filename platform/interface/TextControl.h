// BTextControl: a label and a one-line text field (a BTextView child) to the right of the
// divider. The initial divider is half the frame's width. The field takes the keyboard focus
// (Tab reaches it when the control was made B_NAVIGABLE); the control sends its message when the
// text was changed and the user presses Enter or the field loses the focus, and the modification
// message at the first change after each of those. Disabled, the text is read-only and gray and
// the label lighter.
#ifndef _BE_TEXT_CONTROL_H
#define _BE_TEXT_CONTROL_H

#include <Control.h>

class BTextView;

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float width, float height) override;
	void SetEnabled(bool enabled) override;
	void SetLabel(const char* label) override;

	virtual void SetText(const char* text);
	const char* Text() const;
	BTextView* TextView() const;

	// The x (in the control's coordinates) where the field begins.
	virtual void SetDivider(float position);
	float Divider() const;
	virtual void SetAlignment(alignment forLabel, alignment forText);
	void GetAlignment(alignment* forLabel, alignment* forText) const;
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;

private:
	// Implementation state: the implementer's.
};

#endif
