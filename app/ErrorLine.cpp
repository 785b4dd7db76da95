#include "ErrorLine.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

BString EscapeControlCharacters(const char* text)
{
	BString escaped;
	if (text == NULL)
		return escaped;
	for (const char* c = text; *c != '\0'; c++) {
		// Unsigned, or UTF-8 bytes from 0x80 up could be negative and pass for control characters.
		const unsigned char byte = static_cast<unsigned char>(*c);
		switch (byte) {
			case '\n':
				escaped << "\\n";
				break;
			case '\r':
				escaped << "\\r";
				break;
			case '\t':
				escaped << "\\t";
				break;
			default:
				if (byte < 0x20 || byte == 0x7f) {
					char code[5];
					snprintf(code, sizeof(code), "\\x%02x", byte);
					escaped << code;
				} else {
					escaped += *c;
				}
				break;
		}
	}
	return escaped;
}

unsigned long StatusCode(status_t status)
{
	// Going through 32 bits keeps a negative status from being sign-extended in a 64-bit long.
	return static_cast<unsigned long>(static_cast<uint32>(status));
}

void PrintErrorLine(const char* format, ...)
{
	// Made whole first and written at once, so that lines from two threads never interleave;
	// as long as it needs to be, since a path in it may be long.
	va_list arguments;
	va_start(arguments, format);
	va_list again;
	va_copy(again, arguments);
	const int length = vsnprintf(NULL, 0, format, arguments);
	va_end(arguments);
	std::vector<char> message(size_t(std::max(length, 0)) + 1);
	vsnprintf(message.data(), message.size(), format, again);
	va_end(again);
	fprintf(stderr, "%s%s\n", kErrorLineStart, message.data());
}
