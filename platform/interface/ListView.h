// BListView: a scrolling list of BListItems, which it owns while they are in it. Single or
// multiple selection: a click selects an item (and deselects the others), Shift-click selects
// the range from the last one selected, Command-click toggles one (multiple selection only).
// Up, Down, Home, End, Page Up and Page Down move the selection; the list scrolls to keep the
// selected item in sight. A double-click on an item, or Enter, invokes the list: its invocation
// message, with "when", "source" and "index" added, goes to the target (the window when none was
// set). Pressing on an item and moving the pointer a few pixels with the button held calls
// InitiateDrag(); a drag the list starts itself (DragMessage()) may drop back on it.
//
// Only the items that meet the update are drawn, and the row under a point is found by a binary
// search over the items' running tops, so lists of any length stay quick.
#ifndef _BE_LIST_VIEW_H
#define _BE_LIST_VIEW_H

#include <Invoker.h>
#include <ListItem.h>
#include <View.h>

#include <vector>

enum list_view_type {
	B_SINGLE_SELECTION_LIST,
	B_MULTIPLE_SELECTION_LIST,
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	// Deletes the items it still holds.
	virtual ~BListView();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void MakeFocus(bool focus = true) override;
	void FrameResized(float width, float height) override;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

	// Takes ownership; at the end or at index (0 to CountItems()). False (ownership kept by the
	// caller) for NULL or an index out of range.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	// Gives ownership back: false / NULL when not in the list or out of range.
	virtual bool RemoveItem(BListItem* item);
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItems(int32 index, int32 count);
	// Deletes nothing: the items are the caller's again.
	virtual void MakeEmpty();
	// The item at from leaves it and ends at to, the items between shifting by one.
	bool MoveItem(int32 from, int32 to);
	bool SwapItems(int32 a, int32 b);

	BListItem* ItemAt(int32 index) const;
	BListItem* FirstItem() const;
	BListItem* LastItem() const;
	int32 IndexOf(BListItem* item) const;
	// The item under point (the view's coordinates), or -1.
	int32 IndexOf(BPoint point) const;
	int32 CountItems() const;
	bool IsEmpty() const;
	bool HasItem(BListItem* item) const;
	// The item's rect in the view (invalid for an index out of range).
	BRect ItemFrame(int32 index) const;
	void InvalidateItem(int32 index);

	virtual void SetListType(list_view_type type);
	list_view_type ListType() const;
	// extend keeps the current selection (multiple selection only).
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	void DeselectExcept(int32 exceptFrom, int32 exceptTo);
	bool IsItemSelected(int32 index) const;
	// The i-th selected index in index order, negative past the last.
	int32 CurrentSelection(int32 i = 0) const;

	virtual void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const;
	uint32 SelectionCommand() const;
	virtual void SetInvocationMessage(BMessage* message);
	BMessage* InvocationMessage() const;
	uint32 InvocationCommand() const;
	// Sends message (NULL: the invocation message) with "index" (the selected indexes) added.
	status_t Invoke(BMessage* message = NULL) override;

	void ScrollToSelection();
	void ScrollTo(int32 index);
	using BView::ScrollTo;

	// Hooks: the selection changed; a drag starts from index (which was selected before the
	// press or not). Returning true says the drag was taken.
	virtual void SelectionChanged();
	virtual bool InitiateDrag(BPoint point, int32 index, bool wasSelected);

private:
	// Implementation state: the implementer's.
};

#endif
