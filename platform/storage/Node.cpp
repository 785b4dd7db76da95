/*
 * Opens a file system node and gives access to its stat data and attributes through one owned
 * descriptor. Each SetTo resolves its argument to a full path and passes it to OpenPath; SetStatus
 * records every outcome and resets the attribute listing. Attribute calls check the name, then the
 * other arguments, then the status, and leave the storage to the attribute functions. A node
 * without a stored BEOS:TYPE shows one worked out from its content, and reading, info and listing
 * all have to agree on that.
 */
#include <Node.h>

#include <Entry.h>
#include <TypeConstants.h>

#include "AttributeStore.h"
#include "ContentType.h"
#include "PathResolution.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

constexpr char kTypeAttribute[] = "BEOS:TYPE";

bool IsTypeAttribute(const char* name)
{
	return strcmp(name, kTypeAttribute) == 0;
}

}  // namespace

BNode::BNode(const entry_ref* ref)
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
{
	SetTo(entry);
}

BNode::BNode(const char* path)
{
	SetTo(path);
}

// The one place where the status changes, which keeps it in step with the descriptor: any status
// but B_OK closes the file. The listing is dropped on success too, since its names belong to the
// node that was open before.
status_t BNode::SetStatus(status_t status)
{
	if (status != B_OK)
		fDescriptor.Reset();
	fAttrNames.clear();
	fNextAttr = 0;
	fAttrsListed = false;
	fStatus = status;
	return status;
}

namespace {

// The full path of what resolve() names; links are not followed here.
template<typename Resolve>
status_t ResolveToPath(Resolve resolve, std::string* path)
{
	try {
		BPrivate::ResolvedEntry entry;
		if (status_t status = resolve(&entry); status != B_OK)
			return status;
		*path = entry.FullPath();
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace

status_t BNode::PathForPath(const char* path, std::string* resolved)
{
	return ResolveToPath(
		[path](BPrivate::ResolvedEntry* entry) { return BPrivate::resolve_path(path, entry); },
		resolved);
}

status_t BNode::PathForRef(const entry_ref* ref, std::string* path)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return ResolveToPath(
		[ref](BPrivate::ResolvedEntry* entry) { return BPrivate::resolve_ref(*ref, entry); },
		path);
}

// The entry's ref is resolved anew, so a directory that has gone since the entry was set is
// noticed here.
status_t BNode::PathForEntry(const BEntry* entry, std::string* path)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	entry_ref ref;
	if (status_t status = entry->GetRef(&ref); status != B_OK)
		return status;
	return PathForRef(&ref, path);
}

// A link as the last component is followed by open(2), since O_NOFOLLOW is not given; the node is
// then the link's target. The permission bits 0666, less the umask, matter only when flags contain
// O_CREAT, as they can from BFile.
status_t BNode::OpenPath(const std::string& path, int flags)
{
	// Non-blocking, so that opening a FIFO or a device does not wait; reads and writes block
	// as usual once open.
	int fd = open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
	if (fd < 0)
		return SetStatus(status_for_errno(errno));
	// The descriptor is owned before the fcntl calls, so a failure below closes it through
	// SetStatus. Any file open before is closed here.
	fDescriptor.Reset(fd);
	int statusFlags = fcntl(fd, F_GETFL);
	// errno is turned into a status before SetStatus runs, because closing the descriptor may
	// change it.
	if (statusFlags < 0 || fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0)
		return SetStatus(status_for_errno(errno));
	return SetStatus(B_OK);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	std::string path;
	// A failed look-up also closes the node that was open before; a failed SetTo never leaves the
	// old one in use.
	if (status_t status = PathForRef(ref, &path); status != B_OK)
		return SetStatus(status);
	return OpenPath(path, O_RDONLY);
}

status_t BNode::SetTo(const BEntry* entry)
{
	std::string path;
	if (status_t status = PathForEntry(entry, &path); status != B_OK)
		return SetStatus(status);
	return OpenPath(path, O_RDONLY);
}

status_t BNode::SetTo(const char* path)
{
	std::string resolved;
	if (status_t status = PathForPath(path, &resolved); status != B_OK)
		return SetStatus(status);
	return OpenPath(resolved, O_RDONLY);
}

void BNode::Unset()
{
	SetStatus(B_NO_INIT);
}

status_t BNode::GetStat(struct stat* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fstat(fDescriptor.Get(), info) != 0)
		return status_for_errno(errno);
	return B_OK;
}

status_t BNode::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	struct stat info;
	if (status_t status = GetStat(&info); status != B_OK)
		return status;
	*size = info.st_size;
	return B_OK;
}

status_t BNode::ContentType(std::string* type) const
{
	return BPrivate::content_type_of(fDescriptor.Get(), type);
}

// The value ends with a null byte that counts towards its size, so "text/plain" gives 11 bytes.
// GetAttrInfo takes its size from here and so matches what ReadAttr returns.
status_t BNode::ReadTypeAttr(std::vector<char>* value) const
{
	std::string type;
	if (status_t status = ContentType(&type); status != B_OK)
		return status;
	value->assign(type.begin(), type.end());
	value->push_back('\0');
	return B_OK;
}

// The type code is not looked at: the bytes come back whatever type is asked for.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
	size_t length) const
{
	if (status_t status = BPrivate::check_attr_name(name); status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	try {
		std::vector<char> value;
		status_t status = BPrivate::read_attr(fDescriptor.Get(), name, &value);
		// Only a missing attribute leads to the content; a stored type wins, and other read errors
		// are returned. The type found is not written to the file.
		if (status == B_ENTRY_NOT_FOUND && IsTypeAttribute(name))
			status = ReadTypeAttr(&value);
		if (status != B_OK)
			return status;
		// Reading at or past the end gives 0 bytes and is no error.
		if (uint64_t(offset) >= value.size())
			return 0;
		// The smallest limit wins: of an 11-byte value, offset 8 and length 100 give 3 bytes.
		size_t count = std::min({length, value.size() - size_t(offset), size_t(SSIZE_MAX)});
		memcpy(buffer, value.data() + offset, count);
		return ssize_t(count);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	if (status_t status = BPrivate::check_attr_name(name); status != B_OK)
		return status;
	if (offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (status_t status = BPrivate::write_attr(fDescriptor.Get(), name, type, offset,
			buffer, length); status != B_OK) {
		return status;
	}
	return ssize_t(length);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (status_t status = BPrivate::check_attr_name(name); status != B_OK)
		return status;
	if (fStatus != B_OK)
		return fStatus;
	return BPrivate::remove_attr(fDescriptor.Get(), name);
}

// info is filled only after every look-up has succeeded, so a failure leaves it unchanged.
status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (status_t status = BPrivate::check_attr_name(name); status != B_OK)
		return status;
	if (info == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	try {
		off_t size = 0;
		status_t status = BPrivate::read_attr_size(fDescriptor.Get(), name, &size);
		if (status == B_ENTRY_NOT_FOUND && IsTypeAttribute(name)) {
			std::vector<char> value;
			if (status_t typeStatus = ReadTypeAttr(&value); typeStatus != B_OK)
				return typeStatus;
			info->type = B_MIME_STRING_TYPE;
			info->size = off_t(value.size());
			return B_OK;
		}
		if (status != B_OK)
			return status;
		type_code type;
		if (status_t typeStatus = BPrivate::read_attr_type(fDescriptor.Get(), name, &type);
			typeStatus != B_OK) {
			return typeStatus;
		}
		info->type = type;
		info->size = size;
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

// The names are listed once, on the first call, and then handed out one by one. Attributes added
// or removed meanwhile do not show until RewindAttrs or a new SetTo drops the list.
status_t BNode::GetNextAttrName(char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	try {
		if (!fAttrsListed) {
			std::vector<std::string> names;
			if (status_t status = BPrivate::list_attrs(fDescriptor.Get(), &names); status != B_OK)
				return status;
			std::string type;
			// The worked-out type is added only when no stored one is listed, so the name does not
			// come up twice. A type that cannot be told is left out and does not make the listing
			// fail.
			if (std::find(names.begin(), names.end(), kTypeAttribute) == names.end()
				&& ContentType(&type) == B_OK) {
				names.emplace_back(kTypeAttribute);
			}
			// The members change only once the list is complete; after an earlier failure the next
			// call lists again.
			fAttrNames = std::move(names);
			fNextAttr = 0;
			fAttrsListed = true;
		}
		// Names too long for the buffer cannot be ours; other tools may make them.
		while (fNextAttr < fAttrNames.size()
			&& fAttrNames[fNextAttr].size() >= B_ATTR_NAME_LENGTH) {
			fNextAttr++;
		}
		// The end of the list is reported again on each further call until the list is dropped.
		if (fNextAttr >= fAttrNames.size())
			return B_ENTRY_NOT_FOUND;
		const std::string& name = fAttrNames[fNextAttr++];
		// The extra byte is the terminating null; it fits because the loop above has skipped names
		// of B_ATTR_NAME_LENGTH bytes or more.
		memcpy(buffer, name.c_str(), name.size() + 1);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t BNode::RewindAttrs()
{
	if (fStatus != B_OK)
		return fStatus;
	// Clearing this flag makes the next GetNextAttrName read the names afresh, not just start the
	// old list over.
	fAttrsListed = false;
	fAttrNames.clear();
	fNextAttr = 0;
	return B_OK;
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fsync(fDescriptor.Get()) != 0)
		return status_for_errno(errno);
	return B_OK;
}
