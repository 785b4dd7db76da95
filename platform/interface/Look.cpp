#include "Look.h"

#include <Font.h>
#include <View.h>

#include <cmath>

namespace {

// Keeps a view's colours and pen as the caller left them.
class SavedState {
public:
	explicit SavedState(BView* view)
		: fView(view), fHigh(view->HighColor()), fLow(view->LowColor()),
		  fPen(view->PenSize())
	{
	}
	~SavedState()
	{
		fView->SetHighColor(fHigh);
		fView->SetLowColor(fLow);
		fView->SetPenSize(fPen);
	}
	SavedState(const SavedState&) = delete;
	SavedState& operator=(const SavedState&) = delete;

private:
	BView* fView;
	rgb_color fHigh;
	rgb_color fLow;
	float fPen;
};

}  // namespace

namespace Look {

rgb_color Panel()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

rgb_color Light()
{
	return make_color(255, 255, 255);
}

rgb_color Shadow()
{
	return tint_color(Panel(), B_DARKEN_2_TINT);
}

rgb_color DarkShadow()
{
	return tint_color(Panel(), B_DARKEN_4_TINT);
}

rgb_color Text(uint32 flags)
{
	if ((flags & kDisabled) != 0)
		return tint_color(Panel(), B_DISABLED_LABEL_TINT);
	return ui_color(B_CONTROL_TEXT_COLOR);
}

rgb_color Navigation()
{
	return ui_color(B_KEYBOARD_NAVIGATION_COLOR);
}

void Bevel(BView* view, BRect rect, bool raised)
{
	if (!rect.IsValid())
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(raised ? Light() : Shadow());
	view->StrokeLine(rect.LeftBottom(), rect.LeftTop());
	view->StrokeLine(rect.LeftTop(), rect.RightTop());
	view->SetHighColor(raised ? Shadow() : Light());
	view->StrokeLine(BPoint(rect.right, rect.top + 1), rect.RightBottom());
	view->StrokeLine(rect.RightBottom(), BPoint(rect.left + 1, rect.bottom));
}

void Border(BView* view, BRect rect, border_style style)
{
	if (!rect.IsValid() || style == B_NO_BORDER)
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	if (style == B_PLAIN_BORDER) {
		view->SetHighColor(Shadow());
		view->StrokeRect(rect);
		return;
	}
	// Etched: the shadow outline one pixel up and left of the light one.
	view->SetHighColor(Light());
	view->StrokeRect(BRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom));
	view->SetHighColor(Shadow());
	view->StrokeRect(BRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
}

BRect TextField(BView* view, BRect frame, uint32 flags)
{
	SavedState saved(view);
	view->SetPenSize(1);
	// Outer bevel sunken into the panel, then a dark frame, then the field.
	Bevel(view, frame, false);
	BRect inner = frame.InsetByCopy(1, 1);
	view->SetHighColor((flags & kFocused) != 0 ? Navigation() : DarkShadow());
	view->StrokeRect(inner);
	inner.InsetBy(1, 1);
	view->SetHighColor((flags & kDisabled) != 0 ? Panel() : make_color(255, 255, 255));
	view->FillRect(inner);
	return inner;
}

void FocusLine(BView* view, float left, float right, float y)
{
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(Navigation());
	view->StrokeLine(BPoint(left, y), BPoint(right, y));
	view->SetHighColor(Light());
	view->StrokeLine(BPoint(left, y + 1), BPoint(right, y + 1));
}

void FocusRect(BView* view, BRect rect)
{
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(Navigation());
	view->StrokeRect(rect);
}

void Label(BView* view, const char* text, BPoint baseline, uint32 flags)
{
	if (text == nullptr || text[0] == '\0')
		return;
	SavedState saved(view);
	view->SetHighColor(Text(flags));
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(text, baseline);
	view->SetDrawingMode(B_OP_COPY);
}

float CenteredBaseline(BView* view, BRect rect)
{
	font_height height;
	view->GetFontHeight(&height);
	const float textHeight = height.ascent + height.descent;
	return std::floor(rect.top + (rect.Height() + 1 - textHeight) / 2 + height.ascent) - 1;
}

// -- lists and scroll bars --

void ScrollArrow(BView* view, BRect rect, ArrowDirection direction, uint32 flags)
{
	if (!rect.IsValid())
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	const bool pressed = (flags & kPressed) != 0;
	view->SetHighColor(pressed ? Shadow() : Panel());
	view->FillRect(rect);
	view->SetHighColor(DarkShadow());
	view->StrokeRect(rect);
	Bevel(view, rect.InsetByCopy(1, 1), !pressed);

	// A triangle centred in the button, about half its size.
	const float size = std::floor(std::fmin(rect.Width(), rect.Height()) / 4);
	if (size < 1)
		return;
	const float cx = std::floor((rect.left + rect.right) / 2) + (pressed ? 1 : 0);
	const float cy = std::floor((rect.top + rect.bottom) / 2) + (pressed ? 1 : 0);
	BPoint a, b, c;
	switch (direction) {
		case kArrowUp:
			a = BPoint(cx - size, cy + size / 2);
			b = BPoint(cx + size, cy + size / 2);
			c = BPoint(cx, cy - size / 2 - 1);
			break;
		case kArrowDown:
			a = BPoint(cx - size, cy - size / 2);
			b = BPoint(cx + size, cy - size / 2);
			c = BPoint(cx, cy + size / 2 + 1);
			break;
		case kArrowLeft:
			a = BPoint(cx + size / 2, cy - size);
			b = BPoint(cx + size / 2, cy + size);
			c = BPoint(cx - size / 2 - 1, cy);
			break;
		case kArrowRight:
			a = BPoint(cx - size / 2, cy - size);
			b = BPoint(cx - size / 2, cy + size);
			c = BPoint(cx + size / 2 + 1, cy);
			break;
	}
	view->SetHighColor((flags & kDisabled) != 0 ? tint_color(Panel(), B_DISABLED_LABEL_TINT)
		: make_color(0, 0, 0));
	view->FillTriangle(a, b, c);
}

void ScrollTrack(BView* view, BRect rect, orientation direction, uint32 flags)
{
	if (!rect.IsValid())
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	if ((flags & kDisabled) != 0) {
		view->SetHighColor(Panel());
		view->FillRect(rect);
		view->SetHighColor(Shadow());
		view->StrokeRect(rect);
		return;
	}
	view->SetHighColor(tint_color(Panel(), B_DARKEN_2_TINT));
	view->FillRect(rect);
	// The groove's shadow runs along the edge across from which light falls.
	view->SetHighColor(tint_color(Panel(), B_DARKEN_3_TINT));
	if (direction == B_VERTICAL)
		view->StrokeLine(rect.LeftTop(), rect.LeftBottom());
	else
		view->StrokeLine(rect.LeftTop(), rect.RightTop());
}

void ScrollThumb(BView* view, BRect rect, orientation direction)
{
	if (!rect.IsValid())
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(Panel());
	view->FillRect(rect);
	view->SetHighColor(DarkShadow());
	view->StrokeRect(rect);
	Bevel(view, rect.InsetByCopy(1, 1), true);

	// Three grip lines across the middle, each a shadow line with a light one after it.
	const float length = direction == B_VERTICAL ? rect.Height() : rect.Width();
	if (length < 16)
		return;
	const float middle = direction == B_VERTICAL ? std::floor((rect.top + rect.bottom) / 2)
		: std::floor((rect.left + rect.right) / 2);
	for (float offset = -3; offset <= 3; offset += 3) {
		const float at = middle + offset;
		if (direction == B_VERTICAL) {
			view->SetHighColor(Shadow());
			view->StrokeLine(BPoint(rect.left + 4, at), BPoint(rect.right - 4, at));
			view->SetHighColor(Light());
			view->StrokeLine(BPoint(rect.left + 4, at + 1), BPoint(rect.right - 4, at + 1));
		} else {
			view->SetHighColor(Shadow());
			view->StrokeLine(BPoint(at, rect.top + 4), BPoint(at, rect.bottom - 4));
			view->SetHighColor(Light());
			view->StrokeLine(BPoint(at + 1, rect.top + 4), BPoint(at + 1, rect.bottom - 4));
		}
	}
}

float ScrollFrameWidth(border_style style)
{
	switch (style) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		case B_NO_BORDER:
			break;
	}
	return 0;
}

void ScrollFrame(BView* view, BRect rect, border_style style, bool highlighted)
{
	if (!rect.IsValid() || style == B_NO_BORDER)
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	const rgb_color line = highlighted ? Navigation() : DarkShadow();
	if (style == B_PLAIN_BORDER) {
		view->SetHighColor(line);
		view->StrokeRect(rect);
		return;
	}
	Bevel(view, rect, false);
	view->SetHighColor(line);
	view->StrokeRect(rect.InsetByCopy(1, 1));
}

}  // namespace Look
