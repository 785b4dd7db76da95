// BFont: a typeface (family and style, found through fontconfig) at a size in pixels, and its
// measurements. A BFont is a small value; the faces behind it are shared by every thread and
// every copy, so fonts may be copied, measured and drawn with from any thread at once.
#ifndef FONT_H
#define FONT_H

#include <SupportDefs.h>

#include <memory>

class BString;

constexpr int32 B_FONT_FAMILY_LENGTH = 63;
constexpr int32 B_FONT_STYLE_LENGTH = 63;
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Face flags, with BeOS's values. Bold and italic choose the style; regular clears both.
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

// Where TruncateString takes characters out.
enum {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3,  // as B_TRUNCATE_MIDDLE
};

// In pixels, for text drawn at a baseline: ascent above it, descent below it, leading the extra
// space between two lines. A line of text is ascent + descent + leading pixels high; all three
// are whole numbers.
struct font_height {
	float ascent;
	float descent;
	float leading;
};

// The faces a font can draw, resolved once and shared.
struct FontFace;

class BFont {
public:
	// A copy of be_plain_font.
	BFont();
	BFont(const BFont& font) = default;
	BFont(const BFont* font);
	BFont& operator=(const BFont& font) = default;
	~BFont();

	// The family ("DejaVu Sans") and style ("Book", "Bold", "Oblique", "Bold Oblique") of any
	// installed font; NULL family keeps the family, NULL style asks for its regular style, a
	// style the family lacks gives its nearest. B_NAME_NOT_FOUND (and the font unchanged) when
	// fontconfig has no font of that family, B_BAD_VALUE when both are NULL.
	status_t SetFamilyAndStyle(const font_family family, const font_style style);
	// The family (NULL: this font's) in the style for face (B_BOLD_FACE, B_ITALIC_FACE or both,
	// B_REGULAR_FACE); B_NAME_NOT_FOUND when the family is unknown.
	status_t SetFamilyAndFace(const font_family family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	// Bold and italic as this font's style has them (B_REGULAR_FACE for neither).
	void SetFace(uint16 face);
	uint16 Face() const;

	// The size in pixels (the em square); not finite or outside 1 to 1000 is refused.
	void SetSize(float size);
	float Size() const { return fSize; }

	// The advance of text drawn in this font, in pixels: where the pen ends up after drawing
	// it. string is UTF-8; invalid bytes measure as U+FFFD. 0 for NULL or empty. Text is
	// shaped (HarfBuzz through Pango) and laid out in its reading order, right-to-left runs
	// included; characters the font lacks come from another installed font that has them.
	// Latin, Greek and Cyrillic are set as the font's own glyphs at their hinted advances
	// (no kerning, no ligatures), so their widths add up.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
		float widthArray[]) const;
	void GetHeight(font_height* height) const;

	// Caret positions in a line of text, for text fields. Caret stops are the byte offsets
	// between clusters: a character with its combining marks, an emoji sequence, a ligature or
	// conjunct the shaper made, is one step. CaretX: the x (pixels from the line's left end) of
	// the caret before the cluster that holds byte offset (length: after the last), where text
	// typed there appears: at the cluster's left edge in left-to-right text, at its right edge
	// in right-to-left text. OffsetAt: the caret stop for a click at x, before the cluster
	// under x from its leading half (the right half of a right-to-left cluster), after it from
	// the other half; beside the line, the nearest cluster's. Previous/NextCaretOffset: the
	// stops before and after offset in the text's order. Offsets are clamped to 0..length.
	float CaretX(const char* string, int32 length, int32 offset) const;
	int32 OffsetAt(const char* string, int32 length, float x) const;
	int32 PreviousCaretOffset(const char* string, int32 length, int32 offset) const;
	int32 NextCaretOffset(const char* string, int32 length, int32 offset) const;

	// Shortens inOut to fit in width pixels, replacing what it takes out with an ellipsis
	// ("…"), at whole clusters (the caret stops above).
	void TruncateString(BString* inOut, uint32 mode, float width) const;

	bool operator==(const BFont& other) const;
	bool operator!=(const BFont& other) const { return !(*this == other); }

	void PrintToStream() const;

	// For the drawing engine: the shared face (NULL only when no font is installed at all).
	const FontFace* SharedFace() const;

private:
	friend struct SystemFonts;
	// One of the system fonts, resolved when first used, so that the globals below are usable
	// during any static initialisation.
	constexpr BFont(uint8 systemFont, float size) : fSystemFont(systemFont), fSize(size) {}

	std::shared_ptr<const FontFace> fFace;  // NULL: the system font fSystemFont
	uint8 fSystemFont = 0;
	float fSize = 12;
};

// The system's fonts (DejaVu Sans through fontconfig; other scripts from the Noto fonts):
// plain 12 px "DejaVu Sans" Book, bold 12 px "DejaVu Sans" Bold, fixed 12 px "DejaVu Sans Mono"
// Book. BeOS used 10 and 12 point at 72 dpi; DejaVu Sans has a taller x-height than BeOS's
// Swiss 721, and 12 px fits a 20 pixel high control with room for its frame.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
