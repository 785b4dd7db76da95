// BTextControl: a label and a one-line text field (a BTextView child) to the right of the
// divider. The initial divider is half the frame's width. The field takes the keyboard focus
// (Tab reaches it when the control was made B_NAVIGABLE: the control keeps the flag for its
// field, and focusing the control focuses the field with all its text selected); the focused
// field's frame shows the blue navigation mark. The control sends its message (when it has one)
// when the user changed the text and then presses Enter or the field loses the focus, and the
// modification message at the first change after each of those; SetText() does not count as a
// change. Line breaks typed, pasted or dropped into the field become spaces. Disabled, the text
// is read-only and gray, the label lighter, and the field gives up the focus and takes no input.
//
// The label is drawn from the control's left edge in the control's font; a label too wide for
// the room before the divider (less a 2-pixel gap) is drawn in a smaller size of that font, down
// to 9 pixels, and cut short with an ellipsis if even that is too wide. GetFont() gives the font
// the label is drawn in.
#ifndef TEXT_CONTROL_H
#define TEXT_CONTROL_H

#include <Control.h>

#include <memory>

class BTextView;
class TextControlInput;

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
	// The label's font; the field keeps its own (TextView()->SetFontAndColor()).
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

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
	friend class TextControlInput;

	// Where the field's frame (its bevel and border) is, in the control's coordinates.
	BRect FieldFrame() const;
	void LayoutField();
	// The label's font: the one set, or a smaller size of it that fits before the divider.
	void FitLabel();

	// From the field.
	void FieldChanged();
	void FieldEntered();
	void FieldFocusChanged(bool focused);

	TextControlInput* fText = nullptr;
	float fDivider = 0;
	alignment fLabelAlignment = B_ALIGN_LEFT;
	alignment fTextAlignment = B_ALIGN_LEFT;
	std::unique_ptr<BMessage> fModificationMessage;
	// The font set for the label, before any fitting.
	BFont fLabelFont;
	// The user changed the text since the last message; SetText() is running.
	bool fChanged = false;
	bool fSettingText = false;
	// Whether the field had the focus when it last said.
	bool fFieldFocused = false;
};

#endif
