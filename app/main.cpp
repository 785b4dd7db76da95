// Frameloom's program. Its windows open on the real screen (SDL2), which the display library
// registers by itself (platform/display/DisplayRegistration.cpp, linked whole); a render from
// the command line installs a screen in memory instead.
#include "BitmapWriter.h"
#include "CommandLineProgram.h"

int main(int argc, char** argv)
{
	// Started with no arguments, Frameloom is its window alone.
	if (argc <= 1) {
		BitmapWriter app("application/x-Frameloom");
		app.Run();
		return 0;
	}
	CommandLineProgram program;
	return program.Run(argc, argv);
}
