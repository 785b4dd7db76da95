// BPath: an absolute path held as a string. "/boot/home" at its start names the user's home
// folder. A path is normalized (made absolute, ".", ".." and repeated or trailing slashes
// removed, links in its directory components resolved) when asked, and always when it is
// relative or holds such components; normalizing needs the directory to exist, the leaf need
// not. Without normalizing, nothing is checked on disk.
#ifndef PATH_H
#define PATH_H

#include <EntryRef.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <string>

class BPath {
public:
	BPath() = default;
	explicit BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	explicit BPath(const entry_ref* ref);
	BPath(const BPath& other) = default;
	BPath& operator=(const BPath& other) = default;
	~BPath() = default;

	// B_OK once set; B_NO_INIT before; the failure of the last SetTo otherwise.
	status_t InitCheck() const { return fStatus; }

	// path, with leaf appended when it is not NULL; leaf must be relative (B_BAD_VALUE).
	// B_NAME_TOO_LONG for a result of B_PATH_NAME_LENGTH bytes or more, or a component of
	// B_FILE_NAME_LENGTH or more. On failure the path is unset.
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	// The ref's directory path joined with its name; no disk access. B_BAD_VALUE for a ref
	// without a directory path or whose name is not one component.
	status_t SetTo(const entry_ref* ref);
	void Unset();

	// Appends a relative path.
	status_t Append(const char* path, bool normalize = false);

	// NULL unless InitCheck() is B_OK.
	const char* Path() const;
	// The last component ("" for "/"); NULL unless InitCheck() is B_OK.
	const char* Leaf() const;
	// The path without its last component; B_ENTRY_NOT_FOUND for "/".
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }

private:
	status_t SetFromStatus(status_t status);

	std::string fPath;
	status_t fStatus = B_NO_INIT;
};

#endif
