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

// -- menus --

void MenuFrame(BView* view, BRect rect)
{
	if (!rect.IsValid())
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(DarkShadow());
	view->StrokeRect(rect);
	Bevel(view, rect.InsetByCopy(1, 1), true);
}

float MenuBorder()
{
	return 2;
}

void MenuItemBackground(BView* view, BRect frame, uint32 flags)
{
	SavedState saved(view);
	const bool highlighted = (flags & kPressed) != 0 && (flags & kDisabled) == 0;
	view->SetHighColor(ui_color(highlighted ? B_MENU_SELECTED_BACKGROUND_COLOR
		: B_MENU_BACKGROUND_COLOR));
	view->FillRect(frame);
}

void MenuItemText(BView* view, const char* text, BPoint baseline, uint32 flags)
{
	if (text == nullptr || text[0] == '\0')
		return;
	SavedState saved(view);
	rgb_color color = ui_color(B_MENU_ITEM_TEXT_COLOR);
	if ((flags & kDisabled) != 0)
		color = Text(kDisabled);
	else if ((flags & kPressed) != 0)
		color = ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR);
	view->SetHighColor(color);
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(text, baseline);
	view->SetDrawingMode(B_OP_COPY);
}

void MenuMark(BView* view, BRect box, uint32 flags)
{
	SavedState saved(view);
	view->SetHighColor((flags & kDisabled) != 0 ? Text(kDisabled)
		: ui_color(B_MENU_ITEM_TEXT_COLOR));
	view->SetPenSize(2);
	// A tick: a short stroke down to the right, then a long one up.
	const float size = std::fmin(box.Width(), box.Height());
	const float left = std::floor(box.left + (box.Width() - size) / 2) + 1;
	const float top = std::floor(box.top + (box.Height() - size) / 2) + 1;
	const float s = size - 2;
	view->StrokeLine(BPoint(left, top + s * 0.55f), BPoint(left + s * 0.35f, top + s * 0.9f));
	view->StrokeLine(BPoint(left + s * 0.35f, top + s * 0.9f), BPoint(left + s, top + s * 0.1f));
}

void MenuSeparator(BView* view, BRect frame)
{
	SavedState saved(view);
	view->SetHighColor(ui_color(B_MENU_BACKGROUND_COLOR));
	view->FillRect(frame);
	view->SetPenSize(1);
	const float y = std::floor(frame.top + frame.Height() / 2);
	view->SetHighColor(Shadow());
	view->StrokeLine(BPoint(frame.left + 2, y), BPoint(frame.right - 2, y));
	view->SetHighColor(Light());
	view->StrokeLine(BPoint(frame.left + 2, y + 1), BPoint(frame.right - 2, y + 1));
}

void SubmenuArrow(BView* view, BRect box, uint32 flags)
{
	SavedState saved(view);
	view->SetHighColor((flags & kDisabled) != 0 ? Text(kDisabled)
		: ui_color(B_MENU_ITEM_TEXT_COLOR));
	const float x = std::floor(box.left + box.Width() / 2) - 2;
	const float y = std::floor(box.top + box.Height() / 2);
	view->FillTriangle(BPoint(x, y - 4), BPoint(x + 4, y), BPoint(x, y + 4));
}

void MenuScrollArrow(BView* view, BRect frame, bool up, uint32 flags)
{
	SavedState saved(view);
	view->SetHighColor(ui_color(B_MENU_BACKGROUND_COLOR));
	view->FillRect(frame);
	view->SetHighColor((flags & kDisabled) != 0 ? tint_color(Panel(), B_DARKEN_1_TINT)
		: ui_color(B_MENU_ITEM_TEXT_COLOR));
	const float x = std::floor(frame.left + frame.Width() / 2);
	const float y = std::floor(frame.top + frame.Height() / 2);
	if (up)
		view->FillTriangle(BPoint(x - 4, y + 2), BPoint(x, y - 2), BPoint(x + 4, y + 2));
	else
		view->FillTriangle(BPoint(x - 4, y - 2), BPoint(x, y + 2), BPoint(x + 4, y - 2));
}

void MenuBarFace(BView* view, BRect frame)
{
	SavedState saved(view);
	view->SetHighColor(Panel());
	view->FillRect(frame);
	Bevel(view, frame, true);
}

BRect MenuFieldBox(BView* view, BRect frame, uint32 flags)
{
	SavedState saved(view);
	view->SetPenSize(1);
	const bool disabled = (flags & kDisabled) != 0;
	// A raised face in a dark outline, as a button that opens a menu.
	view->SetHighColor(disabled ? Shadow() : DarkShadow());
	view->StrokeRect(frame);
	BRect face = frame.InsetByCopy(1, 1);
	view->SetHighColor(disabled ? Panel() : tint_color(Panel(), B_LIGHTEN_1_TINT));
	view->FillRect(face);
	if (!disabled)
		Bevel(view, face, (flags & kPressed) == 0);
	// The pop-up mark.
	const float x = std::floor(face.right - 8);
	const float y = std::floor(face.top + face.Height() / 2);
	view->SetHighColor(disabled ? Text(kDisabled) : ui_color(B_MENU_ITEM_TEXT_COLOR));
	view->FillTriangle(BPoint(x - 4, y - 2), BPoint(x + 4, y - 2), BPoint(x, y + 2));
	return MenuFieldText(frame);
}

BRect MenuFieldText(BRect frame)
{
	// Inside the outline and the bevel, left of the pop-up mark.
	return BRect(frame.left + 3, frame.top + 2, frame.right - 18, frame.bottom - 2);
}

}  // namespace Look
