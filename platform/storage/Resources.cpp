/*
 * Loads the resource archive held in a file into memory and answers lookups from that copy.
 * SetTo() clears the object and calls Read(), which tells an ELF executable from a bare archive by
 * its first four bytes, copies the archive into fArchive and has it parsed into fItems. Lookups
 * search fItems in order, and an item's offset leads back into fArchive, so the two members must
 * come from the same read.
 */
#include <Resources.h>

#include <File.h>

#include "ElfSection.h"

#include <cstring>
#include <new>

using BPrivate::ResourceItem;

BResources::BResources(BFile* file)
{
	SetTo(file);
}

// Read() can fail with fArchive already filled, so a failure clears the members again. fStatus is
// set last because Unset() puts B_NO_INIT there.
status_t BResources::SetTo(BFile* file)
{
	Unset();
	const status_t status = Read(file);
	if (status != B_OK)
		Unset();
	fStatus = status;
	return status;
}

void BResources::Unset()
{
	fArchive.clear();
	fArchive.shrink_to_fit();
	fItems.clear();
	fStatus = B_NO_INIT;
}

status_t BResources::Read(BFile* file)
{
	if (file == nullptr)
		return B_BAD_VALUE;
	if (file->InitCheck() != B_OK)
		return file->InitCheck();
	if (!file->IsReadable())
		return B_PERMISSION_DENIED;
	off_t fileSize;
	if (status_t status = file->GetSize(&fileSize); status != B_OK)
		return status;

	uint8 magic[4];
	// A file of 0 to 3 bytes can hold neither magic, so it counts as a foreign type, not as a
	// damaged archive.
	if (fileSize < off_t(sizeof(magic)))
		return B_BAD_TYPE;
	const ssize_t magicRead = file->ReadAt(0, magic, sizeof(magic));
	if (magicRead < 0)
		return status_t(magicRead);
	if (size_t(magicRead) != sizeof(magic))
		return B_BAD_DATA;

	// A bare archive spans the whole file from offset 0; for an ELF file find_elf_section()
	// supplies the section's place instead.
	off_t offset = 0;
	uint64 size = uint64(fileSize);
	if (BPrivate::has_elf_magic(magic, sizeof(magic))) {
		const status_t status = BPrivate::find_elf_section(file, fileSize,
			BPrivate::kResourceSectionName, &offset, &size);
		// An executable without the section is a valid, empty set: fItems stays empty and SetTo()
		// succeeds.
		if (status == B_ENTRY_NOT_FOUND)
			return B_OK;
		if (status != B_OK)
			return status;
	} else if (!BPrivate::has_resource_archive_magic(magic, sizeof(magic))) {
		return B_BAD_TYPE;
	}
	// Checked before the resize, so that an oversized section or file is refused before memory is
	// asked for.
	if (size > BPrivate::kMaxResourceArchiveSize)
		return B_BAD_DATA;

	try {
		fArchive.resize(size_t(size));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	size_t done = 0;
	// ReadAt() may return less than asked: after 4096 of 10000 bytes, the next turn asks for 5904
	// at offset + 4096. A return of 0 means the data ended early, and without that check the loop
	// would not finish.
	while (done < fArchive.size()) {
		const ssize_t read = file->ReadAt(offset + off_t(done), fArchive.data() + done,
			fArchive.size() - done);
		if (read < 0)
			return status_t(read);
		if (read == 0)
			return B_BAD_DATA;
		done += size_t(read);
	}
	return BPrivate::parse_resource_archive(fArchive.data(), fArchive.size(), &fItems);
}

const ResourceItem* BResources::Find(type_code type, int32 id) const
{
	for (const ResourceItem& item : fItems) {
		if (item.type == type && item.id == id)
			return &item;
	}
	return nullptr;
}

const ResourceItem* BResources::Find(type_code type, const char* name) const
{
	if (name == nullptr)
		return nullptr;
	for (const ResourceItem& item : fItems) {
		if (item.type == type && item.name == name)
			return &item;
	}
	return nullptr;
}

// For a missing item outSize stays unwritten, so callers must test the pointer first. The item's
// offset counts from the start of the archive, not of the file.
const void* BResources::DataOf(const ResourceItem* item, size_t* outSize) const
{
	if (item == nullptr)
		return nullptr;
	if (outSize != nullptr)
		*outSize = item->size;
	// An empty resource still has an address, so that it reads as present.
	return fArchive.data() + item->offset;
}

const void* BResources::LoadResource(type_code type, int32 id, size_t* outSize) const
{
	return DataOf(Find(type, id), outSize);
}

const void* BResources::LoadResource(type_code type, const char* name, size_t* outSize) const
{
	return DataOf(Find(type, name), outSize);
}

bool BResources::HasResource(type_code type, int32 id) const
{
	return Find(type, id) != nullptr;
}

bool BResources::HasResource(type_code type, const char* name) const
{
	return Find(type, name) != nullptr;
}

bool BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
	const char** nameFound, size_t* lengthFound) const
{
	if (byIndex < 0 || size_t(byIndex) >= fItems.size())
		return false;
	const ResourceItem& item = fItems[size_t(byIndex)];
	if (typeFound != nullptr)
		*typeFound = item.type;
	if (idFound != nullptr)
		*idFound = item.id;
	if (nameFound != nullptr)
		*nameFound = item.name.c_str();
	if (lengthFound != nullptr)
		*lengthFound = item.size;
	return true;
}

bool BResources::GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
	size_t* lengthFound) const
{
	const ResourceItem* item = Find(byType, andId);
	if (item == nullptr)
		return false;
	if (nameFound != nullptr)
		*nameFound = item->name.c_str();
	if (lengthFound != nullptr)
		*lengthFound = item->size;
	return true;
}

bool BResources::GetResourceInfo(type_code byType, const char* andName, int32* idFound,
	size_t* lengthFound) const
{
	const ResourceItem* item = Find(byType, andName);
	if (item == nullptr)
		return false;
	if (idFound != nullptr)
		*idFound = item->id;
	if (lengthFound != nullptr)
		*lengthFound = item->size;
	return true;
}
