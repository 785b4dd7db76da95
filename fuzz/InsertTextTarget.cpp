// insert_text: DDListView::InsertText on any bytes and any length, into lists of any length, at
// any index. The input's first bytes are the call's arguments:
//   [0] the list's length before the call (0 .. kMaxEntries)
//   [1] the index: -2 .. length + 1 (outside 0 .. length nothing can be inserted)
//   [2] the length passed: the whole text, 0, negative, or a part ([3] says how much)
//   [3] the parameter of [2]
//   [4...] the text
// The text is copied into a heap block of exactly the length passed, so that reading one byte
// past it is an error AddressSanitizer reports. The call is made twice: then once more with the
// whole text at the index the first call left, as a drop of two text files does.
//
// After each call: the index advanced by exactly the number of new entries, the new entries are
// the non-empty lines of the bytes read, each cut at its first NUL, in order, at the index; the
// entries around them are untouched; no entry holds a '\n'.
#include "FuzzTarget.h"
#include "InsertedLines.h"

#include <DDListView.h>
#include <StringItem.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kMaxEntries = 16;
constexpr size_t kControlBytes = 4;

using Entries = std::vector<std::string>;

Entries EntriesOf(const DDListView& list)
{
	Entries entries;
	for (int32 i = 0; i < list.CountItems(); i++) {
		const BStringItem* item = dynamic_cast<const BStringItem*>(list.ItemAt(i));
		FUZZ_CHECK(item != nullptr);
		FUZZ_CHECK(item->Text() != nullptr);
		entries.push_back(item->Text());
	}
	return entries;
}

// The length passed for a text of size bytes: never more than size, so that the bytes passed
// all exist; 0 and negative ones too.
int64 LengthFor(uint8 mode, uint8 parameter, size_t size)
{
	switch (mode % 6) {
		case 0:
			return int64(size);
		case 1:
			return 0;
		case 2:
			return -int64(parameter) - 1;
		case 3:
			return std::numeric_limits<int64>::min();
		case 4:
			// Just short of the whole text.
			return int64(size) - std::min<int64>(int64(size), parameter % 4);
		default:
			return int64(size * parameter / 255);
	}
}

// One call, checked against what it should do.
void InsertAndCheck(DDListView& list, const std::string& text, int64 length, int32& index)
{
	const Entries before = EntriesOf(list);
	const int32 indexBefore = index;
	const size_t bytes = length > 0 ? size_t(length) : 0;
	FUZZ_CHECK(bytes <= text.size());
	// Exactly the bytes that may be read; a block of one byte when there are none, so that
	// the pointer is valid but nothing at it may be read.
	std::unique_ptr<char[]> exact(new char[bytes > 0 ? bytes : 1]);
	std::memcpy(exact.get(), text.data(), bytes);
	if (bytes == 0)
		exact[0] = 'x';
	list.InsertText(exact.get(), length, index);

	const Entries after = EntriesOf(list);
	const int32 added = int32(after.size()) - int32(before.size());
	FUZZ_CHECK(added >= 0);
	FUZZ_CHECK(index - indexBefore == added);
	for (const std::string& entry : after)
		FUZZ_CHECK(entry.find('\n') == std::string::npos);

	const bool insertable = indexBefore >= 0 && indexBefore <= int32(before.size());
	const Entries expected = insertable ? InsertedLines(text, length) : Entries();
	FUZZ_CHECK(added == int32(expected.size()));
	for (int32 i = 0; i < added; i++) {
		const std::string& entry = after[size_t(indexBefore + i)];
		FUZZ_CHECK(entry == expected[size_t(i)]);
		// A prefix, up to a NUL, of a line of the bytes read.
		FUZZ_CHECK(text.substr(0, bytes).find(entry) != std::string::npos);
	}
	for (int32 i = 0; i < int32(before.size()); i++) {
		const int32 now = insertable && i >= indexBefore ? i + added : i;
		FUZZ_CHECK(after[size_t(now)] == before[size_t(i)]);
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < kControlBytes)
		return 0;
	const int32 entries = data[0] % (kMaxEntries + 1);
	int32 index = int32(data[1] % (entries + 4)) - 2;
	const std::string text(reinterpret_cast<const char*>(data) + kControlBytes,
		size - kControlBytes);
	const int64 length = LengthFor(data[2], data[3], text.size());

	DDListView list(BRect(0, 0, 99, 99), "list", B_MULTIPLE_SELECTION_LIST,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	for (int32 i = 0; i < entries; i++)
		FUZZ_CHECK(list.AddItem(new BStringItem(("entry " + std::to_string(i)).c_str())));

	InsertAndCheck(list, text, length, index);
	InsertAndCheck(list, text, int64(text.size()), index);

	while (BListItem* item = list.RemoveItem(int32(0)))
		delete item;
	return 0;
}
