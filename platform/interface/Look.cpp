/*
 * Draws the parts that controls are made of, such as bevels, fields, buttons, sliders, scroll bars
 * and menus, straight into the view it is given. The shades come from a few colour functions, most
 * of them tints of the panel colour, so a change there reaches many parts at once. The drawing
 * functions hold a SavedState while they work and so hand the view back with its colours and pen
 * size unchanged. Larger parts are built from outside to inside: outline, Bevel(), then the face.
 * Several return or compute the rect left for content, and those numbers must stay in step with
 * the pixels drawn.
 */
#include "Look.h"

#include <Font.h>
#include <View.h>

#include <algorithm>
#include <cmath>

namespace {

// Keeps a view's colours and pen as the caller left them.
class SavedState {
public:
	// Reads the view's colours and pen at once, so it has to be constructed before the first
	// SetHighColor() or SetPenSize() of a function.
	explicit SavedState(BView* view)
		: fView(view), fHigh(view->HighColor()), fLow(view->LowColor()),
		  fPen(view->PenSize())
	{
	}
	// Runs on every way out of the scope, so early returns need no clean-up of their own. When
	// drawing functions nest, the inner one gives the outer one its colour and pen back, which is
	// why TextField() can call Bevel() and go on with a pen of 1.
	~SavedState()
	{
		fView->SetHighColor(fHigh);
		fView->SetLowColor(fLow);
		fView->SetPenSize(fPen);
	}
	// A copy would put the same state back a second time, possibly over colours set in between.
	SavedState(const SavedState&) = delete;
	SavedState& operator=(const SavedState&) = delete;

private:
	// Not owned; the view must outlive this object, which touches it again in the destructor.
	BView* fView;
	rgb_color fHigh;
	rgb_color fLow;
	float fPen;
};

}  // namespace

namespace Look {

// The base that Shadow(), DarkShadow(), the disabled text and most faces are tinted from.
rgb_color Panel()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

// Fixed white, not a tint of the panel, so highlights stay the same whatever the panel colour is.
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

// Only kDisabled matters here; other flags are ignored. Disabled text is a darkened panel colour
// and not a faded text colour, so it keeps close to the background.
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

// One pixel wide, drawn on the edge of rect itself, so callers inset by 1 to get at the inside.
// Raised has light on the left and top and shadow on the right and bottom; sunken swaps the two.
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
	// Starting one pixel down, and ending one pixel short of the left edge below, leaves the top
	// right and bottom left corners in the colour of the first two lines.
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
	// The light outline goes first; where the two outlines cross, the shadow drawn after it wins.
	view->StrokeRect(BRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom));
	view->SetHighColor(Shadow());
	view->StrokeRect(BRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1));
}

// Returns the white or panel-coloured inside, 2 pixels in from frame on each side: one for the
// bevel, one for the dark frame. Focus recolours that frame and takes no extra room, so the
// content does not shift when focus comes or goes.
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

// Takes two rows, y in the navigation colour and y + 1 in white; a caller must leave room for
// both.
void FocusLine(BView* view, float left, float right, float y)
{
	SavedState saved(view);
	view->SetPenSize(1);
	view->SetHighColor(Navigation());
	view->StrokeLine(BPoint(left, y), BPoint(right, y));
	view->SetHighColor(Light());
	view->StrokeLine(BPoint(left, y + 1), BPoint(right, y + 1));
}

void Label(BView* view, const char* text, BPoint baseline, uint32 flags)
{
	if (text == nullptr || text[0] == '\0')
		return;
	SavedState saved(view);
	view->SetHighColor(Text(flags));
	// B_OP_OVER lets the text lie over what is already drawn, without a box of the low colour
	// around it.
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(text, baseline);
	// SavedState does not cover the drawing mode, so it is set by hand; the view is left in
	// B_OP_COPY whatever mode it came with.
	view->SetDrawingMode(B_OP_COPY);
}

float CenteredBaseline(BView* view, BRect rect)
{
	font_height height;
	view->GetFontHeight(&height);
	const float textHeight = height.ascent + height.descent;
	// Height() is one less than the number of pixel rows, hence the + 1. For a rect from 0 to 19
	// with ascent 9 and descent 3: (20 - 12) / 2 = 4 rows above the text, plus 9 is 13, less 1
	// gives baseline 12. The floor keeps the baseline on a whole pixel.
	return std::floor(rect.top + (rect.Height() + 1 - textHeight) / 2 + height.ascent) - 1;
}

// -- buttons, boxes, sliders, status bars --

BRect Button(BView* view, BRect frame, uint32 flags)
{
	SavedState saved(view);
	view->SetPenSize(1);
	const bool disabled = (flags & kDisabled) != 0;
	const bool pressed = (flags & kPressed) != 0;
	BRect rect = frame;
	// The ring of a default button is taken out of frame, not added around it, so the returned
	// face is 3 pixels in from frame and not 2.
	if ((flags & kDefault) != 0) {
		view->SetHighColor(disabled ? Shadow() : DarkShadow());
		view->StrokeRect(rect);
		rect.InsetBy(1, 1);
	}
	// The outline, its corners left to the panel.
	view->SetHighColor(disabled ? Shadow() : DarkShadow());
	view->StrokeLine(BPoint(rect.left + 1, rect.top), BPoint(rect.right - 1, rect.top));
	view->StrokeLine(BPoint(rect.left + 1, rect.bottom), BPoint(rect.right - 1, rect.bottom));
	view->StrokeLine(BPoint(rect.left, rect.top + 1), BPoint(rect.left, rect.bottom - 1));
	view->StrokeLine(BPoint(rect.right, rect.top + 1), BPoint(rect.right, rect.bottom - 1));
	rect.InsetBy(1, 1);
	Bevel(view, rect, !pressed);
	rect.InsetBy(1, 1);
	// Pressed is tested before disabled, so a button with both flags gets the dark face, though
	// its outline is still the disabled one.
	if (pressed)
		view->SetHighColor(tint_color(Panel(), B_DARKEN_2_TINT));
	else
		view->SetHighColor(tint_color(Panel(), disabled ? B_NO_TINT : B_LIGHTEN_1_TINT));
	view->FillRect(rect);
	return rect;
}

void ProgressBar(BView* view, BRect frame, float fraction, rgb_color color, uint32)
{
	SavedState saved(view);
	view->SetPenSize(1);
	Bevel(view, frame, false);
	BRect well = frame.InsetByCopy(1, 1);
	view->SetHighColor(DarkShadow());
	view->StrokeRect(well);
	well.InsetBy(1, 1);
	// A frame less than 5 pixels wide or high has nothing left after the bevel and the dark line.
	if (!well.IsValid())
		return;
	const float fillRight = ProgressBarFill(frame, fraction);
	// At fraction 0 the fill ends one pixel left of the well, so no bar is drawn and the white
	// part starts exactly at well.left.
	if (fillRight >= well.left) {
		view->SetHighColor(color);
		view->FillRect(BRect(well.left, well.top, fillRight, well.bottom));
		// A light edge on the bar's top makes it read as raised out of the well.
		view->SetHighColor(tint_color(color, B_LIGHTEN_1_TINT));
		view->StrokeLine(BPoint(well.left, well.top), BPoint(fillRight, well.top));
	}
	if (fillRight < well.right) {
		view->SetHighColor(make_color(255, 255, 255));
		view->FillRect(BRect(std::max(well.left, fillRight + 1), well.top, well.right,
			well.bottom));
	}
}

// The x of the last filled pixel, in the view's coordinates. For a frame from 0 to 103 the well
// runs from 2 to 101, 100 pixels: 0.5 gives 2 + 50 - 1 = 51, 1 gives 101, and 0 gives 1, which is
// left of the well and means empty. The inset of 2 must match the bevel and line of ProgressBar().
float ProgressBarFill(BRect frame, float fraction)
{
	const BRect well = frame.InsetByCopy(2, 2);
	// NaN and both infinities count as 0; std::clamp() alone would let a NaN through into the
	// coordinates.
	fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0;
	return well.left + std::round(fraction * (well.Width() + 1)) - 1;
}

// fillRight is an x in the view's coordinates, not a width. Past the groove it is cut off at the
// right edge; left of the groove nothing is filled.
void SliderBar(BView* view, BRect bar, bool fill, float fillRight, rgb_color fillColor,
	rgb_color barColor, uint32 flags)
{
	SavedState saved(view);
	view->SetPenSize(1);
	const bool disabled = (flags & kDisabled) != 0;
	Bevel(view, bar, false);
	BRect groove = bar.InsetByCopy(1, 1);
	if (!groove.IsValid())
		return;
	view->SetHighColor(disabled ? tint_color(barColor, B_LIGHTEN_1_TINT) : barColor);
	view->FillRect(groove);
	if (fill && fillRight >= groove.left) {
		view->SetHighColor(disabled ? tint_color(fillColor, B_LIGHTEN_1_TINT) : fillColor);
		view->FillRect(BRect(groove.left, groove.top, std::min(fillRight, groove.right),
			groove.bottom));
	}
}

void SliderHashMarks(BView* view, BRect frame, int32 count, bool below, uint32 flags)
{
	// Fewer than two marks have no distance between them, and count 1 would divide by zero below.
	if (count < 2 || !frame.IsValid())
		return;
	SavedState saved(view);
	view->SetPenSize(1);
	// Marks are 4 pixels high, hanging from the top of frame when they are below the bar and
	// standing on its bottom when above.
	const float top = below ? frame.top : frame.bottom - 3;
	const float bottom = top + 3;
	const float step = (frame.right - frame.left) / float(count - 1);
	for (int32 i = 0; i < count; i++) {
		// Each mark is rounded from its exact place, so errors do not add up: 4 marks over 0 to
		// 100 land on 0, 33, 67 and 100. The light line beside the last one falls a pixel right of
		// frame.
		const float x = std::round(frame.left + step * float(i));
		view->SetHighColor((flags & kDisabled) != 0 ? Shadow() : DarkShadow());
		view->StrokeLine(BPoint(x, top), BPoint(x, bottom));
		view->SetHighColor(Light());
		view->StrokeLine(BPoint(x + 1, top), BPoint(x + 1, bottom));
	}
}

void SliderThumb(BView* view, BRect rect, bool triangle, uint32 flags)
{
	SavedState saved(view);
	view->SetPenSize(1);
	const bool disabled = (flags & kDisabled) != 0;
	const rgb_color face = disabled ? Panel() : tint_color(Panel(), B_LIGHTEN_1_TINT);
	const rgb_color outline = disabled ? Shadow() : DarkShadow();
	if (!triangle) {
		view->SetHighColor(outline);
		view->StrokeRect(rect);
		BRect inner = rect.InsetByCopy(1, 1);
		Bevel(view, inner, true);
		inner.InsetBy(1, 1);
		view->SetHighColor(face);
		view->FillRect(inner);
		// A groove down the middle, where a finger would hold it.
		const float middle = std::floor((rect.left + rect.right) / 2);
		view->SetHighColor(Shadow());
		view->StrokeLine(BPoint(middle, inner.top + 1), BPoint(middle, inner.bottom - 1));
		view->SetHighColor(Light());
		view->StrokeLine(BPoint(middle + 1, inner.top + 1), BPoint(middle + 1, inner.bottom - 1));
		return;
	}
	// The triangular thumb points up, its tip at the middle of the top edge of rect.
	const float middle = std::floor((rect.left + rect.right) / 2);
	const BPoint tip(middle, rect.top);
	const BPoint left(rect.left, rect.bottom);
	const BPoint right(rect.right, rect.bottom);
	view->SetHighColor(face);
	view->FillTriangle(tip, left, right);
	view->SetHighColor(Light());
	view->StrokeLine(BPoint(tip.x, tip.y + 1), BPoint(left.x + 1, left.y - 1));
	// The outline comes last, over the edges of the face and whatever the light line touches of
	// them.
	view->SetHighColor(outline);
	view->StrokeTriangle(tip, left, right);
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
	// A button whose shorter side has a Width() or Height() below 4 is drawn without its arrow.
	if (size < 1)
		return;
	// The arrow moves one pixel right and down while pressed, along with the inverted bevel.
	const float cx = std::floor((rect.left + rect.right) / 2) + (pressed ? 1 : 0);
	const float cy = std::floor((rect.top + rect.bottom) / 2) + (pressed ? 1 : 0);
	// a and b are the ends of the base, c the tip. With size 3 and a centre of 7, 7 the up arrow
	// has its base from 4 to 10 at y 8.5 and its tip at y 4.5.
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
	// A disabled track is a flat outlined panel without a groove, and direction plays no part.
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
	// A short thumb has no room for the grip and stays plain.
	if (length < 16)
		return;
	const float middle = direction == B_VERTICAL ? std::floor((rect.top + rect.bottom) / 2)
		: std::floor((rect.left + rect.right) / 2);
	// The steps are whole numbers, exact in float, so the loop runs for -3, 0 and 3. With middle
	// 20 the shadow lines are at 17, 20 and 23 and the light ones at 18, 21 and 24, with one row
	// or column of face between pairs.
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

// How many pixels ScrollFrame() draws on each side for the style; the two must change together.
// Styles not handled in the switch count as no border.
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
	// The highlight only recolours a line that is there anyway, so the frame keeps its width.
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

// -- text views --

rgb_color FieldBackground(uint32 flags)
{
	// The same choice of colour as the inside of TextField(), so text drawn on it matches the
	// field.
	return (flags & kDisabled) != 0 ? Panel() : make_color(255, 255, 255);
}

rgb_color FieldText(uint32 flags)
{
	if ((flags & kDisabled) != 0)
		return tint_color(Panel(), B_DISABLED_LABEL_TINT);
	return ui_color(B_DOCUMENT_TEXT_COLOR);
}

// Tinted from white, the enabled field background, and so independent of the panel colour.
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

// -- menus --

void MenuFrame(BView* view, BRect rect)
{
	// Outline and bevel together take 2 pixels, the width MenuBorder() reports.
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
	// kPressed marks the item being pointed at or chosen. A disabled item is never highlighted,
	// and MenuItemText() puts kDisabled first in the same way, so background and text agree.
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
	// The tick sits in the largest square centred in box, drawn in by a pixel to leave room for
	// the 2 pixel pen. A box from 0 to 12 gives left 1, top 1 and s 10: the tick goes from (1,
	// 6.5) to (4.5, 10) and up to (11, 2).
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
	// For a frame from 10 to 17 this is floor(13.5) = 13: shadow on row 13, light on row 14, and
	// three free rows on either side.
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
	// The arrow is 4 wide, so it starts 2 left of the middle: a box from 0 to 16 has it from x 6
	// to its tip at 10.
	const float x = std::floor(box.left + box.Width() / 2) - 2;
	const float y = std::floor(box.top + box.Height() / 2);
	view->FillTriangle(BPoint(x, y - 4), BPoint(x + 4, y), BPoint(x, y + 4));
}

void MenuScrollArrow(BView* view, BRect frame, bool up, uint32 flags)
{
	SavedState saved(view);
	view->SetHighColor(ui_color(B_MENU_BACKGROUND_COLOR));
	view->FillRect(frame);
	// Uses a weaker tint than disabled text does, so an arrow with nowhere to scroll nearly fades
	// into the menu.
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
	// Must follow the fill, which covers the whole frame including the bevel's pixels.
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

// Needs no view, so the room for text can be worked out without drawing. For a frame from 0 to 99
// it ends at 81, clear of the mark that starts at 86; moving the mark in MenuFieldBox() means
// changing the 18 here.
BRect MenuFieldText(BRect frame)
{
	// Inside the outline and the bevel, left of the pop-up mark.
	return BRect(frame.left + 3, frame.top + 2, frame.right - 18, frame.bottom - 2);
}

}  // namespace Look
