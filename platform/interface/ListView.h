// BListView: a scrolling list of BListItems, which it owns while they are in it. Single or
// multiple selection: a click selects an item (and deselects the others), Shift-click adds the
// range from the last one clicked, Command-click toggles one (multiple selection only). Pressing
// on an item that is already selected keeps the selection until the button is released, so that
// a drag can take every selected item along; released without a drag, the click selects that
// item alone. A click below the last item deselects all.
//
// Up, Down, Home, End, Page Up and Page Down move the selection (with Shift, in a multiple
// selection list, they select the range from the last item clicked); the list scrolls to keep
// the item moved to in sight. A double-click on an item, or Enter with something selected,
// invokes the list: its invocation message, with "when", "source" and "index" (every selected
// index, in order) added, goes to the target (the window when none was set before the list came
// to the window). Pressing on an item and moving the pointer 4 pixels or more with the button
// held calls InitiateDrag() once; a drag the list starts itself (DragMessage()) may drop back on
// it.
//
// Items are one after another from the top: item i's frame runs from its top to top + Height()
// (inclusive), so it is Height() + 1 pixels high, across the view's width. Items added to the
// list are measured with the list's font (Update()) at once, in a window or not. The list keeps
// its scroll bars' range, proportion and steps to its content (its items' total height and the
// widest item), whenever items come and go and when it is resized.
//
// Only the items that meet the update are drawn, the row under a point is found by a binary
// search over the items' running tops, and the usual edits (adding a block of items at one place,
// removing the selected items one after another, IndexOf(item)) cost O(1) each, so lists of
// 100,000 items stay quick.
#ifndef LIST_VIEW_H
#define LIST_VIEW_H

#include <Invoker.h>
#include <ListItem.h>
#include <ListItemStore.h>
#include <View.h>

#include <map>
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
	// caller) for NULL, an index out of range, or an item that is in a list already.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	// Gives ownership back (the item keeps its selected state): false / NULL when not in the
	// list or out of range.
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
	// Redraws the item's frame.
	void InvalidateItem(int32 index);

	virtual void SetListType(list_view_type type);
	list_view_type ListType() const;
	// extend keeps the current selection (multiple selection only; a single selection list
	// selects from alone).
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
	// The selection message, when set, is sent the same way after every SelectionChanged().
	status_t Invoke(BMessage* message = NULL) override;

	// Scroll the least that brings the first selected item, or the item at index, into sight.
	void ScrollToSelection();
	void ScrollTo(int32 index);
	using BView::ScrollTo;

	// Hooks: the selection changed (by the user or the program, a selected item's removal
	// included); a drag starts from index, pressed at point (the view's coordinates), which was
	// selected before the press or not. Returning true says the drag was taken; the base class
	// takes none.
	virtual void SelectionChanged();
	virtual bool InitiateDrag(BPoint point, int32 index, bool wasSelected);

private:
	// The top of item index (index == CountItems(): just below the last), from the running tops,
	// which are brought up to date as far as needed.
	float TopOf(int32 index) const;
	void UpdateTops(int32 through) const;
	// After items from index on changed place or size.
	void ItemsChangedFrom(int32 index);
	// Redraws from the top of item index to the bottom of the view.
	void InvalidateFrom(int32 index);
	void FixupScrollBars();
	// Measures the item with the list's font and counts its size in.
	void Measure(BListItem* item);
	void CountIn(const BListItem* item);
	void CountOut(const BListItem* item);

	// Selection: each changes one item and redraws its frame; true when it changed.
	bool SelectItem(int32 index, bool select);
	// Deselects every item outside from..to (-1, -1: all); true when one changed.
	bool DeselectOutside(int32 from, int32 to);
	void NotifySelectionChanged();
	// Moves the keyboard's place to index, selecting it (or, with extend, the range from the
	// anchor), and brings it into sight.
	void MoveSelectionTo(int32 index, bool extend);
	// Follows an item that moved from one index to another (to -1: removed) in the indexes the
	// list keeps.
	void FollowMove(int32 from, int32 to);
	void FollowInsert(int32 index);
	void EndPress();

	ListItemStore fItems;
	list_view_type fListType;
	BMessage* fSelectionMessage = nullptr;

	// fTops[i] is item i's top for i < fTopsValid; later entries are stale.
	mutable std::vector<float> fTops;
	mutable int32 fTopsValid = 0;
	// The items' heights (each Height() + 1) added up, and how many items have each width.
	mutable float fTotalHeight = 0;
	std::map<float, int32> fWidths;

	// The item a Shift-click or Shift-arrow range starts from, and the one the keys move from.
	int32 fAnchor = -1;
	int32 fCursor = -1;
	// The item of the last click, for double-clicks.
	int32 fLastClicked = -1;

	// The press being followed: on which item, where, whether the item was selected before,
	// whether the click's selection waits for the release, whether the drag hook was called.
	struct Press {
		int32 index = -1;
		BPoint where;
		bool wasSelected = false;
		bool deferred = false;
		bool dragTried = false;
	};
	Press fPress;

	// The last answer of CurrentSelection(), so that asking for 0, 1, 2, ... scans the list once.
	mutable int32 fSelectionOrdinal = -1;
	mutable int32 fSelectionIndex = -1;
};

#endif
