/*
 * Measures and draws one line of text for a list. Update() stores the font's ascent and sets the
 * item's size, and DrawItem() later uses that ascent to place the baseline. SetText() does not
 * measure again, so the width stays that of the old text until the next Update().
 */
#include <StringItem.h>

#include <Font.h>
#include <View.h>

#include <cmath>

namespace {

// The text's distance from the item's left edge, and the indent of each outline level.
constexpr float kTextInset = 4;
constexpr float kOutlineIndent = 10;

}  // namespace

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	:
	BListItem(outlineLevel, expanded),
	fText(text != nullptr ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
	fText.SetTo(text != nullptr ? text : "");
}

void BStringItem::Update(BView*, const BFont* font)
{
	if (font == nullptr)
		return;
	font_height height;
	font->GetHeight(&height);
	fAscent = height.ascent;
	SetHeight(std::ceil(height.ascent + height.descent + height.leading));
	// The inset counts on both sides: a text 50 wide at outline level 2 gives 8 + 20 + 50 = 78.
	SetWidth(kTextInset * 2 + float(OutlineLevel()) * kOutlineIndent
		+ font->StringWidth(fText.String(), fText.Length()));
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (owner == nullptr)
		return;
	const rgb_color high = owner->HighColor();
	const rgb_color low = owner->LowColor();
	const rgb_color background = IsSelected() ? ui_color(B_LIST_SELECTED_BACKGROUND_COLOR)
		: owner->ViewColor();
	// An unselected item is filled only when complete is set; otherwise the text goes over what is
	// already there. The owner's colours are put back at the end, as the view is shared with other
	// drawing.
	if (IsSelected() || complete) {
		owner->SetHighColor(background);
		owner->FillRect(frame);
	}
	rgb_color text = ui_color(IsSelected() ? B_LIST_SELECTED_ITEM_TEXT_COLOR
		: B_LIST_ITEM_TEXT_COLOR);
	if (!IsEnabled())
		text = tint_color(background, B_DISABLED_LABEL_TINT);
	owner->SetHighColor(text);
	owner->SetLowColor(background);
	// An item not yet measured (its list in no window) takes the view's font.
	float ascent = fAscent;
	if (ascent <= 0) {
		font_height height;
		owner->GetFontHeight(&height);
		ascent = height.ascent;
	}
	const BPoint baseline(frame.left + kTextInset + float(OutlineLevel()) * kOutlineIndent,
		frame.top + ascent);
	owner->DrawString(fText.String(), fText.Length(), baseline);
	owner->SetHighColor(high);
	owner->SetLowColor(low);
}
