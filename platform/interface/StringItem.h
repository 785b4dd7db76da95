// BStringItem: a list item that shows one line of text (truncated to the list's width when it is
// drawn; the text itself is kept whole).
#ifndef _BE_STRING_ITEM_H
#define _BE_STRING_ITEM_H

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
	// Implementation state: the implementer's.
	BString fText;
};

#endif
