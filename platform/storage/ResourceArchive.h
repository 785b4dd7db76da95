// The resource archive: how a program's resources are kept, in its executable's section
// ".frameloom.rsrc" or as a resource file of their own. Internal to the storage kit; the build's
// packing tool writes it (ResourceArchiveWriter), BResources reads it.
//
// Version 1, every number little-endian:
//   header, 16 bytes:  'F' 'L' 'r' 's', uint32 version, uint32 count, uint32 size (of the whole
//                      archive, header included: the section's or the file's size exactly)
//   index:             count entries of 24 bytes each, right after the header:
//                      uint32 type code, int32 id, uint32 name offset, uint32 name length,
//                      uint32 data offset, uint32 data size (offsets from the archive's start)
//   names and data:    after the index, each inside the archive and none overlapping another.
//                      A name has no NUL and at most kMaxResourceNameLength bytes.
// A type code and an id name one resource; two resources may share a name.
#ifndef RESOURCE_ARCHIVE_H
#define RESOURCE_ARCHIVE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

constexpr uint8 kResourceArchiveMagic[4] = {'F', 'L', 'r', 's'};
constexpr uint32 kResourceArchiveVersion = 1;
constexpr size_t kResourceArchiveHeaderSize = 16;
constexpr size_t kResourceIndexEntrySize = 24;
constexpr size_t kMaxResourceNameLength = 255;
// Larger archives are refused before they are read into memory.
constexpr size_t kMaxResourceArchiveSize = size_t(64) << 20;
constexpr const char* kResourceSectionName = ".frameloom.rsrc";

struct ResourceItem {
	type_code type;
	int32 id;
	std::string name;
	size_t offset;  // of the data, from the archive's start
	size_t size;
};

// True when bytes (at least 4 of them) begin like an archive.
bool has_resource_archive_magic(const uint8* bytes, size_t size);

// The index of the size bytes of an archive, every offset and length checked against the rest.
// B_BAD_DATA for a damaged archive (too short, a size that is not size, an index or a name or
// data past the end or overlapping, a NUL in a name, a type code and id twice), B_UNSUPPORTED
// for a version other than kResourceArchiveVersion, B_NO_MEMORY. On failure items is empty.
status_t parse_resource_archive(const uint8* bytes, size_t size, std::vector<ResourceItem>* items);

}  // namespace BPrivate

#endif
