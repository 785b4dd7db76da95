/*
 * Checks BNode's attributes both through its own calls and through Linux's extended attributes,
 * where a value appears under its name with "user." in front. An attribute's type is kept apart
 * from its value in a companion attribute, so the tests also make sure that companions are not
 * listed, go away with their value and cannot be reached by name. SampleAttributes supplies values
 * that are awkward to store, and ReadWhole fetches a value together with its size. The fixture
 * skips its tests where the folder cannot keep attributes; the last test stands outside it and
 * tries several folders.
 */
#include <Entry.h>
#include <File.h>
#include <Node.h>
#include <TypeConstants.h>

#include "AttrSupport.h"
#include "TempFolder.h"

#include <stdlib.h>
#include <sys/xattr.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

class NodeTest : public TempFolder {
protected:
	NodeTest() : TempFolder(Place::kBuildTree) {}

	void SetUp() override
	{
		// The base class goes first because the probe needs the folder that Root() names. Skipping
		// in SetUp keeps the test's body from running.
		TempFolder::SetUp();
		if (const std::string problem = attr_support_problem(Root()); !problem.empty())
			GTEST_SKIP() << problem;
	}
};

struct Attribute {
	std::string name;
	type_code type;
	std::string value;
};

std::vector<Attribute> SampleAttributes()
{
	int32 number = 0x01020304;
	// The lengths are explicit where a value holds a null byte, which would otherwise end the
	// string early; "image/png" counts its terminator and so has 10. The longest name has 242
	// characters: with "user." (5) and the companion's "be:type." (8) it makes 255, the most that
	// Linux allows.
	return {
		{"BEOS:TYPE", B_MIME_STRING_TYPE, std::string("image/png", 10)},
		{"number", B_INT32_TYPE, std::string(reinterpret_cast<char*>(&number), 4)},
		{"empty", B_RAW_TYPE, ""},
		{"bytes", 'abcd', std::string("\0\1\2\n\xff", 5)},
		{"name with\nnewline", B_STRING_TYPE, "two\nlines"},
		{std::string(242, 'n'), B_STRING_TYPE, "longest name"},
		{"kilobyte", B_RAW_TYPE, std::string(1000, 'k')},
	};
}

// Asks for the size first and then for exactly that many bytes. An error code from the read
// differs from the size too, so it also ends as "<short read>", while an empty value gives an
// empty string.
std::string ReadWhole(const BNode& node, const std::string& name)
{
	attr_info info;
	if (node.GetAttrInfo(name.c_str(), &info) != B_OK)
		return "<no attribute>";
	std::string value(size_t(info.size), '\0');
	ssize_t got = node.ReadAttr(name.c_str(), info.type, 0, value.data(), value.size());
	return got == ssize_t(value.size()) ? value : "<short read>";
}

TEST_F(NodeTest, AttributesRoundTripWithTheirTypes)
{
	const std::string path = MakeFile("file", "content");
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.InitCheck(), B_OK);
		for (const Attribute& a : SampleAttributes()) {
			// Success is the number of bytes written, which is 0 for the empty value.
			EXPECT_EQ(node.WriteAttr(a.name.c_str(), a.type, 0, a.value.data(), a.value.size()),
				ssize_t(a.value.size())) << a.name;
		}
	}
	// Read back through a node opened afresh, so the values come from the file system.
	BNode node(path.c_str());
	for (const Attribute& a : SampleAttributes()) {
		attr_info info;
		ASSERT_EQ(node.GetAttrInfo(a.name.c_str(), &info), B_OK) << a.name;
		EXPECT_EQ(info.type, a.type) << a.name;
		EXPECT_EQ(info.size, off_t(a.value.size())) << a.name;
		EXPECT_EQ(ReadWhole(node, a.name), a.value) << a.name;
	}
	// The bytes are the extended attribute's own, for other tools to read.
	char raw[16] = {};
	// The ten bytes are the value alone, terminator included; the type is not mixed into them.
	ASSERT_EQ(getxattr(path.c_str(), "user.BEOS:TYPE", raw, sizeof(raw)), 10);
	EXPECT_STREQ(raw, "image/png");
}

TEST_F(NodeTest, ReadAttrCopiesFromTheOffsetAndIgnoresTheType)
{
	BNode node(MakeFile("file").c_str());
	ASSERT_EQ(node.WriteAttr("text", B_MIME_STRING_TYPE, 0, "0123456789", 10), 10);
	struct Case {
		off_t offset;
		size_t length;
		ssize_t result;
		const char* bytes;
	};
	// The value has ten bytes, so offset 7 leaves three however many are asked for. An offset at
	// the end or beyond it gives 0 and not an error.
	const Case cases[] = {
		{0, 255, 10, "0123456789"},
		{0, 4, 4, "0123"},
		{7, 255, 3, "789"},
		{10, 255, 0, ""},
		{1000, 255, 0, ""},
		{0, 0, 0, ""},
	};
	for (const Case& c : cases) {
		// Zeroed for each case, so the bytes read are followed by a null and a read of nothing
		// leaves an empty string.
		char buffer[256] = {};
		EXPECT_EQ(node.ReadAttr("text", B_STRING_TYPE, c.offset, buffer, c.length), c.result)
			<< c.offset << "+" << c.length;
		EXPECT_STREQ(buffer, c.bytes) << c.offset << "+" << c.length;
	}
}

TEST_F(NodeTest, WriteAttrAtAnOffsetEndsTheValueAfterTheBytes)
{
	BNode node(MakeFile("file").c_str());
	ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 0, "abcdef", 6), 6);
	// The bytes before the offset stay and the old ones after the new bytes go: "ab" and "XY"
	// remain, "ef" does not.
	ASSERT_EQ(node.WriteAttr("a", B_RAW_TYPE, 2, "XY", 2), 2);
	EXPECT_EQ(ReadWhole(node, "a"), "abXY");
	// The value has four bytes and the write starts at 6, so bytes 4 and 5 become zero and the
	// size is 7. The type given with this write replaces the earlier one.
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 6, "Z", 1), 1);
	EXPECT_EQ(ReadWhole(node, "a"), std::string("abXY\0\0Z", 7));
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("a", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_STRING_TYPE));
	// With no earlier value, the whole stretch before the offset is zeros.
	ASSERT_EQ(node.WriteAttr("fresh", B_RAW_TYPE, 3, "x", 1), 1);
	EXPECT_EQ(ReadWhole(node, "fresh"), std::string("\0\0\0x", 4));
}

TEST_F(NodeTest, ValuesSetByOtherToolsHaveDefaultTypes)
{
	const std::string path = MakeFile("list.txt", "/a.png\n");
	// Set without a companion, so BNode has to choose a type: a MIME string for BEOS:TYPE, raw for
	// other names. The ten bytes have no terminator, and none is added on reading.
	ASSERT_EQ(setxattr(path.c_str(), "user.BEOS:TYPE", "image/jpeg", 10, 0), 0);
	ASSERT_EQ(setxattr(path.c_str(), "user.comment", "hi", 2, 0), 0);
	BNode node(path.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_MIME_STRING_TYPE));
	EXPECT_EQ(ReadWhole(node, "BEOS:TYPE"), "image/jpeg");
	ASSERT_EQ(node.GetAttrInfo("comment", &info), B_OK);
	EXPECT_EQ(info.type, uint32(B_RAW_TYPE));
}

TEST_F(NodeTest, ListsItsAttributesButNotTheirTypeCompanions)
{
	const std::string path = MakeFile("file", "\x01\x02\x03 not a known type");
	ASSERT_EQ(setxattr(path.c_str(), "user.outside", "x", 1, 0), 0);
	BNode node(path.c_str());
	std::set<std::string> expected = {"outside"};
	for (const Attribute& a : SampleAttributes()) {
		if (a.name.size() < 100) {
			// Compared with -1 and not 0, because writing the empty value rightly returns 0.
			ASSERT_GT(node.WriteAttr(a.name.c_str(), a.type, 0, a.value.data(), a.value.size()),
				-1);
			expected.insert(a.name);
		}
	}
	// The second pass shows that RewindAttrs goes back to the first name, not just past the end.
	for (int pass = 0; pass < 2; pass++) {
		std::set<std::string> listed;
		char name[B_ATTR_NAME_LENGTH];
		// The order of names is not fixed, so they are gathered in a set, and a failed insert
		// reveals a name given twice.
		while (node.GetNextAttrName(name) == B_OK)
			EXPECT_TRUE(listed.insert(name).second) << "listed twice: " << name;
		EXPECT_EQ(listed, expected);
		// Once the list has ended it stays ended until it is rewound.
		EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
		ASSERT_EQ(node.RewindAttrs(), B_OK);
	}
}

TEST_F(NodeTest, RemovedAttributesAreGoneWithTheirTypes)
{
	const std::string path = MakeFile("file");
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("gone", B_INT32_TYPE, 0, "1234", 4), 4);
	ASSERT_EQ(node.RemoveAttr("gone"), B_OK);
	char buffer[8];
	EXPECT_EQ(node.ReadAttr("gone", B_INT32_TYPE, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("gone", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.RemoveAttr("gone"), B_ENTRY_NOT_FOUND);
	// With a null buffer, listxattr returns the size of the name list; 0 means that the type's
	// companion went as well.
	EXPECT_EQ(listxattr(path.c_str(), nullptr, 0), 0) << "something was left behind";
}

TEST_F(NodeTest, ANameLikeATypeCompanionsCannotReachAnotherAttributesType)
{
	BNode node(MakeFile("file").c_str());
	ASSERT_EQ(node.WriteAttr("x", B_INT32_TYPE, 0, "1234", 4), 4);
	// This is where the type of "x" is kept. If the name were accepted, the write below would
	// replace that type and the removal would drop it.
	const char* companion = "be:type.x";
	char buffer[8];
	attr_info info;
	EXPECT_EQ(node.WriteAttr(companion, B_RAW_TYPE, 0, "ABCD", 4), B_BAD_VALUE);
	EXPECT_EQ(node.ReadAttr(companion, B_RAW_TYPE, 0, buffer, sizeof(buffer)), B_BAD_VALUE);
	EXPECT_EQ(node.GetAttrInfo(companion, &info), B_BAD_VALUE);
	EXPECT_EQ(node.RemoveAttr(companion), B_BAD_VALUE);
	// The type and size from the first write must have come through the four refused calls.
	ASSERT_EQ(node.GetAttrInfo("x", &info), B_OK);
	EXPECT_EQ(info.type, type_code(B_INT32_TYPE));
	EXPECT_EQ(info.size, 4);
}

TEST_F(NodeTest, DirectoriesHaveAttributesToo)
{
	BNode node(MakeFolder("folder").c_str());
	ASSERT_EQ(node.WriteAttr("note", B_STRING_TYPE, 0, "hello", 6), 6);
	EXPECT_EQ(ReadWhole(node, "note"), std::string("hello", 6));
	char type[256];
	// A folder is given no type of its own accord; an attribute that nobody wrote is simply
	// missing.
	EXPECT_EQ(node.ReadAttr("BEOS:TYPE", B_STRING_TYPE, 0, type, 255), B_ENTRY_NOT_FOUND);
}

TEST_F(NodeTest, BadAttributeCallsGiveStatuses)
{
	BNode node(MakeFile("file").c_str());
	BNode unset;
	char buffer[8];
	attr_info info;
	// One character more than the longest sample name, so this is the first length to be refused.
	const std::string tooLong(243, 'n');
	struct Case {
		const char* what;
		int64 result;
		int64 expected;
	};
	// The calls are made while the table is built, and one node serves the valid and the refused
	// uses. The huge offset has to be turned down, since the gap before it would have to be filled
	// with zeros.
	const Case cases[] = {
		{"NULL name", node.ReadAttr(nullptr, B_RAW_TYPE, 0, buffer, 8), B_BAD_VALUE},
		{"empty name", node.WriteAttr("", B_RAW_TYPE, 0, "x", 1), B_BAD_VALUE},
		{"name too long", node.WriteAttr(tooLong.c_str(), B_RAW_TYPE, 0, "x", 1),
			B_NAME_TOO_LONG},
		{"NULL buffer", node.WriteAttr("a", B_RAW_TYPE, 0, nullptr, 1), B_BAD_VALUE},
		{"NULL buffer to read", node.ReadAttr("a", B_RAW_TYPE, 0, nullptr, 1), B_BAD_VALUE},
		{"negative offset", node.ReadAttr("a", B_RAW_TYPE, -1, buffer, 8), B_BAD_VALUE},
		{"offset past any size", node.WriteAttr("a", B_RAW_TYPE, off_t(1) << 40, "x", 1),
			B_BAD_VALUE},
		{"missing", node.ReadAttr("missing", B_RAW_TYPE, 0, buffer, 8), B_ENTRY_NOT_FOUND},
		{"info into NULL", node.GetAttrInfo("a", nullptr), B_BAD_VALUE},
		{"listing into NULL", node.GetNextAttrName(nullptr), B_BAD_VALUE},
		{"remove NULL", node.RemoveAttr(nullptr), B_BAD_VALUE},
		{"unset read", unset.ReadAttr("a", B_RAW_TYPE, 0, buffer, 8), B_NO_INIT},
		{"unset write", unset.WriteAttr("a", B_RAW_TYPE, 0, "x", 1), B_NO_INIT},
		{"unset info", unset.GetAttrInfo("a", &info), B_NO_INIT},
		{"unset listing", unset.GetNextAttrName(buffer), B_NO_INIT},
		{"unset rewind", unset.RewindAttrs(), B_NO_INIT},
		{"NULL path", BNode(static_cast<const char*>(nullptr)).InitCheck(), B_BAD_VALUE},
		{"dangling link", [this] {
			 // The link is made inside the lambda so that it exists before BNode opens it.
			 MakeLink("dangling", "nowhere");
			 return BNode(At("dangling").c_str()).InitCheck();
		 }(), B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.result, c.expected) << c.what;
	// Looks at the file itself, where a value or companion left by a refused write would show.
	EXPECT_EQ(listxattr(At("file").c_str(), nullptr, 0), 0) << "a refused write left something";
}

TEST_F(NodeTest, ValuesTooLargeAreRefusedAndLeaveNothing)
{
	BNode node(MakeFile("file").c_str());
	char byte;
	// Beyond what Linux lets any attribute hold.
	const std::string tooLarge(70000, 'h');
	// Linux caps a value at 65536 bytes, so 70000 fails on any file system and the status can be
	// fixed.
	EXPECT_EQ(node.WriteAttr("huge", B_RAW_TYPE, 0, tooLarge.data(), tooLarge.size()),
		B_BAD_VALUE);
	EXPECT_EQ(node.ReadAttr("huge", B_RAW_TYPE, 0, &byte, 1), B_ENTRY_NOT_FOUND);
	// Within Linux's limit, beyond many file systems' own (ext4 keeps about one block, tmpfs
	// keeps it): either it is kept whole or refused with nothing left behind.
	const std::string large(60000, 'h');
	ssize_t result = node.WriteAttr("large", B_RAW_TYPE, 0, large.data(), large.size());
	if (result == ssize_t(large.size())) {
		EXPECT_EQ(ReadWhole(node, "large"), large);
	} else {
		// The exact code depends on the file system, so the test asks just for a failure and for
		// no trace of the value.
		EXPECT_LT(result, 0);
		EXPECT_EQ(node.ReadAttr("large", B_RAW_TYPE, 0, &byte, 1), B_ENTRY_NOT_FOUND);
	}
}

// Where on this machine extended attributes work, and that they round-trip there.
TEST(NodeFileSystems, AttributesWorkWhereverTheFileSystemKeepsThem)
{
	std::vector<std::string> bases = {std::filesystem::temp_directory_path(), "/dev/shm",
		"/var/tmp"};
	int supported = 0;
	for (const std::string& base : bases) {
		std::error_code error;
		// The overload with an error code returns false for a missing folder instead of throwing.
		if (!std::filesystem::is_directory(base, error))
			continue;
		std::string folder = base + "/frameloom-attrs-XXXXXX";
		// mkdtemp writes the name it chose over the X's in place, so folder is the real path from
		// here on. A base that cannot be written to is passed over.
		if (mkdtemp(folder.data()) == nullptr)
			continue;
		// Printed instead of skipped, because a skip would leave the test before the other folders
		// are tried.
		if (const std::string problem = attr_support_problem(folder); !problem.empty()) {
			std::cout << "[   INFO   ] skipped: " << problem << "\n";
		} else {
			supported++;
			const std::string path = folder + "/file";
			std::ofstream(path).put('x');
			BNode node(path.c_str());
			EXPECT_EQ(node.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "video/x-msvideo", 16),
				16) << base;
			// "video/x-msvideo" has 15 characters and was written with its terminator, hence 16.
			EXPECT_EQ(ReadWhole(node, "BEOS:TYPE"), std::string("video/x-msvideo", 16)) << base;
		}
		std::filesystem::remove_all(folder, error);
	}
	// One folder that works is enough for a result; the test is skipped when none does.
	if (supported == 0)
		GTEST_SKIP() << "no folder here keeps extended attributes";
}

}  // namespace
