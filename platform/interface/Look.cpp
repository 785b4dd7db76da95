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

// -- text views --

rgb_color FieldBackground(uint32 flags)
{
	return (flags & kDisabled) != 0 ? Panel() : make_color(255, 255, 255);
}

rgb_color FieldText(uint32 flags)
{
	if ((flags & kDisabled) != 0)
		return tint_color(Panel(), B_DISABLED_LABEL_TINT);
	return ui_color(B_DOCUMENT_TEXT_COLOR);
}

rgb_color Selection()
{
	return tint_color(make_color(255, 255, 255), B_HIGHLIGHT_BACKGROUND_TINT);
}

void Caret(BView* view, float x, float top, float bottom)
{
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(ui_color(B_DOCUMENT_TEXT_COLOR));
	view->StrokeLine(BPoint(x, top), BPoint(x, bottom));
}

}  // namespace Look
