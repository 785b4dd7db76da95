/*
 * Checks BFont against the DejaVu fonts: the three system fonts, line heights, string widths, the
 * lookup of families and styles, truncation and use from several threads. Most tests start from a
 * default BFont or be_plain_font and compare one measurement with another, so few pixel values are
 * fixed. Where a number is needed it is an estimate in em with a tolerance, since hinting rounds
 * advances and heights. The system fonts are only read here; changes go to local copies.
 */
#include <Font.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

TEST(Font, SystemFontsAreDejaVuAtTheirSizes)
{
	struct Case {
		const BFont* font;
		const char* family;
		const char* style;
		uint16 face;
	} cases[] = {
		{be_plain_font, "DejaVu Sans", "Book", B_REGULAR_FACE},
		{be_bold_font, "DejaVu Sans", "Bold", B_BOLD_FACE},
		{be_fixed_font, "DejaVu Sans Mono", "Book", B_REGULAR_FACE},
	};
	for (const Case& c : cases) {
		font_family family;
		font_style style;
		c.font->GetFamilyAndStyle(&family, &style);
		EXPECT_STREQ(family, c.family);
		EXPECT_STREQ(style, c.style);
		EXPECT_EQ(c.font->Face(), c.face) << c.family << " " << c.style;
		EXPECT_EQ(c.font->Size(), 12);
	}
	BFont copy;
	EXPECT_EQ(copy, *be_plain_font);
	EXPECT_NE(copy, *be_bold_font);
	// The cast gives the null its type, so the pointer constructor is called; a null font stands
	// for the plain one.
	EXPECT_EQ(BFont(static_cast<const BFont*>(nullptr)), *be_plain_font);
}

TEST(Font, HeightsAreWholePixelsThatHoldTheText)
{
	for (float size : {10.0f, 12.0f, 13.0f, 24.0f}) {
		BFont font;
		font.SetSize(size);
		font_height height;
		font.GetHeight(&height);
		EXPECT_EQ(height.ascent, std::floor(height.ascent));
		EXPECT_EQ(height.descent, std::floor(height.descent));
		EXPECT_EQ(height.leading, std::floor(height.leading));
		// DejaVu's ascent and descent together are about 1.16 em.
		EXPECT_NEAR(height.ascent + height.descent, size * 1.16, 2.0) << size;
		// The sum above would also pass with the two values swapped.
		EXPECT_GT(height.ascent, height.descent);
	}
	// A 20 pixel control holds a line of the plain font with room for its frame.
	font_height plain;
	be_plain_font->GetHeight(&plain);
	EXPECT_LE(plain.ascent + plain.descent + plain.leading, 16);
	// Nothing to compare: the call only has to return when given no place for the result.
	be_plain_font->GetHeight(nullptr);
}

TEST(Font, WidthsAreAdvancesInPixels)
{
	const BFont& plain = *be_plain_font;
	EXPECT_EQ(plain.StringWidth(nullptr), 0);
	EXPECT_EQ(plain.StringWidth(""), 0);
	EXPECT_EQ(plain.StringWidth("abc", 0), 0);
	EXPECT_EQ(plain.StringWidth("abc", -4), 0);
	const float a = plain.StringWidth("Movie");
	EXPECT_EQ(a, std::floor(a)) << "hinted advances are whole pixels";
	// Five letters at 0.6 em and 12 pixels come to 36, well inside the accepted 32 to 44.
	EXPECT_NEAR(a, 38, 6) << "about 0.6 em a letter";
	// Widths add up across a cut, so no kerning is applied at the join; text can be measured in
	// pieces and the results summed.
	EXPECT_EQ(plain.StringWidth("Movie Output"),
		plain.StringWidth("Movie") + plain.StringWidth(" Output"));
	EXPECT_EQ(plain.StringWidth("Movie Output", 5), a);
	// The length is only an upper limit: five bytes are offered, but the NUL after "ab" ends the
	// text.
	EXPECT_EQ(plain.StringWidth("ab\0cd", 5), plain.StringWidth("ab")) << "text ends at NUL";
	EXPECT_GT(be_bold_font->StringWidth("Movie"), a);
	EXPECT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("MMMM"));
	// A bad byte measures as U+FFFD; a cut sequence too.
	EXPECT_EQ(plain.StringWidth("\xff"), plain.StringWidth("\xef\xbf\xbd"));
	// The two bytes left of a three-byte sequence count as one replacement character together, not
	// one each.
	EXPECT_EQ(plain.StringWidth("a\xe2\x80"), plain.StringWidth("a\xef\xbf\xbd"));
	EXPECT_GT(plain.StringWidth("\xc3\xa9t\xc3\xa9"), plain.StringWidth("t"));

	BFont bigger;
	bigger.SetSize(24);
	EXPECT_NEAR(bigger.StringWidth("Movie"), 2 * a, 6) << "hinting rounds each size";

	const char* strings[] = {"a", "Width:", ""};
	const int32 lengths[] = {1, 6, 0};
	float widths[3];
	plain.GetStringWidths(strings, lengths, 3, widths);
	EXPECT_EQ(widths[1], plain.StringWidth("Width:"));
	EXPECT_EQ(widths[2], 0);
}

TEST(Font, FamiliesStylesAndSizesAreChecked)
{
	BFont font;
	EXPECT_EQ(font.SetFamilyAndStyle("No Such Family 42", "Book"), B_NAME_NOT_FOUND);
	EXPECT_EQ(font, *be_plain_font) << "unchanged after a refusal";
	// Naming neither family nor style is a bad argument, unlike an unknown name, which is looked
	// up and not found.
	EXPECT_EQ(font.SetFamilyAndStyle(nullptr, nullptr), B_BAD_VALUE);

	// The lookup ignores case, and the name read back is the font's own spelling, not the
	// caller's.
	ASSERT_EQ(font.SetFamilyAndStyle("dejavu sans mono", "Bold"), B_OK);
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans Mono");
	EXPECT_STREQ(style, "Bold");
	EXPECT_EQ(font.Face(), B_BOLD_FACE);

	// Changing the face keeps the family and picks its matching style, so the style name goes from
	// Bold to Book.
	font.SetFace(B_REGULAR_FACE);
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans Mono");
	EXPECT_STREQ(style, "Book");
	EXPECT_EQ(font.SetFamilyAndFace("DejaVu Sans", B_BOLD_FACE), B_OK);
	// Equality takes in the size as well, so this also shows that the calls above left it at 12.
	EXPECT_EQ(font, *be_bold_font);

	// A style the family lacks gives its nearest: the family's regular style, whatever the
	// font had before (bold here).
	EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans", "Nonexistent"), B_OK);
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans");
	EXPECT_STREQ(style, "Book");
	EXPECT_EQ(font.Face() & (B_BOLD_FACE | B_ITALIC_FACE), 0);

	for (float bad : {0.0f, -3.0f, NAN, INFINITY, 5000.0f}) {
		// Sets a known size before every bad one, so that each refusal is judged by itself.
		font.SetSize(15);
		font.SetSize(bad);
		EXPECT_EQ(font.Size(), 15) << bad;
	}
}

TEST(Font, TruncateStringFitsWholeCharacters)
{
	const BFont& font = *be_plain_font;
	const char* text = "/boot/home/pictures/holiday/IMG_0042.jpg";
	const float full = font.StringWidth(text);
	for (uint32 mode : {B_TRUNCATE_END, B_TRUNCATE_BEGINNING, B_TRUNCATE_MIDDLE,
			 B_TRUNCATE_SMART}) {
		// The first width needs no cut. The last two are so narrow that only the upper limit is
		// checked, as there may be no room for text beside the ellipsis.
		for (float width : {full + 5, full / 2, 20.0f, 1.0f}) {
			BString s(text);
			font.TruncateString(&s, mode, width);
			EXPECT_LE(font.StringWidth(s.String()), width) << mode << " " << width;
			if (width >= full) {
				EXPECT_STREQ(s.String(), text);
			} else if (width > 20) {
				EXPECT_NE(s.FindFirst("\xe2\x80\xa6"), -1) << s.String();
				// Without this, a result of nothing but the ellipsis would pass; less than 20
				// pixels may stay unused.
				EXPECT_GT(font.StringWidth(s.String()), width - 20) << "uses the room";
			}
		}
	}
	BString end(text);
	font.TruncateString(&end, B_TRUNCATE_END, full / 2);
	EXPECT_TRUE(end.StartsWith("/boot/home"));
	BString beginning(text);
	font.TruncateString(&beginning, B_TRUNCATE_BEGINNING, full / 2);
	EXPECT_TRUE(beginning.EndsWith("IMG_0042.jpg"));
	BString middle(text);
	font.TruncateString(&middle, B_TRUNCATE_MIDDLE, full / 2);
	EXPECT_TRUE(middle.StartsWith("/boot"));
	EXPECT_TRUE(middle.EndsWith(".jpg"));
	// Multi-byte characters are never cut in half.
	BString accents("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
	// Eight letters get the room of three, and the ellipsis takes part of it, so at most two can
	// remain.
	font.TruncateString(&accents, B_TRUNCATE_END, font.StringWidth("\xc3\xa9\xc3\xa9\xc3\xa9"));
	// Whole characters, then the ellipsis.
	ASSERT_TRUE(accents.EndsWith("\xe2\x80\xa6")) << accents.String();
	EXPECT_GT(accents.Length(), 3) << "at least one character before the ellipsis";
	// Stops before the ellipsis: with two letters the length is 2 * 2 + 3 = 7, and i takes 0 and
	// 2.
	for (int32 i = 0; i + 3 < accents.Length(); i += 2)
		EXPECT_EQ(std::strncmp(accents.String() + i, "\xc3\xa9", 2), 0) << accents.String();
	EXPECT_EQ(accents.Length() % 2, 1) << "pairs of bytes and a three-byte ellipsis";
	font.TruncateString(nullptr, B_TRUNCATE_END, 10);
}

TEST(Font, ThreadsMeasureAtOnce)
{
	const float expected = be_bold_font->StringWidth("Create Movie");
	std::vector<std::thread> threads;
	// One counter per thread, allocated before any thread starts, so the threads write to separate
	// elements and need no lock.
	std::vector<int> wrong(8, 0);
	for (int i = 0; i < 8; i++) {
		// The index is captured by value because the loop changes i while the threads run.
		threads.emplace_back([&, i] {
			for (int round = 0; round < 200; round++) {
				BFont font(be_bold_font);
				font.SetSize(12 + float(round % 3));
				// Back to 12, the size at which the expected width was measured; the change before
				// it makes the threads switch sizes at the same time.
				font.SetSize(12);
				if (font.StringWidth("Create Movie") != expected)
					wrong[size_t(i)]++;
			}
		});
	}
	// The counters may be read only after every thread has ended.
	for (std::thread& t : threads)
		t.join();
	for (int i = 0; i < 8; i++)
		EXPECT_EQ(wrong[size_t(i)], 0);
}

}  // namespace
