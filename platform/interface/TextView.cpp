/*
 * Holds one line of UTF-8 text with a selection, and turns keys, mouse, clipboard and drops into
 * edits of it. User edits are filtered by Allowed(), change the text through the virtual
 * InsertText() and DeleteText(), and end in SetSelection(), which snaps the offsets to characters,
 * scrolls the caret into sight and restarts its blink. fAnchor and fCaret are not adjusted by the
 * two text hooks, so whoever calls those must set the selection afterwards. The caret's runner
 * exists only while ShowsCaret() holds, so a change to one of its conditions is followed by
 * UpdateBlinking().
 */
#include <TextView.h>

#include "Look.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <Looper.h>
#include <MessageRunner.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The blink, from the view's runner to the view.
constexpr uint32 kMsgCaretBlink = '_CRT';
// In microseconds: the caret is on for half a second, then off for half a second.
constexpr bigtime_t kBlinkInterval = 500000;
constexpr const char* kTextType = "text/plain";

// The code point that starts at text[0] and its length in bytes; a byte that starts no valid
// character stands alone as U+FFFD.
uint32 DecodeCharacter(const char* text, int32 length, int32* size)
{
	// Reads the first byte unasked, so length must be at least 1.
	const uint8 lead = uint8(text[0]);
	int32 count = 1;
	uint32 code = lead;
	// 0xc0 and 0xc1 could only begin overlong forms, so they are left to the U+FFFD case below.
	if (lead >= 0xc2 && lead < 0xe0) {
		count = 2;
		code = lead & 0x1f;
	} else if (lead >= 0xe0 && lead < 0xf0) {
		count = 3;
		code = lead & 0x0f;
	} else if (lead >= 0xf0 && lead < 0xf5) {
		count = 4;
		code = lead & 0x07;
	} else if (lead >= 0x80) {
		*size = 1;
		return 0xfffd;
	}
	// A character cut off by the end of the text must not be read past it.
	if (count > length) {
		*size = 1;
		return 0xfffd;
	}
	for (int32 i = 1; i < count; i++) {
		const uint8 next = uint8(text[i]);
		if ((next & 0xc0) != 0x80) {
			*size = 1;
			return 0xfffd;
		}
		// Each following byte adds six bits: for c3 a9, 0x03 shifted is 0xc0, and 0x29 makes it
		// 0xe9.
		code = (code << 6) | (next & 0x3f);
	}
	*size = count;
	return code;
}

// Which kind of character a double-click selects a run of.
enum class CharacterKind { kSpace, kWord, kOther };

CharacterKind KindOf(uint32 code)
{
	if (code == ' ' || code == '\t')
		return CharacterKind::kSpace;
	// Everything beyond ASCII counts as part of a word, so accented letters do not break one.
	if (code >= 0x80 || code == '_' || (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z')
		|| (code >= 'A' && code <= 'Z'))
		return CharacterKind::kWord;
	return CharacterKind::kOther;
}

// The modifier keys held for the message being handled (a key or mouse message), else the
// window's last known.
uint32 HeldModifiers(const BView* view)
{
	// The message tells what was held when the key or button went down; by the time it is handled
	// the keys may have been released.
	if (BLooper* looper = view->Looper()) {
		int32 held = 0;
		if (BMessage* message = looper->CurrentMessage();
			message != nullptr && message->FindInt32("modifiers", &held) == B_OK)
			return uint32(held);
	}
	return modifiers();
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fTextRect(textRect)
{
	SetViewColor(Look::FieldBackground(0));
	SetLowColor(ViewColor());
}

BTextView::~BTextView() = default;

// #pragma mark - hooks

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	UpdateBlinking();
}

void BTextView::DetachedFromWindow()
{
	// Stopped by hand, not by UpdateBlinking(): this hook runs while the view still has its
	// window, so ShowsCaret() could still say yes.
	fBlinker.reset();
	fCaretOn = false;
	fTracking = false;
	// Forgotten so that getting the focus in a later window counts as a change in MakeFocus().
	fFocused = false;
	BView::DetachedFromWindow();
}

void BTextView::Draw(BRect)
{
	float top;
	float bottom;
	// The update rect can be ignored because BView clips each drawing call to the window's current
	// update.
	LineSpan(&top, &bottom);
	const float left = TextLeft();
	BFont font;
	GetFont(&font);
	int32 start;
	int32 finish;
	GetSelection(&start, &finish);
	if (start != finish && IsFocus() && fSelectable) {
		const float from = left + font.CaretX(fText.data(), TextLength(), start);
		const float to = left + font.CaretX(fText.data(), TextLength(), finish);
		SetHighColor(Look::Selection());
		// A rect includes its right pixel, hence the - 1: a selection from 10.2 to 20.5 fills
		// pixels 10 to 20.
		FillRect(BRect(std::floor(from), top, std::ceil(to) - 1, bottom));
	}
	SetHighColor(fEditable ? fTextColor : Look::FieldText(Look::kDisabled));
	SetLowColor(ViewColor());
	// The text goes over the selection's background without painting its own.
	SetDrawingMode(B_OP_OVER);
	DrawString(fText.data(), TextLength(), BPoint(left, Baseline()));
	SetDrawingMode(B_OP_COPY);
	if (ShowsCaret() && fCaretOn) {
		const BRect caret = CaretFrame();
		Look::Caret(this, caret.left, caret.top, caret.bottom);
	}
}

void BTextView::MouseDown(BPoint where)
{
	// A click on text that cannot be selected does not take the focus either.
	if (!fSelectable)
		return;
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	if (BLooper* looper = Looper(); looper != nullptr && looper->CurrentMessage() != nullptr)
		looper->CurrentMessage()->FindInt32("clicks", &clicks);
	const int32 offset = OffsetAt(where);
	fTrackingWords = false;
	if ((HeldModifiers(this) & B_SHIFT_KEY) != 0) {
		// The anchor stays and the caret comes to the click; a drag that follows goes on extending
		// from the same anchor.
		SetSelection(fAnchor, offset);
		fTrackStart = fTrackEnd = fAnchor;
	} else if (clicks == 2) {
		// The word's bounds are kept so that MouseMoved() can grow the selection by words to
		// either side of it.
		WordAt(offset, &fTrackStart, &fTrackEnd);
		fTrackingWords = true;
		SetSelection(fTrackStart, fTrackEnd);
	} else if (clicks >= 3) {
		fTrackStart = 0;
		fTrackEnd = TextLength();
		SetSelection(0, TextLength());
	} else {
		fTrackStart = fTrackEnd = offset;
		SetSelection(offset, offset);
	}
	fTracking = true;
	// Asks for pointer events wherever the pointer is, so a drag goes on past the view's edge.
	SetMouseEventMask(B_POINTER_EVENTS);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fTracking)
		return;
	// The buttons as this move found them (the screen may have seen them released since).
	int32 buttons = 0;
	BMessage* message = Looper() != nullptr ? Looper()->CurrentMessage() : nullptr;
	if (message == nullptr || message->FindInt32("buttons", &buttons) != B_OK) {
		uint32 held = 0;
		GetMouse(nullptr, &held, false);
		buttons = int32(held);
	}
	// The release may never have reached MouseUp(); a move with no button down ends the drag too.
	if (buttons == 0) {
		fTracking = false;
		return;
	}
	const int32 offset = OffsetAt(where);
	if (fTrackingWords) {
		int32 start;
		int32 end;
		WordAt(offset, &start, &end);
		// The anchor changes sides so that the first word stays selected. In "one two three" with
		// "two" (4 to 7) double-clicked, dragging onto "one" selects from 7 back to 0, and onto
		// "three" from 4 to 13.
		if (offset < fTrackStart)
			SetSelection(fTrackEnd, start);
		else
			SetSelection(fTrackStart, std::max(end, fTrackEnd));
		return;
	}
	// An empty starting range means a plain click or Shift-click: the selection simply runs from
	// there to the pointer.
	if (fTrackStart == fTrackEnd) {
		SetSelection(fTrackStart, offset);
		return;
	}
	// From a selected whole (all of a triple-click): the far end of it stays.
	if (offset < fTrackStart)
		SetSelection(fTrackEnd, offset);
	else
		SetSelection(fTrackStart, std::max(offset, fTrackEnd));
}

void BTextView::MouseUp(BPoint)
{
	fTracking = false;
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (bytes == nullptr || numBytes <= 0)
		return;
	const uint32 held = HeldModifiers(this);
	// Codes below 0x20, such as the arrows, are treated as without Command. The rest are commands:
	// they are handled here or passed on, but never typed.
	if ((held & B_COMMAND_KEY) != 0 && numBytes == 1 && uint8(bytes[0]) >= 0x20) {
		if (!HandleCommandKey(bytes[0]))
			BView::KeyDown(bytes, numBytes);
		return;
	}
	const bool extend = (held & B_SHIFT_KEY) != 0;
	int32 start;
	int32 finish;
	GetSelection(&start, &finish);
	BFont font;
	GetFont(&font);
	// This points into fText, which an edit may move, so the cases below use it before they edit
	// and then return.
	const char* text = fText.data();
	const int32 length = TextLength();
	if (numBytes == 1) {
		switch (bytes[0]) {
			case B_LEFT_ARROW:
				if (!fSelectable)
					break;
				// With something selected, a plain arrow only drops the selection and puts the
				// caret at its left end; with Shift the caret itself moves on.
				if (!extend && start != finish)
					MoveCaret(start, false);
				else
					MoveCaret(font.PreviousCaretOffset(text, length, fCaret), extend);
				return;
			case B_RIGHT_ARROW:
				if (!fSelectable)
					break;
				if (!extend && start != finish)
					MoveCaret(finish, false);
				else
					MoveCaret(font.NextCaretOffset(text, length, fCaret), extend);
				return;
			case B_HOME:
				if (!fSelectable)
					break;
				MoveCaret(0, extend);
				return;
			case B_END:
				if (!fSelectable)
					break;
				MoveCaret(length, extend);
				return;
			case B_BACKSPACE:
				// In a read-only view Backspace and Delete stop here and are not passed on.
				if (!fEditable)
					return;
				if (start != finish)
					DeleteRange(start, finish);
				else if (fCaret > 0)
					DeleteRange(font.PreviousCaretOffset(text, length, fCaret), fCaret);
				return;
			case B_DELETE:
				if (!fEditable)
					return;
				if (start != finish)
					DeleteRange(start, finish);
				else if (fCaret < length)
					DeleteRange(fCaret, font.NextCaretOffset(text, length, fCaret));
				return;
			default:
				break;
		}
	}
	// Control keys (Enter, Tab, Escape, the function and page keys, ...) are not text.
	if (uint8(bytes[0]) < 0x20 || !fEditable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// A typed character may be several bytes long; they go in together, as one edit.
	ReplaceSelection(bytes, numBytes);
}

bool BTextView::HandleCommandKey(char key)
{
	// The result says whether the key is a known command, not whether it changed anything:
	// Command-V in a read-only view is still used up. Both cases of a letter count, for Shift or
	// Caps Lock.
	switch (key) {
		case 'x':
		case 'X':
			Cut(be_clipboard);
			return true;
		case 'c':
		case 'C':
			Copy(be_clipboard);
			return true;
		case 'v':
		case 'V':
			Paste(be_clipboard);
			return true;
		case 'a':
		case 'A':
			if (fSelectable)
				SelectAll();
			return true;
		default:
			return false;
	}
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// The window takes the focus from the view before it tells it so: what the view last knew
	// tells whether it changed.
	const bool focused = IsFocus();
	if (focused == fFocused)
		return;
	fFocused = focused;
	if (!focused)
		fTracking = false;
	UpdateBlinking();
	// The selection is painted only with the focus, so the whole view is redrawn and not just the
	// caret.
	Invalidate();
}

void BTextView::MessageReceived(BMessage* message)
{
	// A drop is known by the text it carries, whatever its what code, so it is looked for before
	// the switch. A read-only view takes the message as well but inserts nothing.
	if (message->WasDropped() && message->HasData(kTextType, B_MIME_TYPE)) {
		InsertDropped(message);
		return;
	}
	switch (message->what) {
		case kMsgCaretBlink:
			// A blink still queued when the caret stopped is left alone.
			if (fBlinker != nullptr) {
				fCaretOn = !fCaretOn;
				Invalidate(CaretFrame());
			}
			return;
		case B_CUT:
			Cut(be_clipboard);
			return;
		case B_COPY:
			Copy(be_clipboard);
			return;
		case B_PASTE:
			Paste(be_clipboard);
			return;
		case B_SELECT_ALL:
			if (fSelectable)
				SelectAll();
			return;
		default:
			BView::MessageReceived(message);
	}
}

void BTextView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	// The width decides what is in sight, so the caret may have to be scrolled back into view.
	ScrollToOffset(fCaret);
}

void BTextView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	UpdateBlinking();
	if (IsFocus())
		Invalidate();
}

// #pragma mark - text

void BTextView::SetText(const char* text)
{
	SetText(text, text != nullptr ? int32(std::strlen(text)) : 0);
}

void BTextView::SetText(const char* text, int32 length)
{
	if (text == nullptr || length < 0)
		length = 0;
	// The text ends at the first zero byte within length, as Text() hands it out as a C string:
	// "ab", a zero and "cd" with length 5 gives 2.
	length = int32(strnlen(text != nullptr ? text : "", size_t(length)));
	// Goes through the virtual hooks, so a subclass hears of this change as well, twice when old
	// and new text are both non-empty. Neither disallowed characters nor the byte limit are looked
	// at.
	if (!fText.empty())
		DeleteText(0, TextLength());
	if (length > 0)
		InsertText(text, length, 0, nullptr);
	SetSelection(TextLength(), TextLength());
}

const char* BTextView::Text() const
{
	return fText.c_str();
}

int32 BTextView::TextLength() const
{
	return int32(fText.size());
}

char BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return 0;
	return fText[size_t(offset)];
}

void BTextView::Insert(const char* text)
{
	Insert(text, text != nullptr ? int32(std::strlen(text)) : 0);
}

void BTextView::Insert(const char* text, int32 length)
{
	ReplaceSelection(text, length);
}

void BTextView::Insert(int32 offset, const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return;
	// Inserting inside a character would split it, so the place moves to that character's start.
	offset = Snapped(std::clamp(offset, int32(0), TextLength()));
	const std::string allowed = Allowed(text, length, 0);
	if (allowed.empty())
		return;
	const int32 added = int32(allowed.size());
	InsertText(allowed.data(), added, offset, nullptr);
	// Selection ends at or after the insertion move along with their text: with 3 bytes added at
	// 2, a caret at 5 goes to 8 and one at 1 stays.
	auto shifted = [offset, added](int32 at) { return at >= offset ? at + added : at; };
	SetSelection(shifted(fAnchor), shifted(fCaret));
}

void BTextView::Delete()
{
	int32 start;
	int32 finish;
	GetSelection(&start, &finish);
	DeleteRange(start, finish);
}

void BTextView::Delete(int32 start, int32 finish)
{
	DeleteRange(start, finish);
}

void BTextView::Select(int32 start, int32 finish)
{
	SetSelection(start, finish);
}

void BTextView::SelectAll()
{
	SetSelection(0, TextLength());
}

void BTextView::GetSelection(int32* start, int32* finish) const
{
	// The anchor may lie after the caret, when selecting leftwards; callers get the two in text
	// order.
	if (start != nullptr)
		*start = std::min(fAnchor, fCaret);
	if (finish != nullptr)
		*finish = std::max(fAnchor, fCaret);
}

// #pragma mark - clipboard

void BTextView::Cut(BClipboard* clipboard)
{
	if (!fEditable)
		return;
	int32 start;
	int32 finish;
	GetSelection(&start, &finish);
	if (start == finish)
		return;
	Copy(clipboard);
	DeleteRange(start, finish);
}

void BTextView::Copy(BClipboard* clipboard)
{
	if (!fSelectable)
		return;
	int32 start;
	int32 finish;
	GetSelection(&start, &finish);
	if (start == finish)
		return;
	if (clipboard == nullptr)
		clipboard = be_clipboard;
	if (!clipboard->Lock())
		return;
	clipboard->Clear();
	// Committed only once the text is in, so a failed AddData() publishes nothing.
	if (clipboard->Data()->AddData(kTextType, B_MIME_TYPE, fText.data() + start,
			finish - start) == B_OK)
		clipboard->Commit();
	clipboard->Unlock();
}

void BTextView::Paste(BClipboard* clipboard)
{
	if (!fEditable)
		return;
	if (clipboard == nullptr)
		clipboard = be_clipboard;
	std::string text;
	if (!clipboard->Lock())
		return;
	const void* data = nullptr;
	ssize_t size = 0;
	if (clipboard->Data()->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK
		&& data != nullptr) {
		try {
			// The data belongs to the clipboard and is copied while that is locked. The insertion,
			// which runs subclass hooks, waits until it is unlocked.
			text.assign(static_cast<const char*>(data), size_t(size));
		} catch (const std::bad_alloc&) {
			text.clear();
		}
	}
	clipboard->Unlock();
	if (!text.empty())
		ReplaceSelection(text.data(), int32(text.size()));
}

bool BTextView::AcceptsPaste(BClipboard* clipboard)
{
	if (!fEditable)
		return false;
	if (clipboard == nullptr)
		clipboard = be_clipboard;
	if (!clipboard->Lock())
		return false;
	// Only asks whether there is text; Paste() may still insert nothing if all of it is disallowed
	// or there is no room.
	const bool hasText = clipboard->Data()->HasData(kTextType, B_MIME_TYPE);
	clipboard->Unlock();
	return hasText;
}

void BTextView::InsertDropped(BMessage* message)
{
	if (!fEditable)
		return;
	const void* data = nullptr;
	ssize_t size = 0;
	if (message->FindData(kTextType, B_MIME_TYPE, &data, &size) != B_OK || data == nullptr)
		return;
	const int32 offset = OffsetAt(ConvertFromScreen(message->DropPoint()));
	// The text goes in where it was dropped; what was selected before is deselected, not replaced.
	SetSelection(offset, offset);
	ReplaceSelection(static_cast<const char*>(data), int32(size));
}

// #pragma mark - settings

void BTextView::DisallowChar(uint32 character)
{
	try {
		// Applies to later insertions; characters already in the text stay.
		fDisallowed.insert(character);
	} catch (const std::bad_alloc&) {
	}
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(character);
}

void BTextView::MakeEditable(bool editable)
{
	if (editable == fEditable)
		return;
	fEditable = editable;
	UpdateBlinking();
	Invalidate();
}

bool BTextView::IsEditable() const
{
	return fEditable;
}

void BTextView::MakeSelectable(bool selectable)
{
	if (selectable == fSelectable)
		return;
	fSelectable = selectable;
	if (!selectable)
		fTracking = false;
	Invalidate();
}

bool BTextView::IsSelectable() const
{
	return fSelectable;
}

void BTextView::SetMaxBytes(int32 max)
{
	// Text already longer is not cut, but nothing more fits until enough of it is deleted.
	fMaxBytes = std::max(max, int32(0));
}

int32 BTextView::MaxBytes() const
{
	return fMaxBytes;
}

void BTextView::SetAlignment(alignment align)
{
	fAlignment = align;
	Invalidate();
}

alignment BTextView::Alignment() const
{
	return fAlignment;
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	// The margins kept beside the caret come from the text rect, so the scroll position is worked
	// out again.
	ScrollToOffset(fCaret);
	Invalidate();
}

BRect BTextView::TextRect() const
{
	return fTextRect;
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (font != nullptr)
		SetFont(font, mode);
	if (color != nullptr)
		fTextColor = *color;
	Invalidate();
}

// #pragma mark - geometry

float BTextView::TextLeft() const
{
	if (fAlignment == B_ALIGN_LEFT)
		return fTextRect.left;
	// Both edge pixels count, hence the + 1. With room for 100 and text 40 wide, the text starts
	// 60 in when right-aligned and 30 in when centred; text that fills the room starts at the
	// left, so that scrolling can reach its beginning.
	const float room = fTextRect.Width() + 1;
	const float width = StringWidth(fText.data(), TextLength());
	if (width >= room)
		return fTextRect.left;
	return fTextRect.left + (fAlignment == B_ALIGN_RIGHT ? room - width : (room - width) / 2);
}

float BTextView::Baseline() const
{
	return Look::CenteredBaseline(const_cast<BTextView*>(this), fTextRect);
}

void BTextView::LineSpan(float* top, float* bottom) const
{
	font_height height;
	GetFontHeight(&height);
	// With the baseline at 20, an ascent of 10 and a descent of 3, the line covers rows 11 to 23,
	// cut to the text rect.
	const float baseline = Baseline();
	*top = std::max(baseline - height.ascent + 1, fTextRect.top);
	*bottom = std::min(baseline + height.descent, fTextRect.bottom);
}

BRect BTextView::CaretFrame() const
{
	float top;
	float bottom;
	LineSpan(&top, &bottom);
	// One pixel column wide, so a blink redraws no more than that.
	const float x = std::floor(PointAt(fCaret).x);
	return BRect(x, top, x, bottom);
}

int32 BTextView::OffsetAt(BPoint point) const
{
	BFont font;
	GetFont(&font);
	// The point is in view coordinates, which already include the scrolling, so only the text's
	// left end is taken off.
	return font.OffsetAt(fText.data(), TextLength(), point.x - TextLeft());
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
	BFont font;
	GetFont(&font);
	float top;
	float bottom;
	LineSpan(&top, &bottom);
	if (height != nullptr)
		*height = bottom - top + 1;
	return BPoint(TextLeft() + font.CaretX(fText.data(), TextLength(), offset), top);
}

int32 BTextView::Snapped(int32 offset) const
{
	const int32 length = TextLength();
	offset = std::clamp(offset, int32(0), length);
	if (offset == 0 || offset == length)
		return offset;
	BFont font;
	GetFont(&font);
	const char* text = fText.data();
	// One character forward and one back lands on the start of the character: in "aéb", where é
	// takes bytes 1 and 2, offset 2 goes to 3 and back to 1, while 1 comes back to 1.
	return font.PreviousCaretOffset(text, length, font.NextCaretOffset(text, length, offset));
}

void BTextView::WordAt(int32 offset, int32* start, int32* end) const
{
	const int32 length = TextLength();
	*start = *end = offset;
	if (length == 0)
		return;
	BFont font;
	GetFont(&font);
	const char* text = fText.data();
	auto kindAt = [&](int32 at) {
		int32 size;
		return KindOf(DecodeCharacter(text + at, length - at, &size));
	};
	// Past the end, the last character is the one meant.
	const int32 at = offset >= length ? font.PreviousCaretOffset(text, length, length)
		: Snapped(offset);
	// The run grows both ways from this character while the kind stays the same. In "ab, cd" a
	// double-click on "a" selects 0 to 2, one on the comma just 2 to 3.
	const CharacterKind kind = kindAt(at);
	int32 first = at;
	while (first > 0) {
		const int32 previous = font.PreviousCaretOffset(text, length, first);
		if (kindAt(previous) != kind)
			break;
		first = previous;
	}
	// The character itself is stepped over first, so the run is never empty.
	int32 last = font.NextCaretOffset(text, length, at);
	while (last < length && kindAt(last) == kind)
		last = font.NextCaretOffset(text, length, last);
	*start = first;
	*end = last;
}

void BTextView::ScrollToOffset(int32 offset)
{
	const BRect bounds = Bounds();
	const float width = bounds.Width() + 1;
	const float leftMargin = std::max(fTextRect.left, 0.0f);
	const float rightMargin = std::max(Frame().Width() - fTextRect.right, 0.0f);
	const float x = PointAt(Snapped(offset)).x;
	const float textEnd = TextLeft() + StringWidth(fText.data(), TextLength());
	// Scrolls no further than needed to bring the caret inside the margins. In a view 100 wide
	// with a right margin of 2, a caret at 150 needs left at 151 - 98 = 53. If the text then
	// shrinks to end at 120, the limit below becomes 23 and the view scrolls back.
	float left = bounds.left;
	if (x < left + leftMargin)
		left = x - leftMargin;
	else if (x + 1 > left + width - rightMargin)
		left = x + 1 - (width - rightMargin);
	// No room is left empty after the end of the text while some is scrolled out at the start.
	const float most = std::max(0.0f, textEnd + 1 - (width - rightMargin));
	// Whole pixels only, so the text is not drawn at a new fraction of a pixel after each scroll.
	left = std::ceil(std::clamp(left, 0.0f, std::ceil(most)));
	if (left != bounds.left)
		ScrollTo(BPoint(left, bounds.top));
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(fCaret);
}

// #pragma mark - editing

std::string BTextView::Allowed(const char* text, int32 length, int32 replacing) const
{
	std::string allowed;
	if (text == nullptr || length <= 0)
		return allowed;
	// Bytes about to be replaced count as free: with a limit of 10, 8 bytes of text and 3
	// selected, 5 fit. The room is negative when the text is already over the limit. 64 bits keep
	// the sums from overflowing.
	const int64 room = int64(fMaxBytes) - (int64(TextLength()) - replacing);
	try {
		for (int32 i = 0; i < length;) {
			int32 size;
			const uint32 code = DecodeCharacter(text + i, length - i, &size);
			if (code == 0)
				break;
			if (fDisallowed.count(code) == 0) {
				// Ends at the first character that does not fit, rather than skipping to a shorter
				// one later; disallowed characters use up no room.
				if (int64(allowed.size()) + size > room)
					break;
				allowed.append(text + i, size_t(size));
			}
			i += size;
		}
	} catch (const std::bad_alloc&) {
		// When memory runs out nothing is inserted, rather than a part.
		allowed.clear();
	}
	return allowed;
}

void BTextView::ReplaceSelection(const char* text, int32 length)
{
	int32 start;
	int32 finish;
	GetSelection(&start, &finish);
	// Worked out before the deletion, while the selected bytes are still counted in the text.
	const std::string allowed = Allowed(text, length, finish - start);
	// With a selection the edit goes on even if no text is left to insert: the selection is then
	// just deleted.
	if (allowed.empty() && start == finish)
		return;
	if (start != finish)
		DeleteText(start, finish);
	if (!allowed.empty())
		InsertText(allowed.data(), int32(allowed.size()), start, nullptr);
	const int32 caret = start + int32(allowed.size());
	SetSelection(caret, caret);
}

void BTextView::DeleteRange(int32 start, int32 finish)
{
	start = Snapped(start);
	finish = Snapped(finish);
	if (start > finish)
		std::swap(start, finish);
	if (start == finish)
		return;
	DeleteText(start, finish);
	// Ends behind the deleted bytes move back by their number, ends among them go to where they
	// began: deleting 3 to 6 takes 8 to 5, 4 to 3 and leaves 2.
	auto shifted = [start, finish](int32 at) {
		return at >= finish ? at - (finish - start) : std::min(at, start);
	};
	SetSelection(shifted(fAnchor), shifted(fCaret));
}

void BTextView::InsertText(const char* text, int32 length, int32 offset, const text_run_array*)
{
	if (text == nullptr || length <= 0)
		return;
	offset = std::clamp(offset, int32(0), TextLength());
	try {
		// If this throws, the text is as it was.
		fText.insert(size_t(offset), text, size_t(length));
	} catch (const std::bad_alloc&) {
		return;
	}
	Invalidate();
}

void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	fromOffset = std::clamp(fromOffset, int32(0), TextLength());
	toOffset = std::clamp(toOffset, fromOffset, TextLength());
	fText.erase(size_t(fromOffset), size_t(toOffset - fromOffset));
	Invalidate();
}

void BTextView::SetSelection(int32 anchor, int32 caret)
{
	anchor = Snapped(anchor);
	caret = Snapped(caret);
	if (anchor != fAnchor || caret != fCaret) {
		fAnchor = anchor;
		fCaret = caret;
		Invalidate();
	}
	// Done even when neither offset changed, because the text around them may have.
	ScrollToOffset(fCaret);
	UpdateBlinking();
	RestartBlink();
}

void BTextView::MoveCaret(int32 offset, bool extend)
{
	// Without extend the anchor comes along, which leaves an empty selection.
	SetSelection(extend ? fAnchor : offset, offset);
}

// #pragma mark - caret

bool BTextView::ShowsCaret() const
{
	return fEditable && fAnchor == fCaret && IsFocus() && Window() != nullptr
		&& Window()->IsActive();
}

void BTextView::UpdateBlinking()
{
	const bool wanted = ShowsCaret();
	// Does nothing when the runner already matches, so it can be called after any change that
	// might matter.
	if (wanted == (fBlinker != nullptr))
		return;
	if (!wanted) {
		fBlinker.reset();
		fCaretOn = false;
		Invalidate(CaretFrame());
		return;
	}
	BMessage blink(kMsgCaretBlink);
	std::unique_ptr<BMessageRunner> blinker(new (std::nothrow) BMessageRunner(
		BMessenger(this), &blink, kBlinkInterval));
	// Without a runner fCaretOn stays false and no caret is drawn; the next call tries again.
	if (blinker == nullptr || blinker->InitCheck() != B_OK)
		return;
	fBlinker = std::move(blinker);
	fCaretOn = true;
	Invalidate(CaretFrame());
}

void BTextView::RestartBlink()
{
	// The caret shows at once wherever it goes, and stays a whole interval.
	if (fBlinker == nullptr)
		return;
	fBlinker->SetInterval(kBlinkInterval);
	if (!fCaretOn) {
		fCaretOn = true;
		Invalidate(CaretFrame());
	}
}
