/*
 * Checks how input becomes messages: mouse and key events, dropped files and dropped text are each
 * built into a BMessage, whose fields are then read back by name. The path and UTF-8 helpers are
 * tested directly, through tables of inputs and expected results. No looper or window is needed,
 * since every function is called straight from the test and its result is inspected there.
 */
#include <InputMessages.h>

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(InputMessages, MouseAndKeyMessagesCarryBeOSsFields)
{
	BMessage down = make_mouse_message(B_MOUSE_DOWN, BPoint(3, 4), B_PRIMARY_MOUSE_BUTTON,
		B_SHIFT_KEY, 2);
	BPoint where;
	int32 value = 0;
	EXPECT_EQ(down.what, uint32(B_MOUSE_DOWN));
	EXPECT_EQ(down.FindPoint("where", &where), B_OK);
	EXPECT_EQ(where, BPoint(3, 4));
	EXPECT_EQ(down.FindInt32("buttons", &value), B_OK);
	EXPECT_EQ(value, B_PRIMARY_MOUSE_BUTTON);
	EXPECT_EQ(down.FindInt32("clicks", &value), B_OK);
	EXPECT_EQ(value, 2);
	EXPECT_EQ(down.FindInt32("modifiers", &value), B_OK);
	EXPECT_EQ(value, B_SHIFT_KEY);
	// A move has no click count, so the field is absent and not merely 0.
	EXPECT_EQ(make_mouse_message(B_MOUSE_MOVED, where, 0, 0).FindInt32("clicks", &value),
		B_NAME_NOT_FOUND);

	// One character of two UTF-8 bytes: "bytes" holds the whole string, while "byte" holds one
	// int8 for each byte. Index 1 is the second, 0xa9, which is negative as an int8 and so is cast
	// before comparing.
	BMessage key = make_key_message(B_KEY_DOWN, "\xc3\xa9", 0, 0);
	const char* bytes = nullptr;
	EXPECT_EQ(key.FindString("bytes", &bytes), B_OK);
	EXPECT_STREQ(bytes, "\xc3\xa9");
	int8 byte = 0;
	EXPECT_EQ(key.FindInt8("byte", 1, &byte), B_OK);
	EXPECT_EQ(uint8(byte), 0xa9);
}

TEST(InputMessages, AFileDropHoldsEveryPathAsARefInOrder)
{
	const std::string folder = testing::TempDir();
	// The names are deliberately unsorted, so a drop that sorted its refs would fail. The test
	// creates none of these files; only their folder is looked up with stat().
	const std::vector<std::string> paths = {folder + "/z.jpg", folder + "/a.jpg",
		folder + "/m.txt"};
	BMessage drop;
	ASSERT_EQ(make_file_drop(paths, BPoint(500, 300), &drop), B_OK);
	EXPECT_EQ(drop.what, uint32(B_SIMPLE_DATA));
	EXPECT_TRUE(drop.WasDropped());
	EXPECT_EQ(drop.DropPoint(), BPoint(500, 300));
	struct stat info;
	ASSERT_EQ(stat(folder.c_str(), &info), 0);
	for (size_t i = 0; i < paths.size(); i++) {
		entry_ref ref;
		ASSERT_EQ(drop.FindRef("refs", int32(i), &ref), B_OK);
		EXPECT_EQ(std::string(ref.directory_path()) + "/" + ref.name, paths[i]);
		EXPECT_EQ(ref.device, info.st_dev);
		EXPECT_EQ(ref.directory, info.st_ino);
	}
}

TEST(InputMessages, RefsForPaths)
{
	// A trailing slash is dropped, so "/tmp/folder/" gives the name "folder". The last component
	// need not exist, but its folder must. "/" and "" leave no name to put in a ref.
	struct Case {
		const char* path;
		status_t status;
		const char* folder;
		const char* name;
	} cases[] = {
		{"/tmp/picture.jpg", B_OK, "/tmp", "picture.jpg"},
		{"/tmp/folder/", B_OK, "/tmp", "folder"},
		{"/etc", B_OK, "/", "etc"},
		{"/no/such/folder/x", B_ENTRY_NOT_FOUND, nullptr, nullptr},
		{"", B_BAD_VALUE, nullptr, nullptr},
		{"/", B_BAD_VALUE, nullptr, nullptr},
	};
	for (const Case& c : cases) {
		entry_ref ref;
		ASSERT_EQ(ref_for_path(c.path, &ref), c.status) << c.path;
		// Failed cases have null for folder and name, so the ref is compared only after success.
		if (c.status != B_OK)
			continue;
		EXPECT_STREQ(ref.directory_path(), c.folder) << c.path;
		EXPECT_STREQ(ref.name, c.name) << c.path;
	}
}

TEST(InputMessages, ATextDropHoldsThePlainText)
{
	BMessage drop;
	ASSERT_EQ(make_text_drop("one\ntwo", BPoint(1, 2), &drop), B_OK);
	EXPECT_EQ(drop.what, uint32(B_MIME_DATA));
	EXPECT_TRUE(drop.WasDropped());
	const void* data = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(drop.FindData("text/plain", B_MIME_TYPE, &data, &size), B_OK);
	// The length comes from size, so a counted terminating null would make the strings differ.
	EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), "one\ntwo");
	EXPECT_EQ(make_text_drop("x", BPoint(), nullptr), B_BAD_VALUE);
	EXPECT_EQ(make_file_drop({}, BPoint(), &drop), B_BAD_VALUE);
}

TEST(InputMessages, TextSplitsIntoWholeUTF8Characters)
{
	// The lead byte tells how many bytes belong together: 0xe2 asks for three, but in the sixth
	// case "x" is no continuation byte, so 0xe2 and 0x82 stand alone and "x" stays whole.
	struct Case {
		const char* text;
		std::vector<std::string> characters;
	} cases[] = {
		{"ab", {"a", "b"}},
		{"\xc3\xa9t\xc3\xa9", {"\xc3\xa9", "t", "\xc3\xa9"}},
		{"\xe2\x82\xac", {"\xe2\x82\xac"}},
		{"\xf0\x9f\x8e\x9e!", {"\xf0\x9f\x8e\x9e", "!"}},
		// Broken sequences give their bytes one by one.
		{"\xc3", {"\xc3"}},
		{"\xe2\x82x", {"\xe2", "\x82", "x"}},
		{"", {}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(split_utf8(c.text), c.characters) << c.text;
}

}  // namespace
