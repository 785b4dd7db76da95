/*
 * Turns strings and entry_refs into an absolute path held with a status. Both SetTo forms build a
 * candidate string, check its length and look at its form: one already normal is kept without disk
 * access, another goes through the shared path resolution. The outcome passes through
 * SetFromStatus, which keeps fPath and fStatus in step, and the accessors test fStatus before they
 * touch fPath. Append and GetParent work on a temporary BPath, so a failure there leaves the
 * existing path as it was.
 */
#include <Path.h>

#include "HomeFolder.h"
#include "PathResolution.h"

#include <string.h>

#include <new>
#include <string_view>

using BPrivate::ResolvedEntry;

namespace {

// Whether the path can be kept as it is: absolute, no empty, "." or ".." component, no trailing
// slash.
bool IsNormal(std::string_view path)
{
	if (path.empty() || path[0] != '/')
		return false;
	if (path == "/")
		return true;
	size_t start = 1;
	for (;;) {
		size_t end = path.find('/', start);
		// On the last component end is npos; the count is then huge and substr cuts it at the end
		// of the string.
		std::string_view component = path.substr(start, end - start);
		if (component.empty() || component == "." || component == "..")
			return false;
		if (end == std::string_view::npos)
			return true;
		// After a trailing slash start equals the size, which substr still accepts: "/a/" yields
		// an empty last component and is refused.
		start = end + 1;
	}
}

// B_NAME_TOO_LONG when a component is longer than a leaf name may be.
status_t CheckComponents(std::string_view path)
{
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string_view::npos)
			end = path.size();
		// The constant counts the terminating NUL, so the longest component accepted is
		// B_FILE_NAME_LENGTH - 1 bytes.
		if (end - start >= B_FILE_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		start = end + 1;
	}
	return B_OK;
}

}  // namespace

BPath::BPath(const char* dir, const char* leaf, bool normalize)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
	SetTo(ref);
}

// Returns its argument so that callers can record a status and leave in one statement.
status_t BPath::SetFromStatus(status_t status)
{
	if (status != B_OK)
		fPath.clear();
	fStatus = status;
	return status;
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	if (path == nullptr || (leaf != nullptr && leaf[0] == '/'))
		return SetFromStatus(B_BAD_VALUE);
	if (path[0] == '\0')
		return SetFromStatus(B_ENTRY_NOT_FOUND);
	try {
		std::string combined;
		if (status_t status = BPrivate::expand_home_prefix(path, &combined); status != B_OK)
			return SetFromStatus(status);
		if (leaf != nullptr && leaf[0] != '\0') {
			// The slash is added even after a path that ends in one: "/" with "a" becomes "//a",
			// whose empty component sends it through resolve_path below to come out as "/a".
			combined.push_back('/');
			combined.append(leaf);
		}
		if (combined.size() >= B_PATH_NAME_LENGTH)
			return SetFromStatus(B_NAME_TOO_LONG);
		if (status_t status = CheckComponents(combined); status != B_OK)
			return SetFromStatus(status);

		if (normalize || !IsNormal(combined)) {
			ResolvedEntry entry;
			if (status_t status = BPrivate::resolve_path(combined.c_str(), &entry); status != B_OK)
				return SetFromStatus(status);
			combined = entry.FullPath();
		}
		// fPath is replaced after the last use of path and leaf, so they may point into this
		// object's own string, as they do when Path() is passed back in.
		fPath = std::move(combined);
		return SetFromStatus(B_OK);
	} catch (const std::bad_alloc&) {
		return SetFromStatus(B_NO_MEMORY);
	}
}

status_t BPath::SetTo(const entry_ref* ref)
{
	if (ref == nullptr)
		return SetFromStatus(B_BAD_VALUE);
	// Rejects a name with a slash before joining, or the ref could reach below its directory.
	if (status_t status = BPrivate::check_leaf_name(ref->name); status != B_OK)
		return SetFromStatus(status);
	const char* directory = ref->directory_path();
	if (directory == nullptr || directory[0] != '/')
		return SetFromStatus(B_BAD_VALUE);
	try {
		std::string path = BPrivate::join_path(directory, ref->name);
		if (path.size() >= B_PATH_NAME_LENGTH)
			return SetFromStatus(B_NAME_TOO_LONG);
		// Refs made by this kit are already normal; others are resolved like any path, but
		// without taking "/boot/home" for the home folder: a ref names a real directory.
		if (!IsNormal(path)) {
			ResolvedEntry entry;
			if (status_t status = BPrivate::resolve_ref(*ref, &entry); status != B_OK)
				return SetFromStatus(status);
			path = entry.FullPath();
		}
		fPath = std::move(path);
		return SetFromStatus(B_OK);
	} catch (const std::bad_alloc&) {
		return SetFromStatus(B_NO_MEMORY);
	}
}

void BPath::Unset()
{
	SetFromStatus(B_NO_INIT);
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	if (path == nullptr || path[0] == '/')
		return B_BAD_VALUE;
	try {
		BPath appended;
		// An empty path adds nothing here, so appending "" to a normal path succeeds and leaves it
		// the same.
		status_t status = appended.SetTo(fPath.c_str(), path, normalize);
		if (status == B_OK)
			*this = appended;
		return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// A set path has at least one slash. For "/a/b" rfind gives 2 and the result points at "b";
	// for "/" it points at the terminating NUL. The pointer is into fPath and lasts until the path
	// changes.
	return fPath.c_str() + fPath.rfind('/') + 1;
}

status_t BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	try {
		size_t slash = fPath.rfind('/');
		BPath result;
		// "/a/b" gives "/a"; "/a" has its slash at 0, where substr would give an empty string, so
		// the root is written out. Building in a local lets parent be this object.
		result.fPath = slash == 0 ? "/" : fPath.substr(0, slash);
		result.fStatus = B_OK;
		*parent = result;
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

bool BPath::operator==(const BPath& other) const
{
	// Two unset paths are equal when they hold the same status. Set paths compare as text, so two
	// routes to one file through different links differ.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus == other.fStatus;
	return fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
	if (fStatus != B_OK || path == nullptr)
		return fStatus != B_OK && path == nullptr;
	return fPath == path;
}
