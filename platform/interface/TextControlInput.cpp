/*
 * Turns the one-line text view into the field of a control: the input hooks first ask the control
 * whether it is enabled, then let BTextView do the work. Edits, Enter and focus changes are
 * reported back to the control, after the text or focus has changed.
 */
#include "TextControlInput.h"

#include <TextControl.h>

#include <new>
#include <string>

namespace {

// Room between the field's edges and its text.
constexpr float kTextInset = 2;

}  // namespace

// BTextView wants the text rect in the field's own coordinates, hence the move to the origin.
TextControlInput::TextControlInput(BRect frame, BTextControl* control)
	:
	BTextView(frame, "_input_", TextRectFor(frame.OffsetToCopy(B_ORIGIN)),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW | B_FRAME_EVENTS),
	fControl(control)
{
}

BRect TextControlInput::TextRectFor(BRect bounds)
{
	return BRect(bounds.left + kTextInset, bounds.top, bounds.right - kTextInset, bounds.bottom);
}

void TextControlInput::MouseDown(BPoint where)
{
	if (!fControl->IsEnabled())
		return;
	BTextView::MouseDown(where);
}

void TextControlInput::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fControl->IsEnabled())
		return;
	if (numBytes == 1 && bytes[0] == B_ENTER) {
		fControl->FieldEntered();
		return;
	}
	BTextView::KeyDown(bytes, numBytes);
}

void TextControlInput::MakeFocus(bool focus)
{
	// Only taking the focus is refused; a disabled field can still give it up.
	if (focus && !fControl->IsEnabled())
		return;
	BTextView::MakeFocus(focus);
	// Reports the focus the window really granted, not the one asked for.
	fControl->FieldFocusChanged(IsFocus());
}

void TextControlInput::FrameResized(float width, float height)
{
	SetTextRect(TextRectFor(BRect(0, 0, width, height)));
	BTextView::FrameResized(width, height);
}

void TextControlInput::InsertText(const char* text, int32 length, int32 offset,
	const text_run_array* runs)
{
	// One line: what would break it becomes a space.
	try {
		std::string line(text, size_t(length));
		for (char& c : line) {
			if (c == '\n' || c == '\r')
				c = ' ';
		}
		// Bytes are swapped one for one, so length still holds.
		BTextView::InsertText(line.data(), length, offset, runs);
	} catch (const std::bad_alloc&) {
		return;
	}
	fControl->FieldChanged();
}

void TextControlInput::DeleteText(int32 fromOffset, int32 toOffset)
{
	BTextView::DeleteText(fromOffset, toOffset);
	fControl->FieldChanged();
}
