#include <MagickFormats.h>

#include <cstring>

namespace BPrivate {

namespace {

struct Signature {
	const char* bytes;
	size_t length;
};

constexpr Signature kSignatures[] = {
	{"BM", 2},  // Windows and OS/2 bitmap
	{"\x00\x00\x01\x00", 4},  // icon
	{"\x00\x00\x02\x00", 4},  // cursor
	{"8BPS", 4},  // Photoshop
	{"\x59\xa6\x6a\x95", 4},  // Sun raster
	{"\x01\xda", 2},  // SGI
};

bool IsPcx(const uint8* start, size_t length)
{
	// Manufacturer 10, a known version, run-length encoding 1.
	return length >= 3 && start[0] == 0x0a
		&& (start[1] == 0 || (start[1] >= 2 && start[1] <= 5)) && start[2] == 1;
}

}  // namespace

bool IsMagickRaster(const uint8* start, size_t length)
{
	if (start == nullptr)
		return false;
	for (const Signature& signature : kSignatures) {
		if (length >= signature.length
			&& std::memcmp(start, signature.bytes, signature.length) == 0)
			return true;
	}
	return IsPcx(start, length);
}

}  // namespace BPrivate
