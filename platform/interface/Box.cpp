#include <Box.h>

#include "Look.h"

#include <Window.h>

#include <cmath>

namespace {

// Room left of the label, and around its text, on the top border.
constexpr float kLabelInset = 10;
constexpr float kLabelPadding = 2;

}  // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	: BView(frame, name, resizingMode, flags | B_FRAME_EVENTS), fBorder(border)
{
	SetFont(be_bold_font);
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BBox::FrameResized(float, float)
{
	// The border moves with the edges: everything is redrawn.
	Invalidate();
}

void BBox::Draw(BRect)
{
	const BRect bounds = Bounds();
	BRect border = bounds;
	float labelLeft = 0;
	float labelRight = -1;
	float baseline = 0;
	if (fHasLabel) {
		font_height height;
		GetFontHeight(&height);
		// The border runs through the middle of the label's capitals.
		baseline = height.ascent;
		border.top = std::floor(height.ascent / 2);
		labelLeft = kLabelInset;
		labelRight = labelLeft + kLabelPadding * 2 + std::ceil(StringWidth(fLabel.String())) - 1;
	}
	Look::Border(this, border, fBorder);
	if (fHasLabel) {
		// The label sits on the panel's gray, over the border.
		const rgb_color high = HighColor();
		SetHighColor(ViewColor());
		FillRect(BRect(labelLeft, 0, labelRight, baseline + 2));
		SetHighColor(high);
		Look::Label(this, fLabel.String(), BPoint(labelLeft + kLabelPadding, baseline - 1), 0);
	}
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	if (Window() != nullptr)
		Invalidate();
}

border_style BBox::Border() const
{
	return fBorder;
}

void BBox::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel.SetTo(label != nullptr ? label : "");
	if (Window() != nullptr)
		Invalidate();
}

const char* BBox::Label() const
{
	return fHasLabel ? fLabel.String() : nullptr;
}
