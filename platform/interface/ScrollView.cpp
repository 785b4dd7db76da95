/*
 * Wraps a view in a border with optional scroll bars, and keeps them fitted together. The
 * constructor sizes itself around the target's current frame, adopts the target, makes the bars
 * linked to it and calls Layout(), which later runs again on each resize or border change.
 * Layout() derives every position from the bounds, so the outer size decides and the target takes
 * what is left. The bars scroll the target directly; no scrolling passes through here.
 */
#include <ScrollView.h>

#include "Look.h"

#include <ScrollBar.h>

#include <new>

namespace {

// The target's frame grown by the border and the bars.
BRect FrameAround(BView* target, bool horizontal, bool vertical, border_style border)
{
	if (target == nullptr)
		return BRect(0, 0, 0, 0);
	const float inset = Look::ScrollFrameWidth(border);
	// Uses the target's position in its old parent, so this must run before the constructor moves
	// it. A target at 10 to 109 with a 2 pixel border gives 8 to 111, and a vertical bar extends
	// the right side to 125.
	BRect frame = target->Frame().InsetByCopy(-inset, -inset);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

}  // namespace

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	:
	BView(FrameAround(target, horizontal, vertical, border), name, resizingMode,
		flags | B_WILL_DRAW | B_FRAME_EVENTS),
	fTarget(target),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (target != nullptr) {
		target->MoveTo(Look::ScrollFrameWidth(border), Look::ScrollFrameWidth(border));
		AddChild(target);
	}
	// The bars are placed by Layout(); their frames here only give their thickness.
	if (vertical) {
		// If the allocation fails the pointer stays null, and Layout() gives the bar's room to the
		// target.
		fVerticalBar = new (std::nothrow) BScrollBar(BRect(0, 0, B_V_SCROLL_BAR_WIDTH - 1, 20),
			"_VSB_", target, 0, 0, B_VERTICAL);
		if (fVerticalBar != nullptr)
			AddChild(fVerticalBar);
	}
	if (horizontal) {
		fHorizontalBar = new (std::nothrow) BScrollBar(BRect(0, 0, 20,
			B_H_SCROLL_BAR_HEIGHT - 1), "_HSB_", target, 0, 0, B_HORIZONTAL);
		if (fHorizontalBar != nullptr)
			AddChild(fHorizontalBar);
	}
	Layout();
}

// The target and the bars are children, so the base class deletes those still attached.
BScrollView::~BScrollView() = default;

void BScrollView::Layout()
{
	const float inset = Look::ScrollFrameWidth(fBorder);
	// Rectangles include both edges: a width of 117 with a border of 2 leaves 2 to 115 inside, the
	// target gets 2 to 101 and a vertical bar 102 to 115.
	const BRect inside = Bounds().InsetByCopy(inset, inset);
	BRect content = inside;
	if (fVerticalBar != nullptr)
		content.right -= B_V_SCROLL_BAR_WIDTH;
	if (fHorizontalBar != nullptr)
		content.bottom -= B_H_SCROLL_BAR_HEIGHT;
	// A target that has been taken out of this view is no longer moved or resized.
	if (fTarget != nullptr && fTarget->Parent() == this) {
		fTarget->MoveTo(content.LeftTop());
		fTarget->ResizeTo(content.Width(), content.Height());
	}
	if (fVerticalBar != nullptr) {
		fVerticalBar->MoveTo(content.right + 1, content.top);
		fVerticalBar->ResizeTo(B_V_SCROLL_BAR_WIDTH - 1, content.Height());
	}
	if (fHorizontalBar != nullptr) {
		fHorizontalBar->MoveTo(content.left, content.bottom + 1);
		fHorizontalBar->ResizeTo(content.Width(), B_H_SCROLL_BAR_HEIGHT - 1);
	}
}

void BScrollView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Replaces the panel color set in the constructor, so the view blends with a parent of another
	// color.
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
}

void BScrollView::Draw(BRect)
{
	// The square where the two bars meet shows the panel; the border goes round everything.
	if (fVerticalBar != nullptr && fHorizontalBar != nullptr) {
		// The high color outlasts this call, so it is put back after the fill.
		const rgb_color high = HighColor();
		SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		FillRect(BRect(fVerticalBar->Frame().left, fHorizontalBar->Frame().top,
			fVerticalBar->Frame().right, fHorizontalBar->Frame().bottom));
		SetHighColor(high);
	}
	Look::ScrollFrame(this, Bounds(), fBorder, fHighlighted);
}

void BScrollView::FrameResized(float, float)
{
	Layout();
	Invalidate();
}

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

BView* BScrollView::Target() const
{
	return fTarget;
}

void BScrollView::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	// Must be stored before Layout(), which reads the border's width from it. The outer frame
	// stays, so going from 2 pixels to 1 makes the target 2 pixels wider and higher.
	fBorder = border;
	Layout();
	Invalidate();
}

border_style BScrollView::Border() const
{
	return fBorder;
}

void BScrollView::SetBorderHighlighted(bool highlighted)
{
	if (highlighted == fHighlighted)
		return;
	fHighlighted = highlighted;
	// Only the frame changes.
	const BRect bounds = Bounds();
	const float inset = Look::ScrollFrameWidth(fBorder);
	// Four strips along the edges spare the target and the bars a full redraw.
	Invalidate(BRect(bounds.left, bounds.top, bounds.right, bounds.top + inset));
	Invalidate(BRect(bounds.left, bounds.bottom - inset, bounds.right, bounds.bottom));
	Invalidate(BRect(bounds.left, bounds.top, bounds.left + inset, bounds.bottom));
	Invalidate(BRect(bounds.right - inset, bounds.top, bounds.right, bounds.bottom));
}

bool BScrollView::IsBorderHighlighted() const
{
	return fHighlighted;
}
