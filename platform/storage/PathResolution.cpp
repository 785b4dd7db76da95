/*
 * Resolves a path or ref to a canonical existing directory plus a leaf. Absolute first gives the
 * text one shape, with the root as an empty string; ResolveAbsolute then splits off the leaf, lets
 * realpath settle the directory and records that directory's device and inode. The leaf itself is
 * left alone, so it may be missing or be a link until follow_links is called. Home folder
 * expansion happens in resolve_path and not in resolve_ref, because a ref holds a real directory.
 */
#include "PathResolution.h"

#include "HomeFolder.h"

#include <StorageDefs.h>

#include <errno.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace BPrivate {

namespace {

// realpath and getcwd, given a null buffer, return memory from malloc, which must go back through
// free and not delete.
struct FreeDeleter {
	void operator()(char* p) const { free(p); }
};

// The canonical form of an existing path, through the kernel's own resolution.
status_t Canonical(const std::string& path, std::string* canonical)
{
	std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
	if (!resolved)
		return status_for_errno(errno);
	*canonical = resolved.get();
	return B_OK;
}

status_t WorkingDirectory(std::string* directory)
{
	std::unique_ptr<char, FreeDeleter> cwd(getcwd(nullptr, 0));
	if (!cwd)
		return status_for_errno(errno);
	*directory = cwd.get();
	return B_OK;
}

// Splits an absolute path without trailing slashes at its last slash.
void Split(const std::string& path, std::string* dir, std::string* leaf)
{
	// "/a/b" splits into "/a" and "b", "/a" into "/" and "a". An empty string has no slash: npos +
	// 1 wraps to 0 and both parts come out empty, which is how ResolveAbsolute recognizes the
	// root.
	size_t slash = path.rfind('/');
	*dir = slash == 0 ? "/" : path.substr(0, slash);
	*leaf = path.substr(slash + 1);
}

bool IsDotOrDotDot(const std::string& leaf)
{
	return leaf == "." || leaf == "..";
}

// Fills entry from an absolute path without trailing slashes.
status_t ResolveAbsolute(std::string path, ResolvedEntry* entry)
{
	std::string dir, leaf;
	Split(path, &dir, &leaf);
	// A dot component cannot stay as a leaf, since the entry would not carry the directory's real
	// name. "/a/b/.." with no links resolves to "/a" and is split again into "/" and "a". Unlike
	// other leaves, such a path must exist in full.
	if (leaf.empty() || IsDotOrDotDot(leaf)) {
		// The root, or a path ending in "." or "..": it names a directory, resolve all of it.
		std::string canonical;
		if (status_t status = Canonical(path.empty() ? "/" : path, &canonical); status != B_OK)
			return status;
		if (canonical == "/") {
			dir = "/";
			leaf = ".";
		} else {
			Split(canonical, &dir, &leaf);
		}
		path = canonical;
	}
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;

	std::string directory;
	// Resolves links in the directory part while a link in the leaf stays a link.
	if (status_t status = Canonical(dir, &directory); status != B_OK)
		return status;
	struct stat info;
	if (stat(directory.c_str(), &info) != 0)
		return status_for_errno(errno);
	// realpath also succeeds on a regular file, so "/dir/file/leaf" gets this far and has to be
	// turned down here.
	if (!S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;
	// Checked again after resolution because a short link can stand for a much longer directory.
	if (join_path(directory, leaf).size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;

	// The entry is written after the last check, so a failure above leaves the caller's entry
	// unchanged.
	entry->directory = std::move(directory);
	entry->leaf = std::move(leaf);
	entry->device = info.st_dev;
	entry->directoryInode = info.st_ino;
	return B_OK;
}

// Makes path absolute and drops trailing slashes.
status_t Absolute(const std::string& path, std::string* absolute)
{
	if (path[0] == '/') {
		*absolute = path;
	} else {
		if (status_t status = WorkingDirectory(absolute); status != B_OK)
			return status;
		// The working directory may be "/" itself, which already ends in a slash.
		if (absolute->back() != '/')
			absolute->push_back('/');
		absolute->append(path);
	}
	// "/a/b//" becomes "/a/b", and "///" shrinks to "/", which is then cleared to the empty form
	// of the root. Repeated slashes inside the path are left to realpath.
	while (absolute->size() > 1 && absolute->back() == '/')
		absolute->pop_back();
	if (*absolute == "/")
		absolute->clear();
	return B_OK;
}

}  // namespace

std::string ResolvedEntry::FullPath() const
{
	return join_path(directory, leaf);
}

status_t ResolvedEntry::ToRef(entry_ref* ref) const
{
	ref->device = device;
	ref->directory = directoryInode;
	// The device and inode are already stored at this point, so after a failure the ref is partly
	// filled.
	if (ref->set_name(leaf.c_str()) != B_OK || ref->set_directory_path(directory.c_str()) != B_OK)
		return B_NO_MEMORY;
	return B_OK;
}

std::string join_path(const std::string& dir, const std::string& leaf)
{
	if (leaf == "." || leaf.empty())
		return dir;
	if (dir == "/")
		return "/" + leaf;
	return dir + "/" + leaf;
}

status_t check_leaf_name(const char* name)
{
	// "." and ".." pass this check; resolve_ref and BPath deal with them afterwards.
	if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr)
		return B_BAD_VALUE;
	if (strlen(name) >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	return B_OK;
}

status_t resolve_path(const char* path, ResolvedEntry* entry)
{
	if (path == nullptr || entry == nullptr)
		return B_BAD_VALUE;
	if (path[0] == '\0')
		return B_ENTRY_NOT_FOUND;
	if (strlen(path) >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	try {
		std::string expanded, absolute;
		if (status_t status = expand_home_prefix(path, &expanded); status != B_OK)
			return status;
		if (status_t status = Absolute(expanded, &absolute); status != B_OK)
			return status;
		return ResolveAbsolute(std::move(absolute), entry);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t resolve_ref(const entry_ref& ref, ResolvedEntry* entry)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (status_t status = check_leaf_name(ref.name); status != B_OK)
		return status;
	const char* directory = ref.directory_path();
	if (directory == nullptr || directory[0] != '/')
		return B_BAD_VALUE;
	try {
		std::string absolute;
		if (status_t status = Absolute(join_path(directory, ref.name), &absolute); status != B_OK)
			return status;
		if (absolute.size() >= B_PATH_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		if (status_t status = ResolveAbsolute(std::move(absolute), entry); status != B_OK)
			return status;
		// A ref that knows its directory's identity must still name that directory.
		bool identified = ref.device != dev_t(-1) && ref.directory != ino_t(-1);
		// For a ref to "." in "/a/b" the entry becomes "b" in "/a", so its device and inode are
		// those of "/a" and cannot be compared with the ref's. Dot names are therefore exempt.
		bool sameDirectory = IsDotOrDotDot(ref.name)
			|| (entry->device == ref.device && entry->directoryInode == ref.directory);
		if (identified && !sameDirectory)
			return B_ENTRY_NOT_FOUND;
		return B_OK;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

status_t follow_links(ResolvedEntry* entry)
{
	try {
		std::string full = entry->FullPath();
		struct stat info;
		// A missing leaf counts as success, as does one that is no link: the entry is unchanged
		// and a caller that needs the file finds out when it opens it.
		if (lstat(full.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
			return B_OK;
		std::string target;
		if (status_t status = Canonical(full, &target); status != B_OK)
			return status;
		if (target.size() >= B_PATH_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		// The target is split afresh, so directory, leaf, device and inode all move to where the
		// link ends.
		return ResolveAbsolute(target == "/" ? std::string() : target, entry);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace BPrivate
