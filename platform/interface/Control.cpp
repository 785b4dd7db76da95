/*
 * Holds the label, value, enabled state and press tracking that controls share, and asks for a
 * redraw when what is shown changes, once there is a window. A key press goes from KeyDown()
 * through SetValue() to Invoke(), so the message carries the new value. Drawing code in subclasses
 * starts from LookFlags().
 */
#include <Control.h>

#include "Look.h"

#include <Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
	  fNavigationFlags(flags & (B_NAVIGABLE | B_NAVIGABLE_JUMP))
{
	// No subclass part exists yet, so this runs BControl's own SetLabel().
	SetLabel(label);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	if (!Messenger().IsValid())
		SetTarget(Window());
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEnabled)
		return;
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		SetValue(Value() != 0 ? 0 : 1);
		Invoke();
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::MakeFocus(bool focus)
{
	if (focus && !fEnabled)
		return;
	// Also called by the window when the focus has already moved on: the mark goes either way.
	BView::MakeFocus(focus);
	if (Window() != nullptr)
		Invalidate();
}

void BControl::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus())
		Invalidate();
}

void BControl::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel.SetTo(label != nullptr ? label : "");
	if (Window() != nullptr)
		Invalidate();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	if (Window() != nullptr)
		Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (enabled) {
		SetFlags(Flags() | fNavigationFlags);
	} else {
		// fEnabled is already false here: MakeFocus() refuses to give focus to a disabled control,
		// but still lets it be taken away.
		if (IsFocus())
			MakeFocus(false);
		SetFlags(Flags() & ~uint32(B_NAVIGABLE | B_NAVIGABLE_JUMP));
		fTracking = false;
	}
	if (Window() != nullptr)
		Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	BMessage* source = message != nullptr ? message : Message();
	if (source == nullptr)
		return B_BAD_VALUE;
	BMessage copy(*source);
	// AddInt32() appends to a name, so a message that already holds be:value would end up with
	// two. Working on a copy leaves the caller's message as it was.
	copy.RemoveName("be:value");
	if (status_t status = copy.AddInt32("be:value", fValue); status != B_OK)
		return status;
	return BInvoker::Invoke(&copy);
}

uint32 BControl::LookFlags() const
{
	uint32 flags = 0;
	if (!fEnabled)
		flags |= Look::kDisabled;
	if (IsFocusMarked())
		flags |= Look::kFocused;
	return flags;
}

bool BControl::IsFocusMarked() const
{
	return fEnabled && IsFocus();
}
