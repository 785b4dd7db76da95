// ResourceArchiveWriter: gathers resources and lays them out as a resource archive
// (ResourceArchive.h), for the build's packing tool and for tests. Internal to the storage kit.
#ifndef RESOURCE_ARCHIVE_WRITER_H
#define RESOURCE_ARCHIVE_WRITER_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

class ResourceArchiveWriter {
public:
	// Copies the data. B_BAD_VALUE for a NULL name, NULL data with a size, or a name with a NUL
	// or longer than kMaxResourceNameLength; B_NAME_IN_USE for a type code and id already
	// added; B_NO_MEMORY.
	status_t AddResource(type_code type, int32 id, const char* name, const void* data,
		size_t size);
	int32 CountResources() const { return int32(fResources.size()); }

	// The archive: header, index in the order of adding, names, then each datum at a multiple
	// of 8 bytes from the start. B_BAD_VALUE when it would be larger than
	// kMaxResourceArchiveSize; B_NO_MEMORY.
	status_t Flatten(std::vector<uint8>* archive) const;

private:
	struct Resource {
		type_code type;
		int32 id;
		std::string name;
		std::vector<uint8> data;
	};

	std::vector<Resource> fResources;
};

}  // namespace BPrivate

#endif
