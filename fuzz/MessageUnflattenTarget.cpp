// message_unflatten: BMessage::Unflatten on any bytes, then everything a receiver does with the
// message it got: every field and item looked up by every typed Find, nested messages opened,
// the message printed, copied, changed and flattened again. Malformed bytes leave the message
// empty; well-formed ones flatten back to bytes that read back as the same message.
#include "FuzzTarget.h"

#include <Message.h>
#include <MessageDrop.h>
#include <Messenger.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// How deep nested messages are opened, and how many items of a field are looked at.
constexpr int kMaxDepth = 4;
constexpr int32 kMaxItems = 64;

std::vector<char> Flattened(const BMessage& message)
{
	const ssize_t size = message.FlattenedSize();
	FUZZ_CHECK(size > 0);
	std::vector<char> bytes(static_cast<size_t>(size));
	FUZZ_CHECK(message.Flatten(bytes.data(), size) == B_OK);
	return bytes;
}

// What PrintToStream() writes, caught in memory (glibc's stdout is an ordinary variable).
std::string Printed(const BMessage& message)
{
	char* text = nullptr;
	size_t length = 0;
	FILE* stream = open_memstream(&text, &length);
	FUZZ_CHECK(stream != nullptr);
	FILE* const saved = stdout;
	stdout = stream;
	message.PrintToStream();
	stdout = saved;
	FUZZ_CHECK(fclose(stream) == 0);
	std::string printed(text, length);
	free(text);
	return printed;
}

void Exercise(const BMessage& message, int depth);

// Every typed Find on one item: each gives a value or a status, never reads past the item.
void LookAtItem(const BMessage& message, const char* name, type_code type, int32 index,
	int depth)
{
	const void* data = nullptr;
	ssize_t size = -1;
	FUZZ_CHECK(message.FindData(name, type, index, &data, &size) == B_OK);
	FUZZ_CHECK(data != nullptr && size >= 0);
	std::vector<uint8> copy(static_cast<const uint8*>(data),
		static_cast<const uint8*>(data) + size);
	FUZZ_CHECK(message.FindData(name, B_ANY_TYPE, index, &data, &size) == B_OK);
	FUZZ_CHECK(message.HasData(name, type, index));

	BRect rect;
	BPoint point;
	int8 int8Value;
	int16 int16Value;
	int32 int32Value;
	int64 int64Value;
	bool boolValue;
	float floatValue;
	double doubleValue;
	void* pointer;
	BMessenger messenger;
	entry_ref ref;
	const char* text = nullptr;
	BString string;
	message.FindRect(name, index, &rect);
	message.FindPoint(name, index, &point);
	message.FindInt8(name, index, &int8Value);
	message.FindInt16(name, index, &int16Value);
	message.FindInt32(name, index, &int32Value);
	message.FindInt64(name, index, &int64Value);
	message.FindBool(name, index, &boolValue);
	message.FindFloat(name, index, &floatValue);
	message.FindDouble(name, index, &doubleValue);
	message.FindPointer(name, index, &pointer);
	if (message.FindMessenger(name, index, &messenger) == B_OK)
		messenger.IsValid();
	if (message.FindRef(name, index, &ref) == B_OK) {
		entry_ref same = ref;
		FUZZ_CHECK(same == ref);
	}
	if (message.FindString(name, index, &text) == B_OK) {
		FUZZ_CHECK(std::strlen(text) < copy.size());
		FUZZ_CHECK(message.FindString(name, index, &string) == B_OK);
		FUZZ_CHECK(std::strcmp(string.String(), text) == 0);
	}
	BMessage inner;
	if (depth < kMaxDepth && message.FindMessage(name, index, &inner) == B_OK)
		Exercise(inner, depth + 1);
}

void Exercise(const BMessage& message, int depth)
{
	const int32 fields = message.CountNames(B_ANY_TYPE);
	FUZZ_CHECK(fields >= 0);
	FUZZ_CHECK(message.IsEmpty() == (fields == 0));
	for (int32 i = 0; i < fields; i++) {
		const char* name = nullptr;
		type_code type = 0;
		int32 count = 0;
		FUZZ_CHECK(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK);
		FUZZ_CHECK(name != nullptr && count >= 1);
		type_code typeByName = 0;
		int32 countByName = 0;
		bool fixedSize = false;
		FUZZ_CHECK(message.GetInfo(name, &typeByName, &countByName) == B_OK);
		FUZZ_CHECK(typeByName == type && countByName == count);
		FUZZ_CHECK(message.GetInfo(name, &typeByName, &fixedSize) == B_OK);
		FUZZ_CHECK(message.CountNames(type) >= 1);
		for (int32 j = 0; j < std::min(count, kMaxItems); j++)
			LookAtItem(message, name, type, j, depth);
		const void* data = nullptr;
		ssize_t size = 0;
		FUZZ_CHECK(message.FindData(name, type, count, &data, &size) == B_BAD_INDEX);
	}
	const char* name = nullptr;
	type_code type = 0;
	FUZZ_CHECK(message.GetInfo(B_ANY_TYPE, fields, &name, &type) != B_OK);
	message.IsSystem();
	BPoint offset;
	message.DropPoint(&offset);
	FUZZ_CHECK(Printed(message).rfind("BMessage(", 0) == 0);
}

// Changes a copy: the first field's first item replaced by itself, the field renamed, an item
// removed and added back, the copy marked as dropped. The original must not change.
void Change(BMessage copy)
{
	if (!copy.IsEmpty()) {
		const char* found = nullptr;
		type_code type = 0;
		int32 count = 0;
		FUZZ_CHECK(copy.GetInfo(B_ANY_TYPE, 0, &found, &type, &count) == B_OK);
		const std::string name = found;
		bool fixedSize = false;
		FUZZ_CHECK(copy.GetInfo(name.c_str(), &type, &fixedSize) == B_OK);
		const void* data = nullptr;
		ssize_t size = 0;
		FUZZ_CHECK(copy.FindData(name.c_str(), type, 0, &data, &size) == B_OK);
		const std::vector<uint8> item(static_cast<const uint8*>(data),
			static_cast<const uint8*>(data) + size);
		FUZZ_CHECK(copy.ReplaceData(name.c_str(), type, 0, item.data(), size) == B_OK);
		const status_t renamed = copy.Rename(name.c_str(), "fuzz: renamed");
		FUZZ_CHECK(renamed == B_OK || renamed == B_NAME_IN_USE);
		const std::string now = renamed == B_OK ? "fuzz: renamed" : name;
		FUZZ_CHECK(copy.RemoveData(now.c_str(), 0) == B_OK);
		FUZZ_CHECK(copy.AddData(now.c_str(), type, item.data(), size, fixedSize) == B_OK);
	}
	FUZZ_CHECK(mark_message_dropped(&copy, BPoint(3, 4), BPoint(1, 2)) == B_OK);
	FUZZ_CHECK(copy.WasDropped() && copy.DropPoint() == BPoint(3, 4));
	Exercise(copy, kMaxDepth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	BMessage message('old ');
	message.AddString("old field", "is replaced");
	if (message.Unflatten(bytes, ssize_t(size)) != B_OK) {
		FUZZ_CHECK(message.IsEmpty() && message.what == 0);
		return 0;
	}
	Exercise(message, 0);

	// Flattened again, the message reads back as itself, with or without the size given.
	const std::vector<char> flat = Flattened(message);
	FUZZ_CHECK(flat.size() <= size);
	BMessage again;
	FUZZ_CHECK(again.Unflatten(flat.data(), ssize_t(flat.size())) == B_OK);
	FUZZ_CHECK(Flattened(again) == flat);
	BMessage trusting;
	FUZZ_CHECK(trusting.Unflatten(flat.data()) == B_OK);
	FUZZ_CHECK(Flattened(trusting) == flat);

	// Copies are deep: changing one leaves the original as it was.
	BMessage assigned;
	assigned = message;
	FUZZ_CHECK(Flattened(assigned) == flat);
	Change(message);
	FUZZ_CHECK(Flattened(message) == flat);
	return 0;
}
