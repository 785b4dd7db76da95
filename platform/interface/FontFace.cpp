#include "FontFace.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

#include <strings.h>

namespace {

using FaceMap = std::map<std::pair<std::string, std::string>, std::shared_ptr<const FontFace>>;

std::mutex sFacesLock;
// Made on first use (also during static initialisation) and never destroyed: a thread still
// drawing while the program exits must not find its face gone.
FaceMap& Faces()
{
	static FaceMap& faces = *new FaceMap;
	return faces;
}

bool SameName(const char* a, std::string_view b)
{
	return std::strlen(a) == b.size() && strncasecmp(a, b.data(), b.size()) == 0;
}

struct PatternDeleter {
	void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternHolder = std::unique_ptr<FcPattern, PatternDeleter>;

std::shared_ptr<const FontFace> Resolve(const std::string& family, const std::string& style,
	bool exactFamily)
{
	PatternHolder request(FcPatternCreate());
	if (!request)
		return nullptr;
	FcPatternAddString(request.get(), FC_FAMILY,
		reinterpret_cast<const FcChar8*>(family.c_str()));
	if (!style.empty()) {
		FcPatternAddString(request.get(), FC_STYLE,
			reinterpret_cast<const FcChar8*>(style.c_str()));
	}
	FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
	FcDefaultSubstitute(request.get());
	FcResult result = FcResultNoMatch;
	PatternHolder match(FcFontMatch(nullptr, request.get(), &result));
	if (!match || result != FcResultMatch)
		return nullptr;

	// fontconfig always offers some font; only one of the asked family will do.
	const char* found = nullptr;
	bool sameFamily = false;
	for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i,
			 reinterpret_cast<FcChar8**>(const_cast<char**>(&found))) == FcResultMatch; i++) {
		if (SameName(found, family)) {
			sameFamily = true;
			break;
		}
	}
	if (!sameFamily && !exactFamily)
		FcPatternGetString(match.get(), FC_FAMILY, 0,
			reinterpret_cast<FcChar8**>(const_cast<char**>(&found)));
	else if (!sameFamily)
		return nullptr;
	if (found == nullptr)
		return nullptr;

	auto face = std::make_shared<FontFace>();
	face->family = found;
	const char* foundStyle = nullptr;
	if (FcPatternGetString(match.get(), FC_STYLE, 0,
			reinterpret_cast<FcChar8**>(const_cast<char**>(&foundStyle))) == FcResultMatch)
		face->style = foundStyle;
	int weight = FC_WEIGHT_REGULAR;
	int slant = FC_SLANT_ROMAN;
	FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
	FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
	face->bold = weight >= FC_WEIGHT_DEMIBOLD;
	face->italic = slant != FC_SLANT_ROMAN;
	// cairo keeps its own reference to the pattern.
	face->face = cairo_ft_font_face_create_for_pattern(match.get());
	if (cairo_font_face_status(face->face) != CAIRO_STATUS_SUCCESS)
		return nullptr;
	return face;
}

}  // namespace

FontFace::~FontFace()
{
	for (auto& [size, scaled] : fScaled)
		cairo_scaled_font_destroy(scaled);
	if (face != nullptr)
		cairo_font_face_destroy(face);
}

cairo_scaled_font_t* FontFace::Scaled(float size) const
{
	std::lock_guard lock(fLock);
	auto found = fScaled.find(size);
	if (found != fScaled.end())
		return found->second;

	cairo_matrix_t fontMatrix;
	cairo_matrix_t identity;
	cairo_matrix_init_scale(&fontMatrix, size, size);
	cairo_matrix_init_identity(&identity);
	// Grey anti-aliasing (the same on every screen and in every bitmap), slight hinting for
	// sharp stems, and hinted metrics, so that advances and line heights are whole pixels as
	// a pixel-exact layout needs.
	cairo_font_options_t* options = cairo_font_options_create();
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
	cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
	cairo_font_options_destroy(options);
	if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
		cairo_scaled_font_destroy(scaled);
		return nullptr;
	}
	try {
		fScaled.emplace(size, scaled);
	} catch (const std::bad_alloc&) {
		cairo_scaled_font_destroy(scaled);
		return nullptr;
	}
	return scaled;
}

std::shared_ptr<const FontFace> find_font_face(std::string_view family, std::string_view style,
	bool exactFamily)
{
	try {
		std::pair<std::string, std::string> key{std::string(family), std::string(style)};
		if (!exactFamily)
			key.first = std::string(1, '\x01') + key.first;  // a key of its own: the answer differs
		for (char& c : key.first)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		for (char& c : key.second)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		std::lock_guard lock(sFacesLock);
		FaceMap& faces = Faces();
		auto found = faces.find(key);
		if (found != faces.end())
			return found->second;
		std::shared_ptr<const FontFace> face = Resolve(std::string(family), std::string(style),
			exactFamily);
		// Unknown families are remembered too: asking fontconfig again would cost as much.
		faces.emplace(std::move(key), face);
		return face;
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

namespace {

// Decodes one UTF-8 sequence at text[i]; an invalid or cut sequence is one byte of U+FFFD.
char32_t NextCodePoint(const unsigned char* text, size_t length, size_t& i)
{
	const unsigned char lead = text[i];
	int extra = 0;
	char32_t code = 0;
	if (lead < 0x80) {
		i++;
		return lead;
	} else if (lead >= 0xc2 && lead <= 0xdf) {
		extra = 1;
		code = lead & 0x1f;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		extra = 2;
		code = lead & 0x0f;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		extra = 3;
		code = lead & 0x07;
	} else {
		i++;
		return 0xfffd;
	}
	// A sequence cut short is one U+FFFD for the bytes it has (the usual "maximal subpart").
	for (int k = 1; k <= extra; k++) {
		if (i + k >= length || (text[i + k] & 0xc0) != 0x80) {
			i += size_t(k);
			return 0xfffd;
		}
		code = (code << 6) | (text[i + k] & 0x3f);
	}
	const char32_t lowest[] = {0, 0x80, 0x800, 0x10000};
	if (code < lowest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) {
		i += size_t(extra) + 1;
		return 0xfffd;
	}
	i += extra + 1;
	return code;
}

void AppendUtf8(std::string& out, char32_t code)
{
	if (code < 0x80) {
		out += char(code);
	} else if (code < 0x800) {
		out += char(0xc0 | (code >> 6));
		out += char(0x80 | (code & 0x3f));
	} else if (code < 0x10000) {
		out += char(0xe0 | (code >> 12));
		out += char(0x80 | ((code >> 6) & 0x3f));
		out += char(0x80 | (code & 0x3f));
	} else {
		out += char(0xf0 | (code >> 18));
		out += char(0x80 | ((code >> 12) & 0x3f));
		out += char(0x80 | ((code >> 6) & 0x3f));
		out += char(0x80 | (code & 0x3f));
	}
}

}  // namespace

GlyphRun shape_text(cairo_scaled_font_t* font, const char* text, size_t length, double x,
	double y)
{
	GlyphRun run;
	if (font == nullptr || text == nullptr || length == 0)
		return run;
	try {
		// cairo refuses a whole string for one bad byte; mend it instead. Control characters
		// have no ink in DejaVu and are measured as the font has them.
		std::string valid;
		valid.reserve(length);
		const auto* bytes = reinterpret_cast<const unsigned char*>(text);
		for (size_t i = 0; i < length;) {
			const char32_t code = NextCodePoint(bytes, length, i);
			if (code == 0)
				break;
			AppendUtf8(valid, code);
		}
		if (valid.empty())
			return run;

		cairo_glyph_t* glyphs = nullptr;
		int count = 0;
		if (cairo_scaled_font_text_to_glyphs(font, x, y, valid.data(), int(valid.size()),
				&glyphs, &count, nullptr, nullptr, nullptr) != CAIRO_STATUS_SUCCESS)
			return run;
		run.glyphs.assign(glyphs, glyphs + count);
		cairo_glyph_free(glyphs);
		cairo_text_extents_t extents;
		cairo_scaled_font_glyph_extents(font, run.glyphs.data(), count, &extents);
		run.advance = extents.x_advance;
	} catch (const std::bad_alloc&) {
		run = GlyphRun();
	}
	return run;
}
