// DDListView: the picture list. A multiple-selection list of paths, one BStringItem each, that
// takes drops of picture files, of text files listing paths and of dragged text, reorders its
// selection by dragging and deletes it with the Delete key. It can be switched off while a movie
// is rendered: then drops and reorders are left to the base list view.
//
// Its context menu (the secondary mouse button, or Shift-F10 or the Menu key while it has the
// focus) sorts it by name or by the date the pictures were taken, reverses it, selects every
// entry, removes the selected ones, and undoes and redoes every change made to it (drops,
// reorders, deletions, sorts, reversals), the selection coming back with the entries; Ctrl-A,
// Ctrl-Z and Shift-Ctrl-Z do the same on the list. While the list is switched off the menu does
// not open and its commands and keys are ignored, so nothing but Delete changes the list then.
#ifndef DD_LIST_VIEW_H
#define DD_LIST_VIEW_H

#include <ListView.h>

#include <string>
#include <vector>

class BList;
class DateSorter;
class EditHistory;

// A reorder drag of the list's own selection, dropped back on the list.
const uint32 MSG_DRAG_SORT = 'DRSO';

// The commands of the list's context menu, sent to the list.
const uint32 MSG_SORT_BY_NAME = 'SRTN';
const uint32 MSG_SORT_BY_DATE = 'SRTD';
const uint32 MSG_REVERSE_ORDER = 'RVRS';
const uint32 MSG_REMOVE_SELECTED = 'RMSL';
const uint32 MSG_REDO = 'REDO';

class DDListView : public BListView {
public:
	DDListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
		uint32 flags);
	virtual ~DDListView();

	virtual void MessageReceived(BMessage* msg);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual bool InitiateDrag(BPoint point, int32 index, bool wasSelected);

	// Only stored: nothing is redrawn and the selection stays.
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	// Every non-empty line of the length bytes at text becomes an entry, inserted at index,
	// index + 1, ...; index ends just past the last one inserted. Never reads past length.
	void InsertText(const char* text, int64 length, int32& index);

	// The context menu's state: whether there is a step to undo or redo, and whether a sort by
	// date is still reading the pictures' times.
	bool CanUndo() const;
	bool CanRedo() const;
	bool IsSortingByDate() const;

private:
	void ShowContextMenu(BPoint where);
	// Runs the command of a context-menu item or key; false for any other code.
	bool DoCommand(uint32 what);
	void RemoveSelection();
	void SortByName();
	void StartSortByDate();
	void FinishSortByDate();
	void Reverse();
	// Puts the entries in a new order: order[i] is the present index of the i-th.
	void SetOrder(const std::vector<int32>& order);

	void DropFilesOrText(BMessage* msg);
	void MoveSelection(BMessage* msg);
	// The selected entries, in index order, into list.
	void CollectSelection(BList& list) const;
	// Where a drop at point (view coordinates) inserts: before or after the entry under it, or
	// at the end / the start when none is.
	int32 DropIndex(BPoint point) const;

	bool mEnabled;
	EditHistory* mHistory;
	DateSorter* mDateSorter;
	// A sort by date whose times are read: the paths read and the order they give, kept while
	// the list is switched off.
	std::vector<std::string> mDatePaths;
	std::vector<int32> mDateOrder;
	bool mDatesWaiting;
};

#endif
