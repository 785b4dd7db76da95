// TiffData: the directories of a TIFF structure (a TIFF file's start, or the EXIF data of a
// photo after its "Exif\0\0" header), read in its own byte order. Every read is checked against
// the structure's bounds: a directory or a value outside them is not there.
#ifndef TIFF_DATA_H
#define TIFF_DATA_H

#include <SupportDefs.h>

#include <cstddef>
#include <string>

namespace BPrivate {

class TiffData {
public:
	static constexpr uint16 kAsciiType = 2;
	static constexpr uint16 kShortType = 3;
	static constexpr uint16 kLongType = 4;
	static constexpr uint16 kIfdType = 13;

	TiffData(const uint8* data, size_t size) : fData(data), fSize(size) {}

	// Reads the header: its byte order and 42. False when it is not a TIFF header.
	bool Init();
	// The offset of the first directory (Init() first).
	bool FirstDirectory(uint32* offset) const { return Read32(4, offset); }

	bool Read16(size_t at, uint16* value) const;
	bool Read32(size_t at, uint32* value) const;

	// The entry of tag in the directory at offset ifd: its place (of the 12-byte entry), or
	// false. Entries are looked at in turn up to the first that is not all inside the data.
	bool FindEntry(uint32 ifd, uint16 tag, size_t* entry) const;
	// An ASCII value, up to its first NUL.
	bool ReadText(uint32 ifd, uint16 tag, std::string* text) const;
	// A LONG or IFD value: an offset.
	bool ReadOffset(uint32 ifd, uint16 tag, uint32* offset) const;
	// A single SHORT or LONG value.
	bool ReadNumber(uint32 ifd, uint16 tag, uint32* value) const;

private:
	const uint8* fData;
	size_t fSize;
	bool fLittle = true;
};

}  // namespace BPrivate

#endif
