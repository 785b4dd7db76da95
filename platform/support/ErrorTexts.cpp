// The texts of the platform's status codes, the errno mapping, and the strerror() the program
// links: a status has a readable text, a positive errno value keeps the C library's.
#include <Errors.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <cstdint>

namespace {

struct StatusText {
	int status;
	const char* text;
};

constexpr StatusText kStatusTexts[] = {
	{B_OK, "No error"},
	{B_ERROR, "General error"},

	{B_NO_MEMORY, "Out of memory"},
	{B_IO_ERROR, "Input/output error"},
	{B_PERMISSION_DENIED, "Permission denied"},
	{B_BAD_INDEX, "Index out of range"},
	{B_BAD_TYPE, "Wrong type"},
	{B_BAD_VALUE, "Invalid argument"},
	{B_MISMATCHED_VALUES, "Mismatched values"},
	{B_NAME_NOT_FOUND, "Name not found"},
	{B_NAME_IN_USE, "Name in use"},
	{B_TIMED_OUT, "Operation timed out"},
	{B_INTERRUPTED, "Interrupted"},
	{B_WOULD_BLOCK, "Operation would block"},
	{B_CANCELED, "Operation canceled"},
	{B_NO_INIT, "Not initialized"},
	{B_BUSY, "Device or resource busy"},
	{B_NOT_ALLOWED, "Operation not allowed"},
	{B_BAD_DATA, "Bad data"},
	{B_DONT_DO_THAT, "Not allowed in this state"},

	{B_BAD_SEM_ID, "Bad semaphore ID"},
	{B_NO_MORE_SEMS, "No more semaphores"},
	{B_BAD_THREAD_ID, "Bad thread ID"},
	{B_NO_MORE_THREADS, "No more threads"},
	{B_BAD_THREAD_STATE, "Thread is in the wrong state"},
	{B_BAD_TEAM_ID, "Bad team ID"},
	{B_NO_MORE_TEAMS, "No more teams"},
	{B_BAD_PORT_ID, "Bad port ID"},
	{B_NO_MORE_PORTS, "No more ports"},

	{B_BAD_REPLY, "Bad reply"},
	{B_DUPLICATE_REPLY, "Duplicate reply"},
	{B_MESSAGE_TO_SELF, "Message sent to self"},
	{B_BAD_HANDLER, "Bad handler"},
	{B_ALREADY_RUNNING, "Already running"},
	{B_LAUNCH_FAILED, "Launch failed"},

	{B_STREAM_NOT_FOUND, "Stream not found"},
	{B_SERVER_NOT_FOUND, "Media server not found"},
	{B_RESOURCE_NOT_FOUND, "Resource not found"},
	{B_RESOURCE_UNAVAILABLE, "Resource unavailable"},
	{B_BAD_SUBSCRIBER, "Bad subscriber"},
	{B_SUBSCRIBER_NOT_ENTERED, "Subscriber not entered"},
	{B_BUFFER_NOT_AVAILABLE, "Buffer not available"},
	{B_LAST_BUFFER_ERROR, "Last buffer"},
	{B_MEDIA_SYSTEM_FAILURE, "Media system failure"},
	{B_MEDIA_BAD_NODE, "Bad media node"},
	{B_MEDIA_NODE_BUSY, "Media node busy"},
	{B_MEDIA_BAD_FORMAT, "Bad media format"},
	{B_MEDIA_BAD_BUFFER, "Bad media buffer"},

	{B_NO_TRANSLATOR, "No translator for this data"},
	{B_ILLEGAL_DATA, "Illegal data"},

	{B_FILE_ERROR, "File error"},
	{B_FILE_NOT_FOUND, "File not found"},
	{B_FILE_EXISTS, "File exists"},
	{B_ENTRY_NOT_FOUND, "No such file or directory"},
	{B_NAME_TOO_LONG, "File name too long"},
	{B_NOT_A_DIRECTORY, "Not a directory"},
	{B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
	{B_DEVICE_FULL, "No space left on device"},
	{B_READ_ONLY_DEVICE, "Read-only file system"},
	{B_IS_A_DIRECTORY, "Is a directory"},
	{B_NO_MORE_FDS, "Too many open files"},
	{B_CROSS_DEVICE_LINK, "Cross-device link"},
	{B_LINK_LIMIT, "Too many symbolic links"},
	{B_BUSTED_PIPE, "Broken pipe"},
	{B_UNSUPPORTED, "Operation not supported"},
	{B_PARTITION_TOO_SMALL, "Partition too small"},
};

// errno values that BeOS gives a kit code of its own; every other errno becomes
// B_POSIX_ERROR_BASE + errno.
struct ErrnoStatus {
	int errnoValue;
	int status;
};

constexpr ErrnoStatus kErrnoStatuses[] = {
	{ENOMEM, B_NO_MEMORY},
	{EIO, B_IO_ERROR},
	{EACCES, B_PERMISSION_DENIED},
	{EPERM, B_NOT_ALLOWED},
	{EINVAL, B_BAD_VALUE},
	{ETIMEDOUT, B_TIMED_OUT},
	{EINTR, B_INTERRUPTED},
	{EAGAIN, B_WOULD_BLOCK},
	{ECANCELED, B_CANCELED},
	{EBUSY, B_BUSY},
	{EBADF, B_FILE_ERROR},
	{EEXIST, B_FILE_EXISTS},
	{ENOENT, B_ENTRY_NOT_FOUND},
	{ENAMETOOLONG, B_NAME_TOO_LONG},
	{ENOTDIR, B_NOT_A_DIRECTORY},
	{ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
	{ENOSPC, B_DEVICE_FULL},
	{EROFS, B_READ_ONLY_DEVICE},
	{EISDIR, B_IS_A_DIRECTORY},
	{EMFILE, B_NO_MORE_FDS},
	{EXDEV, B_CROSS_DEVICE_LINK},
	{ELOOP, B_LINK_LIMIT},
	{EPIPE, B_BUSTED_PIPE},
	{EOPNOTSUPP, B_UNSUPPORTED},
};

// Room for the errno range the C library knows; larger values are not errno values.
constexpr int kMaxErrno = 4096;

const char* KnownStatusText(int status)
{
	for (const StatusText& entry : kStatusTexts) {
		if (entry.status == status)
			return entry.text;
	}
	return nullptr;
}

// The C library's own text for an errno value, in a buffer of the calling thread.
const char* LibcText(int errnoValue)
{
	thread_local std::array<char, 256> buffer;
	// The GNU strerror_r may return a static string instead of filling the buffer.
	return strerror_r(errnoValue, buffer.data(), buffer.size());
}

}  // namespace

// Referenced from every program's link line (see CMakeLists.txt), so that this object and its
// strerror() are linked even when a sanitizer runtime that also defines strerror comes first.
extern "C" {
extern const int be_status_texts_anchor;
const int be_status_texts_anchor = 1;
}

extern "C" int status_for_errno(int errnoValue)
{
	if (errnoValue == 0)
		return B_OK;
	for (const ErrnoStatus& entry : kErrnoStatuses) {
		if (entry.errnoValue == errnoValue)
			return entry.status;
	}
	if (errnoValue > 0 && errnoValue < kMaxErrno)
		return B_POSIX_ERROR_BASE + errnoValue;
	return B_ERROR;
}

extern "C" int errno_for_status(int status)
{
	for (const ErrnoStatus& entry : kErrnoStatuses) {
		if (entry.status == status)
			return entry.errnoValue;
	}
	// In 64 bits: the base is INT_MIN, and status - base would overflow 32.
	const int64_t offset = int64_t(status) - int64_t(B_POSIX_ERROR_BASE);
	if (offset > 0 && offset < kMaxErrno)
		return int(offset);
	return 0;
}

// The program's strerror(): a status code reads as its text, a plain errno value as the C
// library says it, anything else as its hexadecimal value.
extern "C" char* strerror(int value) noexcept
{
	if (const char* text = KnownStatusText(value))
		return const_cast<char*>(text);
	if (value > 0)
		return const_cast<char*>(LibcText(value));
	if (int errnoValue = errno_for_status(value))
		return const_cast<char*>(LibcText(errnoValue));

	thread_local std::array<char, 48> unknown;
	snprintf(unknown.data(), unknown.size(), "Unknown error 0x%x", unsigned(value));
	return unknown.data();
}
