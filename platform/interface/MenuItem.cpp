/*
 * Keeps one menu entry's state and sends its message when it is chosen. Setters that change
 * something tell the menu through ItemChanged(), saying whether the size may differ, and a change
 * to the mark or to the marked label also goes up to the item that opens the menu. Item and
 * submenu point at each other, the item being the owner. Invoke() marks first in radio mode, then
 * sends a copy.
 */
#include <MenuItem.h>

#include <Menu.h>
#include <Window.h>

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	:
	BInvoker(message, nullptr),
	fLabel(label != nullptr ? label : ""),
	fShortcut(shortcut),
	fModifiers(shortcut != 0 ? modifiers : 0)
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	:
	BInvoker(message, nullptr),
	fSubmenu(submenu)
{
	if (submenu == nullptr)
		return;
	// The back pointer must be set before UpdateSuperitemLabel(), which reaches this item through
	// it.
	submenu->fSuperitem = this;
	fLabel = submenu->Name() != nullptr ? submenu->Name() : "";
	submenu->UpdateSuperitemLabel();
}

BMenuItem::~BMenuItem()
{
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	if (fSubmenu != nullptr) {
		// Cleared first, so that the submenu's destruction cannot reach this half-destroyed item.
		fSubmenu->fSuperitem = nullptr;
		delete fSubmenu;
	}
}

void BMenuItem::SetLabel(const char* label)
{
	const char* text = label != nullptr ? label : "";
	if (fLabel == text)
		return;
	fLabel = text;
	if (fMenu != nullptr) {
		fMenu->ItemChanged(this, true);
		if (fMarked)
			fMenu->UpdateSuperitemLabel();
	}
}

const char* BMenuItem::Label() const
{
	return fLabel.String();
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fSubmenu != nullptr)
		fSubmenu->SetEnabled(enabled);
	if (fMenu != nullptr)
		fMenu->ItemChanged(this, false);
}

bool BMenuItem::IsEnabled() const
{
	return fEnabled && (fMenu == nullptr || fMenu->IsEnabled());
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
		for (BMenuItem* other : fMenu->fItems) {
			if (other != this && other->fMarked) {
				// The flag is cleared directly, not through SetMarked(), so the superitem's label
				// is updated once, after the new mark is set, and does not pass through a state
				// with nothing marked.
				other->fMarked = false;
				fMenu->ItemChanged(other, false);
			}
		}
	}
	fMarked = marked;
	if (fMenu != nullptr) {
		fMenu->ItemChanged(this, false);
		fMenu->UpdateSuperitemLabel();
	}
}

bool BMenuItem::IsMarked() const
{
	return fMarked;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = shortcut != 0 ? modifiers : 0;
	if (fMenu != nullptr)
		fMenu->ItemChanged(this, true);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

BMenu* BMenuItem::Submenu() const
{
	return fSubmenu;
}

BMenu* BMenuItem::Menu() const
{
	return fMenu;
}

BRect BMenuItem::Frame() const
{
	return fFrame;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	if (fMenu != nullptr && fMenu->IsRadioMode())
		SetMarked(true);
	BMessage copy(*message);
	// An "index" already in the message would stay first and be the one a receiver finds by
	// default.
	copy.RemoveName("index");
	if (status_t status = copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
		status != B_OK)
		return status;
	// Without a target of its own the item reports to the window that opened its menu.
	if (!Messenger().IsValid() && fMenu != nullptr) {
		const BMessenger opener = fMenu->OpenerWindow();
		if (opener.IsValid()) {
			const BMessenger none = Messenger();
			// The opener is a target for this one send only; the old one is put back so that the
			// next opening can report to another window.
			SetTarget(opener);
			const status_t status = BInvoker::Invoke(&copy);
			SetTarget(none);
			return status;
		}
	}
	return BInvoker::Invoke(&copy);
}
