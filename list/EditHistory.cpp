/*
 * Keeps two stacks of list states, newest at the back, and moves states between them. Begin() and
 * End() bracket a change and share one pending snapshot; undo and redo run the same routine with
 * the stacks swapped. Adding a state is followed by trimming.
 */
#include "EditHistory.h"

#include <utility>

namespace {

// How much the history keeps at most: steps, and bytes of snapshots (about 25 states of a list
// of 100,000 paths).
const size_t kMaxSteps = 100;
const size_t kMaxBytes = 256 * 1024 * 1024;

}  // namespace

EditHistory::EditHistory()
	: mBegun(false)
{
}

status_t EditHistory::Begin(const BListView& list)
{
	const status_t status = mPending.Take(list);
	mBegun = status == B_OK;
	return status;
}

void EditHistory::End(const BListView& list)
{
	if (!mBegun)
		return;
	mBegun = false;
	if (mPending.Matches(list))
		return;
	try {
		mUndo.push_back(std::move(mPending));
	} catch (const std::bad_alloc&) {
		return;
	}
	// A moved-from snapshot has unspecified contents, so a fresh one takes its place.
	mPending = ListSnapshot();
	mRedo.clear();
	Trim();
}

bool EditHistory::CanUndo() const
{
	return !mUndo.empty();
}

bool EditHistory::CanRedo() const
{
	return !mRedo.empty();
}

status_t EditHistory::Undo(BListView& list)
{
	return Step(list, mUndo, mRedo);
}

status_t EditHistory::Redo(BListView& list)
{
	return Step(list, mRedo, mUndo);
}

void EditHistory::Clear()
{
	mUndo.clear();
	mRedo.clear();
}

status_t EditHistory::Step(BListView& list, std::deque<ListSnapshot>& from,
	std::deque<ListSnapshot>& to)
{
	if (from.empty())
		return B_ERROR;
	ListSnapshot now;
	status_t status = now.Take(list);
	if (status != B_OK)
		return status;
	try {
		// The present state is stored before the list is touched: a failure up to here leaves list
		// and source stack unchanged.
		to.push_back(std::move(now));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	status = from.back().Restore(list);
	from.pop_back();
	Trim();
	return status;
}

void EditHistory::Trim()
{
	size_t bytes = 0;
	for (const ListSnapshot& state : mUndo)
		bytes += state.Bytes();
	for (const ListSnapshot& state : mRedo)
		bytes += state.Bytes();
	// Both stacks count towards the bytes, but only undo steps are dropped, oldest first.
	while (!mUndo.empty() && (mUndo.size() > kMaxSteps || bytes > kMaxBytes)) {
		bytes -= mUndo.front().Bytes();
		mUndo.pop_front();
	}
}
