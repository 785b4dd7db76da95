// How a path or an entry_ref becomes an entry of the file system: an existing directory, named by
// its absolute canonical path, and a leaf name in it that need not exist. Internal to the storage
// kit; get_ref_for_path, BEntry, BPath, BNode and BFile all resolve through here.
#ifndef PATH_RESOLUTION_H
#define PATH_RESOLUTION_H

#include <EntryRef.h>
#include <SupportDefs.h>

#include <string>

namespace BPrivate {

struct ResolvedEntry {
	// Absolute, without "." or ".." components, links or repeated slashes.
	std::string directory;
	// One component; "." only for the root folder, which is its own directory.
	std::string leaf;
	dev_t device = -1;
	ino_t directoryInode = -1;

	std::string FullPath() const;
	// B_OK or B_NO_MEMORY.
	status_t ToRef(entry_ref* ref) const;
};

// Resolves path: "/boot/home" at its start names the home folder, a relative path is taken from
// the working directory, trailing slashes are dropped. The directory must exist; the leaf need
// not. B_BAD_VALUE for NULL, B_ENTRY_NOT_FOUND for "" or a missing directory, B_NOT_A_DIRECTORY
// when a directory component is a file, B_NAME_TOO_LONG for a path of B_PATH_NAME_LENGTH bytes
// or more (as given, or resolved) or a component of B_FILE_NAME_LENGTH bytes or more.
status_t resolve_path(const char* path, ResolvedEntry* entry);

// Resolves a ref: its name must be one component (no '/', not empty), its directory path
// absolute, and that directory must still be the one the ref names when the ref carries a device
// and an inode (B_ENTRY_NOT_FOUND when it was removed or replaced).
status_t resolve_ref(const entry_ref& ref, ResolvedEntry* entry);

// With follow set, a leaf that is a symbolic link is replaced by what the chain of links ends
// at: B_ENTRY_NOT_FOUND when it ends nowhere (a dangling link), B_LINK_LIMIT for a loop.
status_t follow_links(ResolvedEntry* entry);

// B_OK when name can be a leaf: not NULL, not empty, no '/', shorter than B_FILE_NAME_LENGTH.
status_t check_leaf_name(const char* name);

// dir + "/" + leaf without doubling the root's slash; leaf "." is dir itself.
std::string join_path(const std::string& dir, const std::string& leaf);

}  // namespace BPrivate

#endif
