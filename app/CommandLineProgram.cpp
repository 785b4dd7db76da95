/*
 * Turns the parsed arguments into an exit status. Run() answers the modes that need no window
 * itself and, for a render, resolves the format and codec names to catalog indexes before it hands
 * over to RunWindow(). RunWindow() picks the display, runs the driver and the application, and
 * derives the status from what the driver reports, the error lines counted and an interrupt. A
 * command line that cannot be used ends with 2 before a window exists.
 */
#include "CommandLineProgram.h"

#include "BitmapWriter.h"
#include "CommandLine.h"
#include "ErrorStream.h"
#include "FormatCatalog.h"
#include "RenderInterrupt.h"
#include "WindowDriver.h"

#include <MemoryDisplay.h>
#include <WatchedDisplay.h>

#include <AppFileInfo.h>
#include <File.h>

#include <algorithm>
#include <cstring>
#include <errno.h>

namespace {

const char* kSignature = "application/x-Frameloom";

}  // namespace

int CommandLineProgram::Run(int argc, char** argv)
{
	CommandLine line;
	if (line.Parse(argc, argv) != B_OK)
		return UsageError(line.ErrorText());

	switch (line.Mode()) {
		case CommandLine::kHelp:
			CommandLine::PrintHelp(stdout);
			return 0;
		case CommandLine::kVersion:
			return PrintVersion(stdout) == B_OK ? 0 : 1;
		case CommandLine::kList:
			PrintList(stdout);
			return 0;
		case CommandLine::kWindow:
			// Names are looked up only for a render, so a plain window gets -1 for both indexes.
			return RunWindow(line, -1, -1);
		case CommandLine::kRender:
			break;
	}

	// The format and codec named must be in the menus before anything is made.
	FormatCatalog catalog;
	int32 format = 0;
	if (line.FormatName()[0] != '\0') {
		format = catalog.FindFormat(line.FormatName());
		if (format < 0) {
			BString what("no format is named '");
			what << line.FormatName() << "' (see --list)";
			return UsageError(what.String());
		}
	} else if (catalog.CountFormats() == 0) {
		return UsageError("no format can carry video here");
	} else {
		// As a user means "out.mp4": the format whose files have the output's extension, where
		// one has it; else the window's own, the menu's first.
		const char* name = strrchr(line.Output(), '/');
		// Searching from the last slash keeps a dot in a folder's name from counting:
		// "/my.films/out" has no extension and leaves format at 0. An extension that no format has
		// gives -1, which max() turns into 0, a valid index since an empty catalog was refused
		// above.
		const char* extension = strrchr(name != NULL ? name : line.Output(), '.');
		if (extension != NULL && extension[1] != '\0')
			format = std::max(catalog.FindFormat(extension + 1), int32(0));
	}
	int32 codec = -1;
	if (line.CodecName()[0] != '\0') {
		codec = catalog.FindCodec(format, line.CodecName());
		if (codec < 0) {
			BString what("format '");
			what << catalog.FormatAt(format).format.pretty_name << "' has no codec named '"
				<< line.CodecName() << "' (see --list)";
			return UsageError(what.String());
		}
	}
	return RunWindow(line, format, codec);
}

int CommandLineProgram::RunWindow(const CommandLine& line, int32 format, int32 codec)
{
	const bool render = line.Mode() == CommandLine::kRender;
	const std::vector<BString> inputs = line.Inputs(stdin);

	// A render has its window on a screen in memory; otherwise it is the real one, which
	// says itself when it cannot open.
	MemoryDisplay memory;
	DisplayBackend* screen;
	if (render) {
		memory.Install();
		screen = &memory;
	} else {
		screen = DisplayBackend::Default();
	}
	ErrorStream errors;
	if (render) {
		errors.Install();
		RenderInterrupt::Install();
	}

	int status = 0;
	{
		WatchedDisplay watched(screen);
		if (screen != NULL)
			watched.Install();
		WindowDriver driver(line, inputs, &watched, format, codec, render ? &errors : NULL);
		{
			// The application is destroyed at the end of this block, before the driver is stopped
			// and asked for its result.
			BitmapWriter app(kSignature);
			driver.Start();
			app.Run();
		}
		driver.Stop();
		// A render that printed an error line fails even when the driver reports it as done.
		if (render && (!driver.Rendered() || errors.CountErrorLines() > 0))
			status = 1;
	}
	if (render) {
		RenderInterrupt::Uninstall();
		// An interrupt outranks the render's own outcome, so this comes after the 0 or 1 is
		// settled.
		if (RenderInterrupt::WasInterrupted())
			status = RenderInterrupt::kExitStatus;
	}
	// Does nothing for a plain window, where the stream was not installed.
	errors.Uninstall();
	return status;
}

status_t CommandLineProgram::PrintVersion(FILE* out)
{
	// The running executable itself, whatever name or folder it was started from.
	BFile file("/proc/self/exe", B_READ_ONLY);
	BAppFileInfo info(&file);
	version_info version;
	status_t status = info.InitCheck();
	if (status == B_OK)
		status = info.GetVersionInfo(&version, B_APP_VERSION_KIND);
	// version is filled in only when both steps succeeded, so it must not be read past a failure.
	if (status != B_OK) {
		fprintf(stderr, "%s: cannot read the version: %s\n", program_invocation_short_name,
			strerror(status));
		return status;
	}
	fprintf(out, "%u.%u.%u\n", unsigned(version.major), unsigned(version.middle),
		unsigned(version.minor));
	return B_OK;
}

void CommandLineProgram::PrintList(FILE* out)
{
	FormatCatalog catalog;
	for (int32 i = 0; i < catalog.CountFormats(); i++) {
		const FormatCatalog::Format& format = catalog.FormatAt(i);
		fprintf(out, "%s (%s, .%s)\n", format.format.pretty_name, format.format.short_name,
			format.format.file_extension);
		for (const media_codec_info& codec : format.codecs)
			fprintf(out, "    %s\n", codec.pretty_name);
	}
}

int CommandLineProgram::UsageError(const char* what)
{
	fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
	CommandLine::PrintUsage(stderr);
	return 2;
}
