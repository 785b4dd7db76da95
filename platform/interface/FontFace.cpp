/*
 * Turns a family and style name into a shared face and gives that face its cairo fonts and ASCII
 * advances by size. find_font_face looks in a process-wide map and, on a miss, has Resolve ask
 * fontconfig and build the FontFace. Scaled and Ascii then fill per-size maps inside the face on
 * demand, Ascii measuring through Scaled and hinted_advance. One lock guards the map of faces and
 * another, in each face, guards its sizes. Failures come back as NULL, not as exceptions.
 */
#include "FontFace.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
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

// The lengths are compared first because strncasecmp over b's 11 characters alone would take
// "DejaVu Sans Mono" for "DejaVu Sans".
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
	// Both substitutions must run before FcFontMatch, the configuration's rules first and then the
	// defaults for what is still unset.
	FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
	FcDefaultSubstitute(request.get());
	FcResult result = FcResultNoMatch;
	PatternHolder match(FcFontMatch(nullptr, request.get(), &result));
	if (!match || result != FcResultMatch)
		return nullptr;

	// fontconfig always offers some font; only one of the asked family will do.
	const char* found = nullptr;
	bool sameFamily = false;
	// A font may list several family names, so each is tried. found points into match's memory and
	// is copied into the face while match is alive.
	for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i,
			 reinterpret_cast<FcChar8**>(const_cast<char**>(&found))) == FcResultMatch; i++) {
		if (SameName(found, family)) {
			sameFamily = true;
			break;
		}
	}
	// After a failed search found holds the last name listed; the nearest font goes by its first
	// name instead.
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
	// These values stand when the pattern has no weight or slant. Semi-bold already counts as
	// bold, medium does not, and oblique counts as italic.
	int weight = FC_WEIGHT_REGULAR;
	int slant = FC_SLANT_ROMAN;
	FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
	FcPatternGetInteger(match.get(), FC_SLANT, 0, &slant);
	face->bold = weight >= FC_WEIGHT_DEMIBOLD;
	face->italic = slant != FC_SLANT_ROMAN;
	// cairo keeps its own reference to the pattern.
	face->face = cairo_ft_font_face_create_for_pattern(match.get());
	// cairo reports failure through an error object, not NULL. Returning here drops the only
	// reference, and ~FontFace releases what was set so far.
	if (cairo_font_face_status(face->face) != CAIRO_STATUS_SUCCESS)
		return nullptr;
	face->description = pango_fc_font_description_from_pattern(match.get(), FALSE);
	if (face->description == nullptr)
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
	if (description != nullptr)
		pango_font_description_free(description);
}

// The map owns the reference and callers borrow the pointer. Creation happens under the lock, so
// two threads cannot make the same size twice; a failure is not stored, and the next call tries
// again.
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
		// Lower-casing lets "DejaVu Sans" and "dejavu sans" share an entry, while Resolve gets the
		// names as given.
		if (!exactFamily)
			key.first = std::string(1, '\x01') + key.first;  // a key of its own: the answer differs
		for (char& c : key.first)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		for (char& c : key.second)
			c = char(std::tolower(static_cast<unsigned char>(c)));
		// Held through Resolve, so threads asking for the same new face wait and then get the one
		// made first.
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

const FontFace::AsciiAdvances* FontFace::Ascii(float size) const
{
	{
		// Released before Scaled, which takes the same non-recursive lock. Two threads may
		// therefore both measure a size; emplace below keeps the first table and both return it.
		std::lock_guard lock(fLock);
		auto found = fAscii.find(size);
		if (found != fAscii.end())
			return found->second.get();
	}
	cairo_scaled_font_t* scaled = Scaled(size);
	if (scaled == nullptr)
		return nullptr;
	std::unique_ptr<AsciiAdvances> advances(new (std::nothrow) AsciiAdvances);
	if (advances == nullptr)
		return nullptr;
	// ' ' goes to index 0, 'A' (65) to 33 and '~' (126) to 94, the last of 95. One failing
	// character gives up the whole table.
	for (int c = ' '; c <= '~'; c++) {
		const char text[1] = {char(c)};
		cairo_glyph_t* glyphs = nullptr;
		int count = 0;
		if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, text, 1, &glyphs, &count, nullptr,
				nullptr, nullptr) != CAIRO_STATUS_SUCCESS || count != 1) {
			cairo_glyph_free(glyphs);
			return nullptr;
		}
		const unsigned long glyph = glyphs[0].index;
		cairo_glyph_free(glyphs);
		(*advances)[size_t(c - ' ')] = uint16(hinted_advance(scaled, glyph));
	}
	std::lock_guard lock(fLock);
	try {
		auto [entry, added] = fAscii.emplace(size, std::move(advances));
		return entry->second.get();
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

int32 hinted_advance(cairo_scaled_font_t* font, unsigned long glyph)
{
	const cairo_glyph_t one{glyph, 0, 0};
	cairo_text_extents_t extents;
	cairo_scaled_font_glyph_extents(font, &one, 1, &extents);
	// The upper bound also fits the int16 advances in PangoState, where a negative entry means not
	// yet measured, so the result must not go below 0.
	return int32(std::clamp(std::lround(extents.x_advance), 0L, 32767L));
}
