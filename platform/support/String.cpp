/*
 * Implements an editable byte string over std::string. Pointer arguments are checked for NULL
 * first, since std::string does not accept it, and out-of-range positions are handled before they
 * can make it throw. Editing methods return the string itself so that calls chain, and several are
 * built on others, such as the number operators on Append.
 */
#include <String.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Bytes of string before its first NUL, at most maxLength; a NULL string is empty.
size_t BoundedLength(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0)
		return 0;
	// Reads no further than maxLength bytes, so the source needs no terminator within that length.
	return strnlen(string, size_t(maxLength));
}

}  // namespace

BString::BString(const char* string)
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength)
{
	SetTo(string, maxLength);
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::SetTo(const char* string)
{
	if (string == nullptr)
		fData.clear();
	else
		fData.assign(string);
	return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	fData.assign(string == nullptr ? "" : string, BoundedLength(string, maxLength));
	return *this;
}

BString& BString::Append(const char* string)
{
	if (string != nullptr)
		fData.append(string);
	return *this;
}

BString& BString::Append(const char* string, int32 maxLength)
{
	if (string != nullptr)
		fData.append(string, BoundedLength(string, maxLength));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	// A negative count would turn into a huge size_t.
	if (count > 0)
		fData.append(size_t(count), c);
	return *this;
}

BString& BString::Prepend(const char* string)
{
	return Insert(string, 0);
}

BString& BString::Insert(const char* string, int32 position)
{
	// A position equal to the length appends; a bad position or NULL leaves the string unchanged.
	if (string != nullptr && position >= 0 && position <= Length())
		fData.insert(size_t(position), string);
	return *this;
}

BString& BString::Truncate(int32 newLength)
{
	if (newLength >= 0 && newLength < Length())
		fData.resize(size_t(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// erase() stops at the end of the string: removing 10 bytes from offset 3 of "hello" leaves
	// "hel".
	if (from >= 0 && from < Length() && length > 0)
		fData.erase(size_t(from), size_t(length));
	return *this;
}

BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString& BString::ReplaceAll(const char* old, const char* replacement)
{
	// An empty pattern matches at every position, so the loop below would not end.
	if (old == nullptr || *old == '\0')
		return *this;
	// Taking a copy lets replacement point into this string, whose bytes change in the loop.
	const std::string with = replacement == nullptr ? "" : replacement;
	const size_t oldLength = strlen(old);
	// The search resumes behind the inserted text, so replacing "a" with "aa" in "aa" ends at
	// "aaaa". Text before the cut is not searched again: removing "ab" from "aabb" leaves "ab".
	for (size_t at = fData.find(old); at != std::string::npos;
		at = fData.find(old, at + with.size())) {
		fData.replace(at, oldLength, with);
	}
	return *this;
}

BString& BString::ToLower()
{
	// Works byte by byte; the unsigned char parameter matters because tolower() is undefined for
	// negative values other than EOF.
	std::transform(fData.begin(), fData.end(), fData.begin(),
		[](unsigned char c) { return char(std::tolower(c)); });
	return *this;
}

BString& BString::ToUpper()
{
	std::transform(fData.begin(), fData.end(), fData.begin(),
		[](unsigned char c) { return char(std::toupper(c)); });
	return *this;
}

BString& BString::operator<<(int32 value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(int64 value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(float value)
{
	char buffer[64];
	// Two decimals, so 1.5 appends "1.50". The largest float has 39 digits before the point, which
	// fits the buffer.
	snprintf(buffer, sizeof(buffer), "%.2f", double(value));
	return Append(buffer);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == nullptr || fromOffset < 0)
		return B_ERROR;
	// An offset past the end finds nothing and gives B_ERROR, which is -1 and so cannot be
	// mistaken for an offset.
	const size_t at = fData.find(string, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return B_ERROR;
	const size_t at = fData.find(c, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(const char* string) const
{
	if (string == nullptr)
		return B_ERROR;
	const size_t at = fData.rfind(string);
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(char c) const
{
	const size_t at = fData.rfind(c);
	return at == std::string::npos ? B_ERROR : int32(at);
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// substr() throws for an offset beyond the end, so that case empties into instead. An offset
	// equal to the length is valid and gives an empty result.
	if (fromOffset < 0 || fromOffset > Length() || length < 0) {
		into.fData.clear();
		return into;
	}
	// substr() builds a separate string first, so into may be this string.
	into.fData = fData.substr(size_t(fromOffset), size_t(length));
	return into;
}

int BString::Compare(const char* string) const
{
	// NULL compares like an empty string.
	return strcmp(fData.c_str(), string == nullptr ? "" : string);
}

int BString::ICompare(const char* string) const
{
	return strcasecmp(fData.c_str(), string == nullptr ? "" : string);
}

bool BString::StartsWith(const char* string) const
{
	// NULL is no prefix, but an empty string is a prefix of every string.
	return string != nullptr && fData.starts_with(string);
}

bool BString::EndsWith(const char* string) const
{
	return string != nullptr && fData.ends_with(string);
}

char BString::operator[](int32 index) const
{
	return index >= 0 && index < Length() ? fData[size_t(index)] : '\0';
}
