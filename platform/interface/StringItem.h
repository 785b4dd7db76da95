// BStringItem: a list item that shows one line of text, cut off at the list's right edge when it
// is drawn (the text itself is kept whole; a horizontal scroll bar shows the rest). Update()
// makes it one line of the list's font high and as wide as its text.
#ifndef STRING_ITEM_H
#define STRING_ITEM_H

#include <ListItem.h>

#include <String.h>

class BStringItem : public BListItem {
public:
	BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BStringItem();

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	void Update(BView* owner, const BFont* font) override;

	// The text ("" for NULL).
	virtual void SetText(const char* text);
	const char* Text() const { return fText.String(); }

private:
	BString fText;
	// The font's ascent when the item was last measured, for the baseline.
	float fAscent = 0;
};

#endif
