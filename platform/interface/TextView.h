// BTextView: editable text. Frameloom uses it as the one-line field of a BTextControl: a caret
// that blinks while the view has the focus, selection by the mouse (click, drag, double-click
// selects a word, Shift-click extends) and by Shift with the arrow keys, Home and End, Backspace
// and Delete, typed UTF-8, and Cut, Copy, Paste with the desktop's clipboard (Command-X, -C, -V;
// Command is the Control key on Linux), Select All (Command-A).
//
// Disallowed characters (DisallowChar) are left out of everything that would be inserted: typed,
// pasted, dropped, or given to Insert(); SetText() takes the text as given. A view that is not
// editable (MakeEditable(false)) takes no typing, cutting or pasting and draws its text gray; it
// can still be selected and copied when selectable.
//
// One line: the text is drawn on one line at the text rect's left (or as aligned) and centred
// in its height; when it is wider than the view, the view scrolls horizontally to keep the caret
// in sight. Enter, Tab, Escape and other control keys are not inserted: they go on to
// BView::KeyDown() (a subclass may act on them). The caret blinks (a BMessageRunner aimed at the
// view) only while the view is focused, editable, in the active window and nothing is
// selected; otherwise nothing wakes the window on the view's behalf.
//
// Offsets are in bytes of the UTF-8 text and never split a character; caret positions and
// hit-testing come from the view font's caret contract (BFont::CaretX, OffsetAt,
// PreviousCaretOffset, NextCaretOffset).
#ifndef TEXT_VIEW_H
#define TEXT_VIEW_H

#include <View.h>

#include <memory>
#include <set>
#include <string>

class BClipboard;
class BMessageRunner;

struct text_run;
struct text_run_array;

class BTextView : public BView {
public:
	// textRect is where the text goes, in the view's coordinates.
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags);
	virtual ~BTextView();

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;
	void WindowActivated(bool active) override;

	// The whole text, as given (nothing is left out); the selection becomes an empty one at the
	// end.
	void SetText(const char* text);
	void SetText(const char* text, int32 length);
	const char* Text() const;
	int32 TextLength() const;
	// The byte at offset, 0 outside the text.
	char ByteAt(int32 offset) const;

	// At the selection (replacing it) or at offset; disallowed characters are left out.
	void Insert(const char* text);
	void Insert(const char* text, int32 length);
	void Insert(int32 offset, const char* text, int32 length);
	// The selection, or the bytes from start to finish.
	void Delete();
	void Delete(int32 start, int32 finish);

	// The caret goes to finish.
	void Select(int32 start, int32 finish);
	void SelectAll();
	void GetSelection(int32* start, int32* finish) const;

	// clipboard NULL (or be_clipboard) is the desktop's clipboard. The text travels as
	// "text/plain" (B_MIME_TYPE); Paste() leaves out disallowed characters.
	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	virtual void Paste(BClipboard* clipboard);
	bool AcceptsPaste(BClipboard* clipboard);

	// A character (a Unicode code point; codes below 128 are ASCII) that may not be inserted.
	void DisallowChar(uint32 character);
	void AllowChar(uint32 character);

	void MakeEditable(bool editable = true);
	bool IsEditable() const;
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const;
	// At most this many bytes of text (longer insertions are cut at a whole character).
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const;
	void SetAlignment(alignment align);
	alignment Alignment() const;
	void SetTextRect(BRect rect);
	BRect TextRect() const;
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = NULL);

	// Caret geometry: the offset nearest to point, and the point (top of the line) of offset.
	int32 OffsetAt(BPoint point) const;
	BPoint PointAt(int32 offset, float* height = NULL) const;
	// Scrolls the text so that offset is visible.
	void ScrollToOffset(int32 offset);
	void ScrollToSelection();

protected:
	// Every change of the text passes through these two (after disallowed characters were left
	// out); subclasses may watch them.
	virtual void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs);
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
	// The text's left end and baseline, and the line's top and bottom, in view coordinates.
	float TextLeft() const;
	float Baseline() const;
	void LineSpan(float* top, float* bottom) const;
	BRect CaretFrame() const;
	// An offset moved onto the start of the character (or cluster) it falls in.
	int32 Snapped(int32 offset) const;
	// The run of alike characters (word, spaces, punctuation) at offset.
	void WordAt(int32 offset, int32* start, int32* end) const;

	// text with the disallowed characters left out, and cut (at a whole character) to what fits
	// under MaxBytes() once replacing bytes are gone.
	std::string Allowed(const char* text, int32 length, int32 replacing) const;
	// The user's edits: the selection replaced by text (disallowed characters left out) or
	// deleted, and the caret after.
	void ReplaceSelection(const char* text, int32 length);
	void DeleteRange(int32 start, int32 finish);
	// anchor stays, the caret moves; redraws, keeps the caret in sight, restarts the blink.
	void SetSelection(int32 anchor, int32 caret);
	void MoveCaret(int32 offset, bool extend);
	bool HandleCommandKey(char key);
	void InsertDropped(BMessage* message);

	// Whether the caret is shown (blinking) now, and the runner that blinks it.
	bool ShowsCaret() const;
	void UpdateBlinking();
	void RestartBlink();

	std::string fText;
	// The fixed end of the selection and the end the caret is at.
	int32 fAnchor = 0;
	int32 fCaret = 0;
	BRect fTextRect;
	alignment fAlignment = B_ALIGN_LEFT;
	bool fEditable = true;
	bool fSelectable = true;
	int32 fMaxBytes = 0x7fffffff;
	std::set<uint32> fDisallowed;
	rgb_color fTextColor = {0, 0, 0, 255};

	// Whether the view had the focus when it was last told.
	bool fFocused = false;
	std::unique_ptr<BMessageRunner> fBlinker;
	bool fCaretOn = false;

	// A mouse press being followed: by characters, or by words after a double-click (the word
	// first clicked stays selected).
	bool fTracking = false;
	bool fTrackingWords = false;
	int32 fTrackStart = 0;
	int32 fTrackEnd = 0;
};

#endif
