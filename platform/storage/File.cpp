/*
 * Opens a node for its content and moves bytes to and from it. Each SetTo resolves its argument to
 * a path and hands it to Open, which translates the mode into open(2) flags and refuses
 * directories. The four read and write calls then share one loop, Transfer, which checks the
 * status and the access mode first. The descriptor and status belong to BNode; this class adds the
 * mode, which counts only while InitCheck() is B_OK.
 */
#include <File.h>

#include <Entry.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// A bit outside this mask makes the whole mode invalid; it is not ignored.
constexpr uint32 kKnownModeBits
	= B_ACCESS_MODE_MASK | B_FAIL_IF_EXISTS | B_CREATE_FILE | B_ERASE_FILE | B_OPEN_AT_END;

// The open(2) flags for a mode; false for a mode that has no meaning.
bool OpenFlags(uint32 mode, int* flags)
{
	if ((mode & ~kKnownModeBits) != 0)
		return false;
	// The access mode is a value within the mask, not a set of separate bits, so it is compared
	// whole.
	switch (mode & B_ACCESS_MODE_MASK) {
		case B_READ_ONLY:
			*flags = O_RDONLY;
			break;
		case B_WRITE_ONLY:
			*flags = O_WRONLY;
			break;
		case B_READ_WRITE:
			*flags = O_RDWR;
			break;
		default:
			return false;
	}
	// Linux truncates even a file opened only for reading; that is never what was meant.
	if ((mode & B_ERASE_FILE) != 0 && (mode & B_ACCESS_MODE_MASK) == B_READ_ONLY)
		return false;
	if ((mode & B_CREATE_FILE) != 0)
		*flags |= O_CREAT;
	// B_FAIL_IF_EXISTS without B_CREATE_FILE is accepted and has no effect, since O_EXCL has a
	// meaning here only together with O_CREAT. B_READ_WRITE | B_FAIL_IF_EXISTS thus opens an
	// existing file as usual.
	if ((mode & B_FAIL_IF_EXISTS) != 0 && (mode & B_CREATE_FILE) != 0)
		*flags |= O_EXCL;
	if ((mode & B_ERASE_FILE) != 0)
		*flags |= O_TRUNC;
	if ((mode & B_OPEN_AT_END) != 0)
		*flags |= O_APPEND;
	return true;
}

}  // namespace

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
	SetTo(entry, openMode);
}

BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}

// Every failure leaves the file unset, because SetStatus closes the descriptor for any status but
// B_OK. OpenPath has already recorded its own failure, so that one is returned as it is.
status_t BFile::Open(const std::string& path, uint32 openMode)
{
	int flags = 0;
	if (!OpenFlags(openMode, &flags))
		return SetStatus(B_BAD_VALUE);
	if (status_t status = OpenPath(path, flags); status != B_OK)
		return status;
	struct stat info;
	if (fstat(Descriptor(), &info) != 0)
		return SetStatus(status_for_errno(errno));
	// open(2) accepts a directory for reading, so the refusal has to come after the open.
	if (S_ISDIR(info.st_mode))
		return SetStatus(B_IS_A_DIRECTORY);
	// Set only on success. After a failure the old mode stays, but IsReadable and IsWritable look
	// at InitCheck() too.
	fMode = openMode;
	return B_OK;
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	std::string path;
	if (status_t status = PathForRef(ref, &path); status != B_OK)
		return SetStatus(status);
	return Open(path, openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	std::string path;
	if (status_t status = PathForEntry(entry, &path); status != B_OK)
		return SetStatus(status);
	return Open(path, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	std::string resolved;
	if (status_t status = PathForPath(path, &resolved); status != B_OK)
		return SetStatus(status);
	return Open(resolved, openMode);
}

bool BFile::IsReadable() const
{
	uint32 access = fMode & B_ACCESS_MODE_MASK;
	return InitCheck() == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
	uint32 access = fMode & B_ACCESS_MODE_MASK;
	return InitCheck() == B_OK && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

// position < 0 means the current position.
ssize_t BFile::Transfer(bool write, off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	// Checked against the mode so that the caller gets B_NOT_ALLOWED, not the error the system
	// call would give.
	if (write ? !IsWritable() : !IsReadable())
		return B_NOT_ALLOWED;
	// The count moved must fit the signed return value.
	size = std::min(size, size_t(SSIZE_MAX));

	struct stat info;
	// If fstat fails the file is treated as not regular, so one successful transfer ends the loop.
	bool regular = fstat(Descriptor(), &info) == 0 && S_ISREG(info.st_mode);
	char* bytes = static_cast<char*>(buffer);
	size_t done = 0;
	// A regular file may move fewer bytes than asked in one call. Asked for 100 and given 60, the
	// loop goes on with 40 more at bytes + 60.
	while (done < size) {
		ssize_t moved;
		if (position < 0) {
			moved = write ? ::write(Descriptor(), bytes + done, size - done)
				: ::read(Descriptor(), bytes + done, size - done);
		} else {
			// pread and pwrite do not advance the position, so what is already done is added:
			// position 500 with 60 bytes done continues at 560.
			off_t at = position + off_t(done);
			moved = write ? pwrite(Descriptor(), bytes + done, size - done, at)
				: pread(Descriptor(), bytes + done, size - done, at);
		}
		if (moved < 0 && errno == EINTR)
			continue;
		// Bytes already moved are reported in place of the error; the error is returned only when
		// nothing was moved.
		if (moved < 0)
			return done > 0 ? ssize_t(done) : ssize_t(status_for_errno(errno));
		if (moved == 0)
			break;
		done += size_t(moved);
		// A pipe or a device gives what it has; only a regular file is read to the end asked.
		if (!regular)
			break;
	}
	return ssize_t(done);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	return Transfer(false, -1, buffer, size);
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	return Transfer(true, -1, const_cast<void*>(buffer), size);
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	// Transfer takes a negative position for the current one, so it must be refused here; WriteAt
	// does the same.
	if (position < 0)
		return B_BAD_VALUE;
	return Transfer(false, position, buffer, size);
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	return Transfer(true, position, const_cast<void*>(buffer), size);
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(Descriptor(), position, int(seekMode));
	return result < 0 ? off_t(status_for_errno(errno)) : result;
}

off_t BFile::Position() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	off_t result = lseek(Descriptor(), 0, SEEK_CUR);
	return result < 0 ? off_t(status_for_errno(errno)) : result;
}

status_t BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (size < 0)
		return B_BAD_VALUE;
	if (!IsWritable())
		return B_NOT_ALLOWED;
	// ftruncate cuts the file or extends it with zero bytes, and leaves the current position where
	// it was, even past a new, smaller end.
	if (ftruncate(Descriptor(), size) != 0)
		return status_for_errno(errno);
	return B_OK;
}
