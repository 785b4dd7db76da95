// BListView: the selection, the mouse and the keys, invocation and the start of drags.
#include <ListView.h>

#include <ScrollView.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

// How far the pointer moves, with the button held on an item, before a drag starts.
constexpr float kDragDistance = 4;

}  // namespace

// #pragma mark - selection

bool BListView::SelectItem(int32 index, bool select)
{
	// The store's null for an index it does not hold and an item already in the wanted state both
	// count as no change, so callers can OR the results and notify once.
	BListItem* item = fItems.At(index);
	if (item == nullptr || item->IsSelected() == select)
		return false;
	if (select)
		item->Select();
	else
		item->Deselect();
	// The remembered answer of CurrentSelection() counts the selected items before it, so a change
	// makes it stale: with 2, 5 and 9 selected, 5 is number 1, but number 0 once 2 is deselected.
	fSelectionOrdinal = -1;
	InvalidateItem(index);
	return true;
}

bool BListView::DeselectOutside(int32 from, int32 to)
{
	bool changed = false;
	const int32 count = fItems.Count();
	for (int32 i = 0; i < count; i++) {
		// From -1 to -1 covers no real index, so that pair deselects the whole list.
		if ((i < from || i > to) && fItems.At(i)->IsSelected())
			changed |= SelectItem(i, false);
	}
	return changed;
}

void BListView::NotifySelectionChanged()
{
	// The hook runs before the message is sent, and Invoke() gathers the indexes afterwards, so a
	// selection changed in the hook is what the message reports.
	SelectionChanged();
	if (fSelectionMessage != nullptr)
		Invoke(fSelectionMessage);
}

void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	bool changed = false;
	// The item itself is left out of the deselection; selecting the item that is already the sole
	// selection thus changes nothing and sends no notification.
	if (!extend || fListType == B_SINGLE_SELECTION_LIST)
		changed = DeselectOutside(index, index);
	changed |= SelectItem(index, true);
	// Set before the notification, so that a hook which selects something else has the last word
	// on both places.
	fAnchor = fCursor = index;
	if (changed)
		NotifySelectionChanged();
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	// With 10 items, -3 to 12 becomes 0 to 9. A range wholly outside, or an empty list, ends up
	// with from above to and leaves everything as it was.
	from = std::max<int32>(from, 0);
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return;
	if (fListType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	bool changed = false;
	if (!extend)
		changed = DeselectOutside(from, to);
	for (int32 i = from; i <= to; i++)
		changed |= SelectItem(i, true);
	// The range's low end becomes the anchor whatever direction was meant; MouseDown() and
	// MoveSelectionTo() put their own anchor and cursor back after the call.
	fAnchor = from;
	fCursor = to;
	if (changed)
		NotifySelectionChanged();
}

void BListView::Deselect(int32 index)
{
	if (SelectItem(index, false))
		NotifySelectionChanged();
}

void BListView::DeselectAll()
{
	if (DeselectOutside(-1, -1))
		NotifySelectionChanged();
}

void BListView::DeselectExcept(int32 exceptFrom, int32 exceptTo)
{
	if (exceptFrom > exceptTo)
		std::swap(exceptFrom, exceptTo);
	if (DeselectOutside(exceptFrom, exceptTo))
		NotifySelectionChanged();
}

bool BListView::IsItemSelected(int32 index) const
{
	const BListItem* item = fItems.At(index);
	return item != nullptr && item->IsSelected();
}

int32 BListView::CurrentSelection(int32 i) const
{
	if (i < 0)
		return -1;
	const int32 count = fItems.Count();
	// Asked in order, each answer starts from the last one.
	int32 index = 0;
	int32 ordinal = 0;
	// Resumes at the remembered item if it is not past the one asked for. With 2, 5 and 9
	// selected, asking for 0 stores index 2; asking for 1 starts at 2 again, counts it as number 0
	// and goes on to 5. A smaller i starts from the top.
	if (fSelectionOrdinal >= 0 && fSelectionOrdinal <= i && fSelectionIndex < count
		&& fItems.At(fSelectionIndex)->IsSelected()) {
		index = fSelectionIndex;
		ordinal = fSelectionOrdinal;
	}
	for (; index < count; index++) {
		if (!fItems.At(index)->IsSelected())
			continue;
		if (ordinal == i) {
			fSelectionOrdinal = i;
			fSelectionIndex = index;
			return index;
		}
		ordinal++;
	}
	return -1;
}

void BListView::SetSelectionMessage(BMessage* message)
{
	// The list owns the message and deletes the one it replaces; setting the same pointer again
	// must not free it.
	if (message != fSelectionMessage)
		delete fSelectionMessage;
	fSelectionMessage = message;
}

BMessage* BListView::SelectionMessage() const
{
	return fSelectionMessage;
}

uint32 BListView::SelectionCommand() const
{
	return fSelectionMessage != nullptr ? fSelectionMessage->what : 0;
}

void BListView::SetInvocationMessage(BMessage* message)
{
	SetMessage(message);
}

BMessage* BListView::InvocationMessage() const
{
	return Message();
}

uint32 BListView::InvocationCommand() const
{
	return Command();
}

status_t BListView::Invoke(BMessage* message)
{
	BMessage* source = message != nullptr ? message : Message();
	if (source == nullptr)
		return B_BAD_VALUE;
	// The indexes go into a copy, so the stored message does not collect them from one call to the
	// next. With nothing selected, the copy goes out without an "index" field.
	BMessage copy(*source);
	copy.RemoveName("index");
	for (int32 i = 0, index; (index = CurrentSelection(i)) >= 0; i++) {
		if (status_t status = copy.AddInt32("index", index); status != B_OK)
			return status;
	}
	return BInvoker::Invoke(&copy);
}

void BListView::SelectionChanged()
{
}

bool BListView::InitiateDrag(BPoint, int32, bool)
{
	return false;
}

// #pragma mark - mouse

void BListView::MouseDown(BPoint where)
{
	int32 clicks = 1;
	int32 held = int32(modifiers());
	if (BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr) {
		message->FindInt32("clicks", &clicks);
		message->FindInt32("modifiers", &held);
	}
	MakeFocus(true);
	// A press left over from before is dropped here, ahead of the early returns, so that no later
	// move or release acts on it.
	EndPress();

	const bool multiple = fListType == B_MULTIPLE_SELECTION_LIST;
	const bool command = (held & B_COMMAND_KEY) != 0;
	const bool shift = (held & B_SHIFT_KEY) != 0;
	const int32 index = IndexOf(where);
	BListItem* item = fItems.At(index);
	if (item == nullptr) {
		// Forgotten, so that a second click on an item does not count as a double-click when the
		// first one missed it.
		fLastClicked = -1;
		if (!(multiple && (command || shift)))
			DeselectAll();
		return;
	}
	if (!item->IsEnabled())
		return;
	const bool wasSelected = item->IsSelected();

	// The second click of a double-click on the same item invokes.
	if (clicks >= 2 && index == fLastClicked) {
		if (!wasSelected)
			Select(index, multiple && (command || shift));
		Invoke();
		return;
	}
	fLastClicked = index;

	bool deferred = false;
	if (multiple && command) {
		if (wasSelected)
			Deselect(index);
		else
			Select(index, true);
		fAnchor = fCursor = index;
	} else if (multiple && shift) {
		// With the anchor at 7, a Shift-click on 3 selects 3 to 7, which leaves the anchor at 3
		// and the cursor at 7. Both are put back, so that the next Shift-click again ranges from
		// 7.
		const int32 anchor = fAnchor >= 0 ? fAnchor : index;
		Select(std::min(anchor, index), std::max(anchor, index), true);
		fAnchor = anchor;
		fCursor = index;
	} else if (multiple && wasSelected) {
		// Kept for a drag of the whole selection; the release without one selects this alone.
		deferred = true;
	} else {
		Select(index);
	}
	fPress.index = index;
	fPress.where = where;
	fPress.wasSelected = wasSelected;
	fPress.deferred = deferred;
	fPress.dragTried = false;
	// Moves and the release are then delivered here even when the pointer leaves the view with the
	// button held.
	SetMouseEventMask(B_POINTER_EVENTS);
}

void BListView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fPress.index < 0 || fPress.dragTried)
		return;
	int32 buttons = 0;
	BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	if (message != nullptr && message->FindInt32("buttons", &buttons) == B_OK && buttons == 0) {
		// The release happened where this view did not hear it.
		EndPress();
		return;
	}
	// Each axis is measured alone: 3 pixels right and 3 down is not a drag yet, 4 in one direction
	// is.
	if (std::fabs(where.x - fPress.where.x) < kDragDistance
		&& std::fabs(where.y - fPress.where.y) < kDragDistance)
		return;
	// Set before the hook is called, so it gets one call for each press, taken or not. A drag that
	// was taken cancels the waiting click and the whole selection stays; a refused one leaves it
	// for MouseUp().
	fPress.dragTried = true;
	if (InitiateDrag(fPress.where, fPress.index, fPress.wasSelected))
		fPress.deferred = false;
}

void BListView::MouseUp(BPoint)
{
	if (fPress.index >= 0 && fPress.deferred)
		Select(fPress.index);
	EndPress();
}

void BListView::EndPress()
{
	fPress = Press();
}

// #pragma mark - keys and focus

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes < 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	const int32 count = CountItems();
	const bool extend = fListType == B_MULTIPLE_SELECTION_LIST
		&& (modifiers() & B_SHIFT_KEY) != 0;
	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveSelectionTo(fCursor < 0 ? 0 : fCursor - 1, extend);
			return;
		case B_DOWN_ARROW:
			MoveSelectionTo(fCursor < 0 ? 0 : fCursor + 1, extend);
			return;
		case B_HOME:
			MoveSelectionTo(0, extend);
			return;
		case B_END:
			MoveSelectionTo(count - 1, extend);
			return;
		case B_PAGE_UP:
		case B_PAGE_DOWN: {
			if (count == 0)
				return;
			// One view's height down from the top of the item the keys are at, or up from its
			// bottom, so that Page Up undoes Page Down.
			const bool down = bytes[0] == B_PAGE_DOWN;
			// With items 20 pixels high in a view 100 high, Page Down from item 0 looks at y 100
			// and finds item 5 (100 to 119); Page Up from there looks at 119 - 100 = 19, the last
			// row of item 0.
			const float page = Bounds().Height() + 1;
			const BRect frame = fCursor >= 0 ? ItemFrame(fCursor) : BRect(0, 0, 0, 0);
			int32 to = IndexOf(BPoint(0, down ? frame.top + page : frame.bottom - page));
			if (to < 0)
				to = down ? count - 1 : 0;
			MoveSelectionTo(to, extend);
			return;
		}
		case B_ENTER:
			if (CurrentSelection(0) >= 0)
				Invoke();
			return;
		default:
			BView::KeyDown(bytes, numBytes);
	}
}

void BListView::MoveSelectionTo(int32 index, bool extend)
{
	const int32 count = CountItems();
	if (count == 0)
		return;
	// Arrows at either end stay on the end item. The empty list has to be gone by now, since clamp
	// needs a low bound no greater than the high one.
	index = std::clamp(index, int32(0), count - 1);
	if (extend) {
		const int32 anchor = fAnchor >= 0 ? fAnchor : index;
		// The range replaces the selection, unlike a Shift-click's, so it can shrink: with the
		// anchor at 4 and the cursor at 6, Shift-Up leaves 4 to 5 selected.
		Select(std::min(anchor, index), std::max(anchor, index), false);
		fAnchor = anchor;
	} else {
		Select(index);
	}
	fCursor = index;
	ScrollTo(index);
}

void BListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// In a scroll view the focus shows on its frame. The window calls this with false after it
	// has moved the focus on, so the frame follows IsFocus(), not the argument.
	if (BScrollView* scrollView = dynamic_cast<BScrollView*>(Parent());
			scrollView != nullptr && scrollView->Target() == this)
		scrollView->SetBorderHighlighted(IsFocus());
}
