// BControl: a view that the user acts on to set a value or to give a command, and that reports
// through its invoker: Invoke() sends a copy of its message, with "when", "source" and "be:value"
// (the value, int32) added, to its target (the window when none was set before the control was
// attached).
//
// A disabled control draws disabled, takes no mouse or key input and is skipped by keyboard
// navigation (it keeps B_NAVIGABLE in the flags it was made with, and gets it back when it is
// enabled). The focused control of a navigable kind shows the blue navigation mark. Space and
// Enter act on the focused control: the base class toggles the value between 0 and 1 and invokes.
#ifndef CONTROL_H
#define CONTROL_H

#include <Invoker.h>
#include <String.h>
#include <View.h>

class BControl : public BView, public BInvoker {
public:
	// label may be NULL; takes ownership of message (which may be NULL).
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	void AttachedToWindow() override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;

	virtual void SetLabel(const char* label);
	// NULL when there is none.
	const char* Label() const { return fHasLabel ? fLabel.String() : nullptr; }

	// Redraws when the value changes.
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	status_t Invoke(BMessage* message = NULL) override;

protected:
	// Sets the value without redrawing, for controls that draw the change themselves.
	void SetValueNoUpdate(int32 value) { fValue = value; }
	// A mouse press that the control follows until the button is released.
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool tracking) { fTracking = tracking; }
	// Look flags (Look::kDisabled, Look::kFocused) for the control's state.
	uint32 LookFlags() const;
	// Whether the navigation mark is shown: the control is enabled and has the focus.
	bool IsFocusMarked() const;

private:
	BString fLabel;
	bool fHasLabel = false;
	int32 fValue = 0;
	bool fEnabled = true;
	bool fTracking = false;
	// The navigation flags the control was made with, given back when it is enabled.
	uint32 fNavigationFlags = 0;
};

#endif
