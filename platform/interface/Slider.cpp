/*
 * Turns presses, drags and keys on a bar into a whole number between two limits, and draws the
 * result. The geometry is worked out afresh on each call: BarFrame() starts from the bounds, the
 * label and the thumb style, and the thumb, the hash marks and the pointer mapping follow from it.
 * ValueForPoint() leads from the pointer to a value, Position() from the value back to a place on
 * the bar. User input passes through SetValueFromUser(), which can send the modification message;
 * a plain SetValue() does not.
 */
#include <Slider.h>

#include "Look.h"

#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBarHeight = 6;
constexpr float kGapBelowLabel = 3;
constexpr float kHashMarkHeight = 4;

}  // namespace

// The limits may come in either order: 10 and 0 give the range 0 to 10. The value starts at the
// lower one, so it lies inside the range from the outset.
BSlider::BSlider(BRect frame, const char* name, const char* label, BMessage* message,
	int32 minValue, int32 maxValue, thumb_style thumbType, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags),
	  fMin(std::min(minValue, maxValue)),
	  fMax(std::max(minValue, maxValue)),
	  fStyle(thumbType),
	  fBarColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_4_TINT)),
	  fFillColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR))
{
	SetValueNoUpdate(fMin);
}

BSlider::~BSlider()
{
	delete fModificationMessage;
}

void BSlider::AttachedToWindow()
{
	BControl::AttachedToWindow();
}

void BSlider::FrameResized(float, float)
{
	Invalidate();
}

float BSlider::TextHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return height.ascent + height.descent;
}

float BSlider::ThumbWidth() const
{
	return fStyle == B_TRIANGLE_THUMB ? 13 : 11;
}

float BSlider::ThumbHeight() const
{
	return fStyle == B_TRIANGLE_THUMB ? 8 : 14;
}

// The inset is half a thumb, rounded up, so that the thumb stays inside the view at both ends: 7
// pixels for the 13-pixel triangle, 6 for the 11-pixel block. A block thumb is taller than the
// bar, so the bar is moved down by (14 - 6) / 2 = 4 to make room for the part that stands above
// it.
BRect BSlider::BarFrame() const
{
	const BRect bounds = Bounds();
	const float inset = std::ceil(ThumbWidth() / 2);
	const float top = bounds.top + (Label() != nullptr ? TextHeight() + kGapBelowLabel : 0)
		+ (fStyle == B_BLOCK_THUMB ? std::floor((ThumbHeight() - kBarHeight) / 2) : 0);
	return BRect(bounds.left + inset, top, bounds.right - inset, top + kBarHeight - 1);
}

BRect BSlider::HashMarksFrame() const
{
	const BRect bar = BarFrame();
	// With a block thumb the marks begin at bar.top + 11. The thumb's last row is bar.top + 9, so
	// one row stays clear between them.
	const float below = fStyle == B_TRIANGLE_THUMB ? bar.bottom + 2
		: bar.top + std::floor((kBarHeight + ThumbHeight()) / 2) + 1;
	return BRect(bar.left, below, bar.right, below + kHashMarkHeight - 1);
}

BRect BSlider::ThumbFrame() const
{
	const BRect bar = BarFrame();
	const float x = std::round(bar.left + Position() * (bar.right - bar.left));
	const float half = std::floor(ThumbWidth() / 2);
	if (fStyle == B_TRIANGLE_THUMB) {
		// Pointing up into the bar from below.
		const float top = bar.top + std::floor(kBarHeight / 2);
		return BRect(x - half, top, x + half, top + ThumbHeight() - 1);
	}
	const float top = bar.top - std::floor((ThumbHeight() - kBarHeight) / 2);
	return BRect(x - half, top, x + half, top + ThumbHeight() - 1);
}

void BSlider::Draw(BRect)
{
	const uint32 flags = LookFlags();
	const BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);

	if (const char* label = Label()) {
		const BPoint baseline(bounds.left, bounds.top + height.ascent - 1);
		Look::Label(this, label, baseline, flags);
		if ((flags & Look::kFocused) != 0)
			Look::FocusLine(this, baseline.x,
				baseline.x + std::ceil(StringWidth(label)) - 1, baseline.y + 2);
	}

	const BRect bar = BarFrame();
	const BRect thumb = ThumbFrame();
	const float thumbCentre = std::floor((thumb.left + thumb.right) / 2);
	Look::SliderBar(this, bar, fUseFill, thumbCentre, fFillColor, fBarColor, flags);
	if (fHashMarks & B_HASH_MARKS_BOTTOM)
		Look::SliderHashMarks(this, HashMarksFrame(), fHashMarkCount, true, flags);
	if (fHashMarks & B_HASH_MARKS_TOP) {
		const BRect above(bar.left, bar.top - 2 - kHashMarkHeight, bar.right, bar.top - 3);
		Look::SliderHashMarks(this, above, fHashMarkCount, false, flags);
	}
	Look::SliderThumb(this, thumb, fStyle == B_TRIANGLE_THUMB, flags);

	// The limit labels on the last line, at the ends.
	const float limitBaseline = bounds.bottom - height.descent;
	if (fHasMinLabel)
		Look::Label(this, fMinLabel.String(), BPoint(bounds.left, limitBaseline), flags);
	// The right edge is itself a pixel of the view, hence the + 1: with bounds.right 199 and a
	// label 30 wide, the text starts at 170.
	if (fHasMaxLabel)
		Look::Label(this, fMaxLabel.String(),
			BPoint(bounds.right + 1 - StringWidth(fMaxLabel.String()), limitBaseline), flags);
}

void BSlider::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	fValueAtPress = Value();
	const BRect thumb = ThumbFrame();
	// With the centre at 50, a press at 53 stores an offset of 3, and a later move to 73 is read
	// as 70. Without it the thumb would shift as soon as it was pressed.
	const float centre = std::floor((thumb.left + thumb.right) / 2);
	// Held on the thumb, the thumb keeps its place under the pointer; elsewhere it jumps there.
	fGrabOffset = thumb.Contains(where) ? where.x - centre : 0;
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS);
	SetValueFromUser(ValueForPoint(BPoint(where.x - fGrabOffset, where.y)));
}

void BSlider::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (IsTracking())
		SetValueFromUser(ValueForPoint(BPoint(where.x - fGrabOffset, where.y)));
}

void BSlider::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	// The release point counts as a last move, so the comparison with fValueAtPress sees the final
	// value. A drag that ends where it began does not invoke the control.
	SetValueFromUser(ValueForPoint(BPoint(where.x - fGrabOffset, where.y)));
	SetTracking(false);
	if (Value() != fValueAtPress)
		Invoke();
}

void BSlider::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled())
		return;
	if (numBytes != 1) {
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	int32 value = Value();
	switch (bytes[0]) {
		case B_LEFT_ARROW:
		case B_DOWN_ARROW:
			// Worked out in 64 bits, because the step could leave the int32 range: 2147483600 +
			// 100 is cut to fMax instead of overflowing.
			value = int32(std::max<int64>(int64(value) - fKeyIncrement, fMin));
			break;
		case B_RIGHT_ARROW:
		case B_UP_ARROW:
			value = int32(std::min<int64>(int64(value) + fKeyIncrement, fMax));
			break;
		case B_HOME:
			value = fMin;
			break;
		case B_END:
			value = fMax;
			break;
		default:
			// Space and Enter would toggle the value as a check box does: not for a slider.
			if (bytes[0] != B_SPACE && bytes[0] != B_ENTER)
				BView::KeyDown(bytes, numBytes);
			return;
	}
	// A key pressed at the limit sends nothing. A real change sends the modification message
	// first, from SetValueFromUser(), and then the control's own message.
	if (value == Value())
		return;
	SetValueFromUser(value);
	Invoke();
}

void BSlider::SetValueFromUser(int32 value)
{
	value = std::clamp(value, fMin, fMax);
	if (value == Value())
		return;
	SetValue(value);
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage);
}

void BSlider::SetValue(int32 value)
{
	BControl::SetValue(std::clamp(value, fMin, fMax));
}

void BSlider::SetLimits(int32 minimum, int32 maximum)
{
	fMin = std::min(minimum, maximum);
	fMax = std::max(minimum, maximum);
	// Pulls the value inside the new limits: 80 becomes 50 when the range shrinks to 0 to 50. Both
	// limits must be stored before this, since SetValue() clamps to them.
	SetValue(Value());
	if (Window() != nullptr)
		Invalidate();
}

void BSlider::GetLimits(int32* minimum, int32* maximum) const
{
	if (minimum != nullptr)
		*minimum = fMin;
	if (maximum != nullptr)
		*maximum = fMax;
}

void BSlider::SetLimitLabels(const char* minLabel, const char* maxLabel)
{
	fHasMinLabel = minLabel != nullptr;
	fMinLabel.SetTo(minLabel != nullptr ? minLabel : "");
	fHasMaxLabel = maxLabel != nullptr;
	fMaxLabel.SetTo(maxLabel != nullptr ? maxLabel : "");
	if (Window() != nullptr)
		Invalidate();
}

const char* BSlider::MinLimitLabel() const
{
	return fHasMinLabel ? fMinLabel.String() : nullptr;
}

const char* BSlider::MaxLimitLabel() const
{
	return fHasMaxLabel ? fMaxLabel.String() : nullptr;
}

void BSlider::SetHashMarks(hash_mark_location where)
{
	fHashMarks = where;
	if (Window() != nullptr)
		Invalidate();
}

hash_mark_location BSlider::HashMarks() const
{
	return fHashMarks;
}

void BSlider::SetHashMarkCount(int32 count)
{
	fHashMarkCount = std::max(count, int32(0));
	if (Window() != nullptr)
		Invalidate();
}

int32 BSlider::HashMarkCount() const
{
	return fHashMarkCount;
}

void BSlider::SetStyle(thumb_style style)
{
	fStyle = style;
	if (Window() != nullptr)
		Invalidate();
}

thumb_style BSlider::Style() const
{
	return fStyle;
}

void BSlider::SetKeyIncrementValue(int32 increment)
{
	fKeyIncrement = std::max(increment, int32(1));
}

int32 BSlider::KeyIncrementValue() const
{
	return fKeyIncrement;
}

// The slider owns the message: it is deleted when another replaces it, or with the slider. NULL
// turns modification messages off.
void BSlider::SetModificationMessage(BMessage* message)
{
	delete fModificationMessage;
	fModificationMessage = message;
}

BMessage* BSlider::ModificationMessage() const
{
	return fModificationMessage;
}

void BSlider::SetBarColor(rgb_color color)
{
	fBarColor = color;
	if (Window() != nullptr)
		Invalidate();
}

rgb_color BSlider::BarColor() const
{
	return fBarColor;
}

void BSlider::UseFillColor(bool useFill, const rgb_color* color)
{
	fUseFill = useFill;
	if (color != nullptr)
		fFillColor = *color;
	if (Window() != nullptr)
		Invalidate();
}

bool BSlider::FillColor(rgb_color* color) const
{
	if (color != nullptr && fUseFill)
		*color = fFillColor;
	return fUseFill;
}

void BSlider::SetPosition(float position)
{
	// NaN would pass through std::clamp() unchanged, and it has no integer to round to.
	if (!std::isfinite(position))
		return;
	position = std::clamp(position, 0.0f, 1.0f);
	SetValue(int32(std::lround(fMin + double(position) * (double(fMax) - fMin))));
}

float BSlider::Position() const
{
	// A range of a single value would divide zero by zero; the thumb rests at the left end
	// instead.
	if (fMax == fMin)
		return 0;
	return float((double(Value()) - fMin) / (double(fMax) - fMin));
}

int32 BSlider::ValueForPoint(BPoint point) const
{
	const BRect bar = BarFrame();
	const float width = bar.right - bar.left;
	if (!(width > 0) || !std::isfinite(point.x))
		return fMin;
	// With a bar from 6 to 106 and limits 0 to 10, x = 33 gives 0.27, then 2.7, which rounds to 3;
	// Position() then puts the thumb at 36. The limits are subtracted as doubles because their
	// difference may not fit in an int32.
	const double position = std::clamp((double(point.x) - bar.left) / width, 0.0, 1.0);
	return int32(std::lround(fMin + position * (double(fMax) - fMin)));
}
