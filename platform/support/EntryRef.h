// entry_ref: names an entry of the file system by its directory and its leaf name; the leaf need
// not exist. It lives in the support kit because messages carry refs (dropped files) and the
// application kit must not depend on the storage kit; the storage kit makes and resolves them
// (get_ref_for_path, BEntry, BPath).
//
// BeOS finds a directory by its device and inode. Linux cannot open a directory by inode, so a
// ref also keeps the directory's absolute path as it was when the ref was made.
#ifndef ENTRY_REF_H
#define ENTRY_REF_H

#include <SupportDefs.h>

#include <sys/types.h>

struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	// B_OK, or B_NO_MEMORY. A NULL name clears it.
	status_t set_name(const char* name);
	// The directory's absolute path; B_BAD_VALUE unless it is NULL or starts with '/'.
	status_t set_directory_path(const char* path);
	const char* directory_path() const { return fDirectoryPath; }

	// Same device, directory and name.
	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fDirectoryPath;
};

#endif
