// Limits, open modes and attribute records of the storage kit.
#ifndef STORAGE_DEFS_H
#define STORAGE_DEFS_H

#include <SupportDefs.h>

#include <sys/types.h>

// Buffer sizes, terminating NUL included: a path has at most 1023 bytes, a leaf name 255.
#define B_DEV_NAME_LENGTH 128
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
#define B_ATTR_NAME_LENGTH (B_FILE_NAME_LENGTH - 1)
#define B_MIME_TYPE_LENGTH (B_ATTR_NAME_LENGTH - 15)
#define B_MAX_SYMLINKS 16

// Open modes of BFile: one access mode, or'ed with any of the flags below it.
enum {
	B_READ_ONLY = 0x0000,
	B_WRITE_ONLY = 0x0001,
	B_READ_WRITE = 0x0002,
	B_ACCESS_MODE_MASK = 0x0003,

	B_FAIL_IF_EXISTS = 0x0100,  // with B_CREATE_FILE: fail when the entry exists
	B_CREATE_FILE = 0x0200,     // create the file when it does not exist
	B_ERASE_FILE = 0x0400,      // truncate to zero bytes on opening (needs write access)
	B_OPEN_AT_END = 0x0800,     // every write goes to the end of the file
};

// An attribute's type code and size in bytes.
struct attr_info {
	uint32 type;
	off_t size;
};

#endif
