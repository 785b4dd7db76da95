// MenuWindow: the window a pop-up menu is shown in, internal to the interface kit. It is a
// pop-up on the screen (B_POP_UP_MENU_WINDOW_LOOK), so it gets every click and key while it is
// shown; the menu view fills it, with a scroll arrow above and below when the menu is taller
// than the screen. A click outside it closes it (on the release, so that the pop-up holds the
// pointer for the whole click); the menu closes it when an item is chosen or Escape is pressed.
//
// The menu stays its owner's: the window takes it out again before it quits (or when the menu
// is deleted first), then reports the item chosen to the callback it was given.
#ifndef MENU_WINDOW_H
#define MENU_WINDOW_H

#include <Window.h>

#include <functional>

#include "MenuPlacement.h"

class BMenu;
class MenuScroller;

class MenuWindow : public BWindow {
public:
	// Shows menu as placement says (the window starts hidden: Show() it); done is called once,
	// with the index of the item chosen or -1, and gone when the menu is being deleted.
	MenuWindow(BMenu* menu, const MenuPlacement& placement,
		std::function<void(int32 chosen, bool gone)> done);

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	// Quitting closes the menu without a choice.
	void Quit() override;

	// With the lock held: takes the menu out, reports chosen and quits.
	void Close(int32 chosen);
	// With the lock held, from the thread deleting the menu.
	void MenuDeleted();
	bool ShowsMenu(const BMenu* menu) const { return menu != nullptr && fMenu == menu; }

	// Scrolling a menu taller than the screen: to content y at the top of the part shown, by
	// dy, or just enough to show frame (the menu's coordinates); kept in range.
	void ScrollMenuTo(float y);
	void ScrollMenuBy(float dy);
	void ScrollToShow(BRect frame);
	// Whether the menu can scroll further up (towards its first item) or down.
	bool CanScroll(bool up) const;

	// The height of each scroll arrow.
	static float ArrowHeight() { return 14; }

private:
	void TakeMenu(int32 chosen, bool gone);

	BMenu* fMenu;
	MenuScroller* fUp = nullptr;
	MenuScroller* fDown = nullptr;
	float fContentHeight = 0;
	bool fPressedOutside = false;
	std::function<void(int32 chosen, bool gone)> fDone;
};

#endif
