// list_drop: any drop message, delivered to a picture list in a window of the in-memory screen
// as the window gets it at the end of a drag. The input describes, byte by byte (an exhausted
// input reads as zeros):
//   [0] the list's length before the drop (0 .. kMaxEntries), [1] and [2] which entries are
//   selected (a bit each, entry i by bit i % 16), [3] the message's code (B_SIMPLE_DATA,
//   B_MIME_DATA, MSG_DRAG_SORT or another) and, in its high bit, the list switched off;
//   the drop point (DropPoint()): missing, over an entry, below the last, at x 0, NaN,
//   infinite, huge, above the list, of the wrong type, or any two floats;
//   the number of refs (0 .. kMaxFiles) and for each the kind of file it names, made afresh in
//   this process's folder from the input's next bytes (FileKind): pictures and text files typed
//   by an attribute (or any bytes as the type), untyped files the storage kit types by content,
//   a directory, a missing file, symlinks (to a file, dangling, a loop), a FIFO; also "refs" of
//   the wrong type;
//   then how the rest of the input is added as "text/plain" data: not, as B_MIME_TYPE, of
//   another type, twice, or empty.
// After the window has handled it: every item is a BStringItem with text, the entries of the
// list before are still there in the same order (a drop only inserts; a reorder keeps the same
// entries; a switched-off list and a drop without a point change nothing), a text-only drop
// adds exactly the lines of the text, and every selection index is valid.
#include "FuzzTarget.h"
#include "InsertedLines.h"

#include <DDListView.h>
#include <Entry.h>
#include <MemoryDisplay.h>
#include <MessageDrop.h>
#include <Node.h>
#include <StringItem.h>
#include <TypeConstants.h>
#include <Window.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int32 kMaxEntries = 24;
constexpr int32 kMaxFiles = 6;
constexpr size_t kMaxFileBytes = 512;
constexpr BRect kListFrame(10, 10, 209, 289);

using Entries = std::vector<std::string>;

// The input, read from the front.
class Reader {
public:
	Reader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}

	uint8_t Byte() { return fOffset < fSize ? fData[fOffset++] : 0; }

	float Float()
	{
		float value = 0;
		uint8_t bytes[sizeof(value)];
		for (uint8_t& byte : bytes)
			byte = Byte();
		std::memcpy(&value, bytes, sizeof(value));
		return value;
	}

	// Up to count bytes.
	std::string Bytes(size_t count)
	{
		count = std::min(count, fSize - fOffset);
		std::string bytes(reinterpret_cast<const char*>(fData) + fOffset, count);
		fOffset += count;
		return bytes;
	}

	std::string Rest() { return Bytes(fSize - fOffset); }

private:
	const uint8_t* fData;
	size_t fSize;
	size_t fOffset = 0;
};

// One window with a picture list on the in-memory screen, and a folder of this process's own
// for the dropped files, both kept for every input of the process.
class Harness {
public:
	Harness()
	{
		fScreen.Install();
		fWindow = new BWindow(BRect(100, 50, 399, 349), "list drop", B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
		fList = new DDListView(kListFrame, "list view", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
		fWindow->AddChild(fList);
		fWindow->Show();
	}

	~Harness()
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	BWindow* Window() const { return fWindow; }
	DDListView* List() const { return fList; }
	MemoryDisplay& Screen() { return fScreen; }

	// The path of the index-th file of this input, nothing there yet.
	std::string FreshPath(int32 index)
	{
		const std::string path = fFolder.Path() + "/f" + std::to_string(index);
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
		return path;
	}

private:
	MemoryDisplay fScreen;
	BWindow* fWindow = nullptr;
	DDListView* fList = nullptr;
	FuzzScratchFolder fFolder;
};

Harness& TheHarness()
{
	static Harness harness;
	return harness;
}

void WriteFile(const std::string& path, const std::string& content)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << content;
	FUZZ_CHECK(out.good() || content.empty());
}

void SetType(const std::string& path, const std::string& type)
{
	BNode node(path.c_str());
	FUZZ_CHECK(node.InitCheck() == B_OK);
	node.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, type.data(), type.size());
}

enum FileKind {
	kTypedPicture,
	kTypedText,
	kUntyped,
	kAnyType,
	kDirectory,
	kMissing,
	kLinkToFile,
	kDanglingLink,
	kLinkLoop,
	kFifo,
	kFileKinds
};

// Makes the index-th file of the input, of the kind and from the bytes the input gives next;
// its path.
std::string MakeFile(Harness& harness, Reader& input, int32 index)
{
	const std::string path = harness.FreshPath(index);
	const uint8_t kind = input.Byte() % kFileKinds;
	const size_t size = input.Byte() * kMaxFileBytes / 255;
	switch (kind) {
		case kTypedPicture:
			WriteFile(path, input.Bytes(size));
			SetType(path, "image/png");
			break;
		case kTypedText:
			WriteFile(path, input.Bytes(size));
			SetType(path, input.Byte() % 2 ? "text/plain" : std::string("text/plain\0", 11));
			break;
		case kUntyped:
			WriteFile(path, input.Bytes(size));
			break;
		case kAnyType:
			WriteFile(path, input.Bytes(size));
			SetType(path, input.Bytes(input.Byte() * 2));
			break;
		case kDirectory:
			FUZZ_CHECK(mkdir(path.c_str(), 0700) == 0);
			if (input.Byte() % 2)
				SetType(path, "text/plain");
			break;
		case kMissing:
			break;
		case kLinkToFile: {
			// To an earlier file of this input, whatever it is.
			const uint8_t pick = input.Byte();
			const std::string target = "f" + std::to_string(index > 0 ? pick % index : 0);
			FUZZ_CHECK(symlink(target.c_str(), path.c_str()) == 0);
			break;
		}
		case kDanglingLink:
			FUZZ_CHECK(symlink("nothing here", path.c_str()) == 0);
			break;
		case kLinkLoop:
			FUZZ_CHECK(symlink(("f" + std::to_string(index)).c_str(), path.c_str()) == 0);
			break;
		case kFifo:
			FUZZ_CHECK(mkfifo(path.c_str(), 0600) == 0);
			break;
	}
	return path;
}

// Where the drop is, by the input's next bytes; false for a drop without a point. Called with
// the window locked.
bool AddDropPoint(BMessage& drop, Reader& input, DDListView* list)
{
	const uint8_t mode = input.Byte();
	const uint8_t parameter = input.Byte();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float infinity = std::numeric_limits<float>::infinity();
	BPoint point;
	switch (mode % 10) {
		case 0:
			return false;
		case 1: {
			const int32 count = list->CountItems();
			const BRect frame = list->ItemFrame(count > 0 ? parameter % count : 0);
			point = list->ConvertToScreen(BPoint(20,
				frame.top + (parameter % 11) * 0.1f * (frame.bottom - frame.top)));
			break;
		}
		case 2:
			point = list->ConvertToScreen(BPoint(parameter, kListFrame.Height() - 2));
			break;
		case 3:
			point = list->ConvertToScreen(BPoint(0, kListFrame.Height() - 2));
			break;
		case 4:
			point = BPoint(parameter % 2 ? nan : 120, parameter % 3 ? nan : 200);
			break;
		case 5:
			point = BPoint(parameter % 2 ? infinity : -infinity, parameter % 3 ? -infinity : 60);
			break;
		case 6:
			point = BPoint(parameter % 2 ? 1e30f : -1e30f, parameter % 3 ? 3e38f : -3e38f);
			break;
		case 7:
			point = list->ConvertToScreen(BPoint(20, -float(parameter) - 1));
			break;
		case 8:
			// A drop point of the wrong type: no point to be found.
			FUZZ_CHECK(drop.AddInt32("_drop_point_", parameter) == B_OK);
			return false;
		default: {
			const float x = input.Float();
			point = BPoint(x, input.Float());
			break;
		}
	}
	FUZZ_CHECK(mark_message_dropped(&drop, point) == B_OK);
	return true;
}

// Whether every entry of part appears in whole in the same order.
bool IsSubsequence(const Entries& part, const Entries& whole)
{
	size_t at = 0;
	for (const std::string& entry : whole) {
		if (at < part.size() && entry == part[at])
			at++;
	}
	return at == part.size();
}

Entries CheckedEntries(const DDListView* list)
{
	Entries entries;
	const int32 count = list->CountItems();
	FUZZ_CHECK(count >= 0);
	FUZZ_CHECK(list->IsEmpty() == (count == 0));
	for (int32 i = 0; i < count; i++) {
		const BStringItem* item = dynamic_cast<const BStringItem*>(list->ItemAt(i));
		FUZZ_CHECK(item != nullptr);
		FUZZ_CHECK(item->Text() != nullptr);
		FUZZ_CHECK(list->IndexOf(const_cast<BStringItem*>(item)) == i);
		entries.push_back(item->Text());
	}
	FUZZ_CHECK(list->ItemAt(count) == nullptr);
	int32 previous = -1;
	for (int32 i = 0;; i++) {
		const int32 selected = list->CurrentSelection(i);
		if (selected < 0)
			break;
		FUZZ_CHECK(selected > previous && selected < count);
		FUZZ_CHECK(list->IsItemSelected(selected));
		previous = selected;
	}
	return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	Harness& harness = TheHarness();
	BWindow* window = harness.Window();
	DDListView* list = harness.List();
	Reader input(data, size);

	const int32 entries = input.Byte() % (kMaxEntries + 1);
	const uint16_t selection = uint16_t(input.Byte() | input.Byte() << 8);
	const uint8_t code = input.Byte();
	const uint32 whats[] = {B_SIMPLE_DATA, B_MIME_DATA, MSG_DRAG_SORT, B_PASTE};
	const uint32 what = whats[code % 4];
	const bool enabled = (code & 0x80) == 0;

	FUZZ_CHECK(window->Lock());
	while (BListItem* item = list->RemoveItem(int32(0)))
		delete item;
	list->DeselectAll();
	for (int32 i = 0; i < entries; i++)
		FUZZ_CHECK(list->AddItem(new BStringItem(("entry " + std::to_string(i)).c_str())));
	for (int32 i = 0; i < entries; i++) {
		if (selection & (1u << (i % 16)))
			list->Select(i, true);
	}
	list->SetEnabled(enabled);
	const Entries before = CheckedEntries(list);
	BMessage drop(what);
	const bool pointed = AddDropPoint(drop, input, list);
	window->Unlock();

	// The high bit says whether the refs go as strings; the rest how many there are.
	const uint8_t refsByte = input.Byte();
	const int32 refs = (refsByte & 0x7f) % (kMaxFiles + 1);
	for (int32 i = 0; i < refs; i++) {
		const std::string path = MakeFile(harness, input, i);
		entry_ref ref;
		FUZZ_CHECK(get_ref_for_path(path.c_str(), &ref) == B_OK);
		if (refsByte & 0x80)
			FUZZ_CHECK(drop.AddString("refs", path.c_str()) == B_OK);
		else
			FUZZ_CHECK(drop.AddRef("refs", &ref) == B_OK);
	}

	const uint8_t textMode = input.Byte();
	const std::string text = input.Rest();
	bool textOnly = false;
	switch (textMode % 5) {
		case 0:
			break;
		case 1:
			FUZZ_CHECK(drop.AddData("text/plain", B_MIME_TYPE, text.data(), text.size())
				== B_OK);
			textOnly = refs == 0;
			break;
		case 2:
			FUZZ_CHECK(drop.AddData("text/plain", B_STRING_TYPE, text.data(), text.size())
				== B_OK);
			break;
		case 3:
			FUZZ_CHECK(drop.AddData("text/plain", B_MIME_TYPE, text.data(), text.size(),
				false) == B_OK);
			FUZZ_CHECK(drop.AddData("text/plain", B_MIME_TYPE, "second\n", 7, false) == B_OK);
			textOnly = refs == 0;
			break;
		default:
			FUZZ_CHECK(drop.AddData("text/plain", B_MIME_TYPE, "", 0) == B_OK);
			break;
	}

	FUZZ_CHECK(window->PostMessage(&drop, list) == B_OK);
	FUZZ_CHECK(harness.Screen().WaitForIdle(window) == B_OK);

	FUZZ_CHECK(window->Lock());
	const Entries after = CheckedEntries(list);
	const bool dropped = what == B_SIMPLE_DATA || what == B_MIME_DATA;
	if (!enabled || !pointed || !(dropped || what == MSG_DRAG_SORT))
		FUZZ_CHECK(after == before);
	else if (what == MSG_DRAG_SORT) {
		Entries sortedBefore = before;
		Entries sortedAfter = after;
		std::sort(sortedBefore.begin(), sortedBefore.end());
		std::sort(sortedAfter.begin(), sortedAfter.end());
		FUZZ_CHECK(sortedAfter == sortedBefore);
	} else {
		FUZZ_CHECK(after.size() >= before.size());
		FUZZ_CHECK(IsSubsequence(before, after));
		if (textOnly) {
			// The drop's text goes in up to its first NUL.
			const Entries lines = InsertedLines(text, int64_t(strnlen(text.data(), text.size())));
			FUZZ_CHECK(after.size() == before.size() + lines.size());
			// The lines sit together, in order, somewhere among the old entries.
			bool found = false;
			for (size_t at = 0; at + lines.size() <= after.size() && !found; at++) {
				Entries rest = after;
				rest.erase(rest.begin() + at, rest.begin() + at + lines.size());
				found = rest == before
					&& std::equal(lines.begin(), lines.end(), after.begin() + at);
			}
			FUZZ_CHECK(found);
		}
	}
	window->Unlock();
	return 0;
}
