// BBox: a frame that groups views, with an optional label drawn in the bold font over the top
// border on the panel's gray. Its children are placed inside it in its own coordinates.
#ifndef BOX_H
#define BOX_H

#include <String.h>
#include <View.h>

class BBox : public BView {
public:
	BBox(BRect frame, const char* name = NULL, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	virtual ~BBox();

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;
	void FrameResized(float width, float height) override;

	virtual void SetBorder(border_style border);
	border_style Border() const;
	// NULL removes the label.
	virtual void SetLabel(const char* label);
	const char* Label() const;

private:
	BString fLabel;
	bool fHasLabel = false;
	border_style fBorder;
};

#endif
