// The text that describes a program's resources, as the packing tool reads it. Each resource is
// its type code, id, name, kind and value, and may run over several lines:
//
//   'MIMS' 1 "BEOS:APP_SIG" string "application/x-Frameloom"
//   'APPF' 1 "BEOS:APP_FLAGS" uint32 1
//   'APPV' 1 "BEOS:APP_VERSION" version 0 1 0 development 1 "short" "long"
//   'ICON' 101 "BEOS:L:STD_ICON" pixels 32 32 "icon-32.txt"
//   'MSGG' 1 "BEOS:FILE_TYPES" message 0
//
// Kinds and the bytes they make:
//   string S          S and its NUL
//   int32 N, uint32 N four bytes, little-endian
//   version R...      one or more version records, 340 bytes each (AppFileInfo.h):
//                     major middle minor variety internal "short" "long", the variety a number
//                     or development, alpha, beta, gamma, golden_master, final
//   message W         an empty BMessage of what code W (a number or a 'type code'), flattened
//   pixels W H "F"    W x H colour indices drawn in the file F (PixelsText.h), row by row
// Numbers are decimal or 0x hexadecimal, with a '-' where negative values are allowed. Texts are
// in double quotes, with \" \\ \n \t and \xHH. '#' starts a comment that runs to the line's end.
// Files are found from the folder of the description.
#ifndef RESOURCE_DESCRIPTION_H
#define RESOURCE_DESCRIPTION_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

class ResourceArchiveWriter;

// Adds each described resource to writer, in order. inputs gets every file that was read (for
// the build's dependencies). B_BAD_DATA with "NAME:LINE: what is wrong" in error for a
// description that cannot be read (and whatever the writer refused, B_NAME_IN_USE for a type
// code and id given twice).
status_t parse_resource_description(const std::string& text, const std::string& sourceName,
	const std::string& folder, ResourceArchiveWriter* writer, std::vector<std::string>* inputs,
	std::string* error);

}  // namespace BPrivate

#endif
