/*
 * Exercises BMessage as a container of named, typed fields, each holding one or more items:
 * adding, finding, replacing and removing them, copying and flattening, and the status for each
 * kind of bad input. FillAllTypes and ExpectAllTypes are a pair: the first writes fixed values and
 * the second knows the same ones, so a message can go through any copy or byte form in between and
 * be checked in full. A value changed in one must be changed in the other. The status tests run
 * tables of lambdas on one shared message and then check that the failures left it as it was.
 */
#include <Message.h>
#include <MessageDrop.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A record the size of the program's codec records, sent as one fixed-size 'DATA' item.
struct Record {
	// The part that differs between the two stored items, 7 and then 8, so that a lookup with the
	// wrong index shows.
	int32 id;
	char name[384];
};
// 4 bytes of id and 384 of name, with no padding. The struct is stored as raw bytes, so its size
// is the item size.
static_assert(sizeof(Record) == 388);

// Builds both the refs that are stored and the ones they are compared with, so the two sides
// cannot drift apart. The directory path is set apart from the constructor's three values.
entry_ref MakeRef(const char* name)
{
	entry_ref ref(2049, 131077, name);
	EXPECT_EQ(ref.set_directory_path("/home/user/Pictures"), B_OK);
	return ref;
}

// Two items of every field type, the second one different from the first.
void FillAllTypes(BMessage& message)
{
	// Static, so that its address is not null and stays valid after this function has returned.
	static int marker;
	// Zeroed first: all 388 bytes go into the message, and those after the short name would
	// otherwise be indeterminate.
	Record record{};
	record.id = 7;
	strcpy(record.name, "x264");
	for (int i = 0; i < 2; i++) {
		// A failing ASSERT leaves only this helper, not the test that called it; ExpectAllTypes
		// then reports the fields that are absent.
		ASSERT_EQ(message.AddInt8("int8", int8(-5 - i)), B_OK);
		ASSERT_EQ(message.AddInt16("int16", int16(-3000 - i)), B_OK);
		// The integers start at the ends of their ranges and step inwards, INT32_MIN up and
		// INT64_MAX down, so that adding i cannot overflow.
		ASSERT_EQ(message.AddInt32("int32", INT32_MIN + i), B_OK);
		ASSERT_EQ(message.AddInt64("int64", INT64_MAX - i), B_OK);
		ASSERT_EQ(message.AddBool("bool", i == 0), B_OK);
		ASSERT_EQ(message.AddFloat("float", 1.5f + i), B_OK);
		ASSERT_EQ(message.AddDouble("double", -2.25 - i), B_OK);
		// The second string is empty: it must count as an item of its own and not as a missing
		// one.
		ASSERT_EQ(message.AddString("string", i == 0 ? "first" : ""), B_OK);
		ASSERT_EQ(message.AddPoint("point", BPoint(10.5f + i, -4)), B_OK);
		ASSERT_EQ(message.AddRect("rect", BRect(0, 0, 319 + i, 239)), B_OK);
		ASSERT_EQ(message.AddPointer("pointer", i == 0 ? &marker : nullptr), B_OK);
		entry_ref ref = MakeRef(i == 0 ? "a.png" : "b c\n.jpg");
		ASSERT_EQ(message.AddRef("refs", &ref), B_OK);
		// The second inner message has a what one higher than the first, which tells the two apart
		// although their fields are equal.
		BMessage inner('innr' + i);
		ASSERT_EQ(inner.AddString("text/plain", "inner"), B_OK);
		ASSERT_EQ(message.AddMessage("message", &inner), B_OK);
		// The same record is changed and added again. The first item must still read 7 later, so
		// AddData has to copy the bytes.
		record.id = 7 + i;
		ASSERT_EQ(message.AddData("BW:codec", 'DATA', &record, sizeof(record)), B_OK);
		const char raw[] = "variable";
		// Sizes 3 and 8, giving "var" and "variable" without a terminator. The false declares the
		// field as not of fixed size; otherwise the second item would be refused for differing
		// from the first.
		ASSERT_EQ(message.AddData("raw", B_RAW_TYPE, raw, 3 + i * 5, false), B_OK);
	}
}

// Reads back what FillAllTypes wrote. The finds are ASSERTs because the variables have no initial
// value and must not be compared after a failed find.
void ExpectAllTypes(const BMessage& message)
{
	for (int32 i = 0; i < 2; i++) {
		SCOPED_TRACE(i);
		int8 i8;
		int16 i16;
		int32 i32;
		int64 i64;
		bool b;
		float f;
		double d;
		const char* s;
		BPoint p;
		BRect r;
		void* ptr;
		ASSERT_EQ(message.FindInt8("int8", i, &i8), B_OK);
		EXPECT_EQ(i8, -5 - i);
		ASSERT_EQ(message.FindInt16("int16", i, &i16), B_OK);
		EXPECT_EQ(i16, -3000 - i);
		ASSERT_EQ(message.FindInt32("int32", i, &i32), B_OK);
		EXPECT_EQ(i32, INT32_MIN + i);
		ASSERT_EQ(message.FindInt64("int64", i, &i64), B_OK);
		EXPECT_EQ(i64, INT64_MAX - i);
		ASSERT_EQ(message.FindBool("bool", i, &b), B_OK);
		EXPECT_EQ(b, i == 0);
		ASSERT_EQ(message.FindFloat("float", i, &f), B_OK);
		EXPECT_EQ(f, 1.5f + i);
		ASSERT_EQ(message.FindDouble("double", i, &d), B_OK);
		EXPECT_EQ(d, -2.25 - i);
		ASSERT_EQ(message.FindString("string", i, &s), B_OK);
		EXPECT_STREQ(s, i == 0 ? "first" : "");
		// The BString overload must give the same text as the one that hands out a pointer.
		BString string;
		ASSERT_EQ(message.FindString("string", i, &string), B_OK);
		EXPECT_STREQ(string.String(), s);
		ASSERT_EQ(message.FindPoint("point", i, &p), B_OK);
		EXPECT_EQ(p, BPoint(10.5f + i, -4));
		ASSERT_EQ(message.FindRect("rect", i, &r), B_OK);
		EXPECT_EQ(r, BRect(0, 0, 319 + i, 239));
		ASSERT_EQ(message.FindPointer("pointer", i, &ptr), B_OK);
		// Only null or not null can be compared here, as the marker's address is known to
		// FillAllTypes alone. The second item is the null one.
		EXPECT_EQ(ptr == nullptr, i == 1);

		entry_ref ref;
		ASSERT_EQ(message.FindRef("refs", i, &ref), B_OK);
		EXPECT_EQ(ref, MakeRef(i == 0 ? "a.png" : "b c\n.jpg"));
		// Device, directory and path are also checked one by one, so the result does not rest only
		// on what the comparison of refs takes into account.
		EXPECT_EQ(ref.device, 2049);
		EXPECT_EQ(ref.directory, ino_t(131077));
		EXPECT_STREQ(ref.directory_path(), "/home/user/Pictures");

		BMessage inner;
		ASSERT_EQ(message.FindMessage("message", i, &inner), B_OK);
		EXPECT_EQ(inner.what, uint32('innr' + i));
		ASSERT_EQ(inner.FindString("text/plain", &s), B_OK);
		EXPECT_STREQ(s, "inner");

		const void* data;
		ssize_t size;
		ASSERT_EQ(message.FindData("BW:codec", 'DATA', i, &data, &size), B_OK);
		ASSERT_EQ(size, ssize_t(sizeof(Record)));
		Record record;
		// Copied out instead of cast, since nothing here promises that the item's bytes are
		// aligned for a Record.
		memcpy(&record, data, sizeof(record));
		EXPECT_EQ(record.id, 7 + i);
		EXPECT_STREQ(record.name, "x264");
		ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, i, &data, &size), B_OK);
		// Built with an explicit length because the raw items have no terminating zero: 3 bytes
		// for item 0, 8 for item 1.
		EXPECT_EQ(std::string(static_cast<const char*>(data), size),
			std::string("variable", 3 + i * 5));
	}
	type_code type;
	bool fixed;
	ASSERT_EQ(message.GetInfo("BW:codec", &type, &fixed), B_OK);
	EXPECT_EQ(type, type_code('DATA'));
	EXPECT_TRUE(fixed);
	ASSERT_EQ(message.GetInfo("raw", &type, &fixed), B_OK);
	EXPECT_FALSE(fixed);
	// Fields are counted, not items: 15 names although 30 items were added. A field left over from
	// before an assignment or unflattening would make it 16.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 15);
}

}  // namespace

// Takes one filled message through each way of duplicating it and expects the same content from
// all of them. The direct check comes first, so that a fault in adding or finding is not blamed on
// copying.
TEST(Message, EveryTypeRoundTripsDirectlyThroughCopiesAndFlattening)
{
	BMessage original('Test');
	FillAllTypes(original);
	{
		SCOPED_TRACE("direct");
		ExpectAllTypes(original);
	}

	BMessage copy(original);
	// Starts with another what and a field of its own, so that an assignment which merged instead
	// of replacing would be noticed.
	BMessage assigned('xxxx');
	assigned.AddInt32("stale", 1);
	assigned = original;
	const ssize_t size = original.FlattenedSize();
	std::vector<char> flat(size);
	ASSERT_EQ(original.Flatten(flat.data(), size), B_OK);
	BMessage unflattened;
	ASSERT_EQ(unflattened.Unflatten(flat.data(), size), B_OK);
	// Without a size, Unflatten has to learn the length from the flattened bytes themselves.
	BMessage unflattenedUnsized;
	ASSERT_EQ(unflattenedUnsized.Unflatten(flat.data()), B_OK);
	BMessage container;
	ASSERT_EQ(container.AddMessage("nested", &original), B_OK);
	BMessage nested;
	ASSERT_EQ(container.FindMessage("nested", &nested), B_OK);

	// Copies are deep: emptying the original changes none of them.
	original.MakeEmpty();
	EXPECT_TRUE(original.IsEmpty());
	// The table holds pointers, so the checks run on the messages made above and not on further
	// copies of them.
	for (const auto& [label, message] : {std::pair<const char*, BMessage*>{"copy", &copy},
			 {"assigned", &assigned}, {"unflattened", &unflattened},
			 {"unflattened unsized", &unflattenedUnsized}, {"nested", &nested}}) {
		SCOPED_TRACE(label);
		EXPECT_EQ(message->what, uint32('Test'));
		EXPECT_FALSE(message->HasInt32("stale"));
		ExpectAllTypes(*message);
	}
}

// Pins which status belongs to which mistake: an unknown name, a known name with another type, or
// an index outside the field's items.
TEST(Message, StatusesForMissingNamesWrongTypesAndBadIndexes)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("number", 1), B_OK);
	ASSERT_EQ(message.AddString("text", "a"), B_OK);
	int32 i32;
	const char* s;
	BPoint p;
	const void* data;
	ssize_t size;
	struct Case {
		const char* what;
		std::function<status_t()> call;
		status_t expected;
	};
	// The lambdas capture by reference and run only in the loop below, in table order, on the same
	// message. Its int32 field has one item of 4 bytes, so index 1 is already out of range and an
	// item of 8 bytes does not fit. Looking up info by type separates a type that no field has,
	// B_BAD_TYPE, from an index past its last field, B_BAD_INDEX. Renaming onto a name in use is
	// refused, so no field is overwritten.
	const Case cases[] = {
		{"find missing name", [&] { return message.FindInt32("nothing", &i32); }, B_NAME_NOT_FOUND},
		{"find wrong type", [&] { return message.FindString("number", &s); }, B_BAD_TYPE},
		{"find point in int32", [&] { return message.FindPoint("number", &p); }, B_BAD_TYPE},
		{"find index 1 of 1", [&] { return message.FindInt32("number", 1, &i32); }, B_BAD_INDEX},
		{"find negative index", [&] { return message.FindInt32("number", -1, &i32); }, B_BAD_INDEX},
		{"find data any type", [&] { return message.FindData("text", B_ANY_TYPE, &data, &size); },
			B_OK},
		{"find data wrong type",
			[&] { return message.FindData("text", B_INT32_TYPE, &data, &size); }, B_BAD_TYPE},
		{"add to field of another type", [&] { return message.AddString("number", "x"); },
			B_BAD_TYPE},
		{"add fixed size item of other size",
			[&] { return message.AddData("number", B_INT32_TYPE, "12345678", 8); }, B_BAD_VALUE},
		{"info of missing name", [&] { return message.GetInfo("nothing", nullptr); },
			B_NAME_NOT_FOUND},
		{"info of type nobody has",
			[&] { return message.GetInfo(B_RECT_TYPE, 0, &s, nullptr); }, B_BAD_TYPE},
		{"info past the last of a type",
			[&] { return message.GetInfo(B_INT32_TYPE, 1, &s, nullptr); }, B_BAD_INDEX},
		{"remove missing name", [&] { return message.RemoveName("nothing"); }, B_NAME_NOT_FOUND},
		{"remove bad index", [&] { return message.RemoveData("number", 3); }, B_BAD_INDEX},
		{"replace missing", [&] { return message.ReplaceInt32("nothing", 2); }, B_NAME_NOT_FOUND},
		{"replace wrong type", [&] { return message.ReplaceString("number", "x"); }, B_BAD_TYPE},
		{"replace bad index", [&] { return message.ReplaceInt32("number", 5, 2); }, B_BAD_INDEX},
		{"rename onto existing", [&] { return message.Rename("number", "text"); }, B_NAME_IN_USE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.call(), c.expected) << c.what;
	// None of the failures changed the message.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
	ASSERT_EQ(message.FindInt32("number", &i32), B_OK);
	EXPECT_EQ(i32, 1);
	EXPECT_TRUE(message.HasString("text"));
	// The Has methods ask for name, type and index together: the name exists, but not as a string,
	// and in the next line not with a second item.
	EXPECT_FALSE(message.HasString("number"));
	EXPECT_FALSE(message.HasInt32("number", 1));
}

// Follows one small message through a series of changes; each step relies on the state the one
// before it left.
TEST(Message, InfoCountsRemovalAndReplacement)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "x");
	message.AddInt32("c", 2);
	message.AddInt32("c", 3);
	// Fields "a" and "c". The second item of "c" does not make it count twice.
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);

	// By index within a type, in the order fields were first added.
	const char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	// Among the int32 fields, index 1 skips the string "b" and gives "c"; with B_ANY_TYPE below,
	// the same index gives "b".
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(type, type_code(B_INT32_TYPE));
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type), B_OK);
	EXPECT_STREQ(name, "b");

	ASSERT_EQ(message.ReplaceInt32("c", 1, 30), B_OK);
	int32 value;
	ASSERT_EQ(message.FindInt32("c", 1, &value), B_OK);
	EXPECT_EQ(value, 30);
	// The new text is longer than the old "x", so the item must be able to grow in place of the
	// old one.
	ASSERT_EQ(message.ReplaceString("b", "a longer text"), B_OK);
	const char* text;
	ASSERT_EQ(message.FindString("b", &text), B_OK);
	EXPECT_STREQ(text, "a longer text");

	// Removing an item shifts the later ones; removing the last one removes the field.
	ASSERT_EQ(message.RemoveData("c", 0), B_OK);
	// "c" held 2 and 30; with item 0 gone, 30 has moved from index 1 to index 0.
	ASSERT_EQ(message.FindInt32("c", 0, &value), B_OK);
	EXPECT_EQ(value, 30);
	ASSERT_EQ(message.RemoveData("c"), B_OK);
	EXPECT_EQ(message.GetInfo("c", &type), B_NAME_NOT_FOUND);
	ASSERT_EQ(message.RemoveName("a"), B_OK);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	ASSERT_EQ(message.Rename("b", "renamed"), B_OK);
	EXPECT_TRUE(message.HasString("renamed"));
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
}

// Null pointers, impossible sizes and mistyped bytes must come back as a status instead of a
// crash.
TEST(Message, BadInputReturnsAStatus)
{
	BMessage message;
	message.AddInt32("number", 1);
	char byte = 0;
	int32 i32;
	const void* data;
	ssize_t size;
	struct Case {
		const char* what;
		std::function<status_t()> call;
		status_t expected;
	};
	// Arguments are checked before the field is looked up. "m" was never stored and "number" is
	// not a ref, yet finding either into NULL gives B_BAD_VALUE, not B_NAME_NOT_FOUND or
	// B_BAD_TYPE. The oversized adds pass the address of a single byte, so the size has to be
	// refused before anything is read. A NULL size is no error for FindData: that caller just does
	// not learn the length.
	const Case cases[] = {
		{"add with NULL name", [&] { return message.AddInt32(nullptr, 1); }, B_BAD_VALUE},
		{"add NULL string", [&] { return message.AddString("s", (const char*)nullptr); },
			B_BAD_VALUE},
		{"add NULL ref", [&] { return message.AddRef("r", nullptr); }, B_BAD_VALUE},
		{"add NULL message", [&] { return message.AddMessage("m", nullptr); }, B_BAD_VALUE},
		{"add NULL data", [&] { return message.AddData("d", B_RAW_TYPE, nullptr, 4); },
			B_BAD_VALUE},
		{"add negative size", [&] { return message.AddData("d", B_RAW_TYPE, &byte, -1); },
			B_BAD_VALUE},
		{"add huge size", [&] { return message.AddData("d", B_RAW_TYPE, &byte, SSIZE_MAX); },
			B_BAD_VALUE},
		{"add just over the limit",
			[&] { return message.AddData("d", B_RAW_TYPE, &byte, BMessage::kMaxItemSize + 1); },
			B_BAD_VALUE},
		{"find with NULL name", [&] { return message.FindInt32(nullptr, &i32); }, B_BAD_VALUE},
		{"find into NULL", [&] { return message.FindInt32("number", (int32*)nullptr); },
			B_BAD_VALUE},
		{"find data into NULL",
			[&] { return message.FindData("number", B_INT32_TYPE, nullptr, &size); }, B_BAD_VALUE},
		{"find data, NULL size",
			[&] { return message.FindData("number", B_INT32_TYPE, &data, nullptr); }, B_OK},
		{"find ref into NULL", [&] { return message.FindRef("number", nullptr); }, B_BAD_VALUE},
		{"find message into NULL", [&] { return message.FindMessage("m", nullptr); },
			B_BAD_VALUE},
		{"replace with negative size",
			[&] { return message.ReplaceData("number", B_INT32_TYPE, &i32, -4); }, B_BAD_VALUE},
		{"replace with other size",
			[&] { return message.ReplaceData("number", B_INT32_TYPE, "12345678", 8); },
			B_BAD_VALUE},
		{"info with NULL name", [&] { return message.GetInfo(nullptr, nullptr); }, B_BAD_VALUE},
		{"remove NULL name", [&] { return message.RemoveName(nullptr); }, B_BAD_VALUE},
		{"rename NULL", [&] { return message.Rename(nullptr, "x"); }, B_BAD_VALUE},
		{"flatten into NULL", [&] { return message.Flatten(nullptr, 100); }, B_BAD_VALUE},
		{"flatten into too small", [&] { return message.Flatten(&byte, 1); }, B_BAD_VALUE},
		{"unflatten NULL", [&] { BMessage m; return m.Unflatten(nullptr, 10); }, B_BAD_VALUE},
		{"unflatten negative size", [&] { BMessage m; return m.Unflatten(&byte, -1); },
			B_BAD_VALUE},
		{"mark NULL as dropped", [&] { return mark_message_dropped(nullptr, BPoint()); },
			B_BAD_VALUE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.call(), c.expected) << c.what;
	// Just "number" is left: none of the refused adds created a field, not even an empty one.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	EXPECT_FALSE(message.HasData(nullptr, B_ANY_TYPE));

	// Strings and refs stored by hand with bytes that are not what their type promises.
	ASSERT_EQ(message.AddData("unterminated", B_STRING_TYPE, "abc", 3, false), B_OK);
	const char* text;
	// AddData accepts the three bytes as they are; the typed find is what notices that no
	// terminating zero follows them.
	EXPECT_EQ(message.FindString("unterminated", &text), B_BAD_DATA);
	ASSERT_EQ(message.AddData("not a ref", B_REF_TYPE, "abc", 3, false), B_OK);
	entry_ref ref;
	EXPECT_EQ(message.FindRef("not a ref", &ref), B_BAD_DATA);
	// An empty item is allowed, and FindData still gives a pointer.
	ASSERT_EQ(message.AddData("empty", B_RAW_TYPE, nullptr, 0, false), B_OK);
	ASSERT_EQ(message.FindData("empty", B_RAW_TYPE, &data, &size), B_OK);
	EXPECT_NE(data, nullptr);
	EXPECT_EQ(size, 0);
}

// Unflatten must cope with arbitrary bytes. A message with all field types is flattened once, then
// cut at each length and altered at each position.
TEST(Message, MalformedFlattenedBytesFailCleanly)
{
	BMessage original('Flat');
	FillAllTypes(original);
	const ssize_t size = original.FlattenedSize();
	std::vector<char> flat(size);
	ASSERT_EQ(original.Flatten(flat.data(), size), B_OK);

	// Every truncation fails and leaves the target empty.
	for (ssize_t length = 0; length < size; length++) {
		// Given a what and a field beforehand, to show that a failed Unflatten also clears what
		// the target held before.
		BMessage target('old ');
		target.AddInt32("old", 1);
		ASSERT_EQ(target.Unflatten(flat.data(), length), B_BAD_DATA) << length;
		EXPECT_TRUE(target.IsEmpty());
		EXPECT_EQ(target.what, 0u);
	}
	// Corrupting any single byte either fails or gives a message that is safe to read.
	for (ssize_t at = 0; at < size; at++) {
		// A fresh copy for each position, so that exactly one byte differs from the good data. The
		// XOR with 0xff flips all its bits and therefore surely changes it.
		std::vector<char> bad = flat;
		bad[at] = char(bad[at] ^ 0xff);
		BMessage target;
		if (target.Unflatten(bad.data(), size) != B_OK) {
			EXPECT_TRUE(target.IsEmpty());
			continue;
		}
		const char* name;
		type_code type;
		int32 count;
		// Walks the fields by index until GetInfo reports that there are no more, since a changed
		// byte may have altered names, types or counts.
		for (int32 i = 0; target.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
			for (int32 j = 0; j < count; j++) {
				const void* data;
				ssize_t itemSize;
				// Each item that GetInfo counted must be reachable under the name and type it
				// reported.
				EXPECT_EQ(target.FindData(name, type, j, &data, &itemSize), B_OK);
				entry_ref ref;
				BMessage inner;
				// The results are ignored on purpose: many fields are neither refs nor messages,
				// and altered bytes may fail. The calls just have to get through parsing them.
				target.FindRef(name, j, &ref);
				target.FindMessage(name, j, &inner);
			}
		}
	}
}

// Items added with AddData (or unflattened from outside bytes) need not be what their type says:
// printing shows a value only when its bytes are one, and reads nothing past an item.
TEST(Message, PrintingShowsOnlyWellFormedValues)
{
	// Two good values and three bad ones: a string without its zero, a string item with no bytes
	// at all, and 2 bytes where an int32 needs 4. The bad ones keep their line with type and count
	// but show no value after it.
	BMessage message('Prnt');
	ASSERT_EQ(message.AddString("string", "shown"), B_OK);
	ASSERT_EQ(message.AddInt32("int32", -12), B_OK);
	ASSERT_EQ(message.AddData("unterminated", B_STRING_TYPE, "abc", 3, false), B_OK);
	ASSERT_EQ(message.AddData("empty", B_STRING_TYPE, nullptr, 0, false), B_OK);
	ASSERT_EQ(message.AddData("short", B_INT32_TYPE, "\x01\x02", 2), B_OK);
	// Capturing has to start before the printing, and fetching the text ends it.
	testing::internal::CaptureStdout();
	message.PrintToStream();
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"BMessage('Prnt') {\n"
		"\tstring, type 'CSTR', 1 item(s): \"shown\"\n"
		"\tint32, type 'LONG', 1 item(s): -12\n"
		"\tunterminated, type 'CSTR', 1 item(s)\n"
		"\tempty, type 'CSTR', 1 item(s)\n"
		"\tshort, type 'LONG', 1 item(s)\n"
		"}\n");
}

// Marks a message twice and expects the second drop to replace the first, then checks that the
// mark survives copying and flattening.
TEST(Message, DroppedMessagesCarryTheirDropPoint)
{
	BMessage message('DRSO');
	EXPECT_FALSE(message.WasDropped());
	// A value that no drop here uses: if the message was not dropped, DropPoint returns the origin
	// and leaves the offset alone.
	BPoint offset(-1, -1);
	EXPECT_EQ(message.DropPoint(&offset), B_ORIGIN);
	EXPECT_EQ(offset, BPoint(-1, -1));

	ASSERT_EQ(mark_message_dropped(&message, BPoint(120, 45.5f), BPoint(3, 4)), B_OK);
	ASSERT_EQ(mark_message_dropped(&message, BPoint(130, 55), BPoint(5, 6)), B_OK);
	EXPECT_TRUE(message.WasDropped());
	EXPECT_EQ(message.DropPoint(&offset), BPoint(130, 55));
	EXPECT_EQ(offset, BPoint(5, 6));
	// The point is an ordinary field too, as the list view reads it, and there is only one.
	BPoint point;
	ASSERT_EQ(message.FindPoint("_drop_point_", &point), B_OK);
	EXPECT_EQ(point, BPoint(130, 55));
	EXPECT_FALSE(message.HasPoint("_drop_point_", 1));

	BMessage copy(message);
	EXPECT_TRUE(copy.WasDropped());
	std::vector<char> flat(message.FlattenedSize());
	ASSERT_EQ(message.Flatten(flat.data(), ssize_t(flat.size())), B_OK);
	BMessage unflattened;
	ASSERT_EQ(unflattened.Unflatten(flat.data(), ssize_t(flat.size())), B_OK);
	EXPECT_TRUE(unflattened.WasDropped());
	EXPECT_EQ(unflattened.DropPoint(), BPoint(130, 55));
}

// Checks which codes count as system ones, and pins two constants to their numbers. The what
// travels inside flattened messages, so another number would change the meaning of bytes already
// written.
TEST(Message, SystemCodes)
{
	EXPECT_TRUE(BMessage(B_QUIT_REQUESTED).IsSystem());
	EXPECT_TRUE(BMessage(B_MOUSE_DOWN).IsSystem());
	EXPECT_FALSE(BMessage(B_SIMPLE_DATA).IsSystem());
	EXPECT_FALSE(BMessage('Wrfl').IsSystem());
	EXPECT_EQ(uint32(B_QUIT_REQUESTED), 0x5f515251u);
	EXPECT_EQ(uint32(B_SIMPLE_DATA), 0x44415441u);
}
