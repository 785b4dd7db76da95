/*
 * Draws a push button and turns mouse and key input into invocations. The value inherited from
 * BControl doubles as the pressed look, 1 for pressed and 0 for not, and a change of it asks for a
 * redraw. A press starts tracking, motion and release act only while tracking lasts, and the
 * release ends it before invoking.
 */
#include <Button.h>

#include "Look.h"

#include <OS.h>
#include <Window.h>

#include <cmath>

namespace {

// How long a button shows pressed when the keyboard pushes it.
constexpr bigtime_t kFlashTime = 50000;

}  // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::Draw(BRect)
{
	uint32 flags = LookFlags();
	if (Value() != 0)
		flags |= Look::kPressed;
	if (fDefault)
		flags |= Look::kDefault;
	const BRect face = Look::Button(this, Bounds(), flags);
	const char* label = Label();
	if (label == nullptr)
		return;
	const float width = StringWidth(label);
	// A BRect's Width() is one less than its pixels, hence the 1: a face from 0 to 79 and a label
	// 31 wide give (80 - 31) / 2 = 24.5, so the text starts at 24.
	const float left = std::floor(face.left + (face.Width() + 1 - width) / 2);
	const float baseline = Look::CenteredBaseline(this, face);
	Look::Label(this, label, BPoint(left, baseline), flags);
	if ((flags & Look::kFocused) != 0)
		Look::FocusLine(this, left, left + std::ceil(width) - 1, baseline + 3);
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS);
	SetValue(1);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? 1 : 0);
}

void BButton::MouseUp(BPoint where)
{
	// Disabling the button in mid-press clears tracking, so the release that follows invokes
	// nothing.
	if (!IsTracking())
		return;
	SetTracking(false);
	// Reset first, so the message that Invoke() sends carries be:value 0.
	SetValue(0);
	if (Bounds().Contains(where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled())
		return;
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		// Shown pressed for a moment, as if clicked.
		SetValue(1);
		// This thread sleeps next, so the pressed look must be drawn now.
		Window()->UpdateIfNeeded();
		snooze(kFlashTime);
		SetValue(0);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BButton::SetEnabled(bool enabled)
{
	// Disabling cancels a press.
	if (!enabled)
		SetValue(0);
	BControl::SetEnabled(enabled);
}

void BButton::MakeDefault(bool isDefault)
{
	if (isDefault == fDefault)
		return;
	fDefault = isDefault;
	if (Window() != nullptr)
		Invalidate();
}

bool BButton::IsDefault() const
{
	return fDefault;
}

status_t BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
