/*
 * Quotes words for the shell and runs commands through popen, gathering their output.
 */
#include "ShellCommand.h"

#include <cstdio>
#include <sys/wait.h>

std::string shell_quoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		// Single quotes allow no escape inside, so close, add \' and reopen: a'b becomes 'a'\''b'.
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}

std::string command_output(const std::string& command, int* status)
{
	std::string text;
	FILE* output = popen(command.c_str(), "r");
	if (output == nullptr) {
		if (status != nullptr)
			*status = -1;
		return text;
	}
	char buffer[4096];
	size_t length;
	while ((length = fread(buffer, 1, sizeof(buffer), output)) > 0)
		text.append(buffer, length);
	// Reached only after reading ends: pclose waits for the command, which could block on a full
	// pipe.
	const int result = pclose(output);
	if (status != nullptr)
		*status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
	return text;
}
