// DDListView: the picture list. A multiple-selection list of paths, one BStringItem each, that
// takes drops of picture files, of text files listing paths and of dragged text, reorders its
// selection by dragging and deletes it with the Delete key. It can be switched off while a movie
// is rendered: then drops and reorders are left to the base list view.
#ifndef DD_LIST_VIEW_H
#define DD_LIST_VIEW_H

#include <ListView.h>

class BList;

// A reorder drag of the list's own selection, dropped back on the list.
const uint32 MSG_DRAG_SORT = 'DRSO';

class DDListView : public BListView {
public:
	DDListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
		uint32 flags);
	virtual ~DDListView();

	virtual void MessageReceived(BMessage* msg);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual bool InitiateDrag(BPoint point, int32 index, bool wasSelected);

	// Only stored: nothing is redrawn and the selection stays.
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	// Every non-empty line of the length bytes at text becomes an entry, inserted at index,
	// index + 1, ...; index ends just past the last one inserted. Never reads past length.
	void InsertText(const char* text, int64 length, int32& index);

private:
	void DropFilesOrText(BMessage* msg);
	void MoveSelection(BMessage* msg);
	// The selected entries, in index order, into list.
	void CollectSelection(BList& list) const;
	// Where a drop at point (view coordinates) inserts: before or after the entry under it, or
	// at the end / the start when none is.
	int32 DropIndex(BPoint point) const;

	bool mEnabled;
};

#endif
