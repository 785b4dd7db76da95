#include "RefCoding.h"

#include <cstring>
#include <new>
#include <string>

// Layout: int64 device, int64 directory, then name and directory path, each as a uint32 length
// (kAbsent for NULL) followed by that many bytes without a terminator.
namespace {

constexpr uint32 kAbsent = 0xffffffff;

void PutBytes(std::vector<uint8>* bytes, const void* data, size_t size)
{
	// resize and copy rather than insert: GCC 12 warns falsely (-Wstringop-overflow) on the
	// inlined insert of a few bytes into an emptied vector.
	const size_t at = bytes->size();
	bytes->resize(at + size);
	std::memcpy(bytes->data() + at, data, size);
}

void PutString(std::vector<uint8>* bytes, const char* string)
{
	const uint32 length = string != nullptr ? uint32(strlen(string)) : kAbsent;
	PutBytes(bytes, &length, sizeof(length));
	if (string != nullptr)
		PutBytes(bytes, string, length);
}

class Reader {
public:
	Reader(const uint8* bytes, size_t size) : fBytes(bytes), fLeft(size) {}

	bool Get(void* out, size_t size)
	{
		if (size > fLeft)
			return false;
		memcpy(out, fBytes, size);
		fBytes += size;
		fLeft -= size;
		return true;
	}

	// A string, or NULL for an absent one; false when the bytes run out.
	bool GetString(std::string* string, bool* present)
	{
		uint32 length;
		if (!Get(&length, sizeof(length)))
			return false;
		*present = length != kAbsent;
		if (!*present)
			return true;
		if (length > fLeft)
			return false;
		string->assign(reinterpret_cast<const char*>(fBytes), length);
		fBytes += length;
		fLeft -= length;
		return true;
	}

	bool AtEnd() const { return fLeft == 0; }

private:
	const uint8* fBytes;
	size_t fLeft;
};

}  // namespace

namespace BPrivate {

status_t encode_ref(const entry_ref& ref, std::vector<uint8>* bytes)
{
	try {
		bytes->clear();
		const int64 device = int64(ref.device);
		const int64 directory = int64(ref.directory);
		PutBytes(bytes, &device, sizeof(device));
		PutBytes(bytes, &directory, sizeof(directory));
		PutString(bytes, ref.name);
		PutString(bytes, ref.directory_path());
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t decode_ref(const uint8* bytes, size_t size, entry_ref* ref)
{
	Reader reader(bytes, size);
	int64 device;
	int64 directory;
	std::string name;
	std::string path;
	bool hasName = false;
	bool hasPath = false;
	try {
		if (!reader.Get(&device, sizeof(device)) || !reader.Get(&directory, sizeof(directory))
			|| !reader.GetString(&name, &hasName) || !reader.GetString(&path, &hasPath)
			|| !reader.AtEnd()) {
			return B_BAD_DATA;
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	// A NUL inside a name or a relative directory path was not written by encode_ref.
	if ((hasName && name.find('\0') != std::string::npos)
		|| (hasPath && (path.find('\0') != std::string::npos || path.empty()
			|| path[0] != '/'))) {
		return B_BAD_DATA;
	}
	entry_ref decoded(dev_t(device), ino_t(directory), nullptr);
	if (hasName && decoded.set_name(name.c_str()) != B_OK)
		return B_NO_MEMORY;
	if (hasPath && decoded.set_directory_path(path.c_str()) != B_OK)
		return B_NO_MEMORY;
	*ref = decoded;
	if ((hasName && ref->name == nullptr) || (hasPath && ref->directory_path() == nullptr))
		return B_NO_MEMORY;
	return B_OK;
}

}  // namespace BPrivate
