// BMenuBar: a menu laid out in a row, as a view; each item opens its submenu below itself. A
// BMenuField holds a one-item menu bar whose item opens the field's pop-up.
#ifndef MENU_BAR_H
#define MENU_BAR_H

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
	void MessageReceived(BMessage* message) override;

	virtual void SetBorder(menu_bar_border border);
	menu_bar_border Border() const;

protected:
	// Opens the submenu of the item at index as a pop-up (BMenu::ShowPopUp() says how it is
	// placed); the item chosen in it is marked and invoked on this bar's thread, from a
	// message, so the bar's window goes on working while the pop-up is open.
	void OpenSubmenu(int32 index, BPoint anchor, BPoint where, const BPoint* pointer);
	// Whether a submenu opened from here is showing.
	bool IsSubmenuOpen() const { return fOpenMenu != nullptr; }

private:
	menu_bar_border fBorder = B_BORDER_FRAME;
	bool fResizeToFit;
	// The submenu open now, the index of its item, and which opening it is.
	BMenu* fOpenMenu = nullptr;
	int32 fOpenIndex = -1;
	int32 fOpenSerial = 0;
};

#endif
