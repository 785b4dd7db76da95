#include "FontShaping.h"

#include "FontFace.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Lines kept for reuse, by the memory they take: enough for every visible entry of several
// long lists and their truncated forms many times over.
constexpr size_t kCacheBytes = 8 << 20;

// Decodes one UTF-8 sequence at text[i]; an invalid or cut sequence is one U+FFFD for the
// bytes it has (the usual "maximal subpart").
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

// Text as Pango takes it (valid UTF-8) and, where it had to be mended, the offset in the given
// text of each of its bytes (and of its end).
struct ValidText {
	std::string text;
	std::vector<int32> original;

	int32 Original(size_t offset) const
	{
		return original.empty() ? int32(offset) : original[offset];
	}
};

ValidText Validate(const char* text, size_t length)
{
	ValidText valid;
	if (g_utf8_validate(text, gssize(length), nullptr)) {
		valid.text.assign(text, length);
		return valid;
	}
	valid.text.reserve(length + 8);
	valid.original.reserve(length + 8);
	const auto* bytes = reinterpret_cast<const unsigned char*>(text);
	for (size_t i = 0; i < length;) {
		const size_t start = i;
		AppendUtf8(valid.text, NextCodePoint(bytes, length, i));
		valid.original.resize(valid.text.size(), int32(start));
	}
	valid.original.push_back(int32(length));
	return valid;
}

// The one Pango context, with the platform's font options: grey anti-aliasing, slight hinting
// and hinted metrics (whole-pixel advances), as FontFace's own scaled fonts have them.
struct PangoState {
	std::mutex lock;
	PangoFontMap* fontMap = nullptr;
	PangoContext* context = nullptr;
	PangoLayout* layout = nullptr;

	PangoState()
	{
		fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
		if (fontMap == nullptr)
			return;
		context = pango_font_map_create_context(fontMap);
		cairo_font_options_t* options = cairo_font_options_create();
		cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
		cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
		cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
		pango_cairo_context_set_font_options(context, options);
		cairo_font_options_destroy(options);
		pango_context_set_round_glyph_positions(context, TRUE);
		layout = pango_layout_new(context);
		// One line whatever the text holds: a line break in a name is drawn, not obeyed.
		pango_layout_set_single_paragraph_mode(layout, TRUE);
	}

	// The advance of glyph in font as FreeType hints it (what cairo's scaled font has), in
	// Pango units. Pango rounds the unhinted advance instead, which for a few glyphs at some
	// sizes is a pixel off (DejaVu's "c" at 10 px, "T" at 9 px).
	int HintedAdvance(cairo_scaled_font_t* font, PangoGlyph glyph)
	{
		auto found = fAdvances.find(font);
		if (found == fAdvances.end()) {
			found = fAdvances.emplace(font, std::vector<int16>()).first;
			cairo_scaled_font_reference(font);  // kept as long as its advances
		}
		std::vector<int16>& advances = found->second;
		if (glyph >= advances.size())
			advances.resize(size_t(glyph) + 1, -1);
		if (advances[glyph] < 0)
			advances[glyph] = int16(hinted_advance(font, glyph));
		return advances[glyph] * PANGO_SCALE;
	}

private:
	std::unordered_map<cairo_scaled_font_t*, std::vector<int16>> fAdvances;
};

// Made on first use and never destroyed: a thread may still draw while the program exits.
PangoState& Pango()
{
	static PangoState& state = *new PangoState;
	return state;
}

const char* const kPlainFeatures = "kern 0, liga 0, clig 0";

// Pango gives GLib's scripts (GUnicodeScript), which name many more than PangoScript does (Tangsa,
// Kawi, ...): a script is taken as a number, never loaded as a PangoScript it may not be.
bool KeepsPlainLook(int script)
{
	return script == G_UNICODE_SCRIPT_LATIN || script == G_UNICODE_SCRIPT_GREEK
		|| script == G_UNICODE_SCRIPT_CYRILLIC || script == G_UNICODE_SCRIPT_COMMON
		|| script == G_UNICODE_SCRIPT_INHERITED;
}

// Latin, Greek and Cyrillic keep the look they always had here: DejaVu's letters at their own
// advances, without the kerning and the ligatures (fi, fl) that would move them by a pixel.
// Other scripts get all of their fonts' features.
PangoAttrList* PlainLookAttributes(const std::string& text)
{
	PangoAttrList* attributes = pango_attr_list_new();
	if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
		// ASCII is Latin and common characters only.
		pango_attr_list_insert(attributes, pango_attr_font_features_new(kPlainFeatures));
		return attributes;
	}
	PangoScriptIter* scripts = pango_script_iter_new(text.data(), int(text.size()));
	do {
		const char* start = nullptr;
		const char* end = nullptr;
		GUnicodeScript script = G_UNICODE_SCRIPT_COMMON;
		pango_script_iter_get_range(scripts, &start, &end,
			reinterpret_cast<PangoScript*>(&script));
		if (!KeepsPlainLook(script) || start == end)
			continue;
		PangoAttribute* features = pango_attr_font_features_new(kPlainFeatures);
		features->start_index = guint(start - text.data());
		features->end_index = guint(end - text.data());
		pango_attr_list_insert(attributes, features);
	} while (pango_script_iter_next(scripts));
	pango_script_iter_free(scripts);
	return attributes;
}

// Latin, Greek and Cyrillic glyphs at their hinted advances, as they always were here. A
// combining mark (no advance of its own) keeps its place on its letter.
void UseHintedAdvances(PangoState& pango, cairo_scaled_font_t* font, PangoGlyphString* glyphs)
{
	int cluster = -1;
	int shift = 0;
	for (int i = 0; i < glyphs->num_glyphs; i++) {
		PangoGlyphInfo& glyph = glyphs->glyphs[i];
		if (glyphs->log_clusters[i] != cluster) {
			cluster = glyphs->log_clusters[i];
			shift = 0;
		}
		if (glyph.glyph == PANGO_GLYPH_EMPTY || (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0)
			continue;
		if (glyph.geometry.width == 0) {
			glyph.geometry.x_offset -= shift;
			continue;
		}
		const int hinted = pango.HintedAdvance(font, glyph.glyph);
		shift += hinted - glyph.geometry.width;
		glyph.geometry.width = hinted;
	}
}

// One character's box, from the run that holds it.
struct CharacterBox {
	int32 offset;  // in the valid text
	int left;      // Pango units
	int right;
	bool rightToLeft;
};

// The caret before a cluster (or the line's end) as Pango places its strong cursor: at the
// trailing edge of what comes before when that runs in the line's direction, otherwise at the
// leading edge of what comes after.
float StrongCaret(const ShapedLine& line, size_t index)
{
	const bool base = line.rightToLeft;
	bool beforeDirection = base;
	float before = base ? line.advance : 0;
	if (index > 0) {
		const ShapedLine::Cluster& previous = line.clusters[index - 1];
		beforeDirection = previous.rightToLeft;
		before = previous.rightToLeft ? previous.left : previous.right;
	}
	if (beforeDirection == base)
		return before;
	if (index < line.clusters.size()) {
		const ShapedLine::Cluster& next = line.clusters[index];
		return next.rightToLeft ? next.right : next.left;
	}
	return base ? 0 : line.advance;
}

void Shape(const FontFace* face, float size, const ValidText& valid, size_t givenLength,
	ShapedLine& line)
{
	line.length = int32(givenLength);
	PangoState& pango = Pango();
	if (face == nullptr || face->description == nullptr || pango.layout == nullptr
		|| valid.text.empty())
		return;

	std::lock_guard lock(pango.lock);
	PangoFontDescription* description = pango_font_description_copy_static(face->description);
	pango_font_description_set_absolute_size(description, double(size) * PANGO_SCALE);
	pango_layout_set_font_description(pango.layout, description);
	pango_font_description_free(description);
	PangoAttrList* attributes = PlainLookAttributes(valid.text);
	pango_layout_set_attributes(pango.layout, attributes);
	pango_attr_list_unref(attributes);
	pango_layout_set_text(pango.layout, valid.text.data(), int(valid.text.size()));

	// Not read-only: the advances of Latin runs are set to the hinted ones before anything is
	// read from the line. The layout is laid anew for the next text.
	PangoLayoutLine* layoutLine = pango_layout_get_line(pango.layout, 0);
	if (layoutLine == nullptr)
		return;
	line.rightToLeft = pango_layout_line_get_resolved_direction(layoutLine) == PANGO_DIRECTION_RTL;

	std::vector<CharacterBox> boxes;
	std::vector<int> widths;
	// Where the shaper's clusters (what one or more glyphs show together) start.
	std::vector<bool> clusterStarts(valid.text.size() + 1, false);
	int x = 0;
	// Runs from left to right, each one font and one direction, glyphs from left to right.
	for (GSList* node = layoutLine->runs; node != nullptr; node = node->next) {
		auto* run = static_cast<PangoGlyphItem*>(node->data);
		const PangoItem* item = run->item;
		PangoGlyphString* glyphs = run->glyphs;
		cairo_scaled_font_t* font = item->analysis.font != nullptr
			? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font))
			: nullptr;
		if (font != nullptr && KeepsPlainLook(item->analysis.script))
			UseHintedAdvances(pango, font, glyphs);
		int glyphX = x;
		clusterStarts[size_t(item->offset)] = true;
		for (int i = 0; i < glyphs->num_glyphs; i++)
			clusterStarts[size_t(item->offset + glyphs->log_clusters[i])] = true;
		const size_t first = line.glyphs.size();
		for (int i = 0; i < glyphs->num_glyphs; i++) {
			const PangoGlyphInfo& glyph = glyphs->glyphs[i];
			// Characters no installed font has are drawn as the font's missing-glyph box.
			if (font != nullptr && glyph.glyph != PANGO_GLYPH_EMPTY) {
				const unsigned long index = (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0
					? 0 : glyph.glyph;
				line.glyphs.push_back(cairo_glyph_t{index,
					double(glyphX + glyph.geometry.x_offset) / PANGO_SCALE,
					double(glyph.geometry.y_offset - run->y_offset) / PANGO_SCALE});
			}
			glyphX += glyph.geometry.width;
		}
		if (line.glyphs.size() > first) {
			line.runs.push_back(ShapedLine::Run{font, first, line.glyphs.size() - first});
			cairo_scaled_font_reference(font);
		}
		const int runWidth = glyphX - x;

		// Each character's share of its cluster, in logical order; right-to-left runs put
		// the first at the right.
		widths.assign(size_t(std::max(item->num_chars, 0)), 0);
		pango_glyph_item_get_logical_widths(run, valid.text.data(), widths.data());
		const bool rightToLeft = (item->analysis.level & 1) != 0;
		const char* character = valid.text.data() + item->offset;
		int along = 0;
		for (int k = 0; k < item->num_chars; k++) {
			const int width = widths[size_t(k)];
			const int left = rightToLeft ? x + runWidth - along - width : x + along;
			boxes.push_back(CharacterBox{int32(character - valid.text.data()), left,
				left + width, rightToLeft});
			along += width;
			character = g_utf8_next_char(character);
		}
		x += runWidth;
	}
	line.advance = float(x) / PANGO_SCALE;

	// Clusters: characters between two caret positions, which Pango puts between graphemes
	// (a letter and its combining marks, an emoji sequence) and the shaper's clusters keep
	// from splitting a ligature or a conjunct.
	std::sort(boxes.begin(), boxes.end(),
		[](const CharacterBox& a, const CharacterBox& b) { return a.offset < b.offset; });
	int attributeCount = 0;
	const PangoLogAttr* logAttributes = pango_layout_get_log_attrs_readonly(pango.layout,
		&attributeCount);
	for (size_t i = 0; i < boxes.size(); i++) {
		const CharacterBox& box = boxes[i];
		const bool starts = i == 0 || ((int(i) >= attributeCount
			|| logAttributes[i].is_cursor_position) && clusterStarts[size_t(box.offset)]);
		if (starts) {
			line.clusters.push_back(ShapedLine::Cluster{valid.Original(size_t(box.offset)),
				float(box.left) / PANGO_SCALE, float(box.right) / PANGO_SCALE, 0,
				box.rightToLeft});
		} else {
			ShapedLine::Cluster& cluster = line.clusters.back();
			cluster.left = std::min(cluster.left, float(box.left) / PANGO_SCALE);
			cluster.right = std::max(cluster.right, float(box.right) / PANGO_SCALE);
		}
	}
	for (size_t i = 0; i < line.clusters.size(); i++)
		line.clusters[i].caret = StrongCaret(line, i);
	line.endCaret = StrongCaret(line, line.clusters.size());
}

// The shared cache of lines, least recently used first out.
struct Key {
	const FontFace* face;
	float size;
	std::string_view text;

	bool operator==(const Key& other) const = default;
};

struct KeyHash {
	size_t operator()(const Key& key) const
	{
		size_t hash = std::hash<std::string_view>()(key.text);
		hash ^= std::hash<const void*>()(key.face) + 0x9e3779b97f4a7c15ull + (hash << 6);
		hash ^= std::hash<float>()(key.size) + 0x9e3779b97f4a7c15ull + (hash << 6);
		return hash;
	}
};

class LineCache {
public:
	std::shared_ptr<const ShapedLine> Find(const Key& key)
	{
		std::lock_guard lock(fLock);
		auto found = fIndex.find(key);
		if (found == fIndex.end())
			return nullptr;
		fEntries.splice(fEntries.begin(), fEntries, found->second);
		return found->second->line;
	}

	// The line kept for key: this one, or the one another thread kept first.
	std::shared_ptr<const ShapedLine> Keep(const Key& key, std::shared_ptr<const ShapedLine> line)
	{
		std::list<Entry> evicted;
		std::lock_guard lock(fLock);
		auto found = fIndex.find(key);
		if (found != fIndex.end())
			return found->second->line;
		fEntries.push_front(Entry{key.face, key.size, std::string(key.text), line});
		Entry& entry = fEntries.front();
		fIndex.emplace(entry.KeyOf(), fEntries.begin());
		fBytes += entry.Bytes();
		while (fBytes > kCacheBytes && fEntries.size() > 1) {
			Entry& last = fEntries.back();
			fBytes -= last.Bytes();
			fIndex.erase(last.KeyOf());
			evicted.splice(evicted.begin(), fEntries, std::prev(fEntries.end()));
		}
		return line;
	}

private:
	struct Entry {
		const FontFace* face;
		float size;
		std::string text;
		std::shared_ptr<const ShapedLine> line;

		Key KeyOf() const { return Key{face, size, text}; }
		size_t Bytes() const { return sizeof(Entry) + text.size() + line->Bytes(); }
	};

	std::mutex fLock;
	std::list<Entry> fEntries;  // most recently used first
	std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> fIndex;
	size_t fBytes = 0;
};

LineCache& Cache()
{
	static LineCache& cache = *new LineCache;
	return cache;
}

}  // namespace

ShapedLine::~ShapedLine()
{
	for (const Run& run : runs)
		cairo_scaled_font_destroy(run.font);
}

size_t ShapedLine::Bytes() const
{
	return sizeof(ShapedLine) + glyphs.capacity() * sizeof(cairo_glyph_t)
		+ runs.capacity() * sizeof(Run) + clusters.capacity() * sizeof(Cluster);
}

std::shared_ptr<const ShapedLine> shape_line(const FontFace* face, float size, const char* text,
	size_t length)
{
	// Never destroyed, like the cache: a thread may still draw while the program exits.
	static const std::shared_ptr<const ShapedLine>& empty
		= *new std::shared_ptr<const ShapedLine>(std::make_shared<ShapedLine>());
	if (text == nullptr)
		return empty;
	length = strnlen(text, length);
	try {
		const Key key{face, size, std::string_view(text, length)};
		if (std::shared_ptr<const ShapedLine> found = Cache().Find(key))
			return found;
		auto line = std::make_shared<ShapedLine>();
		Shape(face, size, Validate(text, length), length, *line);
		line->glyphs.shrink_to_fit();
		line->clusters.shrink_to_fit();
		return Cache().Keep(key, std::move(line));
	} catch (const std::bad_alloc&) {
		return empty;
	}
}
