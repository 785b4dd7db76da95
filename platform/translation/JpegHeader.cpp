#include <JpegHeader.h>

#include <Errors.h>
#include <TiffData.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

constexpr uint16 kOrientationTag = 0x0112;

struct FileCloser {
	void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsFrameHeader(int marker)
{
	// SOF0 to SOF15, but for DHT, JPG and DAC, which share the range.
	return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
		&& marker != 0xcc;
}

bool StartsWith(const std::vector<uint8>& data, const char* prefix, size_t length)
{
	return data.size() >= length && std::memcmp(data.data(), prefix, length) == 0;
}

}  // namespace

int32 JpegHeader::OrientationOf(const uint8* tiff, size_t length)
{
	if (tiff == nullptr)
		return 0;
	TiffData data(tiff, length);
	uint32 first = 0, orientation = 0;
	// Only the first directory's, the picture's own (the second one is its thumbnail's).
	if (!data.Init() || !data.FirstDirectory(&first) || first < 8
		|| !data.ReadNumber(first, kOrientationTag, &orientation))
		return 0;
	return orientation >= 1 && orientation <= 8 ? int32(orientation) : 0;
}

status_t JpegHeader::Read(const char* path)
{
	*this = JpegHeader();
	// Never waiting: a pipe or a device where a picture was is not a JPEG, and is not read.
	const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fd < 0)
		return status_for_errno(errno);
	struct stat status;
	if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
		close(fd);
		return B_ILLEGAL_DATA;
	}
	std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "rb"));
	if (!file) {
		close(fd);
		return B_NO_MEMORY;
	}
	std::FILE* in = file.get();
	if (std::fgetc(in) != 0xff || std::fgetc(in) != 0xd8)
		return B_ILLEGAL_DATA;
	bool sawExif = false;
	bool sawFrame = false;
	std::vector<uint8> segment;
	for (;;) {
		int c = std::fgetc(in);
		if (c != 0xff)
			return B_ILLEGAL_DATA;
		// Any number of fill bytes may come before a marker.
		do
			c = std::fgetc(in);
		while (c == 0xff);
		if (c == EOF || c == 0xd9)
			return B_ILLEGAL_DATA;
		const int marker = c;
		// Markers without a segment: TEM and the restart markers.
		if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
			continue;
		const int high = std::fgetc(in), low = std::fgetc(in);
		if (high == EOF || low == EOF)
			return B_ILLEGAL_DATA;
		const size_t length = size_t(high) << 8 | size_t(low);
		if (length < 2)
			return B_ILLEGAL_DATA;
		if (marker == 0xda)
			return sawFrame ? B_OK : B_ILLEGAL_DATA;
		const bool exif = marker == 0xe1 && !sawExif;
		const bool wanted = (IsFrameHeader(marker) && !sawFrame) || exif || marker == 0xe2;
		if (!wanted) {
			if (std::fseek(in, long(length - 2), SEEK_CUR) != 0)
				return B_ILLEGAL_DATA;
			continue;
		}
		segment.resize(length - 2);
		if (std::fread(segment.data(), 1, segment.size(), in) != segment.size())
			return B_ILLEGAL_DATA;
		if (IsFrameHeader(marker)) {
			// Precision, height, width, components; then each component's identifier,
			// sampling factors and quantisation table.
			if (segment.size() < 6 || segment.size() < 6 + size_t(segment[5]) * 3)
				return B_ILLEGAL_DATA;
			height = int32(segment[1]) << 8 | segment[2];
			width = int32(segment[3]) << 8 | segment[4];
			progressive = (marker & 0x03) == 0x02;
			components = std::min<int32>(segment[5], kMostComponents);
			for (int32 c = 0; c < components; c++) {
				horizontal[c] = segment[6 + 3 * c + 1] >> 4;
				vertical[c] = segment[6 + 3 * c + 1] & 0x0f;
			}
			sawFrame = true;
		} else if (exif) {
			static const char kExif[] = "Exif\0";
			if (StartsWith(segment, kExif, 6)) {
				sawExif = true;
				orientation = OrientationOf(segment.data() + 6, segment.size() - 6);
			}
		} else if (StartsWith(segment, "ICC_PROFILE", 12)) {
			colourProfile = true;
		}
	}
}

}  // namespace BPrivate
