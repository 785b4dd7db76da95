// Turning what was typed into a valid frame size and rate, and the error lines' own rules.
#include <ErrorLine.h>
#include <FrameFormat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs typed text through SetFrameFormat, raw text through EscapeControlCharacters and status
// values through StatusCode, and compares each result with one written out by hand. The size and
// rate cases pin the limits: 10 to 1280 wide, 10 to 1024 high, 1 to 60 frames a second, with empty
// text giving the lowest. The tests share no state.
TEST(FrameFormat, TypedNumbersBecomeAValidSizeAndRate)
{
	struct Case {
		const char* width;
		const char* height;
		const char* fps;
		uint32 lineWidth;
		uint32 lineCount;
		float rate;
	};
	// 4294967306 is 2^32 + 10, so a parser that wrapped at 32 bits would see an acceptable 10
	// instead of reaching the upper limit.
	const Case cases[] = {
		{"768", "576", "25", 768, 576, 25},
		{"5", "0", "0", 10, 10, 1},
		{"9", "10", "", 10, 10, 1},
		{"10", "9", "1", 10, 10, 1},
		{"2000", "4000", "61", 1280, 1024, 60},
		{"1280", "1024", "60", 1280, 1024, 60},
		{"1281", "1025", "24", 1280, 1024, 24},
		{"", "", "", 10, 10, 1},
		// Numbers too large for 32 bits are still too large, however many digits.
		{"4294967296", "4294967296", "4294967296", 1280, 1024, 60},
		{"4294967306", "4294967306", "4294967297", 1280, 1024, 60},
		{"99999999999999999999", "99999999999999999999", "99999999999999999999", 1280, 1024,
			60},
		// Leading digits count; what follows them does not.
		{"640x", "480 lines", "30fps", 640, 480, 30},
		{"0007", "0012", "005", 10, 12, 5},
	};
	for (const Case& c : cases) {
		media_raw_video_format video{};
		video.last_active = 239;
		SetFrameFormat(c.width, c.height, c.fps, video);
		EXPECT_EQ(video.display.line_width, c.lineWidth) << c.width;
		EXPECT_EQ(video.display.line_count, c.lineCount) << c.height;
		EXPECT_EQ(video.field_rate, c.rate) << c.fps;
		EXPECT_EQ(video.last_active, 239u) << "left as it was";
	}
}

TEST(ErrorLine, ControlCharactersAreEscapedSoThatALineStaysOne)
{
	struct Case {
		std::string text;
		const char* escaped;
	};
	// Bytes from 0x80 up pass through, which keeps UTF-8 names readable, and a backslash is not
	// doubled.
	const Case cases[] = {
		{"/home/me/a picture.jpg", "/home/me/a picture.jpg"},
		{"line\nbreak", "line\\nbreak"},
		{"cr\rtab\t", "cr\\rtab\\t"},
		{std::string("bell\x07 esc\x1b del\x7f", 15), "bell\\x07 esc\\x1b del\\x7f"},
		{"caf\xc3\xa9 \xff", "caf\xc3\xa9 \xff"},
		{"back\\slash", "back\\slash"},
		{"", ""},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(EscapeControlCharacters(c.text.c_str()).String(), c.escaped);
	EXPECT_STREQ(EscapeControlCharacters(NULL).String(), "");
}

TEST(ErrorLine, StatusesPrintAsTheir32BitValue)
{
	char line[64];
	// Where long has 64 bits, a sign-extended negative status would print as 0xffffffff80000005.
	snprintf(line, sizeof(line), "0x%lx", StatusCode(B_BAD_VALUE));
	EXPECT_STREQ(line, "0x80000005");
	snprintf(line, sizeof(line), "0x%lx", StatusCode(B_ERROR));
	EXPECT_STREQ(line, "0xffffffff");
	snprintf(line, sizeof(line), "0x%lx", StatusCode(B_OK));
	EXPECT_STREQ(line, "0x0");
}

}  // namespace
