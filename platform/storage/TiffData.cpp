/*
 * Looks up tagged values in TIFF directories held in memory the object neither copies nor frees.
 * Init() has to succeed first, since it settles the byte order that later reads use. The value
 * readers get a 12-byte entry from FindEntry(), check its type, and leave the output untouched on
 * failure.
 */
#include <TiffData.h>

#include <cstring>

namespace BPrivate {

bool TiffData::Init()
{
	if (fSize < 8)
		return false;
	if (fData[0] == 'I' && fData[1] == 'I')
		fLittle = true;
	else if (fData[0] == 'M' && fData[1] == 'M')
		fLittle = false;
	else
		return false;
	// Read in the order just set: 2A 00 after "II" and 00 2A after "MM" both give 42.
	uint16 magic = 0;
	return Read16(2, &magic) && magic == 42;
}

bool TiffData::Read16(size_t at, uint16* value) const
{
	// Testing at first keeps the unsigned subtraction from wrapping; at + 2 could overflow for a
	// huge offset.
	if (at > fSize || fSize - at < 2)
		return false;
	const uint8* p = fData + at;
	*value = fLittle ? uint16(p[0] | p[1] << 8) : uint16(p[0] << 8 | p[1]);
	return true;
}

bool TiffData::Read32(size_t at, uint32* value) const
{
	if (at > fSize || fSize - at < 4)
		return false;
	const uint8* p = fData + at;
	*value = fLittle ? uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24
		: uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
	return true;
}

bool TiffData::FindEntry(uint32 ifd, uint16 tag, size_t* entry) const
{
	uint16 count = 0;
	if (!Read16(ifd, &count))
		return false;
	for (uint16 i = 0; i < count; i++) {
		// Entries follow the two-byte count: with ifd 8, entry 1 starts at 8 + 2 + 12 = 22.
		const size_t at = size_t(ifd) + 2 + size_t(i) * 12;
		uint16 entryTag = 0;
		if (at > fSize || fSize - at < 12 || !Read16(at, &entryTag))
			return false;
		if (entryTag == tag) {
			*entry = at;
			return true;
		}
	}
	return false;
}

bool TiffData::ReadText(uint32 ifd, uint16 tag, std::string* text) const
{
	size_t entry = 0;
	uint16 type = 0;
	uint32 count = 0;
	if (!FindEntry(ifd, tag, &entry) || !Read16(entry + 2, &type) || type != kAsciiType
		|| !Read32(entry + 4, &count))
		return false;
	size_t at = entry + 8;
	// Up to four bytes sit in the entry itself; for more, the field holds their offset.
	if (count > 4) {
		uint32 offset = 0;
		if (!Read32(entry + 8, &offset))
			return false;
		at = offset;
	}
	if (at > fSize || fSize - at < count)
		return false;
	const char* start = reinterpret_cast<const char*>(fData + at);
	// Text without a NUL ends at count; a count of 0 gives an empty text and true.
	text->assign(start, strnlen(start, count));
	return true;
}

bool TiffData::ReadOffset(uint32 ifd, uint16 tag, uint32* offset) const
{
	size_t entry = 0;
	uint16 type = 0;
	return FindEntry(ifd, tag, &entry) && Read16(entry + 2, &type)
		&& (type == kLongType || type == kIfdType) && Read32(entry + 8, offset);
}

bool TiffData::ReadNumber(uint32 ifd, uint16 tag, uint32* value) const
{
	size_t entry = 0;
	uint16 type = 0;
	uint32 count = 0;
	if (!FindEntry(ifd, tag, &entry) || !Read16(entry + 2, &type) || !Read32(entry + 4, &count)
		|| count != 1)
		return false;
	// A SHORT fills the field's first two bytes: big-endian 00 05 00 00 read as 32 bits would give
	// 327680, not 5.
	if (type == kShortType) {
		uint16 number = 0;
		if (!Read16(entry + 8, &number))
			return false;
		*value = number;
		return true;
	}
	return type == kLongType && Read32(entry + 8, value);
}

}  // namespace BPrivate
