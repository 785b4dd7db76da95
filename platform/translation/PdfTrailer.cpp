#include <PdfTrailer.h>

#include <string_view>

namespace BPrivate {

namespace {

constexpr std::string_view kStartXref = "startxref";

// As poppler skips the space between the keyword and the number (isspace in the C locale).
bool IsSpace(uint8 c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(uint8 c)
{
	return c >= '0' && c <= '9';
}

}  // namespace

bool PdfCrossReferenceIsPastEnd(const uint8* tail, size_t length, uint64 fileSize)
{
	if (tail == nullptr || length < kStartXref.size())
		return false;
	const std::string_view text(reinterpret_cast<const char*>(tail), length);
	const size_t keyword = text.rfind(kStartXref);
	if (keyword == std::string_view::npos)
		return false;
	size_t at = keyword + kStartXref.size();
	while (at < length && IsSpace(tail[at]))
		at++;
	if (at == length || !IsDigit(tail[at]))
		return false;
	// Any number past the file's size is past its end: counting stops there, before it can
	// overflow.
	uint64 offset = 0;
	for (; at < length && IsDigit(tail[at]); at++) {
		offset = offset * 10 + uint64(tail[at] - '0');
		// An offset of 0 is taken by poppler as none at all.
		if (offset != 0 && offset >= fileSize)
			return true;
	}
	return false;
}

}  // namespace BPrivate
