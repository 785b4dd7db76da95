// Text in the world's scripts: shaped, drawn with fonts that have its characters, in its reading
// order, with carets and truncation that never split a cluster; and Latin text exactly as
// DejaVu's own glyphs at their advances, as it always was.
#include "PainterCanvas.h"

#include "FontShaping.h"

#include <Font.h>
#include <String.h>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};
constexpr float kBaseline = 20;

// Names people give their folders, one a script.
struct Name {
	const char* script;
	const char* text;
	uint32 sample;  // a character of it, to ask fontconfig whether any font has the script
};
const Name kNames[] = {
	{"Chinese", "\xe5\x81\x87\xe6\x9c\x9f\xe7\x85\xa7\xe7\x89\x87", 0x5047},  // 假期照片
	{"Japanese", "\xe5\x86\x99\xe7\x9c\x9f\xe3\x81\xae\xe3\x83\x95\xe3\x82\xa9\xe3\x83\xab"
				 "\xe3\x83\x80", 0x30d5},  // 写真のフォルダ
	{"Korean", "\xec\x82\xac\xec\xa7\x84\xec\xb2\xa9", 0xc0ac},  // 사진첩
	{"Arabic", "\xd8\xb5\xd9\x88\xd8\xb1 \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb7\xd9\x84\xd8\xa9",
		0x0635},  // صور العطلة
	{"Hebrew", "\xd7\xaa\xd7\x9e\xd7\x95\xd7\xa0\xd7\x95\xd7\xaa", 0x05ea},  // תמונות
	{"Devanagari", "\xe0\xa4\x9b\xe0\xa5\x81\xe0\xa4\x9f\xe0\xa5\x8d\xe0\xa4\x9f\xe0\xa4\xbf"
				   "\xe0\xa4\xaf\xe0\xa4\xbe\xe0\xa4\x81", 0x091b},  // छुट्टियाँ
	{"Thai", "\xe0\xb8\xa3\xe0\xb8\xb9\xe0\xb8\x9b\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\x9e",
		0x0e23},  // รูปภาพ
};

// A character no font has (the last private-use code point): what a missing glyph looks like.
const char* const kMissing = "\xf4\x8f\xbf\xbd";

bool HasFontFor(uint32 code)
{
	FcPattern* pattern = FcPatternCreate();
	FcCharSet* characters = FcCharSetCreate();
	FcCharSetAddChar(characters, code);
	FcPatternAddCharSet(pattern, FC_CHARSET, characters);
	FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
	FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
	const bool has = fonts != nullptr && fonts->nfont > 0;
	if (fonts != nullptr)
		FcFontSetDestroy(fonts);
	FcObjectSetDestroy(objects);
	FcCharSetDestroy(characters);
	FcPatternDestroy(pattern);
	return has;
}

std::unique_ptr<Canvas> Drawn(const std::string& text, const BFont& font = *be_plain_font,
	int32 width = 240)
{
	auto canvas = std::make_unique<Canvas>(width, 32);
	canvas->painter.SetFont(font);
	canvas->painter.SetHighColor(kBlack);
	canvas->painter.DrawString(text.c_str(), BPoint(2, kBaseline));
	canvas->painter.Flush();
	return canvas;
}

bool SamePixels(const Canvas& a, const Canvas& b)
{
	return a.Picture() == b.Picture()
		&& std::memcmp(a.bitmap.Bits(), b.bitmap.Bits(), size_t(a.bitmap.BitsLength())) == 0;
}

bool HasInk(const Canvas& canvas)
{
	return canvas.Picture().find('#') != std::string::npos;
}

std::string Clip(const std::string& text, int32 from, int32 to)
{
	return text.substr(size_t(from), size_t(to - from));
}

// The caret stops of text, from the font.
std::vector<int32> Stops(const BFont& font, const std::string& text)
{
	const int32 length = int32(text.size());
	std::vector<int32> stops{0};
	while (stops.back() < length)
		stops.push_back(font.NextCaretOffset(text.c_str(), length, stops.back()));
	return stops;
}

// The look of Latin text: each of DejaVu's glyphs at its hinted advance, as cairo lays them out
// from the font alone, without kerning or ligatures, for the three system fonts at several sizes.
TEST(TextShaping, LatinIsTheFontsOwnGlyphsAtTheirAdvances)
{
	const char* texts[] = {
		"/home/anna/Wedding 2019/office files/IMG_0042.jpg",
		"AVA We To Ta Yo LT fi fl ffi ffl st -> != ...",
		" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
		"Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9""e, \xc3\x86r\xc3\xb8, Stra\xc3\x9f""e, \xc5\x81\xc3\xb3""d\xc5\xba",
		"\xce\x91\xce\xb8\xce\xae\xce\xbd\xce\xb1 \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0",
	};
	cairo_font_options_t* options = cairo_font_options_create();
	cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
	cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
	cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
	for (const BFont* system : {be_plain_font, be_bold_font, be_fixed_font}) {
		font_family family;
		font_style style;
		system->GetFamilyAndStyle(&family, &style);
		const std::string name = std::string(family) + ":style=" + style;
		FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
		FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
		FcDefaultSubstitute(pattern);
		FcResult result = FcResultNoMatch;
		FcPattern* match = FcFontMatch(nullptr, pattern, &result);
		ASSERT_NE(match, nullptr) << name;
		cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
		for (float size : {10.0f, 12.0f, 13.0f, 24.0f}) {
			BFont font(system);
			font.SetSize(size);
			cairo_matrix_t scale, identity;
			cairo_matrix_init_scale(&scale, size, size);
			cairo_matrix_init_identity(&identity);
			cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &scale, &identity,
				options);
			for (const char* text : texts) {
				Canvas expected(900, 40);
				cairo_surface_t* surface = cairo_image_surface_create_for_data(
					static_cast<unsigned char*>(expected.bitmap.Bits()), CAIRO_FORMAT_RGB24,
					expected.Width(), expected.Height(), expected.bitmap.BytesPerRow());
				cairo_t* cr = cairo_create(surface);
				cairo_set_source_rgb(cr, 0, 0, 0);
				cairo_glyph_t* glyphs = nullptr;
				int count = 0;
				cairo_scaled_font_text_to_glyphs(scaled, 2, 31, text, -1, &glyphs, &count,
					nullptr, nullptr, nullptr);
				cairo_text_extents_t extents;
				cairo_scaled_font_glyph_extents(scaled, glyphs, count, &extents);
				cairo_set_scaled_font(cr, scaled);
				cairo_show_glyphs(cr, glyphs, count);
				cairo_glyph_free(glyphs);
				cairo_destroy(cr);
				cairo_surface_flush(surface);
				cairo_surface_destroy(surface);

				Canvas drawn(900, 40);
				drawn.painter.SetFont(font);
				drawn.painter.SetHighColor(kBlack);
				const float advance = drawn.painter.DrawString(text, BPoint(2, 30));
				drawn.painter.Flush();
				EXPECT_EQ(advance, float(extents.x_advance)) << name << " " << size << " " << text;
				EXPECT_EQ(font.StringWidth(text), advance);
				EXPECT_TRUE(SamePixels(drawn, expected)) << name << " " << size << " " << text;
			}
			cairo_scaled_font_destroy(scaled);
		}
		cairo_font_face_destroy(face);
		FcPatternDestroy(match);
		FcPatternDestroy(pattern);
	}
	cairo_font_options_destroy(options);
}

// Each character cluster of a name in another script is drawn from a font that has it: with
// ink, unlike the box of a missing glyph, and not all alike.
// Printable ASCII is measured without shaping: the widths must be the shaped line's, to the
// pixel, for every character next to every other, in every system font and size.
TEST(TextShaping, AsciiIsMeasuredAsItIsLaidOut)
{
	std::vector<std::string> texts = {"/home/user/Pictures/2024/holiday/IMG_01234.JPG",
		"AVA We To Ta Yo LT fi fl ffi ffl -> != ...", "  spaces  ", "~"};
	std::string pairs;
	for (char a = ' '; a <= '~'; a++) {
		for (char b = ' '; b <= '~'; b += 7) {
			pairs += a;
			pairs += b;
		}
	}
	texts.push_back(pairs);
	for (const BFont* system : {be_plain_font, be_bold_font, be_fixed_font}) {
		for (float size : {9.0f, 10.0f, 10.5f, 12.0f, 13.0f, 24.0f}) {
			BFont font(system);
			font.SetSize(size);
			for (const std::string& text : texts) {
				const std::shared_ptr<const ShapedLine> line = shape_line(font.SharedFace(),
					font.Size(), text.data(), text.size());
				ASSERT_NE(line, nullptr);
				EXPECT_EQ(font.StringWidth(text.c_str()), line->advance)
					<< size << " px: " << text.substr(0, 40);
			}
		}
	}
}

TEST(TextShaping, EveryScriptIsDrawnWithAFontThatHasIt)
{
	const std::unique_ptr<Canvas> missing = Drawn(kMissing);
	ASSERT_TRUE(HasInk(*missing)) << "the missing glyph is a box";
	int tested = 0;
	for (const Name& name : kNames) {
		if (!HasFontFor(name.sample)) {
			ADD_FAILURE() << "no installed font has " << name.script
						  << " (tools/setup.sh installs the Noto fonts)";
			continue;
		}
		tested++;
		const std::string text = name.text;
		const float width = be_plain_font->StringWidth(text.c_str());
		EXPECT_GT(width, 0) << name.script;
		EXPECT_EQ(width, std::floor(width)) << name.script << ": whole pixels";
		std::set<std::string> pictures;
		const std::vector<int32> stops = Stops(*be_plain_font, text);
		for (size_t i = 0; i + 1 < stops.size(); i++) {
			const std::string cluster = Clip(text, stops[i], stops[i + 1]);
			if (cluster == " ")
				continue;
			const std::unique_ptr<Canvas> drawn = Drawn(cluster);
			EXPECT_TRUE(HasInk(*drawn)) << name.script << " cluster " << i;
			EXPECT_FALSE(SamePixels(*drawn, *missing))
				<< name.script << " cluster " << i << " is the missing glyph\n"
				<< drawn->Picture();
			pictures.insert(drawn->Picture());
		}
		EXPECT_GT(pictures.size(), 1u) << name.script << ": its characters look different";
	}
	EXPECT_EQ(tested, int(std::size(kNames)));
}

TEST(TextShaping, EmojiAreDrawnInTheirColours)
{
	ASSERT_TRUE(HasFontFor(0x1f389))
		<< "no installed font has emoji (tools/setup.sh installs Noto Color Emoji)";
	// A party popper, and a rainbow flag (a white flag, a variation selector, a zero-width
	// joiner and a rainbow): one picture each, in colour whatever the high colour.
	const std::string popper = "\xf0\x9f\x8e\x89";
	const std::string flag = "\xf0\x9f\x8f\xb3\xef\xb8\x8f\xe2\x80\x8d\xf0\x9f\x8c\x88";
	for (const std::string& emoji : {popper, flag}) {
		const std::unique_ptr<Canvas> drawn = Drawn(emoji);
		int coloured = 0;
		for (int32 y = 0; y < drawn->Height(); y++) {
			for (int32 x = 0; x < drawn->Width(); x++) {
				const rgb_color c = drawn->Rgb(x, y);
				coloured += std::max({c.red, c.green, c.blue})
					- std::min({c.red, c.green, c.blue}) > 80;
			}
		}
		EXPECT_GT(coloured, 10) << "drawn in colour though the high colour is black\n"
								<< drawn->Picture();
		EXPECT_EQ(Stops(*be_plain_font, emoji).size(), 2u) << "one caret step";
	}
	EXPECT_EQ(be_plain_font->StringWidth(flag.c_str()), be_plain_font->StringWidth(popper.c_str()))
		<< "the flag is one picture, not a flag and a rainbow";
}

// Hebrew in a path: the folder's letters from right to left, the path around it from left to
// right. Hebrew letters in DejaVu have no kerning, so the line is its pieces side by side.
TEST(TextShaping, RightToLeftRunsAreDrawnInTheirOrder)
{
	const std::string hebrew = kNames[4].text;  // תמונות, six letters of two bytes
	const std::string path = "/home/" + hebrew + "/a.jpg";
	const std::unique_ptr<Canvas> drawn = Drawn(path);

	auto sideBySide = [](const std::vector<std::string>& pieces) {
		auto canvas = std::make_unique<Canvas>(240, 32);
		canvas->painter.SetHighColor(kBlack);
		float x = 2;
		for (const std::string& piece : pieces)
			x += canvas->painter.DrawString(piece.c_str(), BPoint(x, kBaseline));
		canvas->painter.Flush();
		return canvas;
	};
	std::vector<std::string> visual{"/home/"};
	for (int i = int(hebrew.size()) - 2; i >= 0; i -= 2)
		visual.push_back(hebrew.substr(size_t(i), 2));
	visual.push_back("/a.jpg");
	std::vector<std::string> logical{"/home/"};
	for (size_t i = 0; i < hebrew.size(); i += 2)
		logical.push_back(hebrew.substr(i, 2));
	logical.push_back("/a.jpg");

	EXPECT_TRUE(SamePixels(*drawn, *sideBySide(visual))) << drawn->Picture();
	EXPECT_FALSE(SamePixels(*drawn, *sideBySide(logical))) << "not in the order of the bytes";

	// A name that starts right-to-left reads from the right: its first letter is at the right
	// end, its extension at the left.
	const std::string name = hebrew + ".jpg";
	const float width = be_plain_font->StringWidth(name.c_str());
	EXPECT_EQ(be_plain_font->CaretX(name.c_str(), int32(name.size()), 0), width);
	EXPECT_EQ(be_plain_font->CaretX(name.c_str(), int32(name.size()), int32(name.size())), 0);
	std::vector<std::string> rightToLeft{"jpg", "."};
	rightToLeft.insert(rightToLeft.end(), visual.begin() + 1, visual.end() - 1);
	EXPECT_TRUE(SamePixels(*Drawn(name), *sideBySide(rightToLeft))) << Drawn(name)->Picture();
}

// An e with a combining acute accent is shaped as the font's é, and is one caret step.
TEST(TextShaping, ACombiningAccentStaysWithItsLetter)
{
	const BFont& font = *be_plain_font;
	const std::string combining = "Cafe\xcc\x81.jpg";  // e, U+0301 at bytes 3 to 5
	const std::string precomposed = "Caf\xc3\xa9.jpg";
	const int32 length = int32(combining.size());
	EXPECT_EQ(font.StringWidth(combining.c_str()), font.StringWidth(precomposed.c_str()));
	EXPECT_TRUE(SamePixels(*Drawn(combining), *Drawn(precomposed)));

	EXPECT_EQ(Stops(font, combining), (std::vector<int32>{0, 1, 2, 3, 6, 7, 8, 9, 10}));
	EXPECT_EQ(font.NextCaretOffset(combining.c_str(), length, 4), 6) << "from inside";
	EXPECT_EQ(font.PreviousCaretOffset(combining.c_str(), length, 6), 3);
	EXPECT_EQ(font.PreviousCaretOffset(combining.c_str(), length, 5), 3);
	EXPECT_EQ(font.CaretX(combining.c_str(), length, 4),
		font.CaretX(combining.c_str(), length, 3));
	const float width = font.StringWidth(combining.c_str());
	for (float x = -4; x < width + 4; x += 0.5f) {
		const int32 offset = font.OffsetAt(combining.c_str(), length, x);
		EXPECT_TRUE(offset != 4 && offset != 5) << "a click at " << x << " gives " << offset;
	}
}

// Caret stops and positions in left-to-right, right-to-left and mixed lines. Widths of the
// pieces say where the carets must be: Latin and Hebrew letters here have no kerning.
TEST(TextShaping, CaretsGoBetweenTheRightCharacters)
{
	const BFont& font = *be_plain_font;
	auto width = [&](const std::string& text) { return font.StringWidth(text.c_str()); };
	const std::string shin = "\xd7\xa9", lamed = "\xd7\x9c", vav = "\xd7\x95", mem = "\xd7\x9d";
	const std::string shalom = shin + lamed + vav + mem;  // שלום, read from the right
	const std::string family = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d"
							   "\xf0\x9f\x91\xa7";
	struct Case {
		std::string text;
		int32 offset;
		int32 previous;
		int32 next;
		float x;
	} cases[] = {
		{"Movie", 0, 0, 1, 0},
		{"Movie", 2, 1, 3, width("Mo")},
		{"Movie", 5, 4, 5, width("Movie")},
		{"Movie", 9, 4, 5, width("Movie")},
		{"Movie", -3, 0, 1, 0},
		// Right to left: the first letter's caret at the right end, the end at the left.
		{shalom, 0, 0, 2, width(shalom)},
		{shalom, 2, 0, 4, width(shalom) - width(shin)},
		{shalom, 3, 2, 4, width(shalom) - width(shin)},
		{shalom, 8, 6, 8, 0},
		// Left to right around it: before its first letter the caret follows the Latin text;
		// between its letters, at the next one's right edge; at the end, after everything.
		{"ab " + shalom, 3, 2, 5, width("ab ")},
		{"ab " + shalom, 5, 3, 7, width("ab " + shalom) - width(shin)},
		{"ab " + shalom, 11, 9, 11, width("ab " + shalom)},
		// An emoji sequence is one step; so is an invalid byte.
		{family + "x", 4, 0, 18, 0},
		{family + "x", 18, 0, 19, width(family)},
		{"a\xff" "b", 1, 0, 2, width("a")},
		{"a\xff" "b", 2, 1, 3, width("a\xef\xbf\xbd")},
	};
	for (const Case& c : cases) {
		const char* text = c.text.c_str();
		const int32 length = int32(c.text.size());
		SCOPED_TRACE(c.text + " at " + std::to_string(c.offset));
		EXPECT_EQ(font.PreviousCaretOffset(text, length, c.offset), c.previous);
		EXPECT_EQ(font.NextCaretOffset(text, length, c.offset), c.next);
		EXPECT_EQ(font.CaretX(text, length, c.offset), c.x);
	}
	EXPECT_EQ(font.CaretX(nullptr, 4, 2), 0);
	EXPECT_EQ(font.OffsetAt(nullptr, 4, 2), 0);
	EXPECT_EQ(font.NextCaretOffset("", 0, 0), 0);
	EXPECT_EQ(font.PreviousCaretOffset("", 0, 0), 0);

	// A click lands on the caret stop beside it, from either side; beside the line, on its
	// nearer end (the left end of a right-to-left line is its last stop).
	for (const std::string& text : {std::string("IMG_0042.jpg"), shalom,
			 std::string(kNames[0].text), std::string(kNames[3].text)}) {
		const int32 length = int32(text.size());
		for (int32 stop : Stops(font, text)) {
			const float x = font.CaretX(text.c_str(), length, stop);
			for (float nudge : {-0.5f, 0.0f, 0.5f}) {
				EXPECT_EQ(font.OffsetAt(text.c_str(), length, x + nudge), stop)
					<< text << " stop " << stop << " x " << x + nudge;
			}
		}
		const bool rightToLeft = font.CaretX(text.c_str(), length, 0) > 0;
		const float end = font.StringWidth(text.c_str());
		EXPECT_EQ(font.OffsetAt(text.c_str(), length, -20), rightToLeft ? length : 0) << text;
		EXPECT_EQ(font.OffsetAt(text.c_str(), length, end + 20), rightToLeft ? 0 : length)
			<< text;
	}
}

// Whatever the script, truncation keeps whole clusters on either side of the ellipsis.
TEST(TextShaping, TruncationKeepsWholeClusters)
{
	const BFont& font = *be_plain_font;
	const std::string accents = "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81" "e\xcc\x81"
								"e\xcc\x81" "e\xcc\x81" "e\xcc\x81";
	std::vector<std::string> texts{accents,
		std::string("/home/anna/") + kNames[0].text + "/" + kNames[1].text + "/IMG_0042.jpg",
		std::string("/home/anna/") + kNames[4].text + "/" + kNames[3].text + "/a.jpg",
		std::string(kNames[5].text) + " " + kNames[5].text + " " + kNames[6].text};
	const char* const ellipsis = "\xe2\x80\xa6";
	for (const std::string& text : texts) {
		const float full = font.StringWidth(text.c_str());
		const std::vector<int32> stops = Stops(font, text);
		auto isStop = [&](size_t offset) {
			return std::find(stops.begin(), stops.end(), int32(offset)) != stops.end();
		};
		// The narrowest truncations each mode may make: the first cluster and the ellipsis,
		// or the ellipsis and the last cluster.
		const std::string first = Clip(text, 0, stops[1]) + ellipsis;
		const std::string last = ellipsis + Clip(text, stops[stops.size() - 2],
			int32(text.size()));
		const float firstWidth = font.StringWidth(first.c_str());
		const float lastWidth = font.StringWidth(last.c_str());
		for (uint32 mode : {B_TRUNCATE_END, B_TRUNCATE_BEGINNING, B_TRUNCATE_MIDDLE}) {
			const float narrowest = mode == B_TRUNCATE_END ? firstWidth
				: mode == B_TRUNCATE_BEGINNING ? lastWidth : std::min(firstWidth, lastWidth);
			for (float fraction : {0.9f, 0.6f, 0.35f, 0.15f}) {
				const float room = std::floor(full * fraction);
				BString truncated(text.c_str());
				font.TruncateString(&truncated, mode, room);
				const std::string result = truncated.String();
				SCOPED_TRACE(text + " mode " + std::to_string(mode) + " in "
					+ std::to_string(room) + ": " + result);
				EXPECT_LE(font.StringWidth(result.c_str()), room);
				if (result.empty()) {
					EXPECT_LT(room, narrowest) << "nothing left where a cluster fits";
					continue;
				}
				const size_t at = result.find(ellipsis);
				ASSERT_NE(at, std::string::npos);
				const std::string head = result.substr(0, at);
				const std::string tail = result.substr(at + 3);
				EXPECT_EQ(text.compare(0, head.size(), head), 0);
				ASSERT_LE(tail.size(), text.size());
				EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0);
				EXPECT_TRUE(isStop(head.size())) << "the head ends between clusters";
				EXPECT_TRUE(isStop(text.size() - tail.size())) << "the tail starts at one";
				// Some of the room is used: at most one more cluster would have fitted.
				EXPECT_GT(font.StringWidth(result.c_str()), room - full / 4);
			}
		}
	}
}

// Line breaks, tabs and control characters in a name are drawn on its one line.
TEST(TextShaping, ControlCharactersStayOnTheLine)
{
	const BFont& font = *be_plain_font;
	font_height height;
	font.GetHeight(&height);
	// Each text, and the part of it before the control character: what follows it is drawn
	// right of that part, on the same line.
	struct Case {
		const char* text;
		const char* before;
	};
	for (const Case& test : {Case{"line\nbreak", "line"}, Case{"tab\there", "tab"},
		Case{"bell\x07 rings", "bell"}, Case{"\r\nafter", ""}}) {
		const char* text = test.text;
		EXPECT_GT(font.StringWidth(text), 0) << text;
		const std::unique_ptr<Canvas> drawn = Drawn(text);
		const float beforeEnd = 2 + font.StringWidth(test.before);
		int ink = 0;
		int inkAfter = 0;
		for (int32 y = 0; y < drawn->Height(); y++) {
			for (int32 x = 0; x < drawn->Width(); x++) {
				if (!drawn->IsWhite(x, y)) {
					ink++;
					inkAfter += x > beforeEnd + 1;
					EXPECT_GE(y, kBaseline - height.ascent) << text;
					EXPECT_LE(y, kBaseline + height.descent) << text;
				}
			}
		}
		EXPECT_GT(ink, 0) << text << ": nothing drawn";
		EXPECT_GT(inkAfter, 0) << text << ": nothing right of \"" << test.before << "\"\n"
							   << drawn->Picture();
	}
	EXPECT_GT(font.StringWidth("line\nbreak"), font.StringWidth("linebreak"));
	EXPECT_EQ(Stops(font, "\r\n").size(), 2u) << "CR LF is one step";
}

// The same text in the same font is laid out once and kept; another size is another line.
TEST(TextShaping, LinesAreKeptForReuse)
{
	const FontFace* face = be_plain_font->SharedFace();
	const char* text = "/home/anna/Pictures/kept.jpg";
	const std::shared_ptr<const ShapedLine> first = shape_line(face, 12, text, strlen(text));
	be_plain_font->StringWidth(text);
	Drawn(text);
	EXPECT_EQ(shape_line(face, 12, text, strlen(text)).get(), first.get());
	EXPECT_NE(shape_line(face, 13, text, strlen(text)).get(), first.get());
	EXPECT_NE(shape_line(face, 12, text, strlen(text) - 1).get(), first.get());
}

// Threads shape, measure and draw text in many scripts at once: each gets what one thread
// alone gets.
TEST(TextShaping, ThreadsShapeAtOnce)
{
	constexpr int kThreads = 8;
	constexpr int kTexts = 60;
	// Texts no other test has used, so that the threads shape them rather than find them.
	std::vector<std::string> texts;
	for (int i = 0; i < kTexts; i++) {
		texts.push_back(std::string("/threads/") + kNames[size_t(i) % std::size(kNames)].text
			+ "/" + std::to_string(i) + ".jpg");
	}
	std::vector<std::vector<float>> widths(kThreads, std::vector<float>(kTexts));
	std::vector<std::vector<std::string>> pictures(kThreads, std::vector<std::string>(kTexts));
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; t++) {
		threads.emplace_back([&, t] {
			for (int k = 0; k < kTexts; k++) {
				const int i = (k * 7 + t * 13) % kTexts;  // each thread in its own order
				const std::string& text = texts[size_t(i)];
				widths[size_t(t)][size_t(i)] = be_plain_font->StringWidth(text.c_str());
				const std::unique_ptr<Canvas> drawn = Drawn(text, *be_plain_font, 320);
				pictures[size_t(t)][size_t(i)] = drawn->Picture();
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int i = 0; i < kTexts; i++) {
		const std::string& text = texts[size_t(i)];
		const std::string alone = Drawn(text, *be_plain_font, 320)->Picture();
		for (int t = 0; t < kThreads; t++) {
			EXPECT_EQ(widths[size_t(t)][size_t(i)], be_plain_font->StringWidth(text.c_str()))
				<< text;
			EXPECT_EQ(pictures[size_t(t)][size_t(i)], alone) << text << " thread " << t;
		}
	}
}

}  // namespace
