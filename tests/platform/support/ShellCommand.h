// Test helper: commands run through the shell, as a person types them.
#ifndef SHELL_COMMAND_H
#define SHELL_COMMAND_H

#include <string>

// text in single quotes, as one word for the shell whatever it holds.
std::string shell_quoted(const std::string& text);

// What command printed on standard output (its standard error too where it says 2>&1), and,
// where status is given, its exit status (-1 when a signal ended it).
std::string command_output(const std::string& command, int* status = nullptr);

#endif
