// Little-endian numbers in a byte buffer, for the file formats the storage kit reads and writes.
// Internal to the storage kit.
#ifndef LITTLE_ENDIAN_H
#define LITTLE_ENDIAN_H

#include <SupportDefs.h>

namespace BPrivate {

inline uint32 read_le32(const uint8* bytes)
{
	return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16
		| uint32(bytes[3]) << 24;
}

inline void write_le32(uint8* bytes, uint32 value)
{
	bytes[0] = uint8(value);
	bytes[1] = uint8(value >> 8);
	bytes[2] = uint8(value >> 16);
	bytes[3] = uint8(value >> 24);
}

}  // namespace BPrivate

#endif
