#include "FFmpegFileWriter.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate::media {

namespace {

constexpr const char kPartialPrefix[] = ".frameloom-partial.";
constexpr int kIoBufferSize = 1 << 16;

std::atomic<uint32> sPartialCounter{0};

// Removes the hidden files that processes which are gone left in `directory`:
// ".frameloom-partial.<pid>.<n>.<name>".
void RemoveAbandonedPartials(const std::string& directory)
{
	DIR* dir = opendir(directory.c_str());
	if (dir == nullptr)
		return;
	const size_t prefixLength = strlen(kPartialPrefix);
	while (dirent* entry = readdir(dir)) {
		if (strncmp(entry->d_name, kPartialPrefix, prefixLength) != 0)
			continue;
		char* end = nullptr;
		long pid = strtol(entry->d_name + prefixLength, &end, 10);
		if (end == entry->d_name + prefixLength || *end != '.' || pid <= 0 || pid == getpid())
			continue;
		if (kill(pid_t(pid), 0) == 0 || errno != ESRCH)
			continue;
		unlinkat(dirfd(dir), entry->d_name, 0);
	}
	closedir(dir);
}

}  // namespace

FFmpegFileWriter::FFmpegFileWriter(const entry_ref& ref, const FormatEntry& format)
	:
	fFormat(format)
{
	fInitStatus = Open(ref);
	if (fInitStatus != B_OK)
		Discard();
}

FFmpegFileWriter::~FFmpegFileWriter()
{
	if (!fClosed)
		Discard();
}

status_t FFmpegFileWriter::Open(const entry_ref& ref)
{
	const char* directory = ref.directory_path();
	if (directory == nullptr || ref.name == nullptr || ref.name[0] == '\0'
		|| strchr(ref.name, '/') != nullptr || strcmp(ref.name, ".") == 0
		|| strcmp(ref.name, "..") == 0)
		return B_BAD_VALUE;

	struct stat info;
	mode_t replacedMode = 0;
	if (stat(directory, &info) != 0)
		return status_for_errno(errno);
	if (!S_ISDIR(info.st_mode))
		return B_NOT_A_DIRECTORY;

	std::string folder;
	try {
		fTargetPath = directory;
		if (fTargetPath.empty() || fTargetPath.back() != '/')
			fTargetPath += '/';
		folder = fTargetPath;
		fTargetPath += ref.name;
		if (stat(fTargetPath.c_str(), &info) == 0) {
			if (S_ISDIR(info.st_mode))
				return B_IS_A_DIRECTORY;
			// The movie replaces the file whole: a pipe or a device would be swapped for it.
			if (!S_ISREG(info.st_mode))
				return B_NOT_ALLOWED;
			if (access(fTargetPath.c_str(), W_OK) != 0)
				return status_for_errno(errno);
			replacedMode = info.st_mode & 07777;
		} else if (errno != ENOENT) {
			// A name too long, a loop of links: the move into place would fail at the end.
			return status_for_errno(errno);
		}

		RemoveAbandonedPartials(folder);
		// Keep the hidden name within the file system's limit of a name.
		std::string leaf = ref.name;
		if (leaf.size() > NAME_MAX - 64)
			leaf.resize(NAME_MAX - 64);
		fPartialName = kPartialPrefix + std::to_string(getpid()) + "."
			+ std::to_string(sPartialCounter++) + "." + leaf;
		fPartialPath = folder + fPartialName;
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}

	fFolderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (fFolderFd < 0)
		return status_for_errno(errno);
	if (status_t status = OpenPartial(); status != B_OK)
		return status;
	// A movie that replaces a file keeps that file's permissions.
	if (replacedMode != 0)
		fchmod(fFd, replacedMode);

	const AVOutputFormat* muxer = muxer_named(fFormat.muxer);
	if (muxer == nullptr)
		return B_UNSUPPORTED;
	AVFormatContext* context = nullptr;
	if (avformat_alloc_output_context2(&context, muxer, nullptr, nullptr) < 0)
		return B_NO_MEMORY;
	fMuxer.reset(context);
	auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
	if (buffer == nullptr)
		return B_NO_MEMORY;
	context->pb = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, WritePacket,
		Seek);
	if (context->pb == nullptr) {
		av_free(buffer);
		return B_NO_MEMORY;
	}
	context->flags |= AVFMT_FLAG_CUSTOM_IO;
	return B_OK;
}

status_t FFmpegFileWriter::OpenPartial()
{
	fFd = openat(fFolderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
	if (fFd >= 0) {
		// It is named through its entry in /proc; without /proc it could never be.
		char self[64];
		snprintf(self, sizeof(self), "/proc/self/fd/%d", fFd);
		if (access(self, F_OK) == 0) {
			fUnnamed = true;
			return B_OK;
		}
		close(fFd);
	}
	const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
	fFd = openat(fFolderFd, fPartialName.c_str(), flags, 0666);
	if (fFd < 0 && errno == EEXIST) {
		// This process never used this name before: it is the leftover of a killed process
		// that had the same process id.
		unlinkat(fFolderFd, fPartialName.c_str(), 0);
		fFd = openat(fFolderFd, fPartialName.c_str(), flags, 0666);
	}
	if (fFd < 0)
		return status_for_errno(errno);
	fNamed = true;
	return B_OK;
}

status_t FFmpegFileWriter::NamePartial()
{
	char self[64];
	snprintf(self, sizeof(self), "/proc/self/fd/%d", fFd);
	int result = linkat(AT_FDCWD, self, fFolderFd, fPartialName.c_str(), AT_SYMLINK_FOLLOW);
	if (result != 0 && errno == EEXIST) {
		// The leftover of a killed process that had our process id (see OpenPartial()).
		unlinkat(fFolderFd, fPartialName.c_str(), 0);
		result = linkat(AT_FDCWD, self, fFolderFd, fPartialName.c_str(), AT_SYMLINK_FOLLOW);
	}
	if (result != 0)
		return status_for_errno(errno);
	fNamed = true;
	return B_OK;
}

void FFmpegFileWriter::Discard()
{
	// The track goes with the writer; until then it stays, released, for the BMediaTrack that
	// points at it.
	if (fTrack)
		fTrack->Release();
	// Some muxers free what they hold between header and trailer (GIF its last packet) only in
	// their trailer. Nothing more goes to the file, which is removed.
	if (fHeaderWritten && !fTrailerWritten) {
		if (fIoStatus == B_OK)
			fIoStatus = B_CANCELED;
		av_write_trailer(fMuxer.get());
		fTrailerWritten = true;
	}
	fMuxer.reset();
	if (fFd >= 0) {
		close(fFd);
		fFd = -1;
	}
	if (fNamed) {
		unlinkat(fFolderFd, fPartialName.c_str(), 0);
		fNamed = false;
	}
	if (fFolderFd >= 0) {
		close(fFolderFd);
		fFolderFd = -1;
	}
}

TrackWriter* FFmpegFileWriter::CreateTrack(media_format* format, const media_codec_info* codec,
	status_t* why)
{
	if (fInitStatus != B_OK || fTrack || fHeaderWritten || fClosed) {
		// One video track per movie.
		*why = fInitStatus != B_OK ? fInitStatus : B_NOT_ALLOWED;
		return nullptr;
	}
	fTrack = FFmpegTrackWriter::Create(fMuxer.get(), fFormat, format, codec, &fIoStatus, why);
	return fTrack.get();
}

status_t FFmpegFileWriter::CommitHeader()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fHeaderWritten || fClosed)
		return B_NOT_ALLOWED;
	if (!fTrack)
		return B_NO_INIT;
	status_t status = fTrack->Open();
	if (status != B_OK)
		return status;
	int result = avformat_write_header(fMuxer.get(), nullptr);
	if (result < 0)
		return fIoStatus != B_OK ? fIoStatus : status_for_av_error(result);
	fHeaderWritten = true;
	return B_OK;
}

status_t FFmpegFileWriter::CloseFile()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fClosed)
		return B_NOT_ALLOWED;

	// A movie without frames still becomes a whole, empty movie.
	status_t status = fHeaderWritten ? B_OK : CommitHeader();
	if (status == B_OK)
		status = fTrack->Finish();
	if (status == B_OK) {
		int result = av_write_trailer(fMuxer.get());
		fTrailerWritten = true;
		if (result < 0)
			status = status_for_av_error(result);
	}
	if (status == B_OK) {
		avio_flush(fMuxer->pb);
		if (fMuxer->pb->error < 0)
			status = status_for_av_error(fMuxer->pb->error);
	}
	if (fIoStatus != B_OK)
		status = fIoStatus;
	// On disk before it replaces anything, so that a crash cannot leave a truncated movie.
	if (status == B_OK && fsync(fFd) != 0)
		status = status_for_errno(errno);
	if (status == B_OK && fUnnamed)
		status = NamePartial();
	if (close(fFd) != 0 && status == B_OK)
		status = status_for_errno(errno);
	fFd = -1;
	// Into place by the paths as they are now: a folder moved away or made read-only since the
	// movie was begun fails here (and the hidden file is removed from where it is).
	if (status == B_OK && rename(fPartialPath.c_str(), fTargetPath.c_str()) != 0)
		status = status_for_errno(errno);
	if (status == B_OK)
		fNamed = false;
	Discard();
	fClosed = true;
	return status;
}

int FFmpegFileWriter::WritePacket(void* opaque, uint8_t* buffer, int size)
{
	auto* writer = static_cast<FFmpegFileWriter*>(opaque);
	if (writer->fIoStatus != B_OK)
		return AVERROR(EIO);
	int written = 0;
	while (written < size) {
		ssize_t result = write(writer->fFd, buffer + written, size_t(size - written));
		if (result < 0) {
			if (errno == EINTR)
				continue;
			int error = errno;
			// A file-size limit is a full disk to the user.
			writer->fIoStatus = error == EFBIG ? B_DEVICE_FULL : status_for_errno(error);
			return AVERROR(error);
		}
		written += int(result);
	}
	return written;
}

int64_t FFmpegFileWriter::Seek(void* opaque, int64_t offset, int whence)
{
	auto* writer = static_cast<FFmpegFileWriter*>(opaque);
	if (whence == AVSEEK_SIZE) {
		struct stat info;
		if (fstat(writer->fFd, &info) != 0)
			return AVERROR(errno);
		return info.st_size;
	}
	off_t result = lseek(writer->fFd, off_t(offset), whence & ~AVSEEK_FORCE);
	if (result < 0) {
		int error = errno;
		if (writer->fIoStatus == B_OK)
			writer->fIoStatus = status_for_errno(error);
		return AVERROR(error);
	}
	return result;
}

}  // namespace BPrivate::media
