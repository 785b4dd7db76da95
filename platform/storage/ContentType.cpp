#include "ContentType.h"

#include "FileDescriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

namespace BPrivate {

namespace {

// Enough of the start of a file for every picture format's signature and for telling text from
// binary data. libmagic would take up to 7 MiB; a smaller head keeps the look-up of a large
// picture cheap, and a text file is judged by its first MiB.
constexpr size_t kSniffBytes = 1 << 20;

// Answers that say "some data" rather than a type.
constexpr std::string_view kGenericTypes[] = {
	"application/octet-stream",
	"application/x-empty",
};

bool IsGeneric(std::string_view type)
{
	if (type.empty() || type.starts_with("inode/"))
		return true;
	return std::find(std::begin(kGenericTypes), std::end(kGenericTypes), type)
		!= std::end(kGenericTypes);
}

// One libmagic handle for the process. libmagic is not safe for concurrent use of one handle, so
// every use holds fLock; the database is loaded on first use and the handle closed at exit.
class Sniffer {
public:
	~Sniffer()
	{
		if (fCookie != nullptr)
			magic_close(fCookie);
	}

	status_t TypeOf(const void* data, size_t length, std::string* type)
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (!fLoaded) {
			fLoaded = true;
			fCookie = magic_open(MAGIC_MIME_TYPE);
			if (fCookie != nullptr && magic_load(fCookie, nullptr) != 0) {
				magic_close(fCookie);
				fCookie = nullptr;
			}
		}
		if (fCookie == nullptr)
			return B_ENTRY_NOT_FOUND;
		const char* answer = magic_buffer(fCookie, data, length);
		if (answer == nullptr || IsGeneric(answer))
			return B_ENTRY_NOT_FOUND;
		*type = answer;
		return B_OK;
	}

private:
	std::mutex fLock;
	magic_t fCookie = nullptr;
	bool fLoaded = false;
};

Sniffer& TheSniffer()
{
	static Sniffer sniffer;
	return sniffer;
}

}  // namespace

status_t content_type_of(int fd, std::string* type)
{
	if (type == nullptr)
		return B_BAD_VALUE;
	struct stat info;
	if (fstat(fd, &info) != 0)
		return status_for_errno(errno);
	if (!S_ISREG(info.st_mode) || info.st_size == 0)
		return B_ENTRY_NOT_FOUND;
	// A file open only for writing still has a type: read it through a descriptor of its own.
	FileDescriptor reader;
	int accessMode = fcntl(fd, F_GETFL);
	if (accessMode >= 0 && (accessMode & O_ACCMODE) == O_WRONLY) {
		char self[64];
		snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
		reader.Reset(open(self, O_RDONLY | O_CLOEXEC | O_NOCTTY));
		if (!reader.IsValid())
			return status_for_errno(errno);
		fd = reader.Get();
	}
	try {
		std::vector<char> head(std::min<size_t>(size_t(info.st_size), kSniffBytes));
		size_t filled = 0;
		while (filled < head.size()) {
			ssize_t got = pread(fd, head.data() + filled, head.size() - filled, off_t(filled));
			if (got < 0 && errno == EINTR)
				continue;
			if (got < 0)
				return status_for_errno(errno);
			if (got == 0)
				break;
			filled += size_t(got);
		}
		if (filled == 0)
			return B_ENTRY_NOT_FOUND;
		return TheSniffer().TypeOf(head.data(), filled, type);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
}

}  // namespace BPrivate
