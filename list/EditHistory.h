// EditHistory: what Undo and Redo bring back in the picture list. Every change to the list is
// bracketed by Begin() and End(); a change that left the list as it was is not recorded. The
// states are whole snapshots (texts and selection), so that undoing puts back exactly the list
// the user saw, whatever the change was. The oldest steps are forgotten past a number of steps
// or of bytes.
#ifndef EDIT_HISTORY_H
#define EDIT_HISTORY_H

#include "ListSnapshot.h"

#include <deque>
#include <vector>

class EditHistory {
public:
	EditHistory();

	// Before a change to list.
	status_t Begin(const BListView& list);
	// After it: the state Begin() saw becomes the step to undo, and nothing is left to redo,
	// unless the list is as it was.
	void End(const BListView& list);

	bool CanUndo() const;
	bool CanRedo() const;
	// Puts list back one step (or forward again); B_ERROR when there is no such step.
	status_t Undo(BListView& list);
	status_t Redo(BListView& list);
	// Forgets every step.
	void Clear();

private:
	status_t Step(BListView& list, std::deque<ListSnapshot>& from, std::deque<ListSnapshot>& to);
	void Trim();

	std::deque<ListSnapshot> mUndo;
	std::deque<ListSnapshot> mRedo;
	ListSnapshot mPending;
	bool mBegun;
};

#endif
