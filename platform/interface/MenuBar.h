// BMenuBar: a menu laid out in a row, as a view; each item opens its submenu below itself. A
// BMenuField holds a one-item menu bar whose item opens the field's pop-up.
#ifndef _BE_MENU_BAR_H
#define _BE_MENU_BAR_H

#include <Menu.h>

enum menu_bar_border {
	B_BORDER_FRAME,
	B_BORDER_CONTENTS,
	B_BORDER_EACH_ITEM,
};

class BMenuBar : public BMenu {
public:
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	virtual ~BMenuBar();

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

private:
	// Implementation state: the implementer's.
};

#endif
