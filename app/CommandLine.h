// CommandLine: what Frameloom was asked on its command line. Pictures (and text files listing
// them, and "-" for a list on standard input) to put in the window's list; with --render, a
// movie to make from them with no window and the values to give the window's fields; or one of
// --list, --help and --version.
//
// Every option is one row of the table in CommandLine.cpp, with the member function that takes
// its value: an option of the window's render is added there.
#ifndef COMMAND_LINE_H
#define COMMAND_LINE_H

#include <String.h>
#include <SupportDefs.h>

#include <cstdio>
#include <vector>

class CommandLine {
public:
	enum mode {
		kWindow,
		kRender,
		kList,
		kHelp,
		kVersion
	};

	CommandLine();

	// B_OK, or B_BAD_VALUE with ErrorText() saying what cannot be used. Nothing is read but
	// the arguments.
	status_t Parse(int argc, char** argv);

	mode Mode() const { return mMode; }
	const char* ErrorText() const { return mError.String(); }

	// The values for the window; an empty one leaves the window's own.
	const char* Output() const { return mOutput.String(); }
	const char* FormatName() const { return mFormat.String(); }
	const char* CodecName() const { return mCodec.String(); }
	const char* Width() const { return mWidth.String(); }
	const char* Height() const { return mHeight.String(); }
	const char* FramesPerSecond() const { return mFps.String(); }
	// 1 to 100, or -1 for the window's own.
	int32 Quality() const { return mQuality; }
	// A placement of RenderChoices.h, or -1 for the window's own (stretching).
	int32 Placement() const { return mPlacement; }
	// The seconds each picture shows, 0 to kMaxHoldSeconds, or -1 for the window's own (one
	// frame each).
	float Hold() const { return mHold; }

	// The pictures and text files in the order given, each an absolute path (a relative one is
	// taken from the current folder), "-" replaced by the lines of in. Empty lines are skipped.
	std::vector<BString> Inputs(FILE* in) const;

	static void PrintUsage(FILE* out);
	static void PrintHelp(FILE* out);

private:
	status_t SetRender(const char* value);
	status_t SetFormat(const char* value);
	status_t SetCodec(const char* value);
	status_t SetSize(const char* value);
	status_t SetFps(const char* value);
	status_t SetQuality(const char* value);
	status_t SetPlacement(const char* value);
	status_t SetHold(const char* value);
	status_t SetList(const char* value);
	status_t SetHelp(const char* value);
	status_t SetVersion(const char* value);

	struct Option {
		const char* name;
		// What follows the option: its value, or NULL when it takes none.
		const char* value;
		// Only with --render.
		bool renderOnly;
		status_t (CommandLine::*set)(const char* value);
	};
	static const Option kOptions[];

	status_t Fail(const char* format, const char* what);

	mode mMode;
	BString mError;
	BString mOutput;
	BString mFormat;
	BString mCodec;
	BString mWidth;
	BString mHeight;
	BString mFps;
	int32 mQuality;
	int32 mPlacement;
	float mHold;
	std::vector<BString> mInputs;
};

#endif
