/*
 * Turns the program's arguments into a mode, the render's settings and a list of inputs. Parse()
 * goes through the arguments once, finds each option in kOptions and calls its setter through a
 * member pointer, while other arguments are kept as inputs. A setter that refuses its value
 * returns through Fail(), which stores the error text, and the parse ends there. Inputs() later
 * makes paths of the kept inputs and reads the list on standard input if "-" is among them.
 */
#include "CommandLine.h"

#include "RenderChoices.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Whether text is one or more decimal digits, as the window's number fields take them.
bool IsNumber(const char* text)
{
	// The loop below would let an empty text through, such as the width in "x576".
	if (text[0] == '\0')
		return false;
	for (const char* c = text; *c != '\0'; c++) {
		if (*c < '0' || *c > '9')
			return false;
	}
	return true;
}

// Puts the current folder in front of a relative path: "a.png" in /boot/home becomes
// "/boot/home/a.png". When the folder cannot be found, the path comes back as it was given.
BString Absolute(const char* path)
{
	if (path[0] == '/')
		return BString(path);
	// Given NULL and 0, getcwd() allocates the buffer itself, so it is released with free() below.
	char* folder = getcwd(NULL, 0);
	if (folder == NULL)
		return BString(path);
	BString absolute(folder);
	free(folder);
	// The root folder already ends in a slash, and a second one must not follow it.
	if (absolute.Length() == 0 || absolute[absolute.Length() - 1] != '/')
		absolute << "/";
	absolute << path;
	return absolute;
}

}  // namespace

// Each row holds the name, what the usage calls the value (NULL when the option takes none),
// whether the option needs --render, and the setter. A new option needs its row here and its lines
// in PrintHelp(), which is written separately.
const CommandLine::Option CommandLine::kOptions[] = {
	{"--render", "OUTPUT", false, &CommandLine::SetRender},
	{"--format", "NAME", true, &CommandLine::SetFormat},
	{"--codec", "NAME", true, &CommandLine::SetCodec},
	{"--size", "WIDTHxHEIGHT", true, &CommandLine::SetSize},
	{"--fps", "N", true, &CommandLine::SetFps},
	{"--quality", "N", true, &CommandLine::SetQuality},
	{"--place", "HOW", true, &CommandLine::SetPlacement},
	{"--hold", "SECONDS", true, &CommandLine::SetHold},
	{"--list", NULL, false, &CommandLine::SetList},
	{"--help", NULL, false, &CommandLine::SetHelp},
	{"--version", NULL, false, &CommandLine::SetVersion},
};

// A value of -1 means "not given": the quality and hold setters store nothing negative.
CommandLine::CommandLine()
	:
	mMode(kWindow),
	mQuality(-1),
	mPlacement(-1),
	mHold(-1)
{
}

// When several options set the mode, the last one on the line wins. On an error, what was set
// before it stays set.
status_t CommandLine::Parse(int argc, char** argv)
{
	const Option* renderOnly = NULL;
	bool optionsEnd = false;
	for (int i = 1; i < argc; i++) {
		const char* argument = argv[i];
		// A lone "-" is an input, and so is everything after "--", even when it begins with a
		// dash.
		if (optionsEnd || argument[0] != '-' || strcmp(argument, "-") == 0) {
			mInputs.push_back(BString(argument));
			continue;
		}
		if (strcmp(argument, "--") == 0) {
			optionsEnd = true;
			continue;
		}
		// "--name value" or "--name=value".
		std::string name(argument);
		const char* value = NULL;
		// Only the first "=" splits: "--render=a=b.avi" gives the name "--render" and the value
		// "a=b.avi".
		const size_t equals = name.find('=');
		if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
			value = argument + equals + 1;
			name.resize(equals);
		}
		const Option* option = NULL;
		for (const Option& candidate : kOptions) {
			if (name == candidate.name)
				option = &candidate;
		}
		if (option == NULL)
			return Fail("unknown option '%s'", argument);
		if (option->value == NULL && value != NULL)
			return Fail("option '%s' takes no value", option->name);
		if (option->value != NULL && value == NULL) {
			if (i + 1 >= argc)
				return Fail("option '%s' needs a value", option->name);
			// The next argument is taken as it stands, even if it looks like an option, and the
			// loop then skips it.
			value = argv[++i];
		}
		if (option->renderOnly && renderOnly == NULL)
			renderOnly = option;
		status_t status = (this->*option->set)(value);
		if (status != B_OK)
			return status;
	}
	// Checked after the loop because --render may come after the options that need it. The error
	// names the first of them.
	if (renderOnly != NULL && mMode != kRender)
		return Fail("option '%s' needs --render", renderOnly->name);
	return B_OK;
}

// Keeps the order of the command line and any duplicates, and drops empty names.
std::vector<BString> CommandLine::Inputs(FILE* in) const
{
	std::vector<BString> inputs;
	bool readIn = false;
	for (const BString& input : mInputs) {
		if (input != "-") {
			if (input.Length() > 0)
				inputs.push_back(Absolute(input.String()));
			continue;
		}
		// The list on standard input is read once, where "-" first stands.
		if (readIn)
			continue;
		readIn = true;
		char* line = NULL;
		size_t size = 0;
		ssize_t length;
		// getline() reuses and enlarges one buffer, which is freed once after the loop. A last
		// line without a newline still counts.
		while ((length = getline(&line, &size, in)) >= 0) {
			// "a.png" and its newline have length 6, cut to 5 here; a blank line drops to 0 and is
			// skipped.
			if (length > 0 && line[length - 1] == '\n')
				line[--length] = '\0';
			if (length > 0)
				inputs.push_back(Absolute(line));
		}
		free(line);
	}
	return inputs;
}

void CommandLine::PrintUsage(FILE* out)
{
	fprintf(out,
		"Usage: frameloom [PICTURE | TEXTFILE | -]...\n"
		"       frameloom --render OUTPUT [OPTION]... [PICTURE | TEXTFILE | -]...\n"
		"       frameloom --list | --help | --version\n");
}

void CommandLine::PrintHelp(FILE* out)
{
	PrintUsage(out);
	fprintf(out,
		"\n"
		"Turns still pictures into a movie, one key frame a picture. Without --render the\n"
		"window opens with the pictures in its list; a text file lists pictures one a line,\n"
		"and - reads such a list from standard input.\n"
		"\n"
		"  --render OUTPUT        make the movie OUTPUT with no window, then end\n"
		"  --format NAME          the Format menu's label or the extension of its files\n"
		"                         (default: the one whose files end as OUTPUT does, else\n"
		"                         the menu's first)\n"
		"  --codec NAME           a Codec menu label, or a part of one (default: the first)\n"
		"  --size WIDTHxHEIGHT    the frame size (default 768x576; 10 to 1280 x 10 to 1024)\n"
		"  --fps N                frames per second (default 25; 1 to 60)\n"
		"  --quality N            encoding quality, 1 to 100 (default 80)\n"
		"  --place HOW            where each picture goes in the frame: stretch (default),\n"
		"                         fit (whole, on black bars), blur (whole, on a blurred copy)\n"
		"                         or fill (the frame covered, the overflow cut)\n"
		"  --hold SECONDS         how long each picture shows, up to 60 (default: one frame)\n"
		"  --list                 list the formats and their codecs\n"
		"  --help                 show this help\n"
		"  --version              show the version\n"
		"\n"
		"Exit status: 0 when the movie was made, 1 when an error line was printed, 2 for a\n"
		"command line that cannot be used, 130 when Control-C stopped the render.\n");
}

status_t CommandLine::SetRender(const char* value)
{
	if (value[0] == '\0')
		return Fail("%s", "--render needs an OUTPUT file");
	mMode = kRender;
	mOutput = value[0] == '/' ? BString(value) : Absolute(value);
	return B_OK;
}

status_t CommandLine::SetFormat(const char* value)
{
	mFormat = value;
	return B_OK;
}

status_t CommandLine::SetCodec(const char* value)
{
	mCodec = value;
	return B_OK;
}

status_t CommandLine::SetSize(const char* value)
{
	// Splits at the first "x": "768x576" gives "768" and "576", while "640x480x2" leaves "480x2",
	// which IsNumber() refuses. The range is not checked here.
	const char* by = strchr(value, 'x');
	if (by == NULL)
		return Fail("size '%s' is not WIDTHxHEIGHT", value);
	BString width(value, int32(by - value));
	BString height(by + 1);
	if (!IsNumber(width.String()) || !IsNumber(height.String()))
		return Fail("size '%s' is not WIDTHxHEIGHT", value);
	mWidth = width;
	mHeight = height;
	return B_OK;
}

status_t CommandLine::SetFps(const char* value)
{
	if (!IsNumber(value))
		return Fail("frames per second '%s' is not a number", value);
	mFps = value;
	return B_OK;
}

status_t CommandLine::SetQuality(const char* value)
{
	if (!IsNumber(value))
		return Fail("quality '%s' is not a number", value);
	// As the slider takes it: from 1 to 100, however many digits.
	const char* digits = value;
	// Without leading zeros the length tells the size: "0080" becomes "80". The last digit stays,
	// so "000" becomes "0" and is raised to 1 below.
	while (digits[0] == '0' && digits[1] != '\0')
		digits++;
	// Four digits or more are at least 1000, so they become 100 without atoi(), whose int could
	// not hold a very long number.
	mQuality = strlen(digits) > 3 ? 100 : atoi(digits);
	if (mQuality < 1)
		mQuality = 1;
	if (mQuality > 100)
		mQuality = 100;
	return B_OK;
}

status_t CommandLine::SetPlacement(const char* value)
{
	static const struct {
		const char* name;
		int32 placement;
	} kPlacements[] = {
		{"stretch", kPlaceStretch},
		{"fit", kPlaceFit},
		{"blur", kPlaceBlur},
		{"fill", kPlaceFill},
	};
	for (const auto& placement : kPlacements) {
		if (strcmp(value, placement.name) == 0) {
			mPlacement = placement.placement;
			return B_OK;
		}
	}
	return Fail("placement '%s' is not one of stretch, fit, blur and fill", value);
}

status_t CommandLine::SetHold(const char* value)
{
	// Seconds as a plain decimal number: digits with at most one point among them.
	bool digits = false;
	bool point = false;
	// Takes "2", ".5" and "2.", and refuses a sign, an exponent or a second point. A lone "."
	// passes the loop but has no digit, so the check after it refuses it.
	for (const char* c = value; *c != '\0'; c++) {
		if (*c >= '0' && *c <= '9')
			digits = true;
		else if (*c == '.' && !point)
			point = true;
		else
			return Fail("hold '%s' is not a number of seconds", value);
	}
	if (!digits)
		return Fail("hold '%s' is not a number of seconds", value);
	// Less than one frame is one frame: the render holds every picture for at least one.
	const float seconds = strtof(value, NULL);
	if (!IsHold(seconds))
		return Fail("hold '%s' is longer than 60 seconds", value);
	mHold = seconds;
	return B_OK;
}

status_t CommandLine::SetList(const char*)
{
	mMode = kList;
	return B_OK;
}

status_t CommandLine::SetHelp(const char*)
{
	mMode = kHelp;
	return B_OK;
}

status_t CommandLine::SetVersion(const char*)
{
	mMode = kVersion;
	return B_OK;
}

// The format must hold exactly one %s, for what. Text beyond 511 characters is cut off.
status_t CommandLine::Fail(const char* format, const char* what)
{
	mError.SetTo("");
	char text[512];
	snprintf(text, sizeof(text), format, what);
	mError = text;
	return B_BAD_VALUE;
}
