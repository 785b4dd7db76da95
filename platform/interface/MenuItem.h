// BMenuItem: one entry of a menu: a label, a message sent when the item is chosen, an optional
// keyboard shortcut, a mark, or a submenu that opens from it. Choosing an item (Invoke) sends a
// copy of its message with "when", "source" and "index" (the item's index in its menu) added to
// its target: the one set (BMenu::SetTargetForItems sets it for every item), else the window of
// the view that opened the menu.
#ifndef MENU_ITEM_H
#define MENU_ITEM_H

#include <Invoker.h>
#include <Rect.h>
#include <String.h>

class BMenu;

class BMenuItem : public BInvoker {
public:
	// Takes ownership of message.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// An item that opens submenu, which it owns; the label is the submenu's name.
	BMenuItem(BMenu* submenu, BMessage* message = NULL);
	// Deletes the submenu. The item must not be in a menu any more.
	virtual ~BMenuItem();

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	// False also when the menu it is in is disabled.
	bool IsEnabled() const;
	// In a radio-mode menu, marking an item unmarks the others.
	virtual void SetMarked(bool marked);
	bool IsMarked() const;
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = NULL) const;

	BMenu* Submenu() const;
	// The menu the item is in, or NULL.
	BMenu* Menu() const;
	// Where the item is in its menu's view (invalid when the menu has not laid it out).
	BRect Frame() const;

	// Sends the message (the item's own when NULL) as the header above says; in a radio-mode
	// menu the item is marked first. B_BAD_VALUE without any message.
	status_t Invoke(BMessage* message = NULL) override;

private:
	friend class BMenu;

	BString fLabel;
	BMenu* fSubmenu = nullptr;
	BMenu* fMenu = nullptr;
	BRect fFrame;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	bool fEnabled = true;
	bool fMarked = false;
};

class BSeparatorItem : public BMenuItem {
public:
	BSeparatorItem();
	virtual ~BSeparatorItem();
	void SetEnabled(bool enabled) override;
};

#endif
