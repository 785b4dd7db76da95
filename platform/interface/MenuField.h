// BMenuField: a label and, right of the divider, a field that shows a menu's label (with
// label-from-marked, the marked item's) and opens that menu as a pop-up when clicked, or with
// Space, Enter or the Down arrow when it has the focus. The field is a one-item BMenuBar
// (MenuBar()) whose item opens the menu (Menu()). The initial divider is half the frame's width
// (0 without a label); the field's box fills the frame from the divider to its right edge,
// and a label too long for it is cut short with an ellipsis.
//
// The pop-up opens in a window of its own and the field's window goes on working meanwhile;
// the item chosen is marked and invoked on the field's window's thread. A disabled field
// draws gray, takes no clicks or keys, and is skipped by keyboard navigation.
#ifndef MENU_FIELD_H
#define MENU_FIELD_H

#include <String.h>
#include <View.h>

class BMenu;
class BMenuBar;
class BMenuItem;
class MenuFieldBar;

class BMenuField : public BView {
public:
	// Takes ownership of menu.
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BMenuField();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float width, float height) override;

	// The menu the field opens (the menu bar's first submenu), or NULL.
	BMenu* Menu() const;
	BMenuBar* MenuBar() const;
	// The menu bar's item, whose label the field shows.
	BMenuItem* MenuItem() const;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	virtual void SetAlignment(alignment label);
	alignment Alignment() const;
	virtual void SetDivider(float position);
	float Divider() const;

private:
	void LayoutMenuBar();

	BString fLabel;
	bool fHasLabel = false;
	float fDivider = 0;
	alignment fAlignment = B_ALIGN_LEFT;
	bool fEnabled = true;
	bool fFixedSize = true;
	// The navigation flags the field was made with, given back when it is enabled.
	uint32 fNavigationFlags = 0;
	MenuFieldBar* fMenuBar = nullptr;
};

#endif
