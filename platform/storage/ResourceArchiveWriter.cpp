/*
 * Collects copies of resources and lays them out as one archive that parse_resource_archive
 * accepts. AddResource enforces the per-resource rules: name length, data size and a unique type
 * and id. Flatten first computes the total size, then fills the buffer in the order header, names,
 * data, writing each index entry as its data is placed.
 */
#include "ResourceArchiveWriter.h"

#include "LittleEndian.h"
#include "ResourceArchive.h"

#include <cstring>
#include <new>

namespace BPrivate {

namespace {

constexpr size_t kDataAlignment = 8;

size_t AlignUp(size_t value)
{
	// Rounds up to a multiple of 8: 17 becomes 24, while 24 stays 24.
	return (value + kDataAlignment - 1) / kDataAlignment * kDataAlignment;
}

}  // namespace

status_t ResourceArchiveWriter::AddResource(type_code type, int32 id, const char* name,
	const void* data, size_t size)
{
	if (name == nullptr || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	// Measuring with strlen means a stored name has no NUL inside, which the reader requires.
	const size_t nameLength = strlen(name);
	if (nameLength > kMaxResourceNameLength)
		return B_BAD_VALUE;
	if (size > kMaxResourceArchiveSize)
		return B_BAD_VALUE;
	for (const Resource& resource : fResources) {
		if (resource.type == type && resource.id == id)
			return B_NAME_IN_USE;
	}
	try {
		const uint8* bytes = static_cast<const uint8*>(data);
		// The bytes are copied, so the caller may release data afterwards. NULL with size 0 makes
		// an empty range and so an empty resource.
		fResources.push_back({type, id, std::string(name, nameLength),
			std::vector<uint8>(bytes, bytes + size)});
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t ResourceArchiveWriter::Flatten(std::vector<uint8>* archive) const
{
	if (archive == nullptr)
		return B_BAD_VALUE;
	// Each resource's size is at most kMaxResourceArchiveSize and there are few, so these sums
	// stay far inside size_t; the total is checked before anything is laid out.
	size_t size = kResourceArchiveHeaderSize + fResources.size() * kResourceIndexEntrySize;
	// These sums must follow the same steps as the writing loops below. Two resources with names
	// of 3 and 2 bytes and data of 5 and 4: 16 + 48 = 64, names end at 69, data runs from 72 to 77
	// and from 80 to 84.
	for (const Resource& resource : fResources)
		size += resource.name.size();
	for (const Resource& resource : fResources)
		size = AlignUp(size) + resource.data.size();
	// This limit also makes the uint32 casts below lossless, as sizes and offsets stay within 64
	// MiB.
	if (size > kMaxResourceArchiveSize)
		return B_BAD_VALUE;

	try {
		// Filling with zeros gives the alignment gaps a fixed value and discards what the vector
		// held.
		archive->assign(size, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	uint8* bytes = archive->data();
	memcpy(bytes, kResourceArchiveMagic, sizeof(kResourceArchiveMagic));
	write_le32(bytes + 4, kResourceArchiveVersion);
	write_le32(bytes + 8, uint32(fResources.size()));
	write_le32(bytes + 12, uint32(size));

	size_t at = kResourceArchiveHeaderSize + fResources.size() * kResourceIndexEntrySize;
	std::vector<size_t> nameOffsets;
	try {
		nameOffsets.reserve(fResources.size());
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (const Resource& resource : fResources) {
		nameOffsets.push_back(at);
		memcpy(bytes + at, resource.name.data(), resource.name.size());
		at += resource.name.size();
	}
	for (size_t i = 0; i < fResources.size(); i++) {
		const Resource& resource = fResources[i];
		at = AlignUp(at);
		// An empty vector may have a null data pointer, which memcpy must not be given. The entry
		// still gets an aligned offset, possibly the archive's very end, which the reader accepts
		// for size 0.
		if (!resource.data.empty())
			memcpy(bytes + at, resource.data.data(), resource.data.size());
		uint8* entry = bytes + kResourceArchiveHeaderSize + i * kResourceIndexEntrySize;
		write_le32(entry, resource.type);
		write_le32(entry + 4, uint32(resource.id));
		write_le32(entry + 8, uint32(nameOffsets[i]));
		write_le32(entry + 12, uint32(resource.name.size()));
		write_le32(entry + 16, uint32(at));
		write_le32(entry + 20, uint32(resource.data.size()));
		at += resource.data.size();
	}
	return B_OK;
}

}  // namespace BPrivate
