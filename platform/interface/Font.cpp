#include <Font.h>

#include "FontFace.h"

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

	static std::shared_ptr<const FontFace> Find(const char* family, const char* style,
		const char* generic)
	{
		std::shared_ptr<const FontFace> face = find_font_face(family, style);
		return face ? face : find_font_face(generic, style, false);
	}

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

const FontFace* BFont::SharedFace() const
{
	return fFace ? fFace.get() : SystemFonts::Face(fSystemFont);
}

status_t BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family == nullptr && style == nullptr)
		return B_BAD_VALUE;
	const FontFace* current = SharedFace();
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
	const FontFace* face = SharedFace();
	if (face == nullptr)
		return 0;
	return float(shape_text(face->Scaled(fSize), string, strnlen(string, size_t(length)), 0, 0)
		.advance);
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
	const FontFace* face = SharedFace();
	cairo_scaled_font_t* scaled = face != nullptr ? face->Scaled(fSize) : nullptr;
	if (scaled == nullptr)
		return;
	cairo_font_extents_t extents;
	cairo_scaled_font_extents(scaled, &extents);
	height->ascent = std::ceil(float(extents.ascent));
	height->descent = std::ceil(float(extents.descent));
	height->leading = std::max(0.0f, std::round(float(extents.height) - height->ascent
		- height->descent));
}

namespace {

bool is_continuation(const char* string, int32 offset)
{
	return (static_cast<unsigned char>(string[offset]) & 0xc0) == 0x80;
}

int32 clamp_offset(int32 length, int32 offset)
{
	return std::clamp(offset, int32(0), std::max(length, int32(0)));
}

}  // namespace

float BFont::CaretX(const char* string, int32 length, int32 offset) const
{
	if (string == nullptr)
		return 0;
	return StringWidth(string, clamp_offset(length, offset));
}

int32 BFont::OffsetAt(const char* string, int32 length, float x) const
{
	if (string == nullptr || length <= 0 || !(x > 0))
		return 0;
	int32 previous = 0;
	float previousX = 0;
	while (previous < length) {
		const int32 next = NextCaretOffset(string, length, previous);
		const float nextX = CaretX(string, length, next);
		if (x < nextX)
			return x - previousX < nextX - x ? previous : next;
		previous = next;
		previousX = nextX;
	}
	return length;
}

int32 BFont::PreviousCaretOffset(const char* string, int32 length, int32 offset) const
{
	if (string == nullptr)
		return 0;
	offset = clamp_offset(length, offset);
	if (offset > 0)
		offset--;
	while (offset > 0 && is_continuation(string, offset))
		offset--;
	return offset;
}

int32 BFont::NextCaretOffset(const char* string, int32 length, int32 offset) const
{
	if (string == nullptr)
		return 0;
	offset = clamp_offset(length, offset);
	if (offset < length)
		offset++;
	while (offset < length && is_continuation(string, offset))
		offset++;
	return offset;
}

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	if (inOut == nullptr || !(width >= 0))
		return;
	const std::string text(inOut->String(), size_t(inOut->Length()));
	if (StringWidth(text.c_str(), int32(text.size())) <= width)
		return;

	// Whole characters: the offsets where a UTF-8 character starts, and the end.
	std::vector<size_t> starts;
	for (size_t i = 0; i < text.size(); i++) {
		if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80)
			starts.push_back(i);
	}
	starts.push_back(text.size());
	const size_t characters = starts.size() - 1;

	// Keeps keep characters, taken from the end, the beginning or both ends by mode.
	auto candidate = [&](size_t keep) {
		std::string result;
		if (mode == B_TRUNCATE_END) {
			result = text.substr(0, starts[keep]) + kEllipsis;
		} else if (mode == B_TRUNCATE_BEGINNING) {
			result = kEllipsis + text.substr(starts[characters - keep]);
		} else {
			const size_t head = (keep + 1) / 2;
			const size_t tail = keep - head;
			result = text.substr(0, starts[head]) + kEllipsis
				+ text.substr(starts[characters - tail]);
		}
		return result;
	};

	// The width grows with what is kept: find the most that fits.
	size_t low = 0;
	size_t high = characters;
	while (low < high) {
		const size_t middle = (low + high + 1) / 2;
		const std::string probe = candidate(middle);
		if (StringWidth(probe.c_str(), int32(probe.size())) <= width)
			low = middle;
		else
			high = middle - 1;
	}
	std::string result = candidate(low);
	if (low == 0 && StringWidth(result.c_str(), int32(result.size())) > width)
		result.clear();
	inOut->SetTo(result.c_str());
}

bool BFont::operator==(const BFont& other) const
{
	return SharedFace() == other.SharedFace() && fSize == other.fSize;
}

void BFont::PrintToStream() const
{
	const FontFace* face = SharedFace();
	std::printf("BFont(\"%s\" \"%s\" %.1f px)\n", face != nullptr ? face->family.c_str() : "",
		face != nullptr ? face->style.c_str() : "", fSize);
}
