// BListItem: one entry of a BListView, which owns it while it is in the list. An item knows its
// height and width (Update() sets them from the list's font), whether it is selected and enabled,
// and draws itself into its frame of the list.
#ifndef LIST_ITEM_H
#define LIST_ITEM_H

#include <Rect.h>

class BFont;
class BView;
class ListItemStore;

class BListItem {
public:
	BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	BListItem(const BListItem&) = delete;
	BListItem& operator=(const BListItem&) = delete;

	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	bool IsSelected() const { return fSelected; }
	void Select() { fSelected = true; }
	void Deselect() { fSelected = false; }
	virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
	bool IsEnabled() const { return fEnabled; }
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }
	uint32 OutlineLevel() const { return fOutlineLevel; }
	void SetOutlineLevel(uint32 level) { fOutlineLevel = level; }
	bool IsExpanded() const { return fExpanded; }
	void SetExpanded(bool expanded) { fExpanded = expanded; }

	// Draws the item into frame of owner (the list). complete: the background must be drawn
	// too, not only what differs from the list's own background.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Sets the item's size for the list's font: called when the item is added to a list and
	// when the list's font changes. The base class takes the height of a line of font and the
	// owner's width.
	virtual void Update(BView* owner, const BFont* font);

private:
	// Where the list that holds the item keeps it (-1: in no list).
	friend class ListItemStore;
	int32 fSlot = -1;

	float fWidth = 0;
	float fHeight = 0;
	uint32 fOutlineLevel;
	bool fSelected = false;
	bool fEnabled = true;
	bool fExpanded;
};

#include <StringItem.h>

#endif
