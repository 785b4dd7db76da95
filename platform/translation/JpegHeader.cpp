#include <JpegHeader.h>

#include <Errors.h>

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

constexpr uint16 kTagOrientation = 0x0112;
constexpr uint16 kTypeShort = 3;
constexpr uint16 kTypeLong = 4;
constexpr size_t kEntryBytes = 12;

struct FileCloser {
	void operator()(std::FILE* file) const { std::fclose(file); }
};

// The numbers of a TIFF block in its own byte order.
struct TiffReader {
	const uint8* data;
	size_t length;
	bool bigEndian;

	bool Has(size_t offset, size_t bytes) const
	{
		return offset <= length && bytes <= length - offset;
	}

	uint16 Short(size_t offset) const
	{
		const uint8* p = data + offset;
		return bigEndian ? uint16(p[0] << 8 | p[1]) : uint16(p[1] << 8 | p[0]);
	}

	uint32 Long(size_t offset) const
	{
		const uint8* p = data + offset;
		return bigEndian ? uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3]
						 : uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
	}

	// The orientation in the directory at offset: 0 where it has none. Entries past the end of
	// the block do not count, those before them do, as libexif reads them.
	int32 OrientationIn(size_t offset) const
	{
		if (offset < 8 || !Has(offset, 2))
			return 0;
		const size_t count = Short(offset);
		for (size_t i = 0; i < count; i++) {
			const size_t entry = offset + 2 + i * kEntryBytes;
			if (!Has(entry, kEntryBytes))
				return 0;
			if (Short(entry) != kTagOrientation || Long(entry + 4) != 1)
				continue;
			const uint16 type = Short(entry + 2);
			if (type == kTypeShort)
				return Short(entry + 8);
			if (type == kTypeLong)
				return int32(Long(entry + 8) & 0xffff);
			return 0;
		}
		return 0;
	}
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
	if (tiff == nullptr || length < 8)
		return 0;
	bool bigEndian;
	if (tiff[0] == 'I' && tiff[1] == 'I')
		bigEndian = false;
	else if (tiff[0] == 'M' && tiff[1] == 'M')
		bigEndian = true;
	else
		return 0;
	const TiffReader reader{tiff, length, bigEndian};
	if (reader.Short(2) != 42)
		return 0;
	// Only the first directory's, the picture's own (the second one is its thumbnail's).
	const int32 orientation = reader.OrientationIn(reader.Long(4));
	return orientation >= 1 && orientation <= 8 ? orientation : 0;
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
