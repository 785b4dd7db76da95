/*
 * Turns a text drawing into one colour index per pixel in a single pass over its lines. A section
 * state moves from start to colours to pixels and never back; the colours section fills a table
 * indexed by character, and each pixel row is then looked up in it. Any error empties the output,
 * so the caller gets a full picture or none.
 */
#include "PixelsText.h"

#include <array>
#include <cstdlib>
#include <sstream>

namespace BPrivate {

namespace {

// Lies outside 0 to 255, so it cannot be mistaken for a given index.
constexpr int kNoColour = -1;

// Removing '\r' lets files with CRLF line ends parse, and rows may be indented without changing
// their width.
std::string Trimmed(const std::string& line)
{
	const size_t first = line.find_first_not_of(" \t\r");
	if (first == std::string::npos)
		return "";
	const size_t last = line.find_last_not_of(" \t\r");
	return line.substr(first, last - first + 1);
}

}  // namespace

status_t parse_pixels_text(const std::string& text, const std::string& sourceName, int32 width,
	int32 height, std::vector<uint8>* pixels, std::string* error)
{
	enum class Section { kStart, kColours, kPixels };
	Section section = Section::kStart;
	std::array<int, 128> colours;
	colours.fill(kNoColour);
	pixels->clear();
	int32 rows = 0;
	int lineNumber = 0;

	// The size check below fails before a line is read, so its message carries line number 0.
	auto fail = [&](const std::string& message) {
		*error = sourceName + ":" + std::to_string(lineNumber) + ": " + message;
		pixels->clear();
		return B_BAD_DATA;
	};

	if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
		return fail("a size of " + std::to_string(width) + " x " + std::to_string(height));

	std::istringstream lines(text);
	std::string raw;
	while (std::getline(lines, raw)) {
		lineNumber++;
		const std::string line = Trimmed(raw);
		// This holds among pixel rows too, which is why '#' cannot be a colour's character: a row
		// starting with it would vanish as a comment.
		if (line.empty() || line[0] == '#')
			continue;
		if (line == "colours") {
			if (section != Section::kStart)
				return fail("\"colours\" again");
			section = Section::kColours;
			continue;
		}
		if (line == "pixels") {
			if (section != Section::kColours)
				return fail("\"pixels\" before \"colours\"");
			section = Section::kPixels;
			continue;
		}
		switch (section) {
			case Section::kStart:
				return fail("\"colours\" expected");
			case Section::kColours: {
				// Only the first two words are read; the colour's name after them is ignored.
				std::istringstream words(line);
				std::string symbol;
				std::string number;
				words >> symbol >> number;
				if (symbol.size() != 1 || symbol[0] <= ' ' || symbol[0] > '~' || symbol[0] == '#')
					return fail("a colour's character must be one visible character but '#'");
				// Decimal or 0x hexadecimal, the whole word.
				char* end = nullptr;
				const long index = number.empty() ? -1 : strtol(number.c_str(), &end, 0);
				// The empty test must come first, since end is still null then. strtol() leaves
				// end at the first character it could not use, so "0x1F" gives 31 while "12a" is
				// refused.
				if (number.empty() || *end != '\0' || index < 0 || index > 255)
					return fail("colour index 0 to 255 expected after '" + symbol + "'");
				int& colour = colours[size_t(symbol[0])];
				if (colour != kNoColour)
					return fail("colour '" + symbol + "' given twice");
				colour = int(index);
				break;
			}
			case Section::kPixels: {
				if (rows == height)
					return fail("more than " + std::to_string(height) + " rows");
				if (line.size() != size_t(width)) {
					return fail("row has " + std::to_string(line.size()) + " pixels, not "
						+ std::to_string(width));
				}
				for (char symbol : line) {
					const int colour = symbol > 0 ? colours[size_t(symbol)] : kNoColour;
					if (colour == kNoColour)
						return fail(std::string("'") + symbol + "' is not a colour");
					pixels->push_back(uint8(colour));
				}
				rows++;
				break;
			}
		}
	}
	// Also catches a text that never reaches its pixels section, since height is at least 1 and
	// rows is still 0.
	if (rows != height)
		return fail(std::to_string(rows) + " rows, not " + std::to_string(height));
	return B_OK;
}

}  // namespace BPrivate
