// Seeds of list_drop: the drops the program meets, in the target's byte layout (see
// ListDropTarget.cpp): text dropped over an entry, below the last, at x 0; files of every kind
// dropped into lists of several lengths; a text file of paths beside a picture; reorders of a
// selection; drops at odd points (NaN, infinite, huge) and without one; a switched-off list.
#include "FuzzSeeds.h"

#include <string>
#include <vector>

namespace {

// The target's codes, in its order.
enum Code : uint8_t { kSimple = 0, kMime = 1, kSort = 2, kOther = 3, kSwitchedOff = 0x80 };
enum Point : uint8_t {
	kNoPoint = 0, kOnEntry, kBelowLast, kAtXZero, kNaN, kInfinite, kHuge, kAbove, kWrongType,
	kAnyFloats
};
enum Kind : uint8_t {
	kTypedPicture, kTypedText, kUntyped, kAnyType, kDirectory, kMissing, kLinkToFile,
	kDanglingLink, kLinkLoop, kFifo
};
enum Text : uint8_t { kNoText = 0, kMimeText, kOtherTypeText, kTwoTexts, kEmptyText };

struct File {
	Kind kind;
	std::string content;
	// The byte after the content: the type's form, a directory's attribute, a link's target,
	// or (kAnyType) the type's bytes.
	std::string extra;
};

// Content sizes are in steps of 512 / 255 bytes: the size byte is chosen so that the content
// fits, and the content padded to it.
std::vector<uint8_t> Drop(uint8_t entries, uint16_t selected, uint8_t code, Point point,
	uint8_t parameter, const std::vector<File>& files, Text textMode, const std::string& text,
	bool refsAsStrings = false)
{
	std::vector<uint8_t> bytes = {entries, uint8_t(selected & 0xff), uint8_t(selected >> 8),
		code, point, parameter};
	if (point == kAnyFloats) {
		for (int i = 0; i < 8; i++)
			bytes.push_back(uint8_t(0x42 + i));
	}
	bytes.push_back(uint8_t(files.size() | (refsAsStrings ? 0x80 : 0)));
	for (const File& file : files) {
		bytes.push_back(file.kind);
		const size_t sizeByte = (file.content.size() * 255 + 511) / 512;
		bytes.push_back(uint8_t(sizeByte));
		std::string content = file.content;
		content.resize(sizeByte * 512 / 255, '\n');
		bytes.insert(bytes.end(), content.begin(), content.end());
		if (file.kind == kAnyType)
			bytes.push_back(uint8_t((file.extra.size() + 1) / 2));
		std::string extra = file.extra;
		if (file.kind == kAnyType)
			extra.resize((extra.size() + 1) / 2 * 2, '\0');
		bytes.insert(bytes.end(), extra.begin(), extra.end());
	}
	bytes.push_back(textMode);
	bytes.insert(bytes.end(), text.begin(), text.end());
	return bytes;
}

const std::string kPng("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 29);

}  // namespace

std::vector<FuzzSeed> MakeFuzzSeeds()
{
	const std::string paths = "/photos/one.jpg\n/photos/two.jpg\n";
	return {
		{"text-on-entry", Drop(5, 0, kSimple, kOnEntry, 3, {}, kMimeText, "a\nb\n")},
		{"text-below-last", Drop(3, 0, kMime, kBelowLast, 20, {}, kMimeText, paths)},
		{"text-at-x-zero", Drop(3, 0, kSimple, kAtXZero, 0, {}, kMimeText, "x")},
		{"text-with-nul-and-cr",
			Drop(2, 0, kSimple, kOnEntry, 1, {}, kMimeText, std::string("a\r\nb\0c\nd", 8))},
		{"text-into-empty", Drop(0, 0, kSimple, kBelowLast, 50, {}, kMimeText, paths)},
		{"text-of-other-type", Drop(2, 0, kSimple, kOnEntry, 0, {}, kOtherTypeText, paths)},
		{"two-texts", Drop(2, 0, kSimple, kOnEntry, 7, {}, kTwoTexts, "first\n")},
		{"empty-text", Drop(2, 0, kSimple, kOnEntry, 7, {}, kEmptyText, "")},
		{"pictures", Drop(4, 0, kSimple, kOnEntry, 2,
			{{kTypedPicture, kPng, ""}, {kTypedPicture, "not a picture", ""}}, kNoText, "")},
		{"text-file-and-picture", Drop(4, 0, kSimple, kOnEntry, 15,
			{{kTypedText, paths, "\1"}, {kUntyped, kPng, ""}}, kNoText, "")},
		{"untyped-text-file", Drop(1, 0, kSimple, kBelowLast, 9, {{kUntyped, paths, ""}},
			kNoText, "")},
		{"typed-with-nul", Drop(1, 0, kSimple, kBelowLast, 9,
			{{kTypedText, paths, std::string(1, '\0')}}, kNoText, "")},
		{"any-type", Drop(1, 0, kSimple, kBelowLast, 9,
			{{kAnyType, paths, "text/plain; charset=utf-8"}, {kAnyType, kPng, "image/png"}},
			kNoText, "")},
		{"every-odd-file", Drop(6, 0, kSimple, kOnEntry, 4,
			{{kDirectory, "", "\1"}, {kMissing, "", ""}, {kLinkToFile, "", std::string(1, '\0')},
				{kDanglingLink, "", ""}, {kLinkLoop, "", ""}, {kFifo, "", ""}},
			kNoText, "")},
		{"link-to-text-file", Drop(2, 0, kSimple, kOnEntry, 1,
			{{kTypedText, "/a.jpg\n", "\1"}, {kLinkToFile, "", std::string(1, '\0')}}, kNoText, "")},
		{"refs-and-text", Drop(2, 0, kSimple, kOnEntry, 1, {{kTypedPicture, kPng, ""}},
			kMimeText, "ignored\n")},
		{"refs-of-wrong-type", Drop(2, 0, kSimple, kOnEntry, 1, {{kTypedPicture, kPng, ""}},
			kMimeText, "text\n", true)},
		{"sort-down", Drop(5, 0x3, kSort, kOnEntry, 3, {}, kNoText, "")},
		{"sort-up", Drop(5, 0x18, kSort, kOnEntry, 1, {}, kNoText, "")},
		{"sort-below-last", Drop(8, 0x55, kSort, kBelowLast, 20, {}, kNoText, "")},
		{"sort-at-x-zero", Drop(8, 0x81, kSort, kAtXZero, 0, {}, kNoText, "")},
		{"sort-nothing-selected", Drop(4, 0, kSort, kOnEntry, 2, {}, kNoText, "")},
		{"sort-everything-long", Drop(24, 0xffff, kSort, kOnEntry, 17, {}, kNoText, "")},
		{"no-point", Drop(3, 0, kSimple, kNoPoint, 0, {}, kMimeText, "n\n")},
		{"nan-point", Drop(3, 0, kSimple, kNaN, 5, {}, kMimeText, "n\n")},
		{"infinite-point", Drop(3, 1, kSort, kInfinite, 3, {}, kMimeText, "n\n")},
		{"huge-point", Drop(3, 0, kSimple, kHuge, 1, {}, kMimeText, "n\n")},
		{"point-above", Drop(3, 0, kMime, kAbove, 40, {}, kMimeText, "n\n")},
		{"point-of-wrong-type", Drop(3, 1, kSort, kWrongType, 4, {}, kMimeText, "n\n")},
		{"any-point", Drop(3, 0, kSimple, kAnyFloats, 0, {}, kMimeText, "n\n")},
		{"switched-off", Drop(3, 1, kSimple | kSwitchedOff, kOnEntry, 1,
			{{kTypedPicture, kPng, ""}}, kMimeText, "n\n")},
		{"other-message", Drop(3, 1, kOther, kOnEntry, 1, {}, kMimeText, "n\n")},
	};
}
