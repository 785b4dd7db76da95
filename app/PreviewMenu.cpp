/*
 * Builds a pop-up menu from two tables, placements and hold times, giving each item a message that
 * carries its own value. SetChoices() finds items by that value, not by position, so a new table
 * row needs no other change here.
 */
#include "PreviewMenu.h"

#include "RenderChoices.h"

#include <MenuItem.h>
#include <Message.h>

namespace {

struct PlacementItem {
	const char* label;
	int32 placement;
};

const PlacementItem kPlacements[] = {
	{"Stretch to the Frame", kPlaceStretch},
	{"Fit Inside the Frame", kPlaceFit},
	{"Fit on a Blurred Copy", kPlaceBlur},
	{"Fill the Frame", kPlaceFill},
};

struct HoldItem {
	const char* label;
	float seconds;
};

const HoldItem kHolds[] = {
	{"One Frame Each", 0.0f},
	{"1 Second Each", 1.0f},
	{"2 Seconds Each", 2.0f},
	{"3 Seconds Each", 3.0f},
	{"5 Seconds Each", 5.0f},
	{"10 Seconds Each", 10.0f},
};

}  // namespace

// Radio mode is off: it would allow one mark in the whole menu, which holds two groups.
PreviewMenu::PreviewMenu()
	:
	BPopUpMenu("preview menu", false, false)
{
	for (const PlacementItem& entry : kPlacements) {
		BMessage* message = new BMessage(MSG_SET_PLACEMENT);
		message->AddInt32(MSG_PLACEMENT_DATA, entry.placement);
		AddItem(new BMenuItem(entry.label, message));
	}
	AddSeparatorItem();
	for (const HoldItem& entry : kHolds) {
		BMessage* message = new BMessage(MSG_SET_HOLD);
		message->AddFloat(MSG_HOLD_DATA, entry.seconds);
		AddItem(new BMenuItem(entry.label, message));
	}
	SetChoices(kPlaceStretch, 0.0f);
}

void PreviewMenu::SetChoices(int32 placement, float holdSeconds)
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		BMessage* message = item->Message();
		// The separator has no message and is passed over.
		if (message == NULL)
			continue;
		int32 itemPlacement;
		float itemSeconds;
		// Every item is set or cleared, so the group's former mark goes.
		if (message->FindInt32(MSG_PLACEMENT_DATA, &itemPlacement) == B_OK)
			item->SetMarked(itemPlacement == placement);
		else if (message->FindFloat(MSG_HOLD_DATA, &itemSeconds) == B_OK)
			item->SetMarked(itemSeconds == holdSeconds);
	}
}
