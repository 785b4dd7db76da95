// BButton: a push button. Pressing it shows it pressed while the button is held over it; releasing
// inside invokes it, releasing outside does nothing. Space or Enter on the focused button flashes
// it and invokes. The default button (MakeDefault) is drawn with a heavier frame.
#ifndef BUTTON_H
#define BUTTON_H

#include <Control.h>

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void SetLabel(const char* label) override;
	void SetEnabled(bool enabled) override;

	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const;

	status_t Invoke(BMessage* message = NULL) override;

private:
	bool fDefault = false;
};

#endif
