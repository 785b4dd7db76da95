// BScrollView: a frame around a target view with scroll bars beside it. It takes over the
// target's frame, grown by the border on every side (2 pixels for B_FANCY_BORDER, 1 for
// B_PLAIN_BORDER) and by the bars on the right and at the bottom (B_V_SCROLL_BAR_WIDTH,
// B_H_SCROLL_BAR_HEIGHT), and moves the target inside itself, just inside the border; each bar
// runs along the target's whole side, and the square where both meet is panel gray. The bars
// follow the target's content, which the target tells them (a BListView does so itself). The
// view always draws (B_WILL_DRAW and B_FRAME_EVENTS are added to the flags given); when it is
// resized the target and the bars are laid out again inside it.
#ifndef SCROLL_VIEW_H
#define SCROLL_VIEW_H

#include <View.h>

class BScrollBar;

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;

	// The bar of that direction, or NULL.
	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const;
	virtual void SetBorder(border_style border);
	border_style Border() const;
	virtual void SetBorderHighlighted(bool highlighted);
	bool IsBorderHighlighted() const;

private:
	// Puts the target and the bars inside the border, from the bounds.
	void Layout();

	BView* fTarget;
	BScrollBar* fHorizontalBar = nullptr;
	BScrollBar* fVerticalBar = nullptr;
	border_style fBorder;
	bool fHighlighted = false;
};

#endif
