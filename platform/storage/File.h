// BFile: a node opened for reading and writing its content. A directory does not open as a file
// (B_IS_A_DIRECTORY). Reads and writes return the number of bytes moved or a negative status.
#ifndef FILE_H
#define FILE_H

#include <Node.h>

class BFile : public BNode {
public:
	BFile() = default;
	// openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, or'ed with B_CREATE_FILE,
	// B_FAIL_IF_EXISTS, B_ERASE_FILE, B_OPEN_AT_END (StorageDefs.h).
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const char* path, uint32 openMode);
	~BFile() override = default;

	// B_BAD_VALUE for an unknown mode bit, or B_ERASE_FILE without write access;
	// B_ENTRY_NOT_FOUND for a missing file (without B_CREATE_FILE) or a dangling link;
	// B_FILE_EXISTS for an existing one with B_CREATE_FILE | B_FAIL_IF_EXISTS;
	// B_PERMISSION_DENIED. Paths resolve as for BEntry. On failure the file is unset.
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);

	bool IsReadable() const;
	bool IsWritable() const;

	// At the current position, which moves past what was read or written. A read returns fewer
	// bytes than asked only at the end of the file (0 there) or, for a pipe or device, when less
	// was ready.
	ssize_t Read(void* buffer, size_t size);
	ssize_t Write(const void* buffer, size_t size);
	// At the given position; the current position does not move.
	ssize_t ReadAt(off_t position, void* buffer, size_t size);
	ssize_t WriteAt(off_t position, const void* buffer, size_t size);

	// seekMode SEEK_SET, SEEK_CUR or SEEK_END. Returns the new position or a negative status.
	off_t Seek(off_t position, uint32 seekMode);
	off_t Position() const;
	status_t SetSize(off_t size);

private:
	status_t Open(const std::string& path, uint32 openMode);
	ssize_t Transfer(bool write, off_t position, void* buffer, size_t size);

	uint32 fMode = 0;
};

#endif
