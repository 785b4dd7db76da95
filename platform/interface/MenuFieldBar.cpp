/*
 * Draws the field's box with its item's label and opens the submenu so that the two labels
 * coincide. Draw() and Open() both take the label's place from TextOrigin(), which keeps them
 * aligned. The choice comes back later as a message that BMenuBar handles.
 */
#include "MenuFieldBar.h"

#include "Look.h"

#include <MenuField.h>
#include <MenuItem.h>

#include <cmath>

namespace {

// From the text rect's left to the label.
constexpr float kTextInset = 3;

}  // namespace

MenuFieldBar::MenuFieldBar(BRect frame)
	:
	BMenuBar(frame, "_mc_mb_", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM, B_ITEMS_IN_ROW, false)
{
}

void MenuFieldBar::Draw(BRect)
{
	uint32 flags = 0;
	if (!IsEnabled())
		flags |= Look::kDisabled;
	if (IsSubmenuOpen())
		flags |= Look::kPressed;
	const BRect text = Look::MenuFieldBox(this, Bounds(), flags);
	BMenuItem* item = ItemAt(0);
	if (item == nullptr)
		return;
	BString label(item->Label());
	BFont font;
	GetFont(&font);
	// A rect's Width() is one less than its pixels: 80 means 81 pixels, of which the inset leaves
	// 78.
	font.TruncateString(&label, B_TRUNCATE_END, text.Width() + 1 - kTextInset);
	const BPoint origin = TextOrigin();
	Look::Label(this, label.String(), origin, flags);
	if (IsFocusMarked() && label.Length() > 0)
		Look::FocusLine(this, origin.x, origin.x + std::ceil(StringWidth(label.String())),
			origin.y + 2);
}

void MenuFieldBar::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	const BPoint pointer = ConvertToScreen(where);
	Open(&pointer);
}

void MenuFieldBar::Open(const BPoint* pointer)
{
	BMenu* menu = SubmenuAt(0);
	if (menu == nullptr || !IsEnabled() || IsSubmenuOpen())
		return;
	// The marked item's label comes over the field's, and the menu covers the box.
	const BPoint origin = TextOrigin();
	const BPoint anchor = menu->MarkedItemTextOrigin();
	// For a bar 100 pixels wide with origin.x 6 and anchor.x 14, the menu starts 8 pixels left of
	// the box, so it needs 100 - 6 + 14 = 108 to reach the box's right edge.
	menu->SetMinimumWidth(Bounds().Width() + 1 - origin.x + anchor.x);
	OpenSubmenu(0, menu->MarkedItemTextOrigin(), ConvertToScreen(origin), pointer);
}

BPoint MenuFieldBar::TextOrigin()
{
	const BRect text = Look::MenuFieldText(Bounds());
	return BPoint(text.left + kTextInset, Look::CenteredBaseline(this, text));
}

bool MenuFieldBar::IsFocusMarked() const
{
	// The focus belongs to the parent field, not to this bar.
	const BMenuField* field = dynamic_cast<const BMenuField*>(Parent());
	return field != nullptr && field->IsEnabled() && field->IsFocus();
}
