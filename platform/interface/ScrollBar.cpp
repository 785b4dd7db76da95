/*
 * Turns presses, drags, wheel notches and timed repeats into one number kept within a range, and
 * scrolls a linked view to it. Input handlers compute a new value and pass it to SetValue(), the
 * one place that stores it, redraws the thumb and calls ValueChanged(), which moves the target.
 * The part frames are worked out afresh from the bounds, range, value and proportion at each use,
 * so a setter must take the old thumb frame before it changes a field. A press lives from
 * MouseDown() to StopPress(), and its serial number ties queued repeat messages to it.
 */
#include <ScrollBar.h>

#include "Look.h"
#include "RepeatTicker.h"

#include <Message.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Also the length used while no proportion is set; a track shorter than this caps it.
constexpr float kMinThumbLength = 12;
// A wheel notch scrolls this many small steps.
constexpr float kWheelSteps = 3;
// An arrow or the track held repeats after the first delay, then at every interval.
constexpr bigtime_t kRepeatDelay = 300000;
constexpr bigtime_t kRepeatInterval = 50000;
constexpr uint32 kMsgRepeat = '_SBR';

uint32 ResizingModeFor(orientation direction)
{
	return direction == B_VERTICAL ? (B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT)
		: (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
}

}  // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	orientation direction)
	:
	BView(frame, name, ResizingModeFor(direction), B_WILL_DRAW | B_FRAME_EVENTS),
	fOrientation(direction)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// The range comes before the target, so a value moved here to fit the range does not scroll
	// the view.
	SetRange(min, max);
	SetTarget(target);
}

BScrollBar::~BScrollBar()
{
	StopPress();
	// Clears the target's link to this bar, which would otherwise point to a deleted object.
	SetTarget(nullptr);
}

void BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
}

// #pragma mark - geometry

BRect BScrollBar::ArrowFrame(bool increment) const
{
	const BRect bounds = Bounds();
	const bool vertical = fOrientation == B_VERTICAL;
	const float thickness = (vertical ? bounds.Width() : bounds.Height()) + 1;
	const float length = (vertical ? bounds.Height() : bounds.Width()) + 1;
	// A bar too short for both arrows and a thumb shares its length between the arrows.
	float arrow = thickness;
	// With a 14 pixel thick bar the limit is 40: at 30 pixels each arrow gets 15 and no track is
	// left between them.
	if (length < 2 * thickness + kMinThumbLength)
		arrow = std::floor(length / 2);
	if (arrow < 1)
		return BRect();
	if (vertical) {
		return increment ? BRect(bounds.left, bounds.bottom - arrow + 1, bounds.right,
				bounds.bottom)
			: BRect(bounds.left, bounds.top, bounds.right, bounds.top + arrow - 1);
	}
	return increment ? BRect(bounds.right - arrow + 1, bounds.top, bounds.right, bounds.bottom)
		: BRect(bounds.left, bounds.top, bounds.left + arrow - 1, bounds.bottom);
}

BRect BScrollBar::TrackFrame() const
{
	const BRect before = ArrowFrame(false);
	const BRect after = ArrowFrame(true);
	const BRect bounds = Bounds();
	// Arrows are missing only when the bar is under 2 pixels long; the track is then the whole
	// bar.
	if (!before.IsValid())
		return bounds;
	if (fOrientation == B_VERTICAL)
		return BRect(bounds.left, before.bottom + 1, bounds.right, after.top - 1);
	return BRect(before.right + 1, bounds.top, after.left - 1, bounds.bottom);
}

BRect BScrollBar::ThumbFrame() const
{
	const BRect track = TrackFrame();
	if (fMax <= fMin || !track.IsValid())
		return BRect();
	const bool vertical = fOrientation == B_VERTICAL;
	const float trackLength = (vertical ? track.Height() : track.Width()) + 1;
	float length = fProportion > 0 ? std::round(trackLength * fProportion) : kMinThumbLength;
	// The minimum is applied before the track's length, so on a very short track the thumb fills
	// it rather than overrunning it.
	length = std::min(std::max(length, kMinThumbLength), trackLength);
	// The value's share of the range is applied to the room the thumb leaves free, not to the
	// whole track, so the maximum puts its end at the track's end. A track of 100 with proportion
	// 0.25 gives a thumb of 25 and room of 75; value 100 in 0 to 300 starts it 25 pixels in.
	const float start = (vertical ? track.top : track.left)
		+ std::round((fValue - fMin) / (fMax - fMin) * (trackLength - length));
	if (vertical)
		return BRect(track.left, start, track.right, start + length - 1);
	return BRect(start, track.top, start + length - 1, track.bottom);
}

BScrollBar::Part BScrollBar::PartAt(BPoint where) const
{
	if (!Bounds().Contains(where))
		return kNoPart;
	if (ArrowFrame(false).Contains(where))
		return kDecrementArrow;
	if (ArrowFrame(true).Contains(where))
		return kIncrementArrow;
	const BRect thumb = ThumbFrame();
	// No thumb means nothing to scroll, so the track does not react either.
	if (!thumb.IsValid())
		return kNoPart;
	if (thumb.Contains(where))
		return kThumb;
	const float start = fOrientation == B_VERTICAL ? thumb.top : thumb.left;
	return Along(where) < start ? kTrackBefore : kTrackAfter;
}

// #pragma mark - drawing

void BScrollBar::Draw(BRect)
{
	const bool vertical = fOrientation == B_VERTICAL;
	const uint32 disabled = fMax <= fMin ? uint32(Look::kDisabled) : 0;
	Look::ScrollTrack(this, TrackFrame(), fOrientation, disabled);
	Look::ScrollArrow(this, ArrowFrame(false), vertical ? Look::kArrowUp : Look::kArrowLeft,
		disabled | (fPressed == kDecrementArrow ? uint32(Look::kPressed) : 0));
	Look::ScrollArrow(this, ArrowFrame(true), vertical ? Look::kArrowDown : Look::kArrowRight,
		disabled | (fPressed == kIncrementArrow ? uint32(Look::kPressed) : 0));
	if (disabled == 0)
		Look::ScrollThumb(this, ThumbFrame(), fOrientation);
}

void BScrollBar::FrameResized(float, float)
{
	Invalidate();
}

// #pragma mark - input

void BScrollBar::MouseDown(BPoint where)
{
	// Ends a press that is still being followed, so its ticker and pressed arrow do not carry over
	// into this one.
	StopPress();
	const Part part = PartAt(where);
	if (part == kNoPart || fMax <= fMin)
		return;
	// Must change before StartRepeat() copies it into the tick message.
	fPressSerial++;
	fPressed = part;
	fPointer = Along(where);
	// Moves and the release keep coming when the pointer leaves the bar, until the button is let
	// go.
	SetMouseEventMask(B_POINTER_EVENTS);
	if (part == kThumb) {
		const BRect thumb = ThumbFrame();
		// Keeps the thumb from jumping to the pointer: grabbed 6 pixels in, it stays 6 pixels
		// behind it during the drag.
		fGrab = Along(where) - (fOrientation == B_VERTICAL ? thumb.top : thumb.left);
		return;
	}
	if (part == kDecrementArrow || part == kIncrementArrow)
		Invalidate(ArrowFrame(part == kIncrementArrow));
	Step(part);
	StartRepeat();
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fPressed == kNoPart)
		return;
	// Kept for track presses too, as Step() compares the thumb with the latest position at each
	// repeat.
	fPointer = Along(where);
	if (fPressed != kThumb)
		return;
	// The grabbed point of the thumb follows the pointer, within the track.
	const BRect track = TrackFrame();
	const BRect thumb = ThumbFrame();
	const bool vertical = fOrientation == B_VERTICAL;
	const float room = vertical ? track.Height() - thumb.Height() : track.Width() - thumb.Width();
	// A thumb that fills the track has nowhere to go, and the division below needs room above
	// zero.
	if (!(room > 0))
		return;
	const float start = Along(where) - fGrab - (vertical ? track.top : track.left);
	// The reverse of the sum in ThumbFrame(): a start 25 pixels in, with room of 75 and a range of
	// 0 to 300, gives 100. Dragging aims at whole numbers, whatever the steps are.
	SetValue(std::round(fMin + std::clamp(start / room, 0.0f, 1.0f) * (fMax - fMin)));
}

void BScrollBar::MouseUp(BPoint where)
{
	// The release is the thumb's last position, whether or not a move there came first.
	if (fPressed == kThumb)
		MouseMoved(where, B_INSIDE_VIEW, nullptr);
	StopPress();
}

void BScrollBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_MOUSE_WHEEL_CHANGED: {
			float deltaX = 0;
			float deltaY = 0;
			message->FindFloat("be:wheel_delta_x", &deltaX);
			message->FindFloat("be:wheel_delta_y", &deltaY);
			// A horizontal bar prefers sideways movement but falls back on the vertical delta, so
			// a plain wheel moves it as well.
			const float delta = fOrientation == B_VERTICAL || deltaX == 0 ? deltaY : deltaX;
			if (delta != 0 && std::isfinite(delta))
				SetValue(fValue + delta * fSmallStep * kWheelSteps);
			return;
		}
		case kMsgRepeat: {
			int32 serial = -1;
			message->FindInt32("serial", &serial);
			// A tick may still be queued when its press ends; without the serial check it would
			// step for the next press, ahead of that press's delay.
			if (serial != fPressSerial || fPressed == kNoPart || fPressed == kThumb)
				return;
			// Once paging reaches the pointer the ticker stays off for the rest of this press,
			// even if the pointer moves on.
			if (!Step(fPressed) && fRepeat != nullptr)
				fRepeat->Stop();
			return;
		}
		default:
			BView::MessageReceived(message);
	}
}

bool BScrollBar::Step(Part part)
{
	const BRect thumb = ThumbFrame();
	const bool vertical = fOrientation == B_VERTICAL;
	switch (part) {
		case kDecrementArrow:
			// Arrows report true even at the end of the range, where SetValue() changes nothing,
			// so they go on ticking until the release.
			SetValue(fValue - fSmallStep);
			return true;
		case kIncrementArrow:
			SetValue(fValue + fSmallStep);
			return true;
		case kTrackBefore:
			// Pages until the thumb comes under the pointer.
			if (!thumb.IsValid() || fPointer >= (vertical ? thumb.top : thumb.left))
				return false;
			SetValue(fValue - fLargeStep);
			return true;
		case kTrackAfter:
			if (!thumb.IsValid() || fPointer <= (vertical ? thumb.bottom : thumb.right))
				return false;
			SetValue(fValue + fLargeStep);
			return true;
		default:
			return false;
	}
}

void BScrollBar::StartRepeat()
{
	// Made at the first press that repeats, then reused by later ones.
	if (fRepeat == nullptr)
		fRepeat.reset(new (std::nothrow) RepeatTicker);
	if (fRepeat == nullptr)
		return;
	BMessage tick(kMsgRepeat);
	tick.AddInt32("serial", fPressSerial);
	// Without a thread the press still took its one step.
	fRepeat->Start(BMessenger(this), tick, kRepeatDelay, kRepeatInterval);
}

void BScrollBar::StopPress()
{
	if (fRepeat != nullptr)
		fRepeat->Stop();
	// Needs fPressed as it was, to know which arrow to redraw as released, so the reset comes
	// last.
	if (fPressed == kDecrementArrow || fPressed == kIncrementArrow)
		Invalidate(ArrowFrame(fPressed == kIncrementArrow));
	fPressed = kNoPart;
}

// #pragma mark - value

void BScrollBar::SetValue(float value)
{
	// NaN would pass through the clamp and spoil the thumb's geometry.
	if (!std::isfinite(value))
		return;
	value = std::clamp(value, fMin, fMax);
	// Also ends the loop when the target, scrolled by ValueChanged(), sets the same value on the
	// bar again.
	if (value == fValue)
		return;
	const BRect before = ThumbFrame();
	// Stored before the hook runs, so that code called from there already reads the new value.
	fValue = value;
	InvalidateThumb(before);
	ValueChanged(value);
}

float BScrollBar::Value() const
{
	return fValue;
}

// An override that does not call this version leaves the target where it is.
void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	// Only this bar's direction changes; the other coordinate stays as the target has it.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetProportion(float proportion)
{
	if (!std::isfinite(proportion))
		return;
	// Zero is allowed and gives the thumb its minimum length.
	proportion = std::clamp(proportion, 0.0f, 1.0f);
	if (proportion == fProportion)
		return;
	const BRect before = ThumbFrame();
	fProportion = proportion;
	InvalidateThumb(before);
}

float BScrollBar::Proportion() const
{
	return fProportion;
}

void BScrollBar::SetRange(float min, float max)
{
	if (!std::isfinite(min) || !std::isfinite(max))
		return;
	// A maximum below the minimum makes an empty range at the minimum: 10 and 4 become 10 to 10.
	// SetValue()'s clamp relies on this order.
	max = std::max(min, max);
	if (min == fMin && max == fMax)
		return;
	// Having something to scroll or not changes the whole bar's look.
	if ((fMax > fMin) != (max > min))
		Invalidate();
	const BRect before = ThumbFrame();
	fMin = min;
	fMax = max;
	// Shrinking 0 to 300 down to 0 to 200 with the value at 250 sets it to 200, which scrolls the
	// target too.
	if (fValue < fMin || fValue > fMax)
		SetValue(std::clamp(fValue, fMin, fMax));
	InvalidateThumb(before);
}

void BScrollBar::InvalidateThumb(BRect before)
{
	const BRect after = ThumbFrame();
	// Value changes too small to move the thumb by a pixel redraw nothing.
	if (before == after)
		return;
	// When the thumb appears or vanishes there is no pair of frames to join, so the whole track is
	// redrawn.
	Invalidate(before.IsValid() && after.IsValid() ? (before | after) : TrackFrame());
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	// Each step is checked on its own: a negative or non-finite one keeps its old setting while
	// the other is still taken.
	if (std::isfinite(smallStep) && smallStep >= 0)
		fSmallStep = smallStep;
	if (std::isfinite(largeStep) && largeStep >= 0)
		fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

// Keeps both ends of the link in agreement: a view has one bar for each direction, and that bar
// points back at it. Linking does not scroll the view or read its position.
void BScrollBar::SetTarget(BView* target)
{
	if (fTarget != nullptr) {
		BScrollBar*& link = fOrientation == B_VERTICAL ? fTarget->fVerticalBar
			: fTarget->fHorizontalBar;
		// Leaves the link alone if it names another bar.
		if (link == this)
			link = nullptr;
	}
	fTarget = target;
	if (target != nullptr) {
		BScrollBar*& link = fOrientation == B_VERTICAL ? target->fVerticalBar
			: target->fHorizontalBar;
		// A bar that had this target lets go of it.
		if (link != nullptr && link != this)
			link->fTarget = nullptr;
		link = this;
	}
}

BView* BScrollBar::Target() const
{
	return fTarget;
}

orientation BScrollBar::Orientation() const
{
	return fOrientation;
}
