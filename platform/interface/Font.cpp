/*
 * Resolves fonts to faces, measures text, places carets and shortens strings to a width. A BFont
 * is a size plus either a face of its own or the index of a system font, and SharedFace() turns
 * that into the face the other methods work from. Measuring and caret methods lay the text out as
 * a ShapedLine, whose clusters are the smallest units a caret steps over; plain ASCII widths skip
 * that step. Offsets and lengths are in bytes, not characters.
 */
#include <Font.h>

#include "FontFace.h"
#include "FontShaping.h"

#include <String.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint8 kPlainFont = 0;
constexpr uint8 kBoldFont = 1;
constexpr uint8 kFixedFont = 2;
constexpr float kMinSize = 1;
constexpr float kMaxSize = 1000;

const char* const kEllipsis = "\xe2\x80\xa6";

// A negative length counts as an empty string here, so the cast to size_t cannot turn it into a
// huge one.
std::shared_ptr<const ShapedLine> Shaped(const BFont& font, const char* string, int32 length)
{
	return shape_line(font.SharedFace(), font.Size(), string,
		size_t(std::max(length, int32(0))));
}

const char* StyleFor(bool bold, bool italic)
{
	if (bold)
		return italic ? "Bold Oblique" : "Bold";
	return italic ? "Oblique" : "Book";
}

}  // namespace

// The system fonts' faces, resolved on first use. DejaVu is what the platform installs; a
// system without it still gets fontconfig's nearest sans or mono font rather than no text.
struct SystemFonts {
	static const FontFace* Face(uint8 which)
	{
		// Plain pointers that stay: the faces live in find_font_face's cache until exit.
		static const FontFace* const faces[] = {
			Find("DejaVu Sans", "Book", "sans-serif").get(),
			Find("DejaVu Sans", "Bold", "sans-serif").get(),
			Find("DejaVu Sans Mono", "Book", "monospace").get(),
		};
		return which < std::size(faces) ? faces[which] : nullptr;
	}

	// The generic family is asked only when the named one finds nothing. The result can still be
	// empty, which is why users of SharedFace() check for NULL.
	static std::shared_ptr<const FontFace> Find(const char* family, const char* style,
		const char* generic)
	{
		std::shared_ptr<const FontFace> face = find_font_face(family, style);
		return face ? face : find_font_face(generic, style, false);
	}

	// Constant-initialized, so a global object in another source file can copy these fonts while
	// it is being constructed, whatever the order. They hold just an index and a size; the face is
	// looked up on first use.
	static constinit const BFont kPlain;
	static constinit const BFont kBold;
	static constinit const BFont kFixed;
};

constinit const BFont SystemFonts::kPlain(kPlainFont, 12);
constinit const BFont SystemFonts::kBold(kBoldFont, 12);
constinit const BFont SystemFonts::kFixed(kFixedFont, 12);

const BFont* be_plain_font = &SystemFonts::kPlain;
const BFont* be_bold_font = &SystemFonts::kBold;
const BFont* be_fixed_font = &SystemFonts::kFixed;

BFont::BFont()
	: BFont(*be_plain_font)
{
}

BFont::BFont(const BFont* font)
	: BFont(font != nullptr ? *font : *be_plain_font)
{
}

BFont::~BFont() = default;

// The pointer is borrowed: for a face set on this font, it is good as long as something still
// shares that face.
const FontFace* BFont::SharedFace() const
{
	return fFace ? fFace.get() : SystemFonts::Face(fSystemFont);
}

// A NULL family keeps the current one, and a NULL style passes an empty style name to the search.
// When nothing matches, the font keeps the face it had.
status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family == nullptr && style == nullptr)
		return B_BAD_VALUE;
	const FontFace* current = SharedFace();
	// The length is bounded because a name that fills its whole array may have no terminator.
	std::string familyName = family != nullptr ? std::string(family, strnlen(family,
		B_FONT_FAMILY_LENGTH)) : (current != nullptr ? current->family : std::string());
	std::string styleName = style != nullptr ? std::string(style, strnlen(style,
		B_FONT_STYLE_LENGTH)) : std::string();
	std::shared_ptr<const FontFace> face = find_font_face(familyName, styleName);
	if (!face)
		return B_NAME_NOT_FOUND;
	fFace = std::move(face);
	return B_OK;
}

status_t BFont::SetFamilyAndFace(const font_family family, uint16 face)
{
	const FontFace* current = SharedFace();
	const std::string familyName = family != nullptr
		? std::string(family, strnlen(family, B_FONT_FAMILY_LENGTH))
		: (current != nullptr ? current->family : std::string());
	// Only these two bits choose the style: both give "Bold Oblique", neither gives "Book", and
	// other bits are ignored.
	const bool bold = (face & B_BOLD_FACE) != 0;
	const bool italic = (face & B_ITALIC_FACE) != 0;
	std::shared_ptr<const FontFace> found = find_font_face(familyName, StyleFor(bold, italic));
	if (!found)
		return B_NAME_NOT_FOUND;
	fFace = std::move(found);
	return B_OK;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	const FontFace* face = SharedFace();
	if (family != nullptr) {
		std::snprintf(*family, sizeof(font_family), "%s",
			face != nullptr ? face->family.c_str() : "");
	}
	if (style != nullptr) {
		std::snprintf(*style, sizeof(font_style), "%s",
			face != nullptr ? face->style.c_str() : "");
	}
}

void BFont::SetFace(uint16 face)
{
	// The status is dropped: when the family has no matching face, the font stays as it is.
	SetFamilyAndFace(nullptr, face);
}

uint16 BFont::Face() const
{
	const FontFace* face = SharedFace();
	uint16 flags = 0;
	if (face != nullptr && face->bold)
		flags |= B_BOLD_FACE;
	if (face != nullptr && face->italic)
		flags |= B_ITALIC_FACE;
	return flags != 0 ? flags : uint16(B_REGULAR_FACE);
}

void BFont::SetSize(float size)
{
	// A size that is NaN, infinite or outside 1 to 1000 is ignored and the old size stays.
	if (std::isfinite(size) && size >= kMinSize && size <= kMaxSize)
		fSize = size;
}

float BFont::StringWidth(const char* string) const
{
	return string != nullptr ? StringWidth(string, int32(std::strlen(string))) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	// A line of printable ASCII is laid out at its characters' own advances: summed here, it
	// costs no shaping (a list measures every entry it is given).
	const size_t bytes = strnlen(string, size_t(length));
	// Bytes outside space to tilde, such as tabs and UTF-8 sequences, send the whole string to
	// shaping.
	if (std::all_of(string, string + bytes, [](char c) { return c >= ' ' && c <= '~'; })) {
		const FontFace* face = SharedFace();
		if (const FontFace::AsciiAdvances* advances = face != nullptr ? face->Ascii(fSize)
				: nullptr) {
			uint32 width = 0;
			// The table starts at the space, so 'A' (65) reads entry 33.
			for (size_t i = 0; i < bytes; i++)
				width += (*advances)[size_t(string[i] - ' ')];
			return float(width);
		}
	}
	return Shaped(*this, string, length)->advance;
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[],
	int32 numStrings, float widthArray[]) const
{
	if (stringArray == nullptr || lengthArray == nullptr || widthArray == nullptr)
		return;
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	*height = font_height{0, 0, 0};
	// Without a usable face the caller gets the zeros set above, not stale values.
	const FontFace* face = SharedFace();
	cairo_scaled_font_t* scaled = face != nullptr ? face->Scaled(fSize) : nullptr;
	if (scaled == nullptr)
		return;
	cairo_font_extents_t extents;
	cairo_scaled_font_extents(scaled, &extents);
	height->ascent = std::ceil(float(extents.ascent));
	height->descent = std::ceil(float(extents.descent));
	// Rounding up the ascent and descent can use up the whole line height: 11.1, 2.8 and a height
	// of 14 give 12, 3 and -1, which becomes 0.
	height->leading = std::max(0.0f, std::round(float(extents.height) - height->ascent
		- height->descent));
}

namespace {

// The cluster that holds offset (the last one for the end of the line).
size_t ClusterAt(const ShapedLine& line, int32 offset)
{
	// Needs clusters in rising order of start. The search finds the first start past offset and
	// steps back one: with starts 0, 1 and 3, offset 2 gives cluster 1. An empty line also gives
	// 0, so callers rule that out first.
	auto after = std::upper_bound(line.clusters.begin(), line.clusters.end(), offset,
		[](int32 value, const ShapedLine::Cluster& cluster) { return value < cluster.start; });
	return after == line.clusters.begin() ? 0 : size_t(after - line.clusters.begin()) - 1;
}

// Where no line could be laid out (no font installed at all, no memory), carets still step
// over whole UTF-8 sequences.
int32 StepCodePoint(const char* string, int32 length, int32 offset, int32 direction)
{
	length = int32(strnlen(string, size_t(std::max(length, int32(0)))));
	offset = std::clamp(offset, int32(0), length) + direction;
	// Bytes of the form 10xxxxxx continue a sequence. In "a" followed by a two-byte letter,
	// stepping back from 3 lands on 2, a continuation byte, and moves on to 1.
	while (offset > 0 && offset < length
		&& (static_cast<unsigned char>(string[offset]) & 0xc0) == 0x80)
		offset += direction;
	return std::clamp(offset, int32(0), length);
}

}  // namespace

float BFont::CaretX(const char* string, int32 length, int32 offset) const
{
	if (string == nullptr)
		return 0;
	const std::shared_ptr<const ShapedLine> line = Shaped(*this, string, length);
	if (line->clusters.empty() || offset >= line->length)
		return line->endCaret;
	// An offset inside a cluster gets the caret at that cluster's start, so a caret never splits
	// an accented letter.
	return line->clusters[ClusterAt(*line, std::max(offset, int32(0)))].caret;
}

int32 BFont::OffsetAt(const char* string, int32 length, float x) const
{
	if (string == nullptr)
		return 0;
	const std::shared_ptr<const ShapedLine> line = Shaped(*this, string, length);
	if (line->clusters.empty() || std::isnan(x))
		return 0;
	// The cluster under x (or the nearest one, beside the line), and which of its halves: the
	// caret goes before it from its leading half, after it from its trailing half.
	size_t hit = 0;
	float distance = INFINITY;
	for (size_t i = 0; i < line->clusters.size(); i++) {
		const ShapedLine::Cluster& cluster = line->clusters[i];
		const float away = x < cluster.left ? cluster.left - x
			: (x >= cluster.right ? x - cluster.right : 0);
		// Strictly less, so when two clusters are equally near, the one listed first is kept.
		if (away < distance) {
			distance = away;
			hit = i;
		}
	}
	const ShapedLine::Cluster& cluster = line->clusters[hit];
	const bool rightHalf = x >= (cluster.left + cluster.right) / 2;
	// The right half is the trailing one in left-to-right text and the leading one in
	// right-to-left text. For a cluster from 10 to 20, x = 16 gives its end in the first case and
	// its start in the second.
	return rightHalf != cluster.rightToLeft ? line->ClusterEnd(hit) : cluster.start;
}

int32 BFont::PreviousCaretOffset(const char* string, int32 length, int32 offset) const
{
	if (string == nullptr)
		return 0;
	const std::shared_ptr<const ShapedLine> line = Shaped(*this, string, length);
	if (line->clusters.empty())
		return StepCodePoint(string, length, offset, -1);
	if (offset <= 0)
		return 0;
	if (offset > line->length)
		offset = line->length;
	// The byte before the caret lies in the cluster to step over. With starts 0, 1 and 3, offset 3
	// looks up 2 and returns 1; from inside a cluster, the caret goes to that cluster's own start.
	const size_t at = ClusterAt(*line, offset - 1);
	return line->clusters[at].start;
}

int32 BFont::NextCaretOffset(const char* string, int32 length, int32 offset) const
{
	if (string == nullptr)
		return 0;
	const std::shared_ptr<const ShapedLine> line = Shaped(*this, string, length);
	if (line->clusters.empty())
		return StepCodePoint(string, length, offset, 1);
	if (offset >= line->length)
		return line->length;
	return line->ClusterEnd(ClusterAt(*line, std::max(offset, int32(0))));
}

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	// Written as a negation so that a NaN width is turned away along with negative ones.
	if (inOut == nullptr || !(width >= 0))
		return;
	const std::string text(inOut->String(), size_t(inOut->Length()));
	const std::shared_ptr<const ShapedLine> line = Shaped(*this, text.c_str(), int32(text.size()));
	if (line->advance <= width)
		return;

	// Whole clusters, so that no accent is parted from its letter: keeps keep of them, taken
	// from the end, the beginning or both ends by mode.
	const std::vector<ShapedLine::Cluster>& clusters = line->clusters;
	const size_t count = clusters.size();
	// Index count stands for the end of the text, so a cut after the last cluster needs no special
	// case.
	auto start = [&](size_t index) {
		return index < count ? size_t(clusters[index].start) : text.size();
	};
	auto candidate = [&](size_t keep) {
		if (mode == B_TRUNCATE_END)
			return text.substr(0, start(keep)) + kEllipsis;
		if (mode == B_TRUNCATE_BEGINNING)
			return kEllipsis + text.substr(start(count - keep));
		// Any other mode cuts the middle, and an odd cluster goes to the head: keeping 5 of 9
		// takes the first 3 and, from index 3 + 9 - 5 = 7, the last 2.
		const size_t head = (keep + 1) / 2;
		return text.substr(0, start(head)) + kEllipsis + text.substr(start(head + count - keep));
	};
	// What the kept clusters measure on the full line: a close guess at the shortened text's
	// width (only shaping across the cut can change it), so one or two tries find it.
	std::vector<float> prefix(count + 1, 0);
	for (size_t i = 0; i < count; i++)
		prefix[i + 1] = prefix[i] + (clusters[i].right - clusters[i].left);
	auto estimate = [&](size_t keep) {
		if (mode == B_TRUNCATE_END)
			return prefix[keep];
		if (mode == B_TRUNCATE_BEGINNING)
			return prefix[count] - prefix[count - keep];
		const size_t head = (keep + 1) / 2;
		return prefix[head] + prefix[count] - prefix[head + count - keep];
	};
	const float room = width - StringWidth(kEllipsis);
	size_t keep = 0;
	// Takes clusters while the next one's estimate still fits beside the ellipsis. With none kept,
	// nothing has been checked yet, which the last test below makes up for.
	while (keep < count && estimate(keep + 1) <= room)
		keep++;
	std::string result = candidate(keep);
	float measured = StringWidth(result.c_str(), int32(result.size()));
	// Here width - room is the ellipsis's width, so equality means the estimate was exact and no
	// further tries are needed.
	if (measured != estimate(keep) + width - room) {
		// Shaping across the cut changed the width: adjust by measuring.
		while (keep > 0 && measured > width) {
			result = candidate(--keep);
			measured = StringWidth(result.c_str(), int32(result.size()));
		}
		// Stops short of count, since the full text is already known to be too wide.
		while (keep + 1 < count) {
			std::string longer = candidate(keep + 1);
			if (StringWidth(longer.c_str(), int32(longer.size())) > width)
				break;
			result = std::move(longer);
			keep++;
		}
	}
	// Not even the ellipsis fits, so the string becomes empty.
	if (keep == 0 && StringWidth(result.c_str(), int32(result.size())) > width)
		result.clear();
	inOut->SetTo(result.c_str());
}

bool BFont::operator==(const BFont& other) const
{
	// Faces are compared by address, not by name: a copy equals its source because both refer to
	// the same face object.
	return SharedFace() == other.SharedFace() && fSize == other.fSize;
}

void BFont::PrintToStream() const
{
	const FontFace* face = SharedFace();
	std::printf("BFont(\"%s\" \"%s\" %.1f px)\n", face != nullptr ? face->family.c_str() : "",
		face != nullptr ? face->style.c_str() : "", fSize);
}
