#include <MenuBar.h>

#include "Look.h"

#include <MenuItem.h>
#include <Message.h>
#include <Window.h>

namespace {

// Sent by a pop-up to the bar it was opened from when it closes: "serial" (which opening),
// "chosen" (the item's index, -1 for none).
constexpr uint32 kMsgSubmenuClosed = '_MBC';

}  // namespace

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	:
	BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout),
	fResizeToFit(resizeToFit)
{
}

BMenuBar::~BMenuBar() = default;

void BMenuBar::Draw(BRect updateRect)
{
	Look::MenuBarFace(this, Bounds());
	LayoutItems();
	for (int32 i = 0; i < CountItems(); i++) {
		if (ItemAt(i)->Frame().Intersects(updateRect))
			DrawItem(i);
	}
}

void BMenuBar::MouseDown(BPoint where)
{
	if (!IsEnabled() || IsSubmenuOpen())
		return;
	const int32 index = ItemIndexAt(where);
	BMenuItem* item = ItemAt(index);
	if (item == nullptr || !IsSelectable(index))
		return;
	if (item->Submenu() == nullptr) {
		item->Invoke();
		return;
	}
	// The submenu opens below its item, its left edge under the item's.
	const BPoint pointer = ConvertToScreen(where);
	OpenSubmenu(index, BPoint(0, 0), ConvertToScreen(item->Frame().LeftBottom() + BPoint(0, 1)),
		&pointer);
}

void BMenuBar::MessageReceived(BMessage* message)
{
	if (message->what != kMsgSubmenuClosed) {
		BMenu::MessageReceived(message);
		return;
	}
	int32 serial = -1;
	int32 chosen = -1;
	message->FindInt32("serial", &serial);
	message->FindInt32("chosen", &chosen);
	if (serial != fOpenSerial || fOpenMenu == nullptr)
		return;
	BMenu* menu = fOpenMenu;
	const int32 index = fOpenIndex;
	fOpenMenu = nullptr;
	fOpenIndex = -1;
	Highlight(-1);
	Invalidate();
	// The menu may have been replaced while it was open; then nothing is chosen.
	if (chosen < 0 || SubmenuAt(index) != menu || !menu->IsSelectable(chosen))
		return;
	menu->ItemAt(chosen)->Invoke();
}

void BMenuBar::OpenSubmenu(int32 index, BPoint anchor, BPoint where, const BPoint* pointer)
{
	BMenu* menu = SubmenuAt(index);
	if (menu == nullptr || Window() == nullptr || fOpenMenu != nullptr)
		return;
	const int32 serial = ++fOpenSerial;
	const BMessenger bar(this);
	const status_t status = menu->ShowPopUp(anchor, where, pointer,
		BMessenger(nullptr, Window()), [bar, serial](int32 chosen, bool gone) {
			BMessage closed(kMsgSubmenuClosed);
			closed.AddInt32("serial", serial);
			closed.AddInt32("chosen", gone ? -1 : chosen);
			bar.SendMessage(&closed);
		});
	if (status != B_OK)
		return;
	fOpenMenu = menu;
	fOpenIndex = index;
	Highlight(index);
	Invalidate();
}

void BMenuBar::SetBorder(menu_bar_border border)
{
	fBorder = border;
	if (Window() != nullptr)
		Invalidate();
}

menu_bar_border BMenuBar::Border() const
{
	return fBorder;
}
