/*
 * Sizes a list entry from a font and its owner: without a font the height stays as it was, without
 * an owner the width does.
 */
#include <ListItem.h>

#include <Font.h>
#include <View.h>

#include <cmath>

BListItem::BListItem(uint32 outlineLevel, bool expanded)
	:
	fOutlineLevel(outlineLevel),
	fExpanded(expanded)
{
}

BListItem::~BListItem() = default;

void BListItem::Update(BView* owner, const BFont* font)
{
	if (font != nullptr) {
		font_height height;
		font->GetHeight(&height);
		SetHeight(std::ceil(height.ascent + height.descent + height.leading));
	}
	if (owner != nullptr)
		SetWidth(owner->Bounds().Width());
}
