// Lines of text shaped by Pango (HarfBuzz for the glyphs, fontconfig for fonts that have the
// characters the face lacks, the bidirectional algorithm for the order of right-to-left runs),
// kept as plain data that any thread may draw and query: cairo glyphs by font, the advance, and
// where each cluster (a character with its combining marks, a syllable, an emoji sequence: what
// a caret never splits) sits. Internal to the drawing engine.
//
// Pango itself is not safe to use from several threads at once: one context lays out every line
// under a lock, and the lines it makes are kept in a cache shared by all threads, so that the
// same text in the same font is shaped once however often it is measured and drawn.
#ifndef FONT_SHAPING_H
#define FONT_SHAPING_H

#include <SupportDefs.h>

#include <cairo.h>

#include <memory>
#include <vector>

struct FontFace;

struct ShapedLine {
	// Glyphs of one font, positioned from the left end of the baseline, in pixels.
	struct Run {
		cairo_scaled_font_t* font;  // a reference of the line's own
		size_t first;               // into glyphs
		size_t count;
	};
	// One cluster, in logical order. Offsets are bytes into the text as given; left and right
	// are its edges in pixels from the line's left end.
	struct Cluster {
		int32 start;
		float left;
		float right;
		float caret;  // the caret before it, where the text typed there would go
		bool rightToLeft;
	};

	std::vector<cairo_glyph_t> glyphs;
	std::vector<Run> runs;
	std::vector<Cluster> clusters;
	int32 length = 0;        // bytes of text laid out (up to a NUL)
	float advance = 0;       // whole pixels
	float endCaret = 0;      // the caret after the last cluster
	bool rightToLeft = false;  // the line's base direction (its first strong character's)

	ShapedLine() = default;
	ShapedLine(const ShapedLine&) = delete;
	ShapedLine& operator=(const ShapedLine&) = delete;
	~ShapedLine();

	// Where cluster index ends (the next one's start, or the length).
	int32 ClusterEnd(size_t index) const
	{
		return index + 1 < clusters.size() ? clusters[index + 1].start : length;
	}
	size_t Bytes() const;
};

// UTF-8 text (up to length bytes or a NUL; invalid bytes as U+FFFD, one for each maximal
// invalid sequence) laid out on one line in face at size pixels. Never NULL: text that cannot
// be laid out (no memory, no font at all) gives an empty line.
std::shared_ptr<const ShapedLine> shape_line(const FontFace* face, float size, const char* text,
	size_t length);

#endif
