// Seeds of message_unflatten: flattened messages of the shapes the program meets: empty, one
// field of every type, fields of many items, nested messages, and the drops a list view gets
// (refs of files, text, drop point and offset).
#include "FuzzSeeds.h"

#include <Message.h>
#include <MessageDrop.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The constructor gets two numbers and the leaf name, and the folder path is set separately, so
// the ref carries both. A failed EXPECT_EQ is recorded but does not stop the function, so a ref is
// returned either way.
entry_ref Ref(const char* folder, const char* name)
{
	entry_ref ref(2049, 131, name);
	EXPECT_EQ(ref.set_directory_path(folder), B_OK);
	return ref;
}

BMessage EveryType()
{
	BMessage message('evry');
	EXPECT_EQ(message.AddInt8("int8", -8), B_OK);
	EXPECT_EQ(message.AddInt16("int16", -1600), B_OK);
	EXPECT_EQ(message.AddInt32("int32", 320000), B_OK);
	// Needs more than 32 bits: the lowest int32 is -2147483648, so a reader that cuts the value
	// short is noticed.
	EXPECT_EQ(message.AddInt64("int64", -6400000000LL), B_OK);
	EXPECT_EQ(message.AddBool("bool", true), B_OK);
	EXPECT_EQ(message.AddFloat("float", 1.5f), B_OK);
	EXPECT_EQ(message.AddDouble("double", -2.25), B_OK);
	EXPECT_EQ(message.AddRect("rect", BRect(1, 2, 30, 40)), B_OK);
	EXPECT_EQ(message.AddPoint("point", BPoint(5, 6)), B_OK);
	EXPECT_EQ(message.AddString("string", "a string"), B_OK);
	// Only the address of this local is stored. It can differ from run to run and must not be
	// followed after the return, so do not count on this seed having the same bytes each time.
	EXPECT_EQ(message.AddPointer("pointer", &message), B_OK);
	EXPECT_EQ(message.AddMessenger("messenger", BMessenger()), B_OK);
	const entry_ref ref = Ref("/home/someone/Pictures", "holiday.jpg");
	EXPECT_EQ(message.AddRef("ref", &ref), B_OK);
	const uint32 colour = 0xff8040c0;
	EXPECT_EQ(message.AddData("colour", B_RGB_COLOR_TYPE, &colour, sizeof(colour)), B_OK);
	// The first byte is NUL, so the size has to be given; strlen() would find 0 bytes.
	EXPECT_EQ(message.AddData("raw", B_RAW_TYPE, "\x00\x01\x02\xff", 4, false), B_OK);
	EXPECT_EQ(message.AddData("nothing", B_RAW_TYPE, nullptr, 0, false), B_OK);
	return message;
}

BMessage ManyItems()
{
	BMessage message('many');
	// Gives -30, -23, ... 103, crossing zero between i = 4 (-2) and i = 5 (5), so one field holds
	// both signs.
	for (int32 i = 0; i < 20; i++)
		EXPECT_EQ(message.AddInt32("numbers", i * 7 - 30), B_OK);
	for (const char* text : {"", "one", "two words", "three\nlines\n", "\xc3\xa9t\xc3\xa9"})
		EXPECT_EQ(message.AddString("strings", text), B_OK);
	for (int32 i = 0; i < 4; i++)
		EXPECT_EQ(message.AddPoint("points", BPoint(i, -i)), B_OK);
	// The false marks the items as not of fixed size, which lets one field hold 2 bytes and then
	// 8.
	EXPECT_EQ(message.AddData("blobs", B_RAW_TYPE, "ab", 2, false), B_OK);
	EXPECT_EQ(message.AddData("blobs", B_RAW_TYPE, "abcdefgh", 8, false), B_OK);
	return message;
}

// Calls itself once per level but adds the result twice, so calls grow by one per level while
// messages double. Nested(3) makes 4 calls and holds 1 + 2 + 4 + 8 = 15 messages. Its innermost
// ones sit at depth 3, within the kMaxDepth of 4 to which the target opens them.
BMessage Nested(int depth)
{
	BMessage message('nest');
	EXPECT_EQ(message.AddInt32("depth", depth), B_OK);
	EXPECT_EQ(message.AddString("name", ("level " + std::to_string(depth)).c_str()), B_OK);
	if (depth > 0) {
		const BMessage inner = Nested(depth - 1);
		EXPECT_EQ(message.AddMessage("inner", &inner), B_OK);
		EXPECT_EQ(message.AddMessage("inner", &inner), B_OK);
	}
	return message;
}

// A drop of files from a file manager, as the display delivers it.
BMessage RefsDrop(int count)
{
	BMessage message(B_SIMPLE_DATA);
	// Adding under one name makes items 0 to count - 1 of a single "refs" field, the form that
	// DDListView::DropFilesOrText walks by index.
	for (int i = 0; i < count; i++) {
		const std::string name = "picture " + std::to_string(i) + ".png";
		const entry_ref ref = Ref("/home/someone/My Pictures", name.c_str());
		EXPECT_EQ(message.AddRef("refs", &ref), B_OK);
	}
	EXPECT_EQ(mark_message_dropped(&message, BPoint(120, 88), BPoint(4, 5)), B_OK);
	return message;
}

// A drop of text: any bytes, with the type it came with.
BMessage TextDrop(const std::string& text)
{
	BMessage message(B_SIMPLE_DATA);
	// The size is passed because the text may contain NUL bytes, as the odd-bytes shape does.
	EXPECT_EQ(message.AddData("text/plain", B_MIME_TYPE, text.data(), ssize_t(text.size()),
				  false),
		B_OK);
	EXPECT_EQ(message.AddString("be:types", "text/plain"), B_OK);
	EXPECT_EQ(mark_message_dropped(&message, BPoint(10, 300)), B_OK);
	return message;
}

BMessage OddNames()
{
	BMessage message('odd ');
	EXPECT_EQ(message.AddInt32(std::string(200, 'n').c_str(), 1), B_OK);
	EXPECT_EQ(message.AddInt32("", 2), B_OK);
	EXPECT_EQ(message.AddInt32("\xff\xfe not UTF-8", 3), B_OK);
	// The list view reads this name as a point; here it holds an int32, so a lookup by name and
	// type has to tell them apart.
	EXPECT_EQ(message.AddInt32("_drop_point_", 4), B_OK);
	return message;
}

}  // namespace

// Each name becomes a file name in the seed writer, which truncates existing files, so two shapes
// with the same name would leave one file.
std::vector<FuzzSeed> MakeFuzzSeeds()
{
	const std::vector<std::pair<std::string, std::function<BMessage()>>> shapes = {
		{"empty", [] { return BMessage(); }},
		{"what-only", [] { return BMessage('only'); }},
		{"every-type", EveryType},
		{"many-items", ManyItems},
		{"nested", [] { return Nested(3); }},
		{"refs-drop-1", [] { return RefsDrop(1); }},
		{"refs-drop-5", [] { return RefsDrop(5); }},
		{"text-drop", [] { return TextDrop("/home/someone/a.jpg\n/home/someone/b.png\n"); }},
		{"text-drop-odd-bytes", [] { return TextDrop(std::string("a\0b\r\n\xff\xc3(", 9)); }},
		{"odd-names", OddNames},
	};
	std::vector<FuzzSeed> seeds;
	for (const auto& [name, make] : shapes) {
		const BMessage message = make();
		// Flatten() writes into memory the caller provides, so the buffer is sized from
		// FlattenedSize() first.
		std::vector<uint8_t> bytes(size_t(message.FlattenedSize()));
		EXPECT_EQ(message.Flatten(reinterpret_cast<char*>(bytes.data()), ssize_t(bytes.size())),
			B_OK)
			<< name;
		seeds.push_back({name, std::move(bytes)});
	}
	return seeds;
}
