// BStatusBar: a progress bar with a label line above it: the label and text at the left, the
// trailing text and trailing label at the right. The bar fills from the left by CurrentValue() /
// MaxValue() in the bar colour (blue).
//
// The view may grow its height, once attached, to fit its label line and its bar. Update(),
// SetTo() and Reset() draw at once: a thread that holds the window's lock (a long job that shows
// its progress) sees the change reach the screen without the window's thread.
#ifndef STATUS_BAR_H
#define STATUS_BAR_H

#include <String.h>
#include <View.h>

class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, const char* label = NULL,
		const char* trailingLabel = NULL);
	virtual ~BStatusBar();

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

	// Value 0, maximum 100, text and trailing text cleared, the labels set to the ones given
	// (NULL: none).
	virtual void Reset(const char* label = NULL, const char* trailingLabel = NULL);
	// Adds delta to the value (kept within 0 and the maximum); text and trailingText, when not
	// NULL, replace the texts.
	virtual void Update(float delta, const char* text = NULL, const char* trailingText = NULL);
	virtual void SetTo(float value, const char* text = NULL, const char* trailingText = NULL);
	virtual void SetMaxValue(float max);
	virtual void SetText(const char* text);
	virtual void SetTrailingText(const char* text);
	virtual void SetBarColor(rgb_color color);
	virtual void SetBarHeight(float height);

	float CurrentValue() const;
	float MaxValue() const;
	const char* Label() const;
	const char* TrailingLabel() const;
	const char* Text() const;
	const char* TrailingText() const;
	rgb_color BarColor() const;
	float BarHeight() const;

private:
	// The label line's height, and where the bar's top is below it.
	float TextHeight() const;
	float BarTop() const;
	BRect BarFrame() const;
	// How much of the bar is filled, 0 to 1.
	float Fraction() const;
	// Redraws part (all of it by default) now, on the calling thread, which holds the
	// window's lock.
	void Redraw();
	void Redraw(BRect part);

	BString fLabel;
	BString fTrailingLabel;
	BString fText;
	BString fTrailingText;
	float fValue = 0;
	float fMax = 100;
	rgb_color fBarColor;
	float fBarHeight;
};

#endif
