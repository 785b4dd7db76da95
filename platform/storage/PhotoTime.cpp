/*
 * Turns a picture file into a time by looking at its first bytes. get_photo_time opens the file
 * and lets EmbeddedTime pick a walker by signature; the walker steps from one segment or chunk
 * header to the next until it meets an EXIF block. get_exif_time then takes up to three texts out
 * of that block and ParseTime makes nanoseconds of them. The walkers share one FileHead, whose
 * buffer grows as they advance, so a pointer from Data() has to be fetched again after Ensure().
 * When no step yields a time, the modification time stands in.
 */
#include <PhotoTime.h>

#include <Errors.h>
#include <TiffData.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using BPrivate::TiffData;

// The tags of the EXIF data that matter here.
constexpr uint16 kExifIfdPointer = 0x8769;
constexpr uint16 kDateTimeOriginal = 0x9003;
constexpr uint16 kOffsetTimeOriginal = 0x9011;
constexpr uint16 kSubSecTimeOriginal = 0x9291;

// How much of a file is read at first, and at most: the EXIF data sits near the start, and a
// JPEG's APP1 segment is at most 64 KiB.
constexpr size_t kFirstRead = 16 * 1024;
constexpr size_t kMostRead = 1024 * 1024;

constexpr int64 kNanoPerSecond = 1000000000;

// The run of decimal digits at text[*at], at most width of them (at least one), as a number.
bool ReadNumber(const std::string& text, size_t* at, size_t width, int* value)
{
	int number = 0;
	size_t digits = 0;
	// The width keeps adjoining digits apart and the number small: callers ask for four digits at
	// most, so the int cannot overflow. With no digit here, *at stays where it was.
	while (*at < text.size() && digits < width && text[*at] >= '0' && text[*at] <= '9') {
		number = number * 10 + (text[*at] - '0');
		(*at)++;
		digits++;
	}
	*value = number;
	return digits > 0;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64 DaysFromCivil(int64 year, int64 month, int64 day)
{
	// Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
	// era 4, year of era 369, day of year 306, day of era 135080; 4 * 146097 + 135080 - 719468 is
	// 0.
	year -= month <= 2 ? 1 : 0;
	const int64 era = (year >= 0 ? year : year - 399) / 400;
	const int64 yearOfEra = year - era * 400;
	const int64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
	const int64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
	return era * 146097 + dayOfEra - 719468;
}

// "YYYY:MM:DD HH:MM:SS", with the offset "+HH:MM" / "-HH:MM" (empty: local time) and the
// fraction's digits, into nanoseconds since the epoch. Cameras write blanks or zeros when they
// do not know the time: such a date is no date.
bool ParseTime(const std::string& date, const std::string& offset, const std::string& fraction,
	int64* nanoseconds)
{
	int field[6] = {};
	const size_t widths[6] = {4, 2, 2, 2, 2, 2};
	size_t at = 0;
	for (int i = 0; i < 6; i++) {
		if (i > 0) {
			// Exactly one character that is not a digit separates two fields, whichever it is.
			if (at >= date.size() || (date[at] >= '0' && date[at] <= '9'))
				return false;
			at++;
		}
		if (!ReadNumber(date, &at, widths[i], &field[i]))
			return false;
	}
	const int year = field[0], month = field[1], day = field[2];
	const int hour = field[3], minute = field[4], second = field[5];
	// A zeroed date fails here on its year, a blank one already in ReadNumber. Second 60 is let
	// through for leap seconds and carries into the next minute.
	if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23
		|| minute > 59 || second > 60)
		return false;

	int64 seconds = 0;
	size_t sign = offset.find_first_of("+-");
	// An offset without a sign, such as one of blanks only, counts as none and leads to local
	// time.
	if (sign != std::string::npos) {
		size_t p = sign + 1;
		int offsetHours = 0, offsetMinutes = 0;
		if (!ReadNumber(offset, &p, 2, &offsetHours))
			return false;
		if (p < offset.size() && offset[p] == ':')
			p++;
		// The result is ignored because the minutes may be missing: "+05" means five hours and 0
		// minutes.
		ReadNumber(offset, &p, 2, &offsetMinutes);
		const int64 offsetSeconds = (int64(offsetHours) * 60 + offsetMinutes) * 60;
		// Local time is ahead of UTC by a positive offset, so the offset is subtracted: 12:00:00
		// with "+05:30" loses 19800 seconds and gives 06:30:00 UTC.
		seconds = (DaysFromCivil(year, month, day) * 24 + hour) * 3600 + int64(minute) * 60
			+ second - (offset[sign] == '-' ? -offsetSeconds : offsetSeconds);
	} else {
		struct tm local = {};
		local.tm_year = year - 1900;
		local.tm_mon = month - 1;
		local.tm_mday = day;
		local.tm_hour = hour;
		local.tm_min = minute;
		local.tm_sec = second;
		// A negative value makes mktime work out whether daylight saving time was in force on that
		// date.
		local.tm_isdst = -1;
		const time_t made = mktime(&local);
		if (made == time_t(-1))
			return false;
		seconds = int64(made);
	}

	int64 nanos = 0;
	int64 scale = kNanoPerSecond / 10;
	// Digits count from the decimal point: "25" gives 200000000 + 50000000 nanoseconds. After nine
	// digits scale is 0, so further ones add nothing. For an empty or blank fraction the search
	// returns npos and the loop does not run.
	for (size_t i = fraction.find_first_not_of(' ');
		i < fraction.size() && fraction[i] >= '0' && fraction[i] <= '9'; i++) {
		nanos += (fraction[i] - '0') * scale;
		scale /= 10;
	}
	*nanoseconds = seconds * kNanoPerSecond + nanos;
	return true;
}

// The first bytes of a file, read as far as asked (up to kMostRead).
class FileHead {
public:
	explicit FileHead(int fd) : fFd(fd) {}

	// Whether the first size bytes are there (fewer when the file is shorter).
	bool Ensure(size_t size)
	{
		if (size > kMostRead)
			size = kMostRead;
		while (fBytes.size() < size && !fEnded) {
			const size_t had = fBytes.size();
			// Reading ahead by at least doubling keeps the many small requests of a walker from
			// each costing a read.
			const size_t want = std::max(size, had == 0 ? kFirstRead : had * 2);
			fBytes.resize(std::min(want, kMostRead));
			const ssize_t got = pread(fFd, fBytes.data() + had, fBytes.size() - had,
				off_t(had));
			if (got < 0 && errno == EINTR) {
				// Drops the room made for the interrupted read, since the vector's size must count
				// only bytes really read.
				fBytes.resize(had);
				continue;
			}
			const size_t read = got > 0 ? size_t(got) : 0;
			fBytes.resize(had + read);
			// End of file and a read error are treated alike: what was read so far is kept and no
			// further read is tried.
			if (read == 0)
				fEnded = true;
		}
		return fBytes.size() >= size;
	}

	const uint8* Data() const { return fBytes.data(); }
	size_t Size() const { return fBytes.size(); }

private:
	// Borrowed: get_photo_time opens and closes it.
	int fFd;
	std::vector<uint8> fBytes;
	bool fEnded = false;
};

bool StartsWith(const uint8* data, size_t size, const char* text, size_t length)
{
	return size >= length && memcmp(data, text, length) == 0;
}

// EXIF data as a PNG or WebP chunk holds it: a TIFF structure, after an "Exif\0\0" header or not.
status_t ExifChunkTime(const uint8* data, size_t size, int64* nanoseconds)
{
	if (StartsWith(data, size, "Exif\0\0", 6))
		return get_exif_time(data + 6, size - 6, nanoseconds);
	return get_exif_time(data, size, nanoseconds);
}

status_t JpegTime(FileHead& head, int64* nanoseconds)
{
	// Skips the two-byte start marker that EmbeddedTime has checked.
	size_t at = 2;
	while (head.Ensure(at + 4)) {
		const uint8* data = head.Data();
		if (data[at] != 0xFF)
			return B_ENTRY_NOT_FOUND;
		const uint8 marker = data[at + 1];
		// A marker may be preceded by extra 0xFF fill bytes; moving by one makes the second 0xFF
		// the prefix of the next try.
		if (marker == 0xFF) {
			at++;
			continue;
		}
		// The picture's data starts, or it ends: no EXIF came before.
		if (marker == 0xDA || marker == 0xD9)
			return B_ENTRY_NOT_FOUND;
		// Restart markers and 0x01 stand alone, with no length after them.
		if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
			at += 2;
			continue;
		}
		// The big-endian length counts its own two bytes but not the marker. With 16, the payload
		// is 14 bytes from at + 4 and the next marker is at + 18.
		const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
		if (length < 2)
			return B_BAD_DATA;
		if (marker == 0xE1) {
			if (!head.Ensure(at + 2 + length))
				return B_BAD_DATA;
			const uint8* payload = head.Data() + at + 4;
			const size_t payloadSize = length - 2;
			// APP1 also carries other data, such as XMP, so a segment without a usable time does
			// not end the search.
			if (StartsWith(payload, payloadSize, "Exif\0\0", 6)
				&& get_exif_time(payload + 6, payloadSize - 6, nanoseconds) == B_OK)
				return B_OK;
		}
		at += 2 + length;
	}
	return B_ENTRY_NOT_FOUND;
}

status_t PngTime(FileHead& head, int64* nanoseconds)
{
	size_t at = 8;
	while (head.Ensure(at + 8)) {
		const uint8* data = head.Data();
		const size_t length = size_t(data[at]) << 24 | size_t(data[at + 1]) << 16
			| size_t(data[at + 2]) << 8 | data[at + 3];
		const uint8* type = data + at + 4;
		if (memcmp(type, "IEND", 4) == 0)
			break;
		if (memcmp(type, "eXIf", 4) == 0) {
			if (!head.Ensure(at + 8 + length))
				return B_BAD_DATA;
			return ExifChunkTime(head.Data() + at + 8, length, nanoseconds);
		}
		// Four bytes each of length, type and trailing checksum surround the data, and the length
		// counts the data alone.
		at += 12 + length;
	}
	return B_ENTRY_NOT_FOUND;
}

status_t WebpTime(FileHead& head, int64* nanoseconds)
{
	size_t at = 12;
	while (head.Ensure(at + 8)) {
		const uint8* data = head.Data();
		const size_t length = size_t(data[at + 4]) | size_t(data[at + 5]) << 8
			| size_t(data[at + 6]) << 16 | size_t(data[at + 7]) << 24;
		if (memcmp(data + at, "EXIF", 4) == 0) {
			if (!head.Ensure(at + 8 + length))
				return B_BAD_DATA;
			return ExifChunkTime(head.Data() + at + 8, length, nanoseconds);
		}
		// RIFF chunks are padded to an even size that the length leaves out: a length of 5 moves
		// on by 14.
		at += 8 + length + (length & 1);
	}
	return B_ENTRY_NOT_FOUND;
}

status_t EmbeddedTime(int fd, int64* nanoseconds)
{
	FileHead head(fd);
	// Twelve bytes cover the longest signature, "RIFF", a size and "WEBP", so the checks below can
	// index them freely.
	if (!head.Ensure(12))
		return B_ENTRY_NOT_FOUND;
	const uint8* data = head.Data();
	const size_t size = head.Size();
	if (data[0] == 0xFF && data[1] == 0xD8)
		return JpegTime(head, nanoseconds);
	if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8))
		return PngTime(head, nanoseconds);
	if (StartsWith(data, size, "RIFF", 4) && memcmp(data + 8, "WEBP", 4) == 0)
		return WebpTime(head, nanoseconds);
	if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) {
		// A TIFF's offsets may point anywhere in the file, so as much as allowed is loaded. The
		// result is ignored because a shorter file is normal.
		head.Ensure(kMostRead);
		return get_exif_time(head.Data(), head.Size(), nanoseconds);
	}
	return B_ENTRY_NOT_FOUND;
}

}  // namespace

status_t get_exif_time(const uint8* data, size_t size, int64* nanoseconds)
{
	if (data == nullptr || nanoseconds == nullptr)
		return B_BAD_VALUE;
	TiffData tiff(data, size);
	uint32 ifd0 = 0;
	uint32 exif = 0;
	// Byte 4 of a TIFF header holds the offset of the first directory, which in turn points to the
	// EXIF directory.
	if (!tiff.Init() || !tiff.Read32(4, &ifd0))
		return B_BAD_DATA;
	if (!tiff.ReadOffset(ifd0, kExifIfdPointer, &exif))
		return B_ENTRY_NOT_FOUND;
	std::string date, offset, fraction;
	if (!tiff.ReadText(exif, kDateTimeOriginal, &date))
		return B_ENTRY_NOT_FOUND;
	// Both texts are optional; without them the time is local and has no fraction.
	tiff.ReadText(exif, kOffsetTimeOriginal, &offset);
	tiff.ReadText(exif, kSubSecTimeOriginal, &fraction);
	return ParseTime(date, offset, fraction, nanoseconds) ? B_OK : B_ENTRY_NOT_FOUND;
}

status_t get_photo_time(const char* path, int64* nanoseconds, photo_time_source* source)
{
	if (path == nullptr || nanoseconds == nullptr)
		return B_BAD_VALUE;
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	struct stat info;
	// A file that cannot be opened may still be reached by stat(), which is enough for its
	// modification time.
	if (fd < 0 ? stat(path, &info) != 0 : fstat(fd, &info) != 0) {
		// Taken before close(), which may change errno.
		const status_t error = status_for_errno(errno);
		if (fd >= 0)
			close(fd);
		return error;
	}
	// Any failure in the embedded data, damage included, falls through to the modification time.
	if (fd >= 0 && S_ISREG(info.st_mode) && EmbeddedTime(fd, nanoseconds) == B_OK) {
		close(fd);
		if (source != nullptr)
			*source = B_PHOTO_TIME_TAKEN;
		return B_OK;
	}
	if (fd >= 0)
		close(fd);
	*nanoseconds = int64(info.st_mtim.tv_sec) * kNanoPerSecond + info.st_mtim.tv_nsec;
	if (source != nullptr)
		*source = B_PHOTO_TIME_MODIFIED;
	return B_OK;
}
