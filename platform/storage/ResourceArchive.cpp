/*
 * Reads an archive's index into ResourceItems without copying the data, which stays in the
 * caller's bytes at the recorded offsets. ReadIndex checks the header, then tests every entry's
 * ranges before using them, and finally looks for overlaps across all entries.
 * parse_resource_archive wraps it, turning a failed allocation into a status and dropping a partly
 * built list.
 */
#include "ResourceArchive.h"

#include "LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <utility>

namespace BPrivate {

namespace {

// A part of the archive that a name or a datum takes.
struct Extent {
	size_t offset;
	size_t size;
	bool operator<(const Extent& other) const { return offset < other.offset; }
};

// True when the extent lies inside the archive after the index.
bool Inside(uint32 offset, uint32 size, size_t indexEnd, size_t archiveSize)
{
	// Subtracts instead of adding because two uint32 values can wrap: offset 0xFFFFFFF0 plus size
	// 0x20 would give 0x10 and seem to fit. The middle test keeps the subtraction from going below
	// zero.
	return offset >= indexEnd && offset <= archiveSize && size <= archiveSize - offset;
}

status_t ReadIndex(const uint8* bytes, size_t size, std::vector<ResourceItem>* items)
{
	if (size < kResourceArchiveHeaderSize || !has_resource_archive_magic(bytes, size))
		return B_BAD_DATA;
	if (read_le32(bytes + 4) != kResourceArchiveVersion)
		return B_UNSUPPORTED;
	const uint32 count = read_le32(bytes + 8);
	if (read_le32(bytes + 12) != size)
		return B_BAD_DATA;
	// Bounds count by the room there is before anything is reserved for it. With 64 bytes, (64 -
	// 16) / 24 allows 2 entries; the division also avoids overflow in a product.
	if (count > (size - kResourceArchiveHeaderSize) / kResourceIndexEntrySize)
		return B_BAD_DATA;
	const size_t indexEnd = kResourceArchiveHeaderSize + size_t(count) * kResourceIndexEntrySize;

	std::vector<Extent> extents;
	extents.reserve(size_t(count) * 2);
	std::set<std::pair<type_code, int32>> seen;
	items->reserve(count);
	for (uint32 i = 0; i < count; i++) {
		const uint8* entry = bytes + kResourceArchiveHeaderSize + size_t(i) * kResourceIndexEntrySize;
		const type_code type = read_le32(entry);
		const int32 id = int32(read_le32(entry + 4));
		const uint32 nameOffset = read_le32(entry + 8);
		const uint32 nameLength = read_le32(entry + 12);
		const uint32 dataOffset = read_le32(entry + 16);
		const uint32 dataSize = read_le32(entry + 20);
		if (nameLength > kMaxResourceNameLength || !Inside(nameOffset, nameLength, indexEnd, size)
			|| !Inside(dataOffset, dataSize, indexEnd, size)) {
			return B_BAD_DATA;
		}
		const char* name = reinterpret_cast<const char*>(bytes + nameOffset);
		if (memchr(name, '\0', nameLength) != nullptr)
			return B_BAD_DATA;
		if (!seen.insert({type, id}).second)
			return B_BAD_DATA;
		// Empty parts take no room, so they cannot overlap anything.
		if (nameLength > 0)
			extents.push_back({nameOffset, nameLength});
		if (dataSize > 0)
			extents.push_back({dataOffset, dataSize});
		items->push_back({type, id, std::string(name, nameLength), dataOffset, dataSize});
	}

	// Once sorted by offset, comparing neighbours is enough. Extents {40, 8} and {48, 4} merely
	// touch and pass; {40, 8} and {47, 4} fail, as 47 is less than 48.
	std::sort(extents.begin(), extents.end());
	for (size_t i = 1; i < extents.size(); i++) {
		if (extents[i].offset < extents[i - 1].offset + extents[i - 1].size)
			return B_BAD_DATA;
	}
	return B_OK;
}

}  // namespace

bool has_resource_archive_magic(const uint8* bytes, size_t size)
{
	return size >= sizeof(kResourceArchiveMagic)
		&& memcmp(bytes, kResourceArchiveMagic, sizeof(kResourceArchiveMagic)) == 0;
}

status_t parse_resource_archive(const uint8* bytes, size_t size, std::vector<ResourceItem>* items)
{
	items->clear();
	// NULL with size 0 goes on to ReadIndex, which reports it as B_BAD_DATA for being too short.
	if (bytes == nullptr && size > 0)
		return B_BAD_VALUE;
	status_t status;
	try {
		status = ReadIndex(bytes, size, items);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	if (status != B_OK)
		items->clear();
	return status;
}

}  // namespace BPrivate
