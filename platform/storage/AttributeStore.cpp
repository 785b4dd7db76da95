/*
 * Keeps each attribute as two extended attributes of an open descriptor, one for the bytes and one
 * for the type code, and turns errno values into statuses. Writing sets the value and then its
 * companion, removal goes in the same order, and listing hides the companions. The functions that
 * read, write or remove do not check the name themselves, so check_attr_name() must have accepted
 * it first.
 */
#include "AttributeStore.h"

#include <TypeConstants.h>

#include <errno.h>
#include <string.h>
#include <sys/xattr.h>

#include <new>
#include <string_view>

namespace BPrivate {

namespace {

constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kTypePrefix = "user.be:type.";
constexpr char kMimeTypeAttribute[] = "BEOS:TYPE";

std::string ValueName(const char* name)
{
	return std::string(kUserPrefix) + name;
}

std::string TypeName(const char* name)
{
	return std::string(kTypePrefix) + name;
}

// Statuses for extended attribute failures, where they say more than the errno's own status.
status_t AttrStatus(int error)
{
	switch (error) {
		case ENODATA:
			return B_ENTRY_NOT_FOUND;
		case E2BIG:
		case ERANGE:
			return B_BAD_VALUE;
		default:
			return status_for_errno(error);
	}
}

// B_ENTRY_NOT_FOUND also where the file system has no extended attributes: there, none exists.
status_t ReadStatus(int error)
{
	return error == ENOTSUP ? B_ENTRY_NOT_FOUND : AttrStatus(error);
}

status_t ReadRaw(int fd, const std::string& name, std::vector<char>* value)
{
	// The value may change between asking its size and reading it: ask again then.
	for (int attempt = 0; attempt < 8; attempt++) {
		ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
		if (size < 0)
			return ReadStatus(errno);
		value->resize(size_t(size));
		ssize_t got = fgetxattr(fd, name.c_str(), value->data(), value->size());
		if (got >= 0) {
			value->resize(size_t(got));
			return B_OK;
		}
		// ERANGE means the value outgrew the buffer since its size was asked, so the loop goes
		// round again; other errors are final. After eight such misses the caller gets B_BUSY.
		if (errno != ERANGE)
			return ReadStatus(errno);
	}
	return B_BUSY;
}

}  // namespace

status_t check_attr_name(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return B_BAD_VALUE;
	// The companion's prefix takes 13 bytes, so 242 is the longest name that still fits Linux's
	// 255.
	if (strlen(name) > kMaxAttrNameLength)
		return B_NAME_TOO_LONG;
	// Such a name is another attribute's type companion: writing or removing it would change
	// that attribute's type.
	if (std::string_view(name).starts_with(kTypePrefix.substr(kUserPrefix.size())))
		return B_BAD_VALUE;
	return B_OK;
}

status_t read_attr(int fd, const char* name, std::vector<char>* value)
{
	try {
		return ReadRaw(fd, ValueName(name), value);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t read_attr_size(int fd, const char* name, off_t* size)
{
	try {
		ssize_t length = fgetxattr(fd, ValueName(name).c_str(), nullptr, 0);
		if (length < 0)
			return ReadStatus(errno);
		*size = off_t(length);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t read_attr_type(int fd, const char* name, type_code* type)
{
	try {
		unsigned char code[4];
		ssize_t got = fgetxattr(fd, TypeName(name).c_str(), code, sizeof(code));
		// Only exactly four bytes count as a type code. A shorter companion fails this test, a
		// longer one gives ERANGE, and both end in the default type below.
		if (got == ssize_t(sizeof(code))) {
			*type = type_code(code[0]) << 24 | type_code(code[1]) << 16
				| type_code(code[2]) << 8 | type_code(code[3]);
			return B_OK;
		}
		// No companion, or one that is not ours: the value stands alone.
		if (got < 0 && errno != ENODATA && errno != ERANGE && errno != ENOTSUP)
			return AttrStatus(errno);
		*type = strcmp(name, kMimeTypeAttribute) == 0 ? type_code(B_MIME_STRING_TYPE)
			: type_code(B_RAW_TYPE);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t write_attr(int fd, const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	// The order matters: a negative offset is ruled out before the cast, and one past the limit
	// before the subtraction, which would wrap. At offset 65530 a length of 6 fits and 7 does not.
	if (offset < 0 || size_t(offset) > kMaxAttrSize || length > kMaxAttrSize - size_t(offset))
		return B_BAD_VALUE;
	try {
		std::vector<char> value;
		// An extended attribute is set as a whole, so a write further in must fetch the old bytes
		// first. A missing attribute counts as empty.
		if (offset > 0) {
			status_t status = read_attr(fd, name, &value);
			if (status != B_OK && status != B_ENTRY_NOT_FOUND)
				return status;
		}
		// Cuts or pads the old bytes to end at offset: for offset 10, a value of 20 bytes keeps
		// its first 10 and one of 4 gains 6 zeros.
		value.resize(size_t(offset), '\0');
		const char* bytes = static_cast<const char*>(buffer);
		value.insert(value.end(), bytes, bytes + length);

		if (fsetxattr(fd, ValueName(name).c_str(), value.data(), value.size(), 0) != 0)
			return AttrStatus(errno);
		const unsigned char code[4] = {static_cast<unsigned char>(type >> 24),
			static_cast<unsigned char>(type >> 16), static_cast<unsigned char>(type >> 8),
			static_cast<unsigned char>(type)};
		if (fsetxattr(fd, TypeName(name).c_str(), code, sizeof(code), 0) != 0)
			return AttrStatus(errno);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t remove_attr(int fd, const char* name)
{
	try {
		if (fremovexattr(fd, ValueName(name).c_str()) != 0)
			return ReadStatus(errno);
		// The result is ignored because an attribute set by another tool has no companion to
		// remove.
		fremovexattr(fd, TypeName(name).c_str());
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t list_attrs(int fd, std::vector<std::string>* names)
{
	try {
		std::vector<char> list;
		for (int attempt = 0;; attempt++) {
			ssize_t size = flistxattr(fd, nullptr, 0);
			if (size < 0)
				return errno == ENOTSUP ? B_OK : AttrStatus(errno);
			list.resize(size_t(size));
			ssize_t got = flistxattr(fd, list.data(), list.size());
			if (got >= 0) {
				list.resize(size_t(got));
				break;
			}
			if (errno != ERANGE || attempt == 8)
				return AttrStatus(errno);
		}
		names->clear();
		for (size_t start = 0; start < list.size();) {
			// The list is a run of names, each ended by a NUL, which the extra 1 below steps over.
			std::string_view entry(list.data() + start, strnlen(list.data() + start,
				list.size() - start));
			start += entry.size() + 1;
			// The companions' prefix also begins with "user.", so it needs a test of its own.
			if (entry.starts_with(kUserPrefix) && !entry.starts_with(kTypePrefix))
				names->emplace_back(entry.substr(kUserPrefix.size()));
		}
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace BPrivate
