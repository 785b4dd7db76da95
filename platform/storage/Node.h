// BNode: an open file-system node (a file, a directory, anything but a link itself: links are
// followed) and its attributes.
//
// Attributes are the node's extended attributes in the Linux user namespace: "NAME" is
// "user.NAME" holding exactly the attribute's bytes; its type code is kept in a companion,
// "user.be:type.NAME" (four bytes, most significant first), which is not listed as an attribute;
// names that start with "be:type." are therefore refused (B_BAD_VALUE).
// A value set by another tool without a companion has type B_RAW_TYPE ("BEOS:TYPE":
// B_MIME_STRING_TYPE). Names have at most 242 bytes; values at most what the file system allows
// (ext4: about one block).
//
// "BEOS:TYPE", the node's MIME type, is the stored attribute when there is one. Otherwise, for a
// regular file whose type libmagic can tell from its content, it reads as that type ("image/png",
// "text/plain"), NUL-terminated, of type B_MIME_STRING_TYPE; a file whose type cannot be told
// (empty, or libmagic's generic answers such as application/octet-stream) has no "BEOS:TYPE".
#ifndef NODE_H
#define NODE_H

#include <EntryRef.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include "FileDescriptor.h"

#include <sys/stat.h>

#include <string>
#include <vector>

class BEntry;

class BNode {
public:
	BNode() = default;
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	explicit BNode(const char* path);
	BNode(const BNode&) = delete;
	BNode& operator=(const BNode&) = delete;
	virtual ~BNode() = default;

	// B_OK when open; B_NO_INIT before; the failure of the last SetTo otherwise.
	status_t InitCheck() const { return fStatus; }

	// Opens the node for reading its attributes (and a file's content, for its type). A dangling
	// link gives B_ENTRY_NOT_FOUND, a node that cannot be read B_PERMISSION_DENIED. Paths
	// resolve as for BEntry. On failure the node is unset.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	void Unset();

	status_t GetStat(struct stat* info) const;
	// The size in bytes of the node's content.
	status_t GetSize(off_t* size) const;

	// Copies at most length bytes of the attribute from offset into buffer. The type code is not
	// checked (a "BEOS:TYPE" kept as B_MIME_STRING_TYPE reads as B_STRING_TYPE too). Returns the
	// number of bytes copied (0 at or past the end), or B_ENTRY_NOT_FOUND when there is no such
	// attribute, B_BAD_VALUE for a bad name, a negative offset, or a NULL buffer with a length.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	// Writes length bytes at offset into the attribute, creating it; the attribute then ends
	// after them (offset 0 replaces it) and has the given type. Returns length, or a negative
	// status (B_UNSUPPORTED where the file system keeps no extended attributes).
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	// B_ENTRY_NOT_FOUND when nothing is stored under the name (a "BEOS:TYPE" told from the
	// content is not stored and cannot be removed).
	status_t RemoveAttr(const char* name);
	status_t GetAttrInfo(const char* name, attr_info* info) const;

	// The next attribute's name into buffer (B_ATTR_NAME_LENGTH bytes); B_ENTRY_NOT_FOUND after
	// the last. The names are those present at the first call after SetTo or RewindAttrs.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();

	// Writes the node's data out to its device.
	status_t Sync();

protected:
	// Opens path with the given open(2) flags; BFile's way in.
	status_t OpenPath(const std::string& path, int flags);
	status_t PathForRef(const entry_ref* ref, std::string* path);
	status_t PathForEntry(const BEntry* entry, std::string* path);
	status_t PathForPath(const char* path, std::string* resolved);
	int Descriptor() const { return fDescriptor.Get(); }
	status_t SetStatus(status_t status);

private:
	// The content's MIME type for "BEOS:TYPE" when none is stored.
	status_t ContentType(std::string* type) const;
	status_t ReadTypeAttr(std::vector<char>* value) const;

	BPrivate::FileDescriptor fDescriptor;
	status_t fStatus = B_NO_INIT;
	std::vector<std::string> fAttrNames;
	size_t fNextAttr = 0;
	bool fAttrsListed = false;
};

#endif
