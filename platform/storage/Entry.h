// BEntry: one entry of the file system (a file, a directory, a link), named by its directory and
// its leaf name. The directory must exist; the leaf need not ("abstract" entry: InitCheck() is
// B_OK and Exists() false). get_ref_for_path makes an entry_ref for a path the same way.
//
// Paths: "/boot/home" at the start names the user's home folder; relative paths are taken from
// the working directory; the directory is kept as its absolute canonical path (links in directory
// components resolved). A path has fewer than B_PATH_NAME_LENGTH bytes, a leaf fewer than
// B_FILE_NAME_LENGTH.
#ifndef ENTRY_H
#define ENTRY_H

#include <EntryRef.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <sys/stat.h>

class BPath;

// Fills ref (device, directory inode, directory path, leaf name) for path. The leaf need not
// exist; its directory must. B_BAD_VALUE for a NULL argument, B_ENTRY_NOT_FOUND for "" or a missing
// directory, B_NOT_A_DIRECTORY, B_NAME_TOO_LONG. ref is unchanged on failure.
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry {
public:
	BEntry();
	// With traverse, a leaf that is a symbolic link becomes the entry the chain of links ends at.
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BEntry& other) = default;
	BEntry& operator=(const BEntry& other) = default;
	~BEntry() = default;

	// B_OK once set; B_NO_INIT before; the failure of the last SetTo otherwise.
	status_t InitCheck() const { return fStatus; }
	// Whether something (a file, a directory, a link, even a dangling one) has the entry's name.
	bool Exists() const;

	// As get_ref_for_path. Following a dangling link gives B_ENTRY_NOT_FOUND, a loop
	// B_LINK_LIMIT. On failure the entry is unset and InitCheck() gives the status.
	status_t SetTo(const char* path, bool traverse = false);
	// The ref's directory must still exist and, when the ref carries its device and inode, be
	// the same directory (B_ENTRY_NOT_FOUND otherwise); its name is one component.
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	void Unset();

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// Copies the leaf name into buffer, which holds B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	// The directory that holds the entry; B_ENTRY_NOT_FOUND for the root.
	status_t GetParent(BEntry* parent) const;
	// The entry's own status (a link's, not its target's); B_ENTRY_NOT_FOUND when it does not
	// exist.
	status_t GetStat(struct stat* info) const;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	status_t SetFromStatus(status_t status);
	mode_t EntryMode() const;

	entry_ref fRef;
	status_t fStatus = B_NO_INIT;
};

#endif
