/*
 * Draws a label and lays out a one-item menu bar beside it, which draws the box, opens the menu
 * and acts on the choice. Clicks on the box reach the bar directly, while keys arrive here because
 * the field holds the focus; both end in MenuFieldBar::Open(). Field and bar each keep an enabled
 * state, which SetEnabled() changes together. The bar's left edge follows from the divider alone,
 * through LayoutMenuBar().
 */
#include <MenuField.h>

#include "Look.h"
#include "MenuFieldBar.h"

#include <Menu.h>
#include <MenuItem.h>
#include <Window.h>

#include <cmath>

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	uint32 resizingMode, uint32 flags)
	:
	BMenuField(frame, name, label, menu, true, resizingMode, flags)
{
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
	bool fixedSize, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fFixedSize(fixedSize),
	fNavigationFlags(flags & (B_NAVIGABLE | B_NAVIGABLE_JUMP))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
	// NULL and "" are kept apart: neither draws anything, but Label() returns NULL only for the
	// first, and only that one starts with the divider at 0.
	fHasLabel = label != nullptr;
	fLabel.SetTo(label != nullptr ? label : "");
	fDivider = fHasLabel ? frame.Width() / 2 : 0;
	fMenuBar = new MenuFieldBar(BRect(0, 0, 0, 0));
	if (menu != nullptr)
		fMenuBar->AddItem(menu);
	LayoutMenuBar();
	AddChild(fMenuBar);
}

BMenuField::~BMenuField() = default;

void BMenuField::AttachedToWindow()
{
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BMenuField::Draw(BRect)
{
	if (!fHasLabel || fLabel.Length() == 0)
		return;
	const BRect box = fMenuBar->Frame();
	const float width = std::ceil(StringWidth(fLabel.String()));
	float x = 0;
	// With the box at 101 and a label 40 wide, right alignment gives 101 - 2 - 40 = 59 and
	// centring (101 - 1 - 40) / 2 = 30. A label too wide for the space gives a negative x, raised
	// to 0 when drawn.
	if (fAlignment == B_ALIGN_RIGHT)
		x = std::floor(box.left) - 2 - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = std::floor((box.left - 1 - width) / 2);
	const float baseline = Look::CenteredBaseline(this, Look::MenuFieldText(box));
	Look::Label(this, fLabel.String(), BPoint(std::max(0.0f, x), baseline),
		fEnabled ? 0 : uint32(Look::kDisabled));
}

void BMenuField::MouseDown(BPoint where)
{
	// The label opens nothing; the box (the menu bar) takes its own clicks.
	BView::MouseDown(where);
}

void BMenuField::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEnabled)
		return;
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER
			|| bytes[0] == B_DOWN_ARROW)) {
		fMenuBar->Open(nullptr);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BMenuField::MakeFocus(bool focus)
{
	// Only gaining the focus is refused: SetEnabled() has already cleared fEnabled when it gives
	// the focus up through here.
	if (focus && !fEnabled)
		return;
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	// The bar draws the focus line and asks this field for IsFocus(), so it is redrawn after the
	// base class has changed that.
	fMenuBar->Invalidate();
}

void BMenuField::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	LayoutMenuBar();
}

BMenu* BMenuField::Menu() const
{
	return fMenuBar->SubmenuAt(0);
}

BMenuBar* BMenuField::MenuBar() const
{
	return fMenuBar;
}

BMenuItem* BMenuField::MenuItem() const
{
	return fMenuBar->ItemAt(0);
}

void BMenuField::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel.SetTo(label != nullptr ? label : "");
	if (Window() != nullptr)
		Invalidate();
}

const char* BMenuField::Label() const
{
	return fHasLabel ? fLabel.String() : nullptr;
}

void BMenuField::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	fMenuBar->SetEnabled(enabled);
	if (enabled) {
		SetFlags(Flags() | fNavigationFlags);
	} else {
		if (IsFocus())
			MakeFocus(false);
		SetFlags(Flags() & ~uint32(B_NAVIGABLE | B_NAVIGABLE_JUMP));
	}
	if (Window() != nullptr) {
		Invalidate();
		fMenuBar->Invalidate();
	}
}

bool BMenuField::IsEnabled() const
{
	return fEnabled;
}

void BMenuField::SetAlignment(alignment label)
{
	fAlignment = label;
	if (Window() != nullptr)
		Invalidate();
}

alignment BMenuField::Alignment() const
{
	return fAlignment;
}

void BMenuField::SetDivider(float position)
{
	if (!std::isfinite(position))
		return;
	fDivider = std::max(0.0f, position);
	LayoutMenuBar();
	if (Window() != nullptr)
		Invalidate();
}

float BMenuField::Divider() const
{
	return fDivider;
}

void BMenuField::LayoutMenuBar()
{
	// The box starts one pixel right of the divider, on a whole pixel.
	const BRect bounds = Bounds();
	// Bounds 200 wide with the divider at 100 give left = 101 and a bar Width() of 99. A divider
	// past the right edge gives a Width() of 0, not a negative one.
	const float left = fDivider > 0 ? std::floor(fDivider) + 1 : 0;
	const float right = std::max(left, std::floor(bounds.right));
	fMenuBar->MoveTo(BPoint(left, 0));
	fMenuBar->ResizeTo(right - left, std::floor(bounds.bottom));
}
