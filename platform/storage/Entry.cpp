/*
 * Turns a path or a ref into an entry, which is held as a directory plus a leaf name, and answers
 * questions about it. Both SetTo forms run through ResolveToRef and store the outcome with
 * SetFromStatus, so the ref and the status change together. The getters check that status before
 * they use the ref. No file is held open: the stat queries rebuild the path and ask the file
 * system again at each call, so their answers can change while the entry stays the same.
 */
#include <Entry.h>

#include <Path.h>

#include "PathResolution.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

using BPrivate::ResolvedEntry;

namespace {

// The ref of what resolve() names, after following links when asked: the one way a path and a
// ref become an entry.
template<typename Resolve>
status_t ResolveToRef(Resolve resolve, bool traverse, entry_ref* ref)
{
	try {
		ResolvedEntry entry;
		status_t status = resolve(&entry);
		// Links are followed before the ref is made, so a traversed entry carries the directory
		// and leaf of the link's target.
		if (status == B_OK && traverse)
			status = BPrivate::follow_links(&entry);
		if (status == B_OK)
			status = entry.ToRef(ref);
		return status;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == nullptr || ref == nullptr)
		return B_BAD_VALUE;
	try {
		ResolvedEntry entry;
		if (status_t status = BPrivate::resolve_path(path, &entry); status != B_OK)
			return status;
		// A local result keeps the caller's ref untouched when ToRef fails.
		entry_ref result;
		if (status_t status = entry.ToRef(&result); status != B_OK)
			return status;
		*ref = result;
		return ref->name != nullptr ? B_OK : B_NO_MEMORY;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
{
	SetTo(ref, traverse);
}

// Drops the old ref on failure, so an entry that fails to be set again does not go on naming its
// former file. This also clears whatever ResolveToRef had put into fRef.
status_t BEntry::SetFromStatus(status_t status)
{
	if (status != B_OK)
		fRef = entry_ref();
	fStatus = status;
	return status;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	if (path == nullptr)
		return SetFromStatus(B_BAD_VALUE);
	return SetFromStatus(ResolveToRef(
		[path](ResolvedEntry* entry) { return BPrivate::resolve_path(path, entry); }, traverse,
		&fRef));
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	if (ref == nullptr)
		return SetFromStatus(B_BAD_VALUE);
	return SetFromStatus(ResolveToRef(
		[ref](ResolvedEntry* entry) { return BPrivate::resolve_ref(*ref, entry); }, traverse,
		&fRef));
}

void BEntry::Unset()
{
	SetFromStatus(B_NO_INIT);
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	*ref = fRef;
	// The assignment gives no status of its own, so a null name after it is reported as lack of
	// memory.
	return ref->name != nullptr ? B_OK : B_NO_MEMORY;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return path->SetTo(&fRef);
}

status_t BEntry::GetName(char* buffer) const
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Leaf names are checked to fit when the entry is set.
	snprintf(buffer, B_FILE_NAME_LENGTH, "%s", fRef.name);
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// A leaf name of "." has no holding directory to report; parent is left as it was.
	if (strcmp(fRef.name, ".") == 0)
		return B_ENTRY_NOT_FOUND;
	return parent->SetTo(fRef.directory_path());
}

status_t BEntry::GetStat(struct stat* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	try {
		std::string path = BPrivate::join_path(fRef.directory_path(), fRef.name);
		// lstat looks at a link itself, so a dangling link still exists.
		if (lstat(path.c_str(), info) != 0)
			return status_for_errno(errno);
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

mode_t BEntry::EntryMode() const
{
	struct stat info;
	// Zero has no file type bits, so IsFile, IsDirectory and IsSymLink are all false when the stat
	// fails.
	return GetStat(&info) == B_OK ? info.st_mode : 0;
}

bool BEntry::Exists() const
{
	struct stat info;
	// Any failure of GetStat counts as absence, a refused permission included.
	return GetStat(&info) == B_OK;
}

bool BEntry::IsFile() const
{
	return S_ISREG(EntryMode());
}

bool BEntry::IsDirectory() const
{
	return S_ISDIR(EntryMode());
}

bool BEntry::IsSymLink() const
{
	return S_ISLNK(EntryMode());
}

bool BEntry::operator==(const BEntry& other) const
{
	// Unset entries are equal when they failed alike: two with B_NO_INIT match, B_NO_INIT and
	// B_ENTRY_NOT_FOUND do not.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus == other.fStatus;
	return fRef == other.fRef;
}
