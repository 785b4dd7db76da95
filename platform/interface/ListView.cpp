// BListView: its items, their places and sizes, drawing and the scroll bars. The selection and
// the input are in ListViewInput.cpp.
#include <ListView.h>

#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The horizontal scroll bar's small step, in pixels.
constexpr float kHorizontalStep = 10;

}  // namespace

BListView::BListView(BRect frame, const char* name, list_view_type type, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fListType(type)
{
	SetViewColor(ui_color(B_LIST_BACKGROUND_COLOR));
	// Items that draw with the low colour then match the list's background.
	SetLowColor(ViewColor());
}

BListView::~BListView()
{
	const int32 count = fItems.Count();
	std::vector<BListItem*> items;
	items.reserve(size_t(count));
	for (int32 i = 0; i < count; i++)
		items.push_back(fItems.At(i));
	// The store must let go before the items are deleted, because Clear() writes to each item it
	// still holds, and the store's own destructor calls it again.
	fItems.Clear();
	for (BListItem* item : items)
		delete item;
	delete fSelectionMessage;
}

void BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A valid target set before attaching is kept; the window is only the fallback.
	if (!Messenger().IsValid())
		SetTarget(Window());
	FixupScrollBars();
}

void BListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	FixupScrollBars();
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	// Measuring overwrites the old sizes, which CountOut() would need to subtract them, so the
	// totals are started afresh. The view's font is set before this because Measure() reads it
	// back.
	fWidths.clear();
	fTotalHeight = 0;
	for (int32 i = 0; i < fItems.Count(); i++) {
		Measure(fItems.At(i));
		CountIn(fItems.At(i));
	}
	ItemsChangedFrom(0);
	Invalidate();
	FixupScrollBars();
}

void BListView::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}

// #pragma mark - items

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

bool BListView::AddItem(BListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	if (!fItems.Insert(item, index))
		return false;
	// fTops must have one entry for each item, as UpdateTops() writes by index. If it cannot grow,
	// the item is taken out again and the list is as before. The 0 is only a placeholder until the
	// top is worked out.
	try {
		fTops.push_back(0);
	} catch (const std::bad_alloc&) {
		fItems.Remove(index);
		return false;
	}
	// Measuring comes first, since CountIn() adds the height and width that it sets.
	Measure(item);
	CountIn(item);
	ItemsChangedFrom(index);
	FollowInsert(index);
	InvalidateFrom(index);
	FixupScrollBars();
	return true;
}

bool BListView::RemoveItem(BListItem* item)
{
	const int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != nullptr;
}

BListItem* BListView::RemoveItem(int32 index)
{
	BListItem* item = fItems.At(index);
	if (item == nullptr)
		return nullptr;
	const bool wasSelected = item->IsSelected();
	// Done while the item is still in the list, so that the area starts at its own row and takes
	// in the rows that will move up.
	InvalidateFrom(index);
	fItems.Remove(index);
	fTops.pop_back();
	CountOut(item);
	ItemsChangedFrom(index);
	FollowMove(index, -1);
	FixupScrollBars();
	// Told last, when the count, tops and kept indices already agree with the shorter list.
	if (wasSelected)
		NotifySelectionChanged();
	return item;
}

bool BListView::RemoveItems(int32 index, int32 count)
{
	// Comparing with CountItems() - index avoids the overflow that index + count could have.
	if (index < 0 || count < 0 || count > CountItems() - index)
		return false;
	// The same index each time, because the next item moves into the place of the one removed. The
	// items are neither deleted nor handed back, so a caller that wants to free them needs its own
	// pointers.
	for (int32 i = 0; i < count; i++)
		RemoveItem(index);
	return true;
}

void BListView::MakeEmpty()
{
	// Asked before the store is emptied, as the items cannot be reached through it afterwards.
	// They are let go, not deleted.
	bool anySelected = false;
	for (int32 i = 0; i < fItems.Count() && !anySelected; i++)
		anySelected = fItems.At(i)->IsSelected();
	fItems.Clear();
	fTops.clear();
	fTopsValid = 0;
	fTotalHeight = 0;
	fWidths.clear();
	fAnchor = fCursor = fLastClicked = -1;
	EndPress();
	ItemsChangedFrom(0);
	Invalidate();
	FixupScrollBars();
	if (anySelected)
		NotifySelectionChanged();
}

bool BListView::MoveItem(int32 from, int32 to)
{
	if (!fItems.Move(from, to))
		return false;
	const int32 first = std::min(from, to);
	const int32 last = std::max(from, to);
	// Rows before the lower index keep their tops. The moved rows fill the same stretch as before,
	// since their heights add up to the same sum, so the frames of both ends joined cover all that
	// needs redrawing.
	ItemsChangedFrom(first);
	FollowMove(from, to);
	if (Window() != nullptr)
		Invalidate(ItemFrame(first) | ItemFrame(last));
	return true;
}

bool BListView::SwapItems(int32 a, int32 b)
{
	if (!fItems.Swap(a, b))
		return false;
	const int32 first = std::min(a, b);
	const int32 last = std::max(a, b);
	ItemsChangedFrom(first);
	// The anchor, cursor, last click and press belong to items, not places, so each follows its
	// item to the other index.
	for (int32* index : {&fAnchor, &fCursor, &fLastClicked, &fPress.index}) {
		if (*index == a)
			*index = b;
		else if (*index == b)
			*index = a;
	}
	if (Window() != nullptr)
		Invalidate(ItemFrame(first) | ItemFrame(last));
	return true;
}

BListItem* BListView::ItemAt(int32 index) const
{
	return fItems.At(index);
}

BListItem* BListView::FirstItem() const
{
	return fItems.At(0);
}

BListItem* BListView::LastItem() const
{
	// On an empty list this asks for index -1, which gives NULL.
	return fItems.At(fItems.Count() - 1);
}

int32 BListView::IndexOf(BListItem* item) const
{
	return fItems.IndexOf(item);
}

int32 BListView::CountItems() const
{
	return fItems.Count();
}

bool BListView::IsEmpty() const
{
	return fItems.Count() == 0;
}

bool BListView::HasItem(BListItem* item) const
{
	return fItems.IndexOf(item) >= 0;
}

void BListView::Measure(BListItem* item)
{
	BFont font;
	GetFont(&font);
	item->Update(this, &font);
}

void BListView::CountIn(const BListItem* item)
{
	// A frame of height h covers h + 1 rows of pixels, so each item adds one more than its height;
	// UpdateTops() steps by the same amount.
	fTotalHeight += item->Height() + 1;
	try {
		fWidths[item->Width()]++;
	} catch (const std::bad_alloc&) {
		// Left out of the widest item, which only sizes the horizontal scroll bar.
	}
}

void BListView::CountOut(const BListItem* item)
{
	fTotalHeight -= item->Height() + 1;
	auto width = fWidths.find(item->Width());
	// Widths are counted because several items may share one. An entry goes when its count reaches
	// 0, so the last key is the widest width still counted; a width that CountIn() could not store
	// is not found and is passed over.
	if (width != fWidths.end() && --width->second == 0)
		fWidths.erase(width);
}

void BListView::FollowInsert(int32 index)
{
	for (int32* kept : {&fAnchor, &fCursor, &fLastClicked, &fPress.index}) {
		if (*kept >= index)
			(*kept)++;
	}
}

void BListView::FollowMove(int32 from, int32 to)
{
	// A negative to means the item was removed: an index on it becomes -1 and later ones drop by
	// one. Moving 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2; moving 3 to 1 turns 3 into 1, 1
	// into 2 and 2 into 3. Indices already -1 stay so.
	for (int32* kept : {&fAnchor, &fCursor, &fLastClicked, &fPress.index}) {
		if (*kept < 0)
			continue;
		if (*kept == from)
			*kept = to;
		else if (to < 0 || from < to)
			*kept -= *kept > from && (to < 0 || *kept <= to) ? 1 : 0;
		else
			*kept += *kept >= to && *kept < from ? 1 : 0;
	}
}

// #pragma mark - geometry

void BListView::ItemsChangedFrom(int32 index)
{
	// fTopsValid counts the leading tops that are known. It is only ever lowered here, since a
	// change at index leaves the earlier tops right; the others are worked out again when asked
	// for.
	fTopsValid = std::min(fTopsValid, std::max<int32>(index, 0));
	fSelectionOrdinal = -1;
}

void BListView::UpdateTops(int32 through) const
{
	through = std::min(through, fItems.Count() - 1);
	if (through < fTopsValid)
		return;
	// Carries on from the last known top instead of starting over. Heights 14, 14 and 20 give tops
	// 0, 15 and 30 and a total of 51.
	int32 index = fTopsValid;
	float top = 0;
	if (index > 0)
		top = fTops[size_t(index - 1)] + fItems.At(index - 1)->Height() + 1;
	for (; index <= through; index++) {
		fTops[size_t(index)] = top;
		top += fItems.At(index)->Height() + 1;
	}
	fTopsValid = through + 1;
	// Every top known: the total is exact again, whatever heights were changed behind the
	// list's back.
	if (fTopsValid == fItems.Count())
		fTotalHeight = top;
}

float BListView::TopOf(int32 index) const
{
	const int32 count = fItems.Count();
	if (index <= 0 || count == 0)
		return 0;
	// An index at or past the end gives the bottom of the list, where a further item would start.
	if (index >= count) {
		UpdateTops(count - 1);
		return fTotalHeight;
	}
	UpdateTops(index);
	return fTops[size_t(index)];
}

int32 BListView::IndexOf(BPoint point) const
{
	const int32 count = fItems.Count();
	if (count == 0 || !std::isfinite(point.y) || point.y < 0)
		return -1;
	UpdateTops(count - 1);
	if (point.y >= fTotalHeight)
		return -1;
	// The last item whose top is at or above the point.
	const auto end = fTops.begin() + count;
	// upper_bound finds the first top below the point, and the item before it holds the point.
	// With tops 0, 15 and 30, y = 20 finds index 2 and so gives 1. The x coordinate plays no part.
	return int32(std::upper_bound(fTops.begin(), end, point.y) - fTops.begin()) - 1;
}

BRect BListView::ItemFrame(int32 index) const
{
	const BListItem* item = fItems.At(index);
	// The empty rectangle is not valid, which is how InvalidateItem() and ScrollTo() notice an
	// index out of range.
	if (item == nullptr)
		return BRect();
	const BRect bounds = Bounds();
	const float top = TopOf(index);
	return BRect(bounds.left, top, bounds.right, top + item->Height());
}

void BListView::InvalidateItem(int32 index)
{
	if (Window() == nullptr)
		return;
	const BRect frame = ItemFrame(index);
	if (frame.IsValid() && frame.Intersects(Bounds()))
		Invalidate(frame);
}

void BListView::InvalidateFrom(int32 index)
{
	if (Window() == nullptr)
		return;
	const BRect bounds = Bounds();
	// Every row from index down may have shifted, so the area runs to the bottom of the visible
	// part; nothing is drawn again when it starts below that.
	const float top = TopOf(index);
	if (top <= bounds.bottom)
		Invalidate(BRect(bounds.left, std::max(top, bounds.top), bounds.right, bounds.bottom));
}

// #pragma mark - drawing and scrolling

void BListView::Draw(BRect updateRect)
{
	const int32 count = fItems.Count();
	if (count == 0)
		return;
	// A top above the list is raised to 0, or IndexOf() would find no item. That call also brings
	// all the tops up to date, which lets the loop read fTops directly.
	int32 index = IndexOf(BPoint(updateRect.left, std::max(updateRect.top, 0.0f)));
	if (index < 0)
		return;
	const BRect bounds = Bounds();
	for (; index < count; index++) {
		const float top = fTops[size_t(index)];
		if (top > updateRect.bottom)
			break;
		BListItem* item = fItems.At(index);
		item->DrawItem(this, BRect(bounds.left, top, bounds.right, top + item->Height()), false);
	}
}

void BListView::FixupScrollBars()
{
	BScrollBar* vertical = ScrollBar(B_VERTICAL);
	BScrollBar* horizontal = ScrollBar(B_HORIZONTAL);
	const BRect bounds = Bounds();
	if (vertical != nullptr) {
		const float visible = bounds.Height() + 1;
		// The range is what does not fit: a total of 51 with 31 rows of pixels visible scrolls
		// from 0 to 20, with a proportion of 31 / 51. A list that fits gets an empty range and a
		// proportion of 1.
		vertical->SetRange(0, std::max(0.0f, fTotalHeight - visible));
		vertical->SetProportion(fTotalHeight > visible ? visible / fTotalHeight : 1);
		float row = 0;
		// The first item stands for the usual row height; an empty list uses the height of a line
		// in its font.
		if (fItems.Count() > 0) {
			row = fItems.At(0)->Height() + 1;
		} else {
			font_height height;
			GetFontHeight(&height);
			row = std::ceil(height.ascent + height.descent + height.leading) + 1;
		}
		// The large step is never less than the small one, even in a view shorter than a row.
		vertical->SetSteps(row, std::max(row, visible));
	}
	if (horizontal != nullptr) {
		const float visible = bounds.Width() + 1;
		const float widest = fWidths.empty() ? 0 : fWidths.rbegin()->first;
		horizontal->SetRange(0, std::max(0.0f, std::ceil(widest) - visible));
		horizontal->SetProportion(widest > visible ? visible / widest : 1);
		horizontal->SetSteps(kHorizontalStep, std::max(kHorizontalStep, visible));
	}
}

void BListView::ScrollToSelection()
{
	const int32 first = CurrentSelection(0);
	if (first >= 0)
		ScrollTo(first);
}

void BListView::ScrollTo(int32 index)
{
	const BRect frame = ItemFrame(index);
	if (!frame.IsValid())
		return;
	const BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::min(frame.top, frame.bottom - bounds.Height())));
}

void BListView::SetListType(list_view_type type)
{
	if (type == fListType)
		return;
	fListType = type;
	// A single-selection list may keep one selected item at most, so the rest are deselected
	// around the first; the change is reported only if DeselectOutside() returns true.
	if (type == B_SINGLE_SELECTION_LIST) {
		const int32 first = CurrentSelection(0);
		if (first >= 0 && DeselectOutside(first, first))
			NotifySelectionChanged();
	}
}

list_view_type BListView::ListType() const
{
	return fListType;
}
