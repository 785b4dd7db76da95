/*
 * Joins a label drawn by the control itself with a child view that holds the text. The divider
 * splits the width between them: FieldFrame() and LayoutField() place the field to its right,
 * FitLabel() picks a font size for the room to its left. The field reports edits, Enter and focus
 * changes through the three Field...() methods, and fChanged, which they share, decides when a
 * message goes out.
 */
#include <TextControl.h>

#include "Look.h"
#include "TextControlInput.h"

#include <String.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// Between the label's end and the field's frame.
constexpr float kLabelGap = 2;
// The smallest size a label is shrunk to, and the step it shrinks by.
constexpr float kSmallestLabelSize = 9;
constexpr float kLabelSizeStep = 0.5f;
// The field's bevel and border, around the text view.
constexpr float kFieldBorder = 2;

}  // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, flags),
	fDivider(frame.Width() / 2)
{
	GetFont(&fLabelFont);
	// FieldFrame() reads fDivider, and FitLabel() below reads fLabelFont, so both are set before
	// this point. As a child view the field is deleted along with the control.
	fText = new TextControlInput(FieldFrame().InsetByCopy(kFieldBorder, kFieldBorder), this);
	AddChild(fText);
	SetText(initialText);
	FitLabel();
}

BTextControl::~BTextControl() = default;

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	fText->SetViewColor(Look::FieldBackground(LookFlags()));
	fText->SetLowColor(fText->ViewColor());
}

BRect BTextControl::FieldFrame() const
{
	const BRect bounds = Bounds();
	return BRect(std::floor(fDivider), bounds.top, bounds.right, bounds.bottom);
}

void BTextControl::LayoutField()
{
	const BRect frame = FieldFrame().InsetByCopy(kFieldBorder, kFieldBorder);
	fText->MoveTo(frame.LeftTop());
	fText->ResizeTo(std::max(frame.Width(), 0.0f), std::max(frame.Height(), 0.0f));
	// The text rectangle is taken from the field's bounds, so this has to follow the resize.
	fText->SetTextRect(TextControlInput::TextRectFor(fText->Bounds().OffsetToCopy(B_ORIGIN)));
	if (Window() != nullptr)
		Invalidate();
}

// Each fitting starts again from fLabelFont, so a label that was shrunk grows back when the
// divider moves right. With the divider at 100 the room is 98, and a 12-pixel font is tried at
// 11.5, 11 and so on down to 9. The result is set through BView::SetFont(), because this class's
// SetFont() would store it as the label's font and call FitLabel() again.
void BTextControl::FitLabel()
{
	BFont font(fLabelFont);
	const char* label = Label();
	if (label != nullptr) {
		const float room = std::floor(fDivider) - kLabelGap;
		float size = font.Size();
		while (size > kSmallestLabelSize && font.StringWidth(label) > room) {
			size = std::max(kSmallestLabelSize, size - kLabelSizeStep);
			font.SetSize(size);
		}
	}
	BView::SetFont(&font);
	if (Window() != nullptr)
		Invalidate();
}

void BTextControl::Draw(BRect)
{
	const uint32 disabled = LookFlags() & Look::kDisabled;
	if (const char* label = Label()) {
		const float room = std::floor(fDivider) - kLabelGap;
		BString text(label);
		if (StringWidth(label) > room) {
			BFont font;
			GetFont(&font);
			font.TruncateString(&text, B_TRUNCATE_END, std::max(room, 0.0f));
		}
		// With a room of 98 and a text 60 wide, right alignment starts at 38 and centring at 19.
		const float width = StringWidth(text.String());
		float x = 0;
		if (fLabelAlignment == B_ALIGN_RIGHT)
			x = room - width;
		else if (fLabelAlignment == B_ALIGN_CENTER)
			x = std::floor((room - width) / 2);
		Look::Label(this, text.String(), BPoint(std::max(x, 0.0f),
			Look::CenteredBaseline(this, Bounds())), disabled);
	}
	const bool focused = IsEnabled() && fFieldFocused;
	Look::TextField(this, FieldFrame(), disabled | (focused ? uint32(Look::kFocused) : 0));
}

void BTextControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	// On the field's border it is a click in the field; on the label it focuses the field.
	if (FieldFrame().Contains(where)) {
		fText->MouseDown(fText->ConvertFromParent(where));
		return;
	}
	MakeFocus(true);
}

void BTextControl::MakeFocus(bool focus)
{
	if (focus) {
		if (!IsEnabled())
			return;
		fText->MakeFocus(true);
		fText->SelectAll();
		return;
	}
	if (fText->IsFocus())
		fText->MakeFocus(false);
	else if (IsFocus())
		BView::MakeFocus(false);
}

void BTextControl::FrameResized(float width, float height)
{
	BControl::FrameResized(width, height);
	Invalidate();
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	// The focus is given up first, while the control still counts as enabled. The colours come
	// after BControl::SetEnabled(), since they depend on the new state.
	if (!enabled && fText->IsFocus())
		fText->MakeFocus(false);
	BControl::SetEnabled(enabled);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	fText->SetViewColor(Look::FieldBackground(LookFlags()));
	fText->SetLowColor(fText->ViewColor());
	fText->Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
	FitLabel();
}

void BTextControl::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	BView::SetFont(font, mask);
	GetFont(&fLabelFont);
	FitLabel();
}

void BTextControl::SetText(const char* text)
{
	// Makes FieldChanged() ignore the edit that this call causes, so that only the user's changes
	// count.
	fSettingText = true;
	fText->SetText(text);
	fSettingText = false;
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

BTextView* BTextControl::TextView() const
{
	return fText;
}

void BTextControl::SetDivider(float position)
{
	fDivider = position;
	LayoutField();
	FitLabel();
}

float BTextControl::Divider() const
{
	return fDivider;
}

void BTextControl::SetAlignment(alignment forLabel, alignment forText)
{
	fLabelAlignment = forLabel;
	fTextAlignment = forText;
	fText->SetAlignment(forText);
	if (Window() != nullptr)
		Invalidate();
}

void BTextControl::GetAlignment(alignment* forLabel, alignment* forText) const
{
	if (forLabel != nullptr)
		*forLabel = fLabelAlignment;
	if (forText != nullptr)
		*forText = fTextAlignment;
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	fModificationMessage.reset(message);
}

BMessage* BTextControl::ModificationMessage() const
{
	return fModificationMessage.get();
}

// Typing "abc" sends one modification message, at the "a"; the next can come only after Enter or a
// loss of focus has cleared fChanged.
void BTextControl::FieldChanged()
{
	if (fSettingText || fChanged)
		return;
	fChanged = true;
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage.get());
}

void BTextControl::FieldEntered()
{
	// The flag is cleared before Invoke(), so a focus change that follows from the message does
	// not send it a second time. Enter without a change sends nothing but still selects the text.
	if (fChanged) {
		fChanged = false;
		Invoke();
	}
	fText->SelectAll();
}

void BTextControl::FieldFocusChanged(bool focused)
{
	if (focused == fFieldFocused)
		return;
	fFieldFocused = focused;
	Invalidate(FieldFrame());
	if (!focused && fChanged) {
		fChanged = false;
		Invoke();
	}
}
