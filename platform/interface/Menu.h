// BMenu: a list of menu items, drawn and tracked as a view: in a column (a pop-up's window) or a
// row (a menu bar). It owns its items. In radio mode one item at most is marked, and marking an
// item (by the user or the program) unmarks the others. With label-from-marked, the item that
// opens this menu as a submenu shows the label of the marked item (the menu's name when none is
// marked).
//
// A menu shown as a pop-up is a view of the pop-up's window, and its thread's, until it closes;
// a menu deleted while it is shown (its field rebuilt, say) closes its pop-up first.
#ifndef MENU_H
#define MENU_H

#include <Messenger.h>
#include <String.h>
#include <View.h>

#include <functional>
#include <vector>

class BMenuItem;
struct MenuPlacement;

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

	// The size the items need, laid out (as Width() and Height() of a rect that fits them).
	void GetPreferredSize(float* width, float* height);

protected:
	// A menu that is a view of its own in a window (a menu bar).
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout);

	// The item under where (view coordinates), or -1.
	int32 ItemIndexAt(BPoint where);
	// Whether the item at index can be chosen: enabled, and not a separator.
	bool IsSelectable(int32 index) const;
	// Lays the items out now if they changed; the height of one line of items.
	void LayoutItems();
	float ItemHeight();

	// Shows the menu in a pop-up window, placed so that anchor (a point of the menu's own
	// coordinates) lies over where (screen). pointer is where the mouse is on the screen, or
	// NULL when the keyboard opened the menu (the marked item is then selected); opener is
	// the window items without a target report to. done is called, on the pop-up's thread or
	// on the thread that deletes the menu, once with the index of the item chosen (-1 for
	// none) after the menu has left the pop-up; gone when the menu is being deleted.
	// B_BUSY when the menu is shown already, B_NO_MEMORY.
	status_t ShowPopUp(BPoint anchor, BPoint where, const BPoint* pointer, BMessenger opener,
		std::function<void(int32 chosen, bool gone)> done);
	// Shows the menu as a context menu: its corner at the pointer (where, screen), kept on the
	// screen, with no item highlighted until the pointer moves onto one or Down or Up is
	// pressed. Otherwise as ShowPopUp().
	status_t ShowContextMenu(BPoint where, BMessenger opener,
		std::function<void(int32 chosen, bool gone)> done);
	// The point of the menu that lies over an opening point: the text origin (left end of the
	// baseline) of the marked item, or of the first when none is marked.
	BPoint MarkedItemTextOrigin();
	// The narrowest the menu is laid out, for a menu that must cover what it opens from.
	void SetMinimumWidth(float width);
	// Draws one item as it is now (highlighted, marked, enabled).

	void DrawItem(int32 index);

private:
	friend class BMenuItem;
	friend class BMenuBar;
	friend class MenuFieldBar;
	friend class MenuWindow;

	// An item's label, size or state changed; relayout tells that its size may have.
	void ItemChanged(BMenuItem* item, bool relayout);
	// With label-from-marked, the superitem shows the marked item's label or the menu's name.
	void UpdateSuperitemLabel();
	// Where items without a target of their own report to.
	BMessenger OpenerWindow() const;

	BRect ContentRect();
	float ItemWidth(BMenuItem* item);
	BString ShortcutText(BMenuItem* item) const;

	// Opens the pop-up window as placement says; ShowPopUp() and ShowContextMenu().
	status_t OpenPopUp(const MenuPlacement& placement, const BPoint* pointer,
		bool highlightUnder, BMessenger opener, std::function<void(int32 chosen, bool gone)> done);
	// Tracking while shown in a pop-up window (MenuWindow). highlightUnder: the item under the
	// pointer starts highlighted.
	void BeginTracking(int32 underPointer, const BPoint* pointer, bool highlightUnder);
	void Highlight(int32 index);
	void MoveHighlight(int32 from, int32 step);
	void Close(int32 chosen);
	// The menu's pop-up window, taken from it (another thread may close it at the same time).
	BMessenger TakeShownIn();

	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem = nullptr;
	menu_layout fLayout;
	bool fEnabled = true;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;

	bool fLayoutValid = false;
	float fContentWidth = 0;
	float fContentHeight = 0;
	float fMinimumWidth = 0;
	float fLineHeight = 0;

	int32 fHighlighted = -1;
	int32 fItemAtOpen = -1;
	// Where the pointer was last seen (screen coordinates), once it is known: a pop-up that
	// appears under a pointer at rest hears of it, and that is no move.
	BPoint fLastPointer;
	bool fPointerKnown = false;
	bool fPressedInside = false;
	bool fMovedAway = false;
	BMessenger fOpener;
	// The pop-up window showing the menu; under a lock of the kit's.
	BMessenger fShownIn;
};

#endif
