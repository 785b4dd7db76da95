// BString: an owned, NUL-terminated byte string. Lengths are in bytes.
#ifndef STRING_H
#define STRING_H

#include <SupportDefs.h>

#include <string>

// Holds its bytes in one std::string, which does the allocating, copying and freeing, so the copy,
// move and destructor can all be defaulted. The inline operators add no logic of their own: the +=
// forms and the string forms of << pass through Append().
class BString {
public:
	BString() = default;
	BString(const char* string);
	// At most maxLength bytes of string, ending early at a NUL byte.
	BString(const char* string, int32 maxLength);
	BString(const BString& other) = default;
	// The moved-from string stays valid but its contents are unspecified: assign to it before
	// reading it again.
	BString(BString&& other) noexcept = default;
	~BString() = default;

	BString& operator=(const BString& other) = default;
	BString& operator=(BString&& other) noexcept = default;
	BString& operator=(const char* string);

	// The pointer is into fData: it lasts until the string is next changed or destroyed. An empty
	// string gives "", not NULL.
	const char* String() const { return fData.c_str(); }
	int32 Length() const { return int32(fData.size()); }
	bool IsEmpty() const { return fData.empty(); }

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& Append(const char* string);
	BString& Append(const char* string, int32 maxLength);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Insert(const char* string, int32 position);
	BString& Truncate(int32 newLength);
	BString& Remove(int32 from, int32 length);
	BString& RemoveAll(const char* string);
	BString& ReplaceAll(const char* old, const char* replacement);
	BString& ToLower();
	BString& ToUpper();

	BString& operator+=(const char* string) { return Append(string); }
	BString& operator+=(const BString& string) { return Append(string.String()); }
	BString& operator+=(char c) { return Append(c, 1); }
	BString& operator<<(const char* string) { return Append(string); }
	BString& operator<<(const BString& string) { return Append(string.String()); }
	// A char promotes to int32 and lands here, so s << 'A' is not s += 'A'. A double matches no
	// overload best: cast it to float.
	BString& operator<<(int32 value);
	BString& operator<<(int64 value);
	BString& operator<<(float value);

	// Byte offset of the first or last occurrence, or B_ERROR.
	int32 FindFirst(const char* string, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(char c) const;
	// Copies length bytes from offset into into; clipped to the string.
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;

	int Compare(const char* string) const;
	int ICompare(const char* string) const;
	bool StartsWith(const char* string) const;
	bool EndsWith(const char* string) const;

	// Compares lengths and all bytes, so a NUL inside counts.
	bool operator==(const BString& other) const { return fData == other.fData; }
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator!=(const char* string) const { return Compare(string) != 0; }
	// Orders by unsigned byte value, not by locale: "Z" (90) comes before "a" (97).
	bool operator<(const BString& other) const { return fData < other.fData; }

	char operator[](int32 index) const;

private:
	std::string fData;
};

#endif
