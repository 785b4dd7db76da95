// ListSnapshot: the entries of a picture list at one moment, their texts in order and which of
// them were selected, kept compactly (one block of text) so that a list of 100,000 paths costs a
// few megabytes. It puts a list back as it was, the selection with it.
#ifndef LIST_SNAPSHOT_H
#define LIST_SNAPSHOT_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class BListView;

class ListSnapshot {
public:
	ListSnapshot();

	// Takes the texts of list's entries (an entry that is not a BStringItem counts as an empty
	// text) and their selection. B_NO_MEMORY leaves the snapshot empty.
	status_t Take(const BListView& list);
	// Whether list holds exactly these entries, in this order, with this selection.
	bool Matches(const BListView& list) const;
	// Replaces every entry of list with new BStringItems of these texts, selected as they were.
	status_t Restore(BListView& list) const;

	int32 CountEntries() const;
	// The bytes the snapshot holds, for keeping a history within bounds.
	size_t Bytes() const;

private:
	std::string mTexts;
	std::vector<size_t> mEnds;
	std::vector<bool> mSelected;
};

#endif
