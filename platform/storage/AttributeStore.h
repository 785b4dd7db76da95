// A node's attributes kept as Linux extended attributes in the user namespace. Internal to the
// storage kit.
//
// An attribute "NAME" is the extended attribute "user.NAME" holding exactly the attribute's
// bytes, so other tools see the same value (getfattr -n user.BEOS:TYPE shows "image/png"). Its
// type code is kept beside it in "user.be:type.NAME" as four bytes, most significant first
// ('MIMS' reads "MIMS"); those companions are not attributes of their own. An attribute without
// a companion (set by another tool) has type B_RAW_TYPE, except "BEOS:TYPE", which is
// B_MIME_STRING_TYPE. A Linux extended attribute name holds at most 255 bytes, so with the
// companion's prefix an attribute name may have at most kMaxAttrNameLength bytes.
#ifndef ATTRIBUTE_STORE_H
#define ATTRIBUTE_STORE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

constexpr size_t kMaxAttrNameLength = 255 - sizeof("user.be:type.") + 1;
// The most bytes Linux lets one extended attribute hold; many file systems hold fewer (ext4 about
// one block).
constexpr size_t kMaxAttrSize = 65536;

// B_BAD_VALUE for NULL, "" or a name that starts with "be:type." (the companions' own),
// B_NAME_TOO_LONG beyond kMaxAttrNameLength.
status_t check_attr_name(const char* name);

// The attribute's bytes; B_ENTRY_NOT_FOUND when it has none (also where the file system keeps no
// extended attributes).
status_t read_attr(int fd, const char* name, std::vector<char>* value);
status_t read_attr_type(int fd, const char* name, type_code* type);
status_t read_attr_size(int fd, const char* name, off_t* size);

// Writes length bytes at offset into the attribute, which then ends after them (offset 0
// replaces it; a gap past its old end is filled with zero bytes), and sets its type.
// B_BAD_VALUE when it would end past kMaxAttrSize or the file system's own limit,
// B_UNSUPPORTED where the file system keeps no extended attributes.
status_t write_attr(int fd, const char* name, type_code type, off_t offset, const void* buffer,
	size_t length);

status_t remove_attr(int fd, const char* name);

// The names of the node's attributes, in the file system's order.
status_t list_attrs(int fd, std::vector<std::string>* names);

}  // namespace BPrivate

#endif
