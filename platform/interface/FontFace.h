// FontFace: one typeface found through fontconfig, shared by every BFont of that family and
// style and by every thread, with its cairo scaled fonts by size (for the line metrics) and the
// Pango description that lays text out in it (see FontShaping.h). Internal to the drawing engine.
#ifndef FONT_FACE_H
#define FONT_FACE_H

#include <SupportDefs.h>

#include <cairo.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;

struct FontFace {
	std::string family;
	std::string style;
	bool bold = false;
	bool italic = false;
	cairo_font_face_t* face = nullptr;
	// Family, weight, slant and width of the face fontconfig found, without a size: Pango asks
	// fontconfig for the same face, and for other fonts where it lacks a character.
	PangoFontDescription* description = nullptr;

	FontFace() = default;
	FontFace(const FontFace&) = delete;
	FontFace& operator=(const FontFace&) = delete;
	~FontFace();

	// The face at size pixels, hinted so that advances and heights are whole pixels; lives as
	// long as the face. NULL only when cairo fails.
	cairo_scaled_font_t* Scaled(float size) const;

	// The hinted advances (whole pixels) of the printable ASCII characters, ' ' to '~', at size
	// pixels: what a line of them is laid out with, as no kerning or ligature applies to them
	// (FontShaping.h). NULL only when cairo fails.
	using AsciiAdvances = std::array<uint16, 95>;
	const AsciiAdvances* Ascii(float size) const;

private:
	mutable std::mutex fLock;
	mutable std::map<float, cairo_scaled_font_t*> fScaled;
	mutable std::map<float, std::unique_ptr<AsciiAdvances>> fAscii;
};

// The hinted advance of glyph in font, in whole pixels (0 to 32767): how far the pen moves.
int32 hinted_advance(cairo_scaled_font_t* font, unsigned long glyph);

// The face of an installed family and style (the family's nearest style when it lacks that
// one), or NULL when fontconfig knows no such family (unless exactFamily is false: then
// fontconfig's nearest font of any family). Faces are made once and kept.
std::shared_ptr<const FontFace> find_font_face(std::string_view family, std::string_view style,
	bool exactFamily = true);

#endif
