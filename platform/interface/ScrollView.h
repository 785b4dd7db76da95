// BScrollView: a frame around a target view with scroll bars beside it. It takes over the
// target's frame, grown by the bars (B_V_SCROLL_BAR_WIDTH, B_H_SCROLL_BAR_HEIGHT) and the border,
// and moves the target inside itself; the bars follow the target's content.
#ifndef _BE_SCROLL_VIEW_H
#define _BE_SCROLL_VIEW_H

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
	// Implementation state: the implementer's.
};

#endif
