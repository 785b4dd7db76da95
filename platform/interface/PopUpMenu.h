// BPopUpMenu: a menu that opens in a window of its own over everything (on X11 an
// override-redirect pop-up). In a menu field it is placed as BeOS places it: the marked item over
// the field's label, moved to stay on the screen. Go() opens it as a context menu: its corner at
// the point given, on the screen, nothing highlighted. When the items do not fit the screen's
// height the menu scrolls so that every item can be reached. Up, Down (the first press highlights
// the first item that can be chosen), Home, End, Enter and Escape work in it; a click on an item
// chooses it (marks it in radio mode and invokes it), a click elsewhere closes the menu.
#ifndef POP_UP_MENU_H
#define POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	// Opens the menu with its top-left corner at where (screen coordinates: the pointer), or
	// to its left or above it where the screen ends, no item highlighted, and returns at once
	// (async: NULL) or when it closes: the item chosen, or NULL. The chosen item is marked in
	// radio mode; deliversMessage: it is also invoked (asynchronously, on the pop-up's
	// thread). An empty menu opens only with openAnyway. Called from a window's thread, the
	// synchronous form lets go of that window's lock while it waits, so that other threads can
	// draw into the window (its own messages wait until Go() returns); a field or bar opens
	// its menu asynchronously and gets the choice as a message instead.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
	// Whether a menu opened asynchronously deletes itself when it closes.
	void SetAsyncAutoDestruct(bool on);
	bool AsyncAutoDestruct() const;

private:
	bool fAutoDestruct = false;
};

#endif
