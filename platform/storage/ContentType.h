// A file's type told from its content by libmagic, as a MIME type. Internal to the storage kit.
#ifndef CONTENT_TYPE_H
#define CONTENT_TYPE_H

#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// The MIME type of the regular file open at fd, from its first bytes (read through a descriptor of
// its own when fd is open only for writing); the file's position is not moved. B_ENTRY_NOT_FOUND
// when the type cannot be told: not a regular file, an empty file, libmagic's generic answers
// (application/octet-stream and the like), or no libmagic database. Any thread may call it.
status_t content_type_of(int fd, std::string* type);

}  // namespace BPrivate

#endif
