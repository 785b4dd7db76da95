// CommandLineProgram: Frameloom started with arguments. It answers --help, --version and
// --list itself; otherwise it runs the application with its window, on the real screen with the
// pictures given in its list, or for --render on a screen in memory (no display is needed),
// where the window makes the movie and closes.
#ifndef COMMAND_LINE_PROGRAM_H
#define COMMAND_LINE_PROGRAM_H

#include <SupportDefs.h>

#include <cstdio>

class CommandLine;

class CommandLineProgram {
public:
	// The exit status: 0, 1 when an error line was printed, 2 for a command line that cannot
	// be used.
	int Run(int argc, char** argv);

	// The executable's own version resource, "0.1.0"; B_OK or why it cannot be read.
	static status_t PrintVersion(FILE* out);
	static void PrintList(FILE* out);

private:
	int RunWindow(const CommandLine& line, int32 format, int32 codec);
	static int UsageError(const char* what);
};

#endif
