// Indexed pixels drawn as text, for icons kept in the source tree. Part of the resource packing
// tool.
//
//   # a comment line (blank lines are skipped too)
//   colours
//   .   255   transparent        a character, the colour index it stands for (decimal or
//                                0x hexadecimal), a name
//   K     0   black
//   pixels
//   ..KK..                       height rows of width characters, top row first
//
// A colour's character is any visible ASCII character but '#'; each may be given once. Every
// character of a row must be one of the colours.
#ifndef PIXELS_TEXT_H
#define PIXELS_TEXT_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The width x height indices, row by row. B_BAD_DATA with the line and what is wrong in error
// ("icon.txt:12: row has 31 pixels, not 32").
status_t parse_pixels_text(const std::string& text, const std::string& sourceName, int32 width,
	int32 height, std::vector<uint8>* pixels, std::string* error);

}  // namespace BPrivate

#endif
