/*
 * Keeps an ordered list of items, places them in a column or a row, draws them through Look and,
 * while shown in a MenuWindow, follows mouse and keys until one is chosen. ShowPopUp() and
 * ShowContextMenu() work out a placement and pass it to OpenPopUp(), which makes the window, sets
 * the tracking state and shows it. Input then moves fHighlighted or ends in Close(), which hands
 * the chosen index, or -1 for none, to the window. Item frames are computed lazily: a change
 * clears fLayoutValid, and LayoutItems() must run before frames are read. fShownIn is shared
 * between threads and is touched only under sShownLock.
 */
#include <Menu.h>

#include "Look.h"
#include "MenuPlacement.h"
#include "MenuWindow.h"

#include <DisplayBackend.h>
#include <MenuItem.h>
#include <Window.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Item geometry, in pixels: the room above and below a line of text, left of the label (for
// the mark), right of it, between label and shortcut, for a submenu's arrow; a separator's
// height; the room each side of a label in a row.
constexpr float kItemPadding = 2;
// ItemWidth() adds these up and DrawItem() places the parts by them, so the two must change
// together or text runs into its neighbour.
constexpr float kLabelLeft = 16;
constexpr float kLabelRight = 12;
constexpr float kShortcutGap = 20;
constexpr float kArrowWidth = 12;
constexpr float kSeparatorHeight = 7;
constexpr float kRowPadding = 8;

// Guards every menu's fShownIn: the pop-up's thread and the thread that deletes the menu may
// both reach for it.
std::mutex sShownLock;

}  // namespace

BMenu::BMenu(const char* name, menu_layout layout)
	:
	BMenu(BRect(0, 0, 0, 0), name, B_FOLLOW_NONE, B_WILL_DRAW, layout)
{
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	menu_layout layout)
	:
	BView(frame, name, resizingMode, flags),
	fLayout(layout)
{
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BMenu::~BMenu()
{
	// A menu deleted while it is shown leaves its pop-up first; a pop-up that is closing on its
	// own thread finishes with it before the lock is had.
	BMessenger shown;
	{
		// Only the copy is made under sShownLock. Waiting for the window's lock while holding it
		// would block a pop-up thread that needs sShownLock in TakeShownIn().
		std::lock_guard lock(sShownLock);
		shown = fShownIn;
	}
	if (shown.IsValid() && shown.LockTarget()) {
		BLooper* looper = nullptr;
		shown.Target(&looper);
		MenuWindow* window = dynamic_cast<MenuWindow*>(looper);
		// Tells whether the menu is being deleted on the pop-up's own thread, which decides below
		// who gives back the lock that LockTarget() took.
		const bool own = looper != nullptr && looper->Thread() == find_thread(nullptr);
		// The window may have let go of this menu while its lock was awaited, so it is asked again
		// once locked. After MenuDeleted() the window is touched again only on its own thread.
		if (window != nullptr && window->ShowsMenu(this)) {
			window->MenuDeleted();
			if (own)
				window->Unlock();
		} else if (looper != nullptr) {
			looper->Unlock();
		}
	}
	// The menu owns its items. fMenu is cleared first so that an item being destroyed finds no
	// menu to call back into while this loop walks fItems.
	for (BMenuItem* item : fItems) {
		item->fMenu = nullptr;
		delete item;
	}
	fItems.clear();
	// The item that opens this menu may outlive it and must not keep a pointer to it.
	if (fSuperitem != nullptr)
		fSuperitem->fSubmenu = nullptr;
}

// #pragma mark - hooks

void BMenu::AttachedToWindow()
{
	// Frames measured before attaching are dropped, so the next LayoutItems() measures with the
	// view in its window.
	fLayoutValid = false;
	BView::AttachedToWindow();
}

void BMenu::Draw(BRect updateRect)
{
	LayoutItems();
	if (fLayout == B_ITEMS_IN_COLUMN || fLayout == B_ITEMS_IN_MATRIX)
		Look::MenuFrame(this, ContentRect());
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[size_t(i)]->fFrame.Intersects(updateRect))
			DrawItem(i);
	}
}

void BMenu::MouseDown(BPoint where)
{
	if (dynamic_cast<MenuWindow*>(Window()) == nullptr) {
		BView::MouseDown(where);
		return;
	}
	// From here on a release counts as a choice, even if the pointer never left the item the menu
	// opened over.
	fPressedInside = true;
	const int32 index = ItemIndexAt(where);
	Highlight(IsSelectable(index) ? index : -1);
}

void BMenu::MouseUp(BPoint where)
{
	if (dynamic_cast<MenuWindow*>(Window()) == nullptr) {
		BView::MouseUp(where);
		return;
	}
	// The release of the press that opened the menu, where the menu opened, leaves it open:
	// that was a click, and the next click chooses.
	if (!fPressedInside && !fMovedAway)
		return;
	const bool inside = Bounds().Contains(where);
	const int32 index = inside ? ItemIndexAt(where) : -1;
	// The choice comes from where the button is released, not from fHighlighted. A release on a
	// separator or a disabled item does nothing and the menu stays open; one outside the bounds
	// closes it with no choice.
	if (IsSelectable(index))
		Close(index);
	else if (!inside)
		Close(-1);
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (dynamic_cast<MenuWindow*>(Window()) == nullptr) {
		BView::MouseMoved(where, transit, dragMessage);
		return;
	}
	// Compared in screen coordinates, so the menu scrolling under a resting pointer does not count
	// as a movement.
	const BPoint screen = ConvertToScreen(where);
	const bool moved = !fPointerKnown || screen != fLastPointer;
	const bool first = !fPointerKnown;
	fPointerKnown = true;
	fLastPointer = screen;
	// The first report after opening without a pointer only records the position; otherwise a
	// resting mouse would take the highlight from the item BeginTracking() picked.
	if (!moved || first)
		return;
	const bool inside = (transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW)
		&& Bounds().Contains(where);
	const int32 index = inside ? ItemIndexAt(where) : -1;
	// Opened over item 2, small movements within item 2 leave fMovedAway false and the opening
	// click's release is ignored; dragging to item 3 sets it, so releasing there chooses item 3.
	if (index != fItemAtOpen)
		fMovedAway = true;
	Highlight(IsSelectable(index) ? index : -1);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	MenuWindow* window = dynamic_cast<MenuWindow*>(Window());
	if (window == nullptr || numBytes < 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	const int32 count = CountItems();
	// A page is the number of text lines that fit, less one, and at least 1: a height of 200 with
	// lines of 20 gives 9.
	const int32 page = std::max<int32>(1, int32(Bounds().Height() / std::max(1.0f,
		ItemHeight())) - 1);
	switch (bytes[0]) {
		case B_UP_ARROW:
			// Without a highlight, up starts past the end and so lands on the last selectable
			// item; down starts from -1 and lands on the first.
			MoveHighlight(fHighlighted >= 0 ? fHighlighted : count, -1);
			return;
		case B_DOWN_ARROW:
			MoveHighlight(fHighlighted, 1);
			return;
		case B_HOME:
			MoveHighlight(-1, 1);
			return;
		case B_END:
			MoveHighlight(count, -1);
			return;
		case B_PAGE_UP:
			// MoveHighlight() looks first at from + step, so the target is passed one off. From
			// item 12 with a page of 9 the target is 3, from is 4, and the search goes 3, 2, 1, 0.
			MoveHighlight(std::max<int32>(0, (fHighlighted >= 0 ? fHighlighted : 0) - page) + 1,
				-1);
			return;
		case B_PAGE_DOWN:
			// The same the other way: from item 3 of 20 with a page of 9 the target is 12 and from
			// is 11. The target is held to the last item.
			MoveHighlight(std::min(count - 1, fHighlighted + page) - 1, 1);
			return;
		case B_ENTER:
		case B_SPACE:
			if (IsSelectable(fHighlighted))
				Close(fHighlighted);
			return;
		case B_ESCAPE:
			Close(-1);
			return;
		default:
			break;
	}
	// A letter goes to the next item whose label starts with it.
	if (numBytes == 1 && std::isalnum(static_cast<unsigned char>(bytes[0]))) {
		const int letter = std::tolower(static_cast<unsigned char>(bytes[0]));
		// Starts after the highlight and wraps round to end on the highlighted item itself: with 5
		// items and item 3 highlighted the order is 4, 0, 1, 2, 3. With no highlight it starts at
		// 0, and an empty menu never reaches the modulo.
		for (int32 step = 1; step <= count; step++) {
			const int32 index = (std::max<int32>(fHighlighted, -1) + step + count) % count;
			const char* label = fItems[size_t(index)]->Label();
			if (IsSelectable(index)
				&& std::tolower(static_cast<unsigned char>(label[0])) == letter) {
				Highlight(index);
				window->ScrollToShow(fItems[size_t(index)]->fFrame);
				return;
			}
		}
	}
}

// #pragma mark - items

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item can be in one menu at a time. On true the menu owns the item; on false it is still
	// the caller's.
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	try {
		// The only step that can run out of memory here comes before the item is changed, so a
		// failure leaves both item and menu as they were.
		fItems.insert(fItems.begin() + index, item);
	} catch (const std::bad_alloc&) {
		return false;
	}
	item->fMenu = this;
	item->fFrame = BRect();
	// In radio mode a marked newcomer takes the mark from the others, whereas SetRadioMode() keeps
	// the first one marked.
	if (item->fMarked && fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != item)
				other->fMarked = false;
		}
	}
	// Keeps the highlight on the same item: with item 2 highlighted, an insertion at 1 makes it 3.
	if (fHighlighted >= index)
		fHighlighted++;
	ItemChanged(item, true);
	UpdateSuperitemLabel();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	// A submenu that already has an item opening it is refused, as fSuperitem can name only one.
	if (submenu == nullptr || submenu->fSuperitem != nullptr || index < 0
		|| index > CountItems())
		return false;
	BMenuItem* item = new (std::nothrow) BMenuItem(submenu);
	if (item == nullptr)
		return false;
	if (!AddItem(item, index)) {
		// The submenu stays the caller's.
		item->fSubmenu = nullptr;
		// Both links are cut before the delete, so the item takes no submenu with it and the
		// submenu keeps no pointer to a deleted item.
		submenu->fSuperitem = nullptr;
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	BSeparatorItem* separator = new (std::nothrow) BSeparatorItem;
	if (separator == nullptr)
		return false;
	if (!AddItem(separator)) {
		delete separator;
		return false;
	}
	return true;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	const int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) == item;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BMenuItem* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	// The item is unlinked, not deleted: it now belongs to the caller and can be added to a menu
	// again.
	item->fMenu = nullptr;
	item->fFrame = BRect();
	if (fHighlighted == index)
		fHighlighted = -1;
	else if (fHighlighted > index)
		fHighlighted--;
	fLayoutValid = false;
	if (Window() != nullptr)
		Invalidate();
	UpdateSuperitemLabel();
	return item;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	const int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	BMenuItem* item = RemoveItem(index);
	// The submenu is handed back to the caller, so it is parted from its item before the item is
	// deleted.
	item->fSubmenu = nullptr;
	submenu->fSuperitem = nullptr;
	delete item;
	return true;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// A range running past the end is refused whole: with 3 items, index 1 and count 3 removes
	// nothing.
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The same index each time, because the items after it move down by one. With deleteItems
		// false the caller must already hold pointers to the items, as they are not returned.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::CountItems() const
{
	return int32(fItems.size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found != fItems.end() ? int32(found - fItems.begin()) : -1;
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		// Without the null test, a null submenu would match the first item that has none.
		if (submenu != nullptr && fItems[size_t(i)]->Submenu() == submenu)
			return i;
	}
	return -1;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	// Searches depth first: an item's own label, then everything in its submenu, then the next
	// item. The first match wins when labels repeat.
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		// Items without a message are passed over, so whatever Command() gives for them cannot
		// count as a match.
		if (item->Message() != nullptr && item->Command() == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	return ItemAt(FindMarkedIndex());
}

int32 BMenu::FindMarkedIndex() const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[size_t(i)]->IsMarked())
			return i;
	}
	return -1;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	if (target == nullptr)
		return B_BAD_VALUE;
	status_t result = B_OK;
	// A failure does not stop the loop: each item is tried and the first error is returned. The
	// BMessenger overload stops at the first failure and leaves the items after it untouched.
	for (BMenuItem* item : fItems) {
		if (status_t status = item->SetTarget(target); status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems) {
		if (status_t status = item->SetTarget(messenger); status != B_OK)
			return status;
	}
	return B_OK;
}

// #pragma mark - settings

void BMenu::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled)
		fHighlighted = -1;
	if (Window() != nullptr)
		Invalidate();
}

bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	// A submenu is as enabled as the item that opens it.
	return fSuperitem == nullptr || fSuperitem->IsEnabled();
}

void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	if (!on)
		return;
	// One item at most stays marked: the first.
	bool seen = false;
	for (BMenuItem* item : fItems) {
		if (item->fMarked && seen) {
			item->fMarked = false;
			ItemChanged(item, false);
		}
		seen = seen || item->fMarked;
	}
}

bool BMenu::IsRadioMode() const
{
	return fRadioMode;
}

void BMenu::SetLabelFromMarked(bool on)
{
	// Turning this on forces radio mode, so that there is one mark to take the label from. Turning
	// it off leaves radio mode on and the label as it last was.
	fLabelFromMarked = on;
	if (on)
		SetRadioMode(true);
	UpdateSuperitemLabel();
}

bool BMenu::IsLabelFromMarked() const
{
	return fLabelFromMarked;
}

menu_layout BMenu::Layout() const
{
	return fLayout;
}

BMenuItem* BMenu::Superitem() const
{
	return fSuperitem;
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	LayoutItems();
	// Sizes are given as BRect extents, one less than the pixel count: 100 columns give a width of
	// 99.
	if (width != nullptr)
		*width = fContentWidth - 1;
	if (height != nullptr)
		*height = fContentHeight - 1;
}

void BMenu::SetMinimumWidth(float width)
{
	if (width == fMinimumWidth)
		return;
	fMinimumWidth = width;
	// Nothing is redrawn here; the new minimum takes effect the next time LayoutItems() runs.
	fLayoutValid = false;
}

// #pragma mark - layout and drawing

float BMenu::ItemHeight()
{
	font_height height;
	GetFontHeight(&height);
	return std::ceil(height.ascent + height.descent + height.leading) + 2 * kItemPadding;
}

BString BMenu::ShortcutText(BMenuItem* item) const
{
	uint32 modifiers = 0;
	const char shortcut = item->Shortcut(&modifiers);
	if (shortcut == 0)
		return BString();
	// Shortcuts are typed with the Command key, which is Control here.
	BString text;
	// The parts come in a fixed order, giving for example "Shift+Alt+Ctrl+S". ItemWidth() measures
	// this same text, so the column has room for what DrawItem() shows.
	if ((modifiers & B_SHIFT_KEY) != 0)
		text << "Shift+";
	if ((modifiers & B_OPTION_KEY) != 0)
		text << "Alt+";
	const char key[2] = {char(std::toupper(static_cast<unsigned char>(shortcut))), '\0'};
	text << "Ctrl+" << key;
	return text;
}

float BMenu::ItemWidth(BMenuItem* item)
{
	if (fLayout == B_ITEMS_IN_ROW)
		return std::ceil(StringWidth(item->Label())) + 2 * kRowPadding;
	// A label 50 wide with a shortcut 40 wide needs 16 + 50 + 12 + 20 + 40 = 138, and 12 more if
	// it opens a submenu.
	float width = kLabelLeft + std::ceil(StringWidth(item->Label())) + kLabelRight;
	const BString shortcut = ShortcutText(item);
	if (shortcut.Length() > 0)
		width += kShortcutGap + std::ceil(StringWidth(shortcut.String()));
	if (item->Submenu() != nullptr)
		width += kArrowWidth;
	return width;
}

void BMenu::LayoutItems()
{
	if (fLayoutValid)
		return;
	fLayoutValid = true;
	fLineHeight = ItemHeight();
	// A row fills the view's height but is never lower than a line plus the bevel. With lines of
	// 16 and 21 pixel rows of view, height is 21 and the frames cover rows 1 to 19. Items 40 and
	// 50 wide take columns 1 to 40 and 41 to 90, for a content width of 92.
	if (fLayout == B_ITEMS_IN_ROW) {
		// Inside the bar's bevel.
		const float height = std::max(fLineHeight + 2, std::floor(Bounds().Height()) + 1);
		float x = 1;
		for (BMenuItem* item : fItems) {
			const float width = ItemWidth(item);
			item->fFrame = BRect(x, 1, x + width - 1, height - 2);
			x += width;
		}
		fContentWidth = std::max(x + 1, fMinimumWidth);
		fContentHeight = height;
		return;
	}
	// A column (a matrix is laid out as one too).
	const float border = Look::MenuBorder();
	float y = border;
	float widest = 0;
	for (BMenuItem* item : fItems) {
		const float height = dynamic_cast<BSeparatorItem*>(item) != nullptr ? kSeparatorHeight
			: fLineHeight;
		// The right edge is a placeholder until the widest item is known; the loop at the end sets
		// it for each frame.
		item->fFrame = BRect(border, y, border, y + height - 1);
		widest = std::max(widest, ItemWidth(item));
		y += height;
	}
	// With a border of 2 and a widest item of 100, the content is 104 wide and the frames run from
	// 2 to 101, which leaves two columns of border at each side.
	fContentWidth = std::max(std::ceil(widest) + 2 * border, std::ceil(fMinimumWidth));
	fContentHeight = y + border;
	for (BMenuItem* item : fItems)
		item->fFrame.right = fContentWidth - 1 - border;
}

BRect BMenu::ContentRect()
{
	LayoutItems();
	return BRect(0, 0, fContentWidth - 1, fContentHeight - 1);
}

int32 BMenu::ItemIndexAt(BPoint where)
{
	LayoutItems();
	// Separators and disabled items have an index here too, so callers put the result through
	// IsSelectable(). The border gives -1.
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[size_t(i)]->fFrame.Contains(where))
			return i;
	}
	return -1;
}

bool BMenu::IsSelectable(int32 index) const
{
	// Takes an index out of range, -1 included, because ItemAt() gives null for it; callers need
	// no check of their own.
	BMenuItem* item = ItemAt(index);
	return item != nullptr && dynamic_cast<BSeparatorItem*>(item) == nullptr
		&& item->IsEnabled();
}

void BMenu::DrawItem(int32 index)
{
	// The index must be valid and the layout done, as in Draw(): neither is checked here.
	BMenuItem* item = fItems[size_t(index)];
	const BRect frame = item->fFrame;
	if (dynamic_cast<BSeparatorItem*>(item) != nullptr) {
		Look::MenuSeparator(this, frame);
		return;
	}
	uint32 flags = 0;
	if (!item->IsEnabled())
		flags |= Look::kDisabled;
	if (index == fHighlighted)
		flags |= Look::kPressed;
	Look::MenuItemBackground(this, frame, flags);
	const float baseline = Look::CenteredBaseline(this, frame);
	if (fLayout == B_ITEMS_IN_ROW) {
		Look::MenuItemText(this, item->Label(), BPoint(frame.left + kRowPadding, baseline),
			flags);
		return;
	}
	if (item->IsMarked()) {
		Look::MenuMark(this, BRect(frame.left + 3, frame.top + 3, frame.left + kLabelLeft - 4,
			frame.bottom - 3), flags);
	}
	Look::MenuItemText(this, item->Label(), BPoint(frame.left + kLabelLeft, baseline), flags);
	// The shortcut is aligned to the right, 8 pixels in from the frame's edge, and a further 12
	// when a submenu arrow stands there.
	float right = frame.right - kLabelRight + 4;
	if (item->Submenu() != nullptr) {
		Look::SubmenuArrow(this, BRect(frame.right - kArrowWidth, frame.top, frame.right,
			frame.bottom), flags);
		right -= kArrowWidth;
	}
	const BString shortcut = ShortcutText(item);
	if (shortcut.Length() > 0) {
		Look::MenuItemText(this, shortcut.String(),
			BPoint(right - std::ceil(StringWidth(shortcut.String())), baseline), flags);
	}
}

BPoint BMenu::MarkedItemTextOrigin()
{
	LayoutItems();
	BMenuItem* item = FindMarked();
	// With nothing marked the first item stands in; an empty menu gives a fixed point.
	if (item == nullptr)
		item = ItemAt(0);
	if (item == nullptr)
		return BPoint(kLabelLeft, 0);
	const BRect frame = item->fFrame;
	const float left = fLayout == B_ITEMS_IN_ROW ? kRowPadding : kLabelLeft;
	return BPoint(frame.left + left, Look::CenteredBaseline(this, frame));
}

void BMenu::ItemChanged(BMenuItem* item, bool relayout)
{
	if (relayout)
		fLayoutValid = false;
	if (Window() == nullptr)
		return;
	// A new layout can move every item, and an item not yet laid out has no frame to redraw, so
	// both cases redraw the whole view.
	if (relayout || !item->fFrame.IsValid())
		Invalidate();
	else
		Invalidate(item->fFrame);
}

void BMenu::UpdateSuperitemLabel()
{
	if (!fLabelFromMarked || fSuperitem == nullptr)
		return;
	// With nothing marked the label falls back to the menu's name, or to an empty string when it
	// has none.
	BMenuItem* marked = FindMarked();
	fSuperitem->SetLabel(marked != nullptr ? marked->Label()
		: (Name() != nullptr ? Name() : ""));
}

BMessenger BMenu::OpenerWindow() const
{
	// An opener given to OpenPopUp() goes first. Otherwise the walk up the supermenus passes over
	// pop-up windows until it meets an ordinary one; if there is none the messenger returned is
	// invalid.
	if (fOpener.IsValid())
		return fOpener;
	// The window of the menu bar (or field) the menu opens from.
	for (const BMenu* menu = this; menu != nullptr; menu = menu->Supermenu()) {
		if (menu->Window() != nullptr && dynamic_cast<MenuWindow*>(menu->Window()) == nullptr)
			return BMessenger(nullptr, menu->Window());
	}
	return BMessenger();
}

// #pragma mark - pop-up tracking

status_t BMenu::ShowPopUp(BPoint anchor, BPoint where, const BPoint* pointer,
	BMessenger opener, std::function<void(int32 chosen, bool gone)> done)
{
	DisplayBackend* display = DisplayBackend::Default();
	if (display == nullptr)
		return B_ERROR;
	LayoutItems();
	return OpenPopUp(place_pop_up_menu(ContentRect(), anchor, where, display->ScreenFrame(),
		MenuWindow::ArrowHeight()), pointer, true, opener, std::move(done));
}

status_t BMenu::ShowContextMenu(BPoint where, BMessenger opener,
	std::function<void(int32 chosen, bool gone)> done)
{
	DisplayBackend* display = DisplayBackend::Default();
	if (display == nullptr)
		return B_ERROR;
	LayoutItems();
	// The click point serves as the pointer too, but highlightUnder is false, so the menu opens
	// with nothing highlighted even if an item lies under it.
	return OpenPopUp(place_context_menu(ContentRect(), where, display->ScreenFrame()), &where,
		false, opener, std::move(done));
}

status_t BMenu::OpenPopUp(const MenuPlacement& placement, const BPoint* pointer,
	bool highlightUnder, BMessenger opener, std::function<void(int32 chosen, bool gone)> done)
{
	{
		std::lock_guard lock(sShownLock);
		if (fShownIn.IsValid())
			return B_BUSY;
	}
	// A menu that already sits in a view or window, such as a menu bar, cannot be shown as a
	// pop-up.
	if (Window() != nullptr || Parent() != nullptr)
		return B_BUSY;
	MenuWindow* window = new (std::nothrow) MenuWindow(this, placement, std::move(done));
	if (window == nullptr)
		return B_NO_MEMORY;
	fOpener = opener;
	{
		// Recorded before Show() starts the window's thread, so TakeShownIn() on that thread finds
		// the messenger already set.
		std::lock_guard lock(sShownLock);
		fShownIn = BMessenger(nullptr, window);
	}
	int32 underPointer = -1;
	if (pointer != nullptr) {
		// From screen to window to this view's coordinates; a pointer outside the menu leaves
		// underPointer at -1.
		const BPoint local = ConvertFromParent(window->ConvertFromScreen(*pointer));
		if (Bounds().Contains(local))
			underPointer = ItemIndexAt(local);
	}
	BeginTracking(underPointer, pointer, highlightUnder);
	window->Show();
	return B_OK;
}

BMessenger BMenu::TakeShownIn()
{
	std::lock_guard lock(sShownLock);
	// Read and cleared under one lock, so of several callers only one gets the valid messenger.
	BMessenger shown = fShownIn;
	fShownIn = BMessenger();
	return shown;
}

void BMenu::BeginTracking(int32 underPointer, const BPoint* pointer, bool highlightUnder)
{
	fItemAtOpen = underPointer;
	fPressedInside = false;
	fMovedAway = false;
	fHighlighted = -1;
	fPointerKnown = pointer != nullptr;
	fLastPointer = pointer != nullptr ? *pointer : BPoint();
	// No pointer means there is no place to start from, so the marked item is highlighted or, if
	// it cannot be chosen, the first one that can.
	if (pointer == nullptr) {
		const int32 marked = FindMarkedIndex();
		if (IsSelectable(marked))
			fHighlighted = marked;
		else
			MoveHighlight(-1, 1);
	} else if (highlightUnder && IsSelectable(underPointer)) {
		fHighlighted = underPointer;
	}
	// Key presses go to the focus view, so KeyDown() depends on this.
	MakeFocus(true);
}

void BMenu::Highlight(int32 index)
{
	if (index == fHighlighted)
		return;
	const int32 previous = fHighlighted;
	fHighlighted = index;
	if (Window() == nullptr)
		return;
	// Only the items losing and gaining the highlight are redrawn; an index of -1 has no item and
	// is skipped.
	if (BMenuItem* item = ItemAt(previous))
		Invalidate(item->fFrame);
	if (BMenuItem* item = ItemAt(index))
		Invalidate(item->fFrame);
}

void BMenu::MoveHighlight(int32 from, int32 step)
{
	// from itself is not tried, which makes -1 and CountItems() valid starts. The search does not
	// wrap, and if it finds nothing the highlight stays where it was.
	for (int32 index = from + step; index >= 0 && index < CountItems(); index += step) {
		if (IsSelectable(index)) {
			Highlight(index);
			if (MenuWindow* window = dynamic_cast<MenuWindow*>(Window()))
				window->ScrollToShow(fItems[size_t(index)]->fFrame);
			return;
		}
	}
}

void BMenu::Close(int32 chosen)
{
	// Does nothing when the menu is not in a pop-up window.
	if (MenuWindow* window = dynamic_cast<MenuWindow*>(Window()))
		window->Close(chosen);
}
