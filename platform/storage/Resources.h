// BResources: the resources of an executable or of a resource file: typed pieces of data, each
// named by a type code and an id (unique within its type) and carrying a name as well
// ("BEOS:APP_SIG"). The build packs a program's resources into its executable (the storage kit's
// packing tool and frameloom_add_resources() in CMake); here they are read, never written.
//
// SetTo() reads the resources whole and checks them, so that what it accepts is safe to use:
// every offset and length of a damaged or hostile file is refused there, not met later.
#ifndef RESOURCES_H
#define RESOURCES_H

#include <SupportDefs.h>

#include "ResourceArchive.h"

#include <vector>

class BFile;

class BResources {
public:
	BResources() = default;
	// As SetTo(file).
	explicit BResources(BFile* file);
	BResources(const BResources&) = delete;
	BResources& operator=(const BResources&) = delete;
	~BResources() = default;

	// Reads the resources of an ELF executable, or of a resource file (one holding nothing but
	// resources). B_OK also for an executable that has none. B_BAD_VALUE for NULL, the file's
	// own status when it is not open, B_PERMISSION_DENIED when it is not open for reading,
	// B_BAD_TYPE for a file that is neither, B_BAD_DATA for a damaged one, B_UNSUPPORTED for
	// resources of a newer format, B_NO_MEMORY, or a read's failure. On failure the object is
	// unset. The file need not stay open after this.
	status_t SetTo(BFile* file);
	void Unset();
	// B_OK when set; B_NO_INIT before; the failure of the last SetTo otherwise.
	status_t InitCheck() const { return fStatus; }

	// The resource's data and its size in bytes (outSize may be NULL), valid until the object
	// is set again, unset or deleted; NULL when there is no such resource. By name: the first
	// resource of that type with that name.
	const void* LoadResource(type_code type, int32 id, size_t* outSize) const;
	const void* LoadResource(type_code type, const char* name, size_t* outSize) const;
	bool HasResource(type_code type, int32 id) const;
	bool HasResource(type_code type, const char* name) const;

	// What is known of a resource, chosen by its place among all (from 0, in stored order), by
	// its type and id, or by its type and name. False when there is no such resource. Any of the
	// out pointers may be NULL; a name is valid as long as LoadResource()'s data.
	bool GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
		const char** nameFound, size_t* lengthFound) const;
	bool GetResourceInfo(type_code byType, int32 andId, const char** nameFound,
		size_t* lengthFound) const;
	bool GetResourceInfo(type_code byType, const char* andName, int32* idFound,
		size_t* lengthFound) const;

	int32 CountResources() const { return int32(fItems.size()); }

private:
	status_t Read(BFile* file);
	const BPrivate::ResourceItem* Find(type_code type, int32 id) const;
	const BPrivate::ResourceItem* Find(type_code type, const char* name) const;
	const void* DataOf(const BPrivate::ResourceItem* item, size_t* outSize) const;

	std::vector<uint8> fArchive;
	std::vector<BPrivate::ResourceItem> fItems;
	status_t fStatus = B_NO_INIT;
};

#endif
