// MenuFieldBar: the one-item menu bar of a BMenuField, internal to the interface kit. It draws
// as the field's box, showing its item's label (the marked item's, with label-from-marked),
// and opens the item's menu as a pop-up with the marked item's label over its own.
#ifndef MENU_FIELD_BAR_H
#define MENU_FIELD_BAR_H

#include <MenuBar.h>

class MenuFieldBar : public BMenuBar {
public:
	explicit MenuFieldBar(BRect frame);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	// Opens the field's menu: by the mouse, at pointer (screen coordinates), or by the keyboard
	// (the marked item selected).
	void Open(const BPoint* pointer);

	// Where the label is drawn: the left end of its baseline.
	BPoint TextOrigin();

private:
	bool IsFocusMarked() const;
};

#endif
