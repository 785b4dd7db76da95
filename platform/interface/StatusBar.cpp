/*
 * Shows progress as a bar beneath a line of texts, and repaints on the calling thread when its
 * state changes. The setters store the new state and finish in Redraw(), which marks an area
 * invalid and has the window draw it at once; Draw() then reads the state back. Bar geometry is
 * worked out afresh from the bounds, font and bar height, so drawing and partial redraws agree.
 * SetTo() carries the frequent case, a moving value, and repaints as little as it can.
 */
#include <StatusBar.h>

#include "Look.h"

#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDefaultBarHeight = 14;
// Between the label line and the bar.
constexpr float kGap = 2;
// Between the label and the text after it, and before the trailing label.
constexpr float kTextSpace = 4;

}  // namespace

BStatusBar::BStatusBar(BRect frame, const char* name, const char* label,
	const char* trailingLabel)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
	  fLabel(label != nullptr ? label : ""),
	  fTrailingLabel(trailingLabel != nullptr ? trailingLabel : ""),
	  fBarColor(ui_color(B_STATUS_BAR_COLOR)),
	  fBarHeight(kDefaultBarHeight)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}

BStatusBar::~BStatusBar() = default;

void BStatusBar::AttachedToWindow()
{
	if (Parent() != nullptr) {
		// The parent's colour replaces the panel colour set at construction, so that the label
		// line blends into whatever surrounds the view.
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	// Tall enough for the label line and the bar under it.
	const float needed = BarTop() + fBarHeight;
	// Height() is one less than the rows covered: a label line and gap of 16 with a bar of 14 need
	// 30, which a Height() of 29 just holds. The view only grows here.
	if (Bounds().Height() + 1 < needed)
		ResizeTo(Bounds().Width(), needed - 1);
}

void BStatusBar::FrameResized(float, float)
{
	// The trailing texts hang from the right edge and the fill scales with the width, so a resize
	// can move everything.
	Invalidate();
}

float BStatusBar::TextHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return height.ascent + height.descent;
}

float BStatusBar::BarTop() const
{
	return TextHeight() + kGap;
}

BRect BStatusBar::BarFrame() const
{
	const BRect bounds = Bounds();
	const float top = bounds.top + BarTop();
	// Rectangles include their last row, hence the 1 taken off: a top of 16 and a height of 14 end
	// at 29. In a shorter view the bar is cut at the bottom edge.
	return BRect(bounds.left, top, bounds.right, std::min(bounds.bottom, top + fBarHeight - 1));
}

float BStatusBar::Fraction() const
{
	// SetMaxValue() accepts 0, which gives an empty bar here instead of a division by zero.
	return fMax > 0 ? fValue / fMax : 0;
}

void BStatusBar::Draw(BRect updateRect)
{
	const BRect bar = BarFrame();
	Look::ProgressBar(this, bar, Fraction(), fBarColor, 0);
	// Most updates are of the bar alone.
	if (updateRect.top >= bar.top)
		return;

	const BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	const BPoint baseline(bounds.left, bounds.top + height.ascent - 1);

	// Left: the label and the text; right: the trailing text and the trailing label.
	float x = baseline.x;
	if (fLabel.Length() > 0) {
		Look::Label(this, fLabel.String(), BPoint(x, baseline.y), 0);
		x += StringWidth(fLabel.String()) + kTextSpace;
	}
	Look::Label(this, fText.String(), BPoint(x, baseline.y), 0);
	// One past the last column. With bounds.right 199 and a trailing label 40 wide, the label
	// starts at 160 and the trailing text ends before 156.
	float right = bounds.right + 1;
	if (fTrailingLabel.Length() > 0) {
		right -= StringWidth(fTrailingLabel.String());
		Look::Label(this, fTrailingLabel.String(), BPoint(right, baseline.y), 0);
		right -= kTextSpace;
	}
	if (fTrailingText.Length() > 0)
		Look::Label(this, fTrailingText.String(),
			BPoint(right - StringWidth(fTrailingText.String()), baseline.y), 0);
}

void BStatusBar::Redraw()
{
	Redraw(Bounds());
}

void BStatusBar::Redraw(BRect part)
{
	// Without a window the setters only store their values, which the first drawing picks up.
	if (Window() == nullptr)
		return;
	Invalidate(part);
	Window()->UpdateIfNeeded();
}

void BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fLabel.SetTo(label != nullptr ? label : "");
	fTrailingLabel.SetTo(trailingLabel != nullptr ? trailingLabel : "");
	fText.SetTo("");
	fTrailingText.SetTo("");
	// Set directly rather than through the setters, so that a reset redraws once.
	fValue = 0;
	fMax = 100;
	Redraw();
}

void BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	// SetTo() clamps the sum: 95 plus 10 with a maximum of 100 gives 100.
	SetTo(fValue + delta, text, trailingText);
}

void BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
	// Compared before the texts are overwritten below. Passing the same text again counts as no
	// change and keeps the redraw small.
	const bool textChanged = (text != nullptr && fText != text)
		|| (trailingText != nullptr && fTrailingText != trailingText);
	// Must be taken before fValue changes, since Fraction() reads it.
	const float filled = Look::ProgressBarFill(BarFrame(), Fraction());
	// A NaN or infinite value leaves the old one in place, while the texts are still applied.
	if (std::isfinite(value))
		fValue = std::clamp(value, 0.0f, std::max(fMax, 0.0f));
	if (text != nullptr)
		fText.SetTo(text);
	if (trailingText != nullptr)
		fTrailingText.SetTo(trailingText);
	// A count that moves the bar by less than a pixel changes nothing on the screen; one that
	// moves it changes only the columns between the two ends of its fill.
	if (textChanged) {
		Redraw();
	} else if (const float now = Look::ProgressBarFill(BarFrame(), Fraction()); now != filled) {
		const BRect bar = BarFrame();
		// Fill ends of 50 and 53 redraw columns 50 to 54, kept inside the bar. Starting at the
		// bar's top lets Draw() skip the texts.
		Redraw(BRect(std::max(std::min(filled, now), bar.left), bar.top,
			std::min(std::max(filled, now) + 1, bar.right), bar.bottom));
	}
}

void BStatusBar::SetMaxValue(float max)
{
	if (!std::isfinite(max) || max < 0)
		return;
	fMax = max;
	// A value of 80 drops to 50 with a maximum of 50, and raising the maximum later does not bring
	// it back.
	fValue = std::min(fValue, fMax);
	Redraw();
}

void BStatusBar::SetText(const char* text)
{
	// NULL clears the text here, whereas in SetTo() it keeps the old one.
	fText.SetTo(text != nullptr ? text : "");
	Redraw();
}

void BStatusBar::SetTrailingText(const char* text)
{
	fTrailingText.SetTo(text != nullptr ? text : "");
	Redraw();
}

void BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Redraw();
}

void BStatusBar::SetBarHeight(float height)
{
	if (!std::isfinite(height) || height < 3)
		return;
	// Whole pixels only; the limit is tested before rounding, so 3.4 is accepted and becomes 3.
	fBarHeight = std::round(height);
	// Before attachment, growing is left to AttachedToWindow(). A lower bar leaves the view's
	// height as it is.
	if (Window() != nullptr) {
		const float needed = BarTop() + fBarHeight;
		if (Bounds().Height() + 1 < needed)
			ResizeTo(Bounds().Width(), needed - 1);
	}
	Redraw();
}

float BStatusBar::CurrentValue() const
{
	return fValue;
}

float BStatusBar::MaxValue() const
{
	return fMax;
}

const char* BStatusBar::Label() const
{
	// Points into the view's own string: copy it to keep it past the next Reset().
	return fLabel.String();
}

const char* BStatusBar::TrailingLabel() const
{
	return fTrailingLabel.String();
}

const char* BStatusBar::Text() const
{
	return fText.String();
}

const char* BStatusBar::TrailingText() const
{
	return fTrailingText.String();
}

rgb_color BStatusBar::BarColor() const
{
	return fBarColor;
}

float BStatusBar::BarHeight() const
{
	return fBarHeight;
}
