// Seeds of insert_text: the four control bytes (list length, index, length mode and its
// parameter; see InsertTextTarget.cpp) before texts of the shapes a drop brings: lists of
// paths with and without a last newline, blank lines, carriage returns, NUL bytes, non-UTF-8
// bytes, a long line, many short lines; with every length mode, into empty and longer lists.
#include "FuzzSeeds.h"

#include <string>
#include <vector>

namespace {

struct Text {
	const char* name;
	std::string bytes;
};

std::vector<Text> Texts()
{
	std::string manyLines;
	for (int i = 0; i < 300; i++)
		manyLines += "/photos/" + std::to_string(i) + ".jpg\n";
	return {
		{"paths", "/home/someone/a.jpg\n/home/someone/b c.png\n"},
		{"no-last-newline", "/a.jpg\n/b.jpg"},
		{"blank-lines", "\n\n/a.jpg\n\n\n/b.jpg\n\n"},
		{"crlf", "/a.jpg\r\n/b.jpg\r\n"},
		{"nul", std::string("/a.j\0pg\n\0\n/b\0\0.jpg", 19)},
		{"non-utf8", "/caf\xe9.jpg\n\xff\xfe\x80\n/ok.jpg\n"},
		{"dashes-spaces", "-rf\n  leading spaces\n\t/tab.jpg \n"},
		{"long-line", std::string(3000, 'x') + "\n" + std::string(5000, '/')},
		{"many-lines", manyLines},
		{"only-newlines", "\n\n\n\n"},
		{"empty", ""},
	};
}

}  // namespace

std::vector<FuzzSeed> MakeFuzzSeeds()
{
	// list length, index, length mode, parameter: see LengthFor() of the target.
	struct Controls {
		const char* name;
		uint8_t bytes[4];
	};
	const Controls controls[] = {
		{"empty-whole", {0, 2, 0, 0}},
		{"middle-whole", {5, 4, 0, 0}},
		{"end-part", {3, 5, 5, 128}},
		{"start-short-by-one", {8, 2, 4, 1}},
		{"zero", {2, 3, 1, 0}},
		{"negative", {2, 3, 2, 7}},
		{"most-negative", {1, 2, 3, 0}},
		{"bad-index", {4, 0, 0, 0}},
	};
	std::vector<FuzzSeed> seeds;
	for (const Text& text : Texts()) {
		for (const Controls& control : controls) {
			FuzzSeed seed;
			seed.name = std::string(text.name) + "-" + control.name;
			seed.bytes.assign(control.bytes, control.bytes + 4);
			seed.bytes.insert(seed.bytes.end(), text.bytes.begin(), text.bytes.end());
			seeds.push_back(seed);
		}
	}
	return seeds;
}
