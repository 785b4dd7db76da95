// BMenu: a list of menu items, drawn and tracked as a view: in a column (a pop-up's window) or a
// row (a menu bar). It owns its items. In radio mode one item at most is marked, and marking an
// item (by the user or the program) unmarks the others. With label-from-marked, the item that
// opens this menu as a submenu shows the label of the marked item (the menu's name when none is
// marked).
#ifndef _BE_MENU_H
#define _BE_MENU_H

#include <Messenger.h>
#include <View.h>

#include <vector>

class BMenuItem;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN = 1,
	B_ITEMS_IN_MATRIX = 2,
};

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// Deletes the items.
	virtual ~BMenu();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	// Takes ownership; at the end or at index. False (ownership kept by the caller) for NULL,
	// an item already in a menu, or an index out of range.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// Adds an item that opens submenu (the item owns it).
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	// Give ownership back: the item removed, or NULL when index is out of range.
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	// Removes the item that opens submenu, and deletes the item but not submenu.
	bool RemoveItem(BMenu* submenu);
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const;
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	// Every item's target; B_BAD_VALUE or the messenger's status when it cannot be set.
	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const;
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const;
	menu_layout Layout() const;

	// The item that opens this menu, and the menu that item is in (NULL for a top menu).
	BMenuItem* Superitem() const;
	BMenu* Supermenu() const;

	// The size the items need, laid out.
	void GetPreferredSize(float* width, float* height);

private:
	friend class BMenuItem;
	// Implementation state: the implementer's.
};

#endif
