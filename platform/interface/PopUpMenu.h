// BPopUpMenu: a menu that opens in a window of its own over everything (on X11 an
// override-redirect pop-up), placed as BeOS places it: the marked item over the point it opens
// at, moved to stay on the screen; when the items do not fit the screen's height the menu scrolls
// so that every item can be reached. Up, Down, Home, End, Enter and Escape work in it; a click on
// an item chooses it (marks it in radio mode and invokes it), a click elsewhere closes the menu.
#ifndef _BE_POP_UP_MENU_H
#define _BE_POP_UP_MENU_H

#include <Menu.h>

class BPopUpMenu : public BMenu {
public:
	BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	virtual ~BPopUpMenu();

	// Opens the menu at where (screen coordinates) and returns at once (async) or when it
	// closes: the item chosen, or NULL. deliversMessage: the chosen item is also invoked.
	// Called from a window's thread, the synchronous form keeps that window drawing.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
		bool async = false);
	// Whether a menu opened asynchronously deletes itself when it closes.
	void SetAsyncAutoDestruct(bool on);
	bool AsyncAutoDestruct() const;

private:
	// Implementation state: the implementer's.
};

#endif
