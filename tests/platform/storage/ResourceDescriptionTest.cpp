// The packing tool's reading of resource descriptions and of pixels drawn as text.
#include <Message.h>

#include "PixelsText.h"
#include "ResourceArchive.h"
#include "ResourceArchiveWriter.h"
#include "ResourceDescription.h"
#include "TempFolder.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Packed = std::map<std::pair<type_code, int32>, std::pair<std::string, std::string>>;

// Packs a description in memory and reads the result back through the archive parser, so the tests
// compare what a reader of the archive would get, not the writer's own state.
class ResourceDescriptionTest : public TempFolder {
protected:
	// Reads the description as if it were the file "app.rdef" in the test's folder; resources
	// gets each packed resource's name and data.
	status_t Parse(const std::string& text, Packed* resources, std::string* error,
		std::vector<std::string>* inputs = nullptr)
	{
		BPrivate::ResourceArchiveWriter writer;
		// Takes the list of files read when the caller does not ask for it.
		std::vector<std::string> read;
		const status_t status = BPrivate::parse_resource_description(text, "app.rdef", Root(),
			&writer, inputs != nullptr ? inputs : &read, error);
		std::vector<uint8> archive;
		// Flattened even when parsing failed: whatever was added before the mistake must still
		// make a well-formed archive.
		EXPECT_EQ(writer.Flatten(&archive), B_OK);
		std::vector<BPrivate::ResourceItem> items;
		EXPECT_EQ(BPrivate::parse_resource_archive(archive.data(), archive.size(), &items), B_OK);
		// Keyed by type and id, which the archive holds once each; the caller's old contents do
		// not survive.
		resources->clear();
		for (const BPrivate::ResourceItem& item : items) {
			(*resources)[{item.type, item.id}] = {item.name,
				std::string(reinterpret_cast<const char*>(archive.data() + item.offset),
					item.size)};
		}
		return status;
	}
};

std::string Le32(uint32 value)
{
	// Lowest byte first whatever the host's order: 0x80000001 gives 01 00 00 80.
	std::string bytes;
	for (int i = 0; i < 4; i++)
		bytes += char(value >> (8 * i));
	return bytes;
}

// One record is 340 bytes: five 32-bit numbers, then 64 bytes of short and 256 of long text,
// padded with NULs. The texts must not be longer than their fields, because the unsigned padding
// count would wrap to a huge one.
std::string VersionRecord(uint32 major, uint32 middle, uint32 minor, uint32 variety,
	uint32 internal, const std::string& shortInfo, const std::string& longInfo)
{
	return Le32(major) + Le32(middle) + Le32(minor) + Le32(variety) + Le32(internal) + shortInfo
		+ std::string(64 - shortInfo.size(), '\0') + longInfo
		+ std::string(256 - longInfo.size(), '\0');
}

constexpr const char* kPixels = R"(# a test pattern
colours
.  255  transparent
K    0
w  0x1f
pixels
K.w
.Kw
)";

TEST_F(ResourceDescriptionTest, EveryKindMakesItsBytes)
{
	MakeFile("pattern.pixels", kPixels);
	// A raw string, so the backslashes reach the description's parser and it has to undo the
	// escapes itself.
	const std::string text = R"(# comment
'MIMS' 1 "BEOS:APP_SIG" string "application/x-test"   # after a value
'TEXT' -5 "" string "tab\t \"quoted\" back\\slash \x41\n"
'APPF' 1 "BEOS:APP_FLAGS" uint32 0x80000001
'LONG' 2 "negative" int32 -2
'APPV' 1 "BEOS:APP_VERSION" version
	1 2 3 beta 4 "short" "long"
	0 0 0 0 0 "" ""
'APPV' 2 "one" version 5 0 0 7 0 "" "x"
'MSGG' 1 "BEOS:FILE_TYPES" message 0
'MSGG' 2 "coded" message 'abcd'
'ICON' 101 "pattern" pixels 3 2 "pattern.pixels"
)";
	Packed resources;
	std::string error;
	std::vector<std::string> inputs;
	ASSERT_EQ(Parse(text, &resources, &error, &inputs), B_OK) << error;
	ASSERT_EQ(resources.size(), 9u);

	// The assertion inside leaves only the lambda, so one missing resource does not stop the
	// checks of the others.
	auto expect = [&](type_code type, int32 id, const std::string& name, const std::string& data) {
		auto found = resources.find({type, id});
		ASSERT_NE(found, resources.end()) << name;
		EXPECT_EQ(found->second.first, name);
		EXPECT_EQ(found->second.second, data) << name;
	};
	// The text has 18 characters and the expected length is 19: a string resource is stored with
	// its closing NUL.
	expect('MIMS', 1, "BEOS:APP_SIG", std::string("application/x-test", 19));
	expect('TEXT', -5, "", std::string("tab\t \"quoted\" back\\slash A\n", 28));
	expect('APPF', 1, "BEOS:APP_FLAGS", Le32(0x80000001));
	// -2 is stored as its two's complement, 0xfffffffe.
	expect('LONG', 2, "negative", Le32(0xfffffffe));
	// Two versions in one description are stored one after the other, 680 bytes in all; the word
	// beta becomes variety 2.
	expect('APPV', 1, "BEOS:APP_VERSION",
		VersionRecord(1, 2, 3, 2, 4, "short", "long") + VersionRecord(0, 0, 0, 0, 0, "", ""));
	expect('APPV', 2, "one", VersionRecord(5, 0, 0, 7, 0, "", "x"));
	// Row by row through the colours: K is 0, "." is 255 and w is 0x1f, so K.w gives 00 ff 1f and
	// .Kw gives ff 00 1f. The length is given because the first byte is a NUL.
	expect('ICON', 101, "pattern", std::string("\x00\xff\x1f\xff\x00\x1f", 6));

	const std::pair<int32, uint32> messages[] = {{1, 0}, {2, 'abcd'}};
	for (auto [id, what] : messages) {
		// Starts with another what and a field of its own, so the checks below fail unless
		// Unflatten replaces both.
		BMessage message(0x1234);
		message.AddInt32("left over", 1);
		const std::string& flat = resources[{'MSGG', id}].second;
		ASSERT_EQ(message.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
		EXPECT_EQ(message.what, what);
		EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
	}
	// Files a description pulls in are reported with the folder in front; the description itself
	// is not among them.
	EXPECT_EQ(inputs, std::vector<std::string>{Root() + "/pattern.pixels"});
}

TEST_F(ResourceDescriptionTest, MistakesAreNamedWithTheirLine)
{
	// Needed by the cases that give this picture a wrong size; missing.pixels is deliberately not
	// made.
	MakeFile("pattern.pixels", kPixels);
	struct Case {
		const char* text;
		const char* error;
	};
	const Case cases[] = {
		{"\n'MIMS' 1 \"a\" strin \"x\"", "app.rdef:2: unknown kind \"strin\""},
		{"'MIM' 1 \"a\" string \"x\"", "app.rdef:1: a type code is four characters"},
		{"'MIMSS' 1 \"a\" string \"x\"", "app.rdef:1: a type code is four characters"},
		{"1 \"a\" string \"x\"", "app.rdef:1: a type code expected"},
		{"'MIMS' \"a\" string \"x\"", "app.rdef:1: an id expected"},
		{"'MIMS' 1 a string \"x\"", "app.rdef:1: a name in double quotes expected"},
		{"'MIMS' 1 \"a\" string\n\n\"x", "app.rdef:3: a text without its closing"},
		{"'MIMS' 1 \"a\" string \"x\\q\"", "app.rdef:1: unknown escape \\q"},
		{"'MIMS' 1 \"a\" string \"\\x00\"", "app.rdef:1: a text cannot hold a NUL"},
		{"'MIMS' 1 \"a\" string \"\\x4\"", "app.rdef:1: \\x takes two hexadecimal digits"},
		{"'MIMS' 4294967296 \"a\" string \"x\"", "app.rdef:1: an id from"},
		{"'APPF' 1 \"a\" uint32 -1", "app.rdef:1: a number from 0 to 4294967295"},
		{"'APPF' 1 \"a\" uint32 4294967296", "app.rdef:1: a number from 0 to 4294967295"},
		{"'LONG' 1 \"a\" int32 2147483648", "app.rdef:1: a number from -2147483648"},
		{"'APPF' 1 \"a\" uint32 12ab", "app.rdef:1: unexpected 'a' in a number"},
		{"'APPF' 1 \"a\" uint32 99999999999999999999999", "app.rdef:1: a number too large"},
		{"'APPV' 1 \"a\" version 1 2 3 omega 4 \"s\" \"l\"", "app.rdef:1: unknown variety"},
		{"'APPV' 1 \"a\" version 1 2 3 0 4 \"s\"", "app.rdef:1: a long description expected"},
		{"'APPV' 1 \"a\" version 1 2", "app.rdef:1: a minor version from 0"},
		{"'APPV' 1 \"a\" version 1 2 3 0 4\n\"0123456789012345678901234567890123456789012345678901234567890123\" \"l\"",
			"app.rdef:2: a short description has at most 63 bytes"},
		{"'MSGG' 1 \"a\" message \"x\"", "app.rdef:1: a what code expected"},
		{"'ICON' 1 \"a\" pixels 3 2 \"missing.pixels\"", "app.rdef:1: cannot read"},
		{"'ICON' 1 \"a\" pixels 3 3 \"pattern.pixels\"", "pattern.pixels:8: 2 rows, not 3"},
		{"'ICON' 1 \"a\" pixels 0 2 \"pattern.pixels\"", "app.rdef:1: a width from 1 to 1024"},
		{"'MIMS' 1 \"a\" string \"x\"\n'MIMS' 1 \"b\" string \"y\"",
			"app.rdef:2: 'MIMS' 1 given twice"},
		{"'MIMS' 1 \"a\" string \"x\" \"y\"", "app.rdef:1: a type code expected"},
		{"'MIMS' 1 \"a\" string \"x\" ;", "app.rdef:1: unexpected ';'"},
	};
	for (const Case& c : cases) {
		Packed resources;
		std::string error;
		const status_t status = Parse(c.text, &resources, &error);
		EXPECT_NE(status, B_OK) << c.text;
		// Looked for anywhere in the message, so the table can leave out the wording that follows.
		EXPECT_NE(error.find(c.error), std::string::npos)
			<< c.text << "\n  gave: " << error << "\n  not:  " << c.error;
	}
}

TEST_F(ResourceDescriptionTest, PixelsTextMistakesAreNamedWithTheirLine)
{
	struct Case {
		const char* text;
		const char* error;
	};
	// All cases ask for 2 by 2 pixels. "# 0" is a comment and defines no colour, so that text ends
	// with 0 rows. 256 and 0x100 are the same value, one past the last index. Inside the pixels a
	// space counts as a pixel: "K K" is a row of 3. Rows missing at the end are reported on the
	// last line, a surplus row on its own line.
	const Case cases[] = {
		{"pixels\nK.\n", "p:1: \"pixels\" before \"colours\""},
		{"K 0\n", "p:1: \"colours\" expected"},
		{"colours\nK 0\ncolours\n", "p:3: \"colours\" again"},
		{"colours\nKK 0\n", "p:2: a colour's character must be one visible character"},
		{"colours\n# 0\n", "p:2: 0 rows, not 2"},
		{"colours\nK 256\n", "p:2: colour index 0 to 255 expected after 'K'"},
		{"colours\nK 0x100\n", "p:2: colour index 0 to 255 expected after 'K'"},
		{"colours\nK 12a\n", "p:2: colour index 0 to 255 expected after 'K'"},
		{"colours\nK\n", "p:2: colour index 0 to 255 expected after 'K'"},
		{"colours\nK 0\nK 1\n", "p:3: colour 'K' given twice"},
		{"colours\nK 0\npixels\nKK\nK\n", "p:5: row has 1 pixels, not 2"},
		{"colours\nK 0\npixels\nKK\nKx\n", "p:5: 'x' is not a colour"},
		{"colours\nK 0\npixels\nKK\nK K\n", "p:5: row has 3 pixels, not 2"},
		{"colours\nK 0\npixels\nKK\nKK\nKK\n", "p:6: more than 2 rows"},
		{"colours\nK 0\npixels\nKK\n", "p:4: 1 rows, not 2"},
	};
	for (const Case& c : cases) {
		std::vector<uint8> pixels;
		std::string error;
		EXPECT_EQ(BPrivate::parse_pixels_text(c.text, "p", 2, 2, &pixels, &error), B_BAD_DATA)
			<< c.text;
		EXPECT_NE(error.find(c.error), std::string::npos)
			<< c.text << "\n  gave: " << error << "\n  not:  " << c.error;
		// Good rows before the mistake are not handed out either, such as the "KK" ahead of a
		// short row.
		EXPECT_TRUE(pixels.empty());
	}
}

}  // namespace
