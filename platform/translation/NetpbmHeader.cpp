#include <NetpbmHeader.h>

#include <cctype>

namespace BPrivate {

namespace {

class HeaderReader {
public:
	HeaderReader(const uint8* start, size_t length) : fAt(start), fEnd(start + length) {}

	// The next decimal number after white space and comments; false when the bytes end first
	// or something else stands there.
	bool Number(uint64* value)
	{
		while (fAt < fEnd && (isspace(*fAt) || *fAt == '#')) {
			if (*fAt == '#') {
				while (fAt < fEnd && *fAt != '\n' && *fAt != '\r')
					fAt++;
			} else {
				fAt++;
			}
		}
		if (fAt == fEnd || !isdigit(*fAt))
			return false;
		*value = 0;
		// Stops counting past any size a picture may have; only 0 matters here.
		while (fAt < fEnd && isdigit(*fAt)) {
			if (*value < (uint64(1) << 32))
				*value = *value * 10 + uint64(*fAt - '0');
			fAt++;
		}
		// A number ends at white space (or a comment) before the header does.
		return fAt < fEnd;
	}

private:
	const uint8* fAt;
	const uint8* fEnd;
};

bool IsNetpbmMagic(const uint8* start, size_t length)
{
	return length >= 2 && start[0] == 'P'
		&& ((start[1] >= '1' && start[1] <= '6') || start[1] == 'F' || start[1] == 'f');
}

}  // namespace

bool NetpbmHasEmptySide(const uint8* start, size_t length)
{
	if (start == nullptr || !IsNetpbmMagic(start, length))
		return false;
	HeaderReader reader(start + 2, length - 2);
	uint64 width;
	uint64 height;
	if (!reader.Number(&width) || !reader.Number(&height))
		return false;
	return width == 0 || height == 0;
}

}  // namespace BPrivate
