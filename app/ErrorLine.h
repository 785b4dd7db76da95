// The lines Frameloom prints on standard error when something fails: "ERROR:  " and a newline
// around the message, one line each whatever the paths in it hold.
#ifndef ERROR_LINE_H
#define ERROR_LINE_H

#include <String.h>
#include <SupportDefs.h>

// text as given, with every control character escaped (a newline as "\n", others as "\xNN"),
// so that a path with line breaks stays on one line.
BString EscapeControlCharacters(const char* text);

// A status as error lines show it: its 32-bit value, for "0x%lx".
unsigned long StatusCode(status_t status);

// What every error line begins with.
inline constexpr char kErrorLineStart[] = "ERROR:  ";

// Prints one error line on standard error: "ERROR:  ", the message formatted as printf() does,
// and a newline.
void PrintErrorLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
