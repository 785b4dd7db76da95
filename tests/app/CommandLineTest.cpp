// The command line's own rules: what each argument asks for, which command lines cannot be
// used, the names of formats and codecs as people type them, and standard error during a
// render (passed through as written, its error lines counted).
#include <CommandLine.h>
#include <ErrorStream.h>
#include <FormatCatalog.h>
#include <RenderChoices.h>

#include <TestPictures.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Turns a list of strings into the argc and argv that a program's main receives and returns what
// line.Parse() makes of them. The list is taken by value because argv needs writable characters.
// Those strings end with this call, so nothing a test reads from line afterwards may point into
// them.
status_t Parse(CommandLine& line, std::vector<std::string> arguments)
{
	// The program name has to go in before the pointers are taken, since inserting can move the
	// strings and leave earlier pointers dangling.
	arguments.insert(arguments.begin(), "frameloom");
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	// The closing null is not counted: {"--list"} gives a count of 2 and three pointers.
	argv.push_back(nullptr);
	return line.Parse(int(arguments.size()), argv.data());
}

TEST(CommandLine, EachArgumentAsksForWhatItNames)
{
	// An option that was not given is expected back as an empty string, or as -1 for the quality.
	// Sizes and rates are compared as text, so even a number too large for an int32 must come
	// through unchanged.
	struct Case {
		std::vector<std::string> arguments;
		CommandLine::mode mode;
		const char* output;
		const char* format;
		const char* codec;
		const char* width;
		const char* height;
		const char* fps;
		int32 quality;
	};
	// Quality is held between 1 and 100, so 0 becomes 1 and 250 becomes 100, however many zeros
	// come first. 0100 must give 100: read as octal it would be 64. Values are taken both as
	// "--codec=vp9" and as the argument after the option.
	const Case cases[] = {
		{{"a.png", "b.png"}, CommandLine::kWindow, "", "", "", "", "", "", -1},
		{{"--render", "/tmp/m.mp4", "a.png"}, CommandLine::kRender, "/tmp/m.mp4", "", "", "", "",
			"", -1},
		{{"--render=/tmp/m.mkv", "--format", "mkv", "--codec=vp9", "--size", "1280x720",
			"--fps", "12", "--quality", "55", "-"}, CommandLine::kRender, "/tmp/m.mkv", "mkv",
			"vp9", "1280", "720", "12", 55},
		// The slider's range holds whatever is typed.
		{{"--render", "/m.avi", "--quality", "0"}, CommandLine::kRender, "/m.avi", "", "", "",
			"", "", 1},
		{{"--render", "/m.avi", "--quality", "000000000000000250"}, CommandLine::kRender,
			"/m.avi", "", "", "", "", "", 100},
		{{"--render", "/m.avi", "--quality", "0100"}, CommandLine::kRender, "/m.avi", "", "",
			"", "", "", 100},
		// Sizes and rates go to the fields as typed; the render makes them valid.
		{{"--render", "/m.avi", "--size", "5x99999999999", "--fps", "0"},
			CommandLine::kRender, "/m.avi", "", "", "5", "99999999999", "0", -1},
		{{"--list"}, CommandLine::kList, "", "", "", "", "", "", -1},
		{{"--help"}, CommandLine::kHelp, "", "", "", "", "", "", -1},
		{{"--version"}, CommandLine::kVersion, "", "", "", "", "", "", -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::PrintToString(c.arguments));
		CommandLine line;
		// A failed parse ends the whole test here, as the getters below would have nothing
		// meaningful to compare.
		ASSERT_EQ(Parse(line, c.arguments), B_OK) << line.ErrorText();
		EXPECT_EQ(line.Mode(), c.mode);
		// EXPECT_STREQ tells an empty string from a null pointer, so an option left out has to
		// give "" and not null.
		EXPECT_STREQ(line.Output(), c.output);
		EXPECT_STREQ(line.FormatName(), c.format);
		EXPECT_STREQ(line.CodecName(), c.codec);
		EXPECT_STREQ(line.Width(), c.width);
		EXPECT_STREQ(line.Height(), c.height);
		EXPECT_STREQ(line.FramesPerSecond(), c.fps);
		EXPECT_EQ(line.Quality(), c.quality);
	}
}

TEST(CommandLine, PlacementAndHoldAreTakenAsThePreviewsMenuOffersThem)
{
	// -1 marks a placement or hold that was not asked for. Zero cannot serve as the mark for the
	// hold, because "--hold 0" is a valid request.
	struct Case {
		std::vector<std::string> arguments;
		int32 placement;
		float hold;
	};
	const Case cases[] = {
		{{"--render", "/m.avi"}, -1, -1},
		{{"--render", "/m.avi", "--place", "stretch"}, kPlaceStretch, -1},
		{{"--render", "/m.avi", "--place=fit", "--hold", "3"}, kPlaceFit, 3},
		{{"--render", "/m.avi", "--place", "blur", "--hold=2.5"}, kPlaceBlur, 2.5},
		{{"--render", "/m.avi", "--place", "fill", "--hold", "60"}, kPlaceFill, 60},
		// Less than a frame is held for one frame.
		{{"--render", "/m.avi", "--hold", "0"}, -1, 0},
		{{"--render", "/m.avi", "--hold", ".01"}, -1, 0.01f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::PrintToString(c.arguments));
		CommandLine line;
		ASSERT_EQ(Parse(line, c.arguments), B_OK) << line.ErrorText();
		EXPECT_EQ(line.Placement(), c.placement);
		// Compared with a tolerance of a few float steps, since a value such as .01 has no exact
		// binary form.
		EXPECT_FLOAT_EQ(line.Hold(), c.hold);
	}
}

TEST(CommandLine, ACommandLineThatCannotBeUsedSaysWhat)
{
	struct Case {
		std::vector<std::string> arguments;
		const char* says;
	};
	// A missing value and an empty one are different errors: "--fps" at the end needs a value,
	// while "--quality" followed by "" has one that is not a number. Placement names are matched
	// with their case, so "Fit" is refused. The hold limit includes 60 itself, taken in the test
	// above, and 60.5 is over it.
	const Case cases[] = {
		{{"--frobnicate"}, "unknown option '--frobnicate'"},
		{{"-x", "a.png"}, "unknown option '-x'"},
		{{"--render"}, "'--render' needs a value"},
		{{"--render="}, "--render needs an OUTPUT file"},
		{{"a.png", "--format", "mp4"}, "'--format' needs --render"},
		{{"--codec", "vp9", "--list"}, "'--codec' needs --render"},
		{{"--render", "m.mp4", "--size", "640"}, "size '640' is not WIDTHxHEIGHT"},
		{{"--render", "m.mp4", "--size", "640x-4"}, "size '640x-4' is not WIDTHxHEIGHT"},
		{{"--render", "m.mp4", "--size", "x480"}, "size 'x480' is not WIDTHxHEIGHT"},
		{{"--render", "m.mp4", "--fps", "2.5"}, "frames per second '2.5' is not a number"},
		{{"--render", "m.mp4", "--quality", ""}, "quality '' is not a number"},
		{{"--render", "m.mp4", "--fps"}, "'--fps' needs a value"},
		{{"--list=all"}, "option '--list' takes no value"},
		{{"a.png", "--place", "fit"}, "'--place' needs --render"},
		{{"--render", "m.mp4", "--place", "Fit"}, "placement 'Fit' is not one of"},
		{{"--render", "m.mp4", "--place", ""}, "placement '' is not one of"},
		{{"--render", "m.mp4", "--hold", "60.5"}, "hold '60.5' is longer than 60 seconds"},
		{{"--render", "m.mp4", "--hold", "-1"}, "hold '-1' is not a number of seconds"},
		{{"--render", "m.mp4", "--hold", "1.2.3"}, "hold '1.2.3' is not a number"},
		{{"--render", "m.mp4", "--hold", "."}, "hold '.' is not a number"},
		{{"--render", "m.mp4", "--hold", "3s"}, "hold '3s' is not a number"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::PrintToString(c.arguments));
		CommandLine line;
		EXPECT_EQ(Parse(line, c.arguments), B_BAD_VALUE);
		// Only a part of the message is looked for, so the words around it can change without
		// breaking the case.
		EXPECT_NE(strstr(line.ErrorText(), c.says), nullptr) << line.ErrorText();
	}
}

TEST(CommandLine, InputsAreAbsoluteInTheirOrderWithStandardInputWhereTheDashIs)
{
	test_pictures::TempFolder folder;
	// The working directory belongs to the whole process, so it is remembered here and put back
	// before the results are compared. getcwd() allocates the buffer, which is freed below.
	char* here = getcwd(nullptr, 0);
	ASSERT_EQ(chdir(folder.Path().c_str()), 0);
	CommandLine line;
	// The first dash reads the input to its end, so the second adds nothing. After "--" an
	// argument is a picture even when it starts with dashes.
	const status_t parsed = Parse(line, {"--render", "out.mp4", "first.png", "-", "/abs/last.png",
		"-", "--", "--odd.png"});
	const std::string in = folder.File("in.txt");
	// Covers a blank line, which is dropped, and a last line without a newline, which still
	// counts.
	test_pictures::WriteFile(in, "from in 1.png\n\n/abs/from in 2.png\nno newline.png");
	FILE* input = fopen(in.c_str(), "r");
	ASSERT_NE(input, nullptr);
	// Called while still in the temporary folder, so relative names from the input belong to it,
	// as those from the arguments do.
	const std::vector<BString> inputs = line.Inputs(input);
	fclose(input);
	ASSERT_EQ(chdir(here), 0);
	free(here);

	ASSERT_EQ(parsed, B_OK) << line.ErrorText();
	EXPECT_EQ(std::string(line.Output()), folder.File("out.mp4"));
	std::vector<std::string> got;
	for (const BString& input : inputs)
		got.push_back(input.String());
	const std::vector<std::string> expected = {folder.File("first.png"),
		folder.File("from in 1.png"), "/abs/from in 2.png", folder.File("no newline.png"),
		"/abs/last.png", folder.File("--odd.png")};
	EXPECT_EQ(got, expected);
}

TEST(FormatCatalog, NamesFindTheFormatsAndCodecsPeopleMean)
{
	FormatCatalog catalog;
	ASSERT_GT(catalog.CountFormats(), 0);
	const int32 mp4 = catalog.FindFormat("mp4");
	const int32 webm = catalog.FindFormat(".WEBM");
	ASSERT_GE(mp4, 0);
	ASSERT_GE(webm, 0);
	EXPECT_EQ(catalog.FindFormat(catalog.FormatAt(mp4).format.pretty_name), mp4);
	EXPECT_STREQ(catalog.FormatAt(mp4).format.file_extension, "mp4");
	EXPECT_EQ(catalog.FindFormat("no such format"), -1);
	EXPECT_EQ(catalog.FindFormat(""), -1);

	struct Case {
		int32 format;
		const char* name;
		const char* label;  // NULL: names nothing
	};
	// An empty name is a part of every label, so it has to be refused on its own account.
	const Case cases[] = {
		// A part of a label: the first that holds it in the menu's order, so "H.264" is the
		// plain encoder, not the RGB one after it.
		{mp4, "H.264", "H.264 (x264)"},
		{mp4, "h.264", "H.264 (x264)"},
		{mp4, "rgb", "H.264 RGB (x264rgb)"},
		{webm, "VP9", "VP9 (libvpx)"},
		{webm, "vp9 (LIBVPX)", "VP9 (libvpx)"},
		{webm, "H.264", NULL},
		{mp4, "", NULL},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const int32 codec = catalog.FindCodec(c.format, c.name);
		if (c.label == NULL) {
			EXPECT_EQ(codec, -1);
			continue;
		}
		// Stops before the indexing below, where -1 cast to size_t would be far outside the list.
		ASSERT_GE(codec, 0);
		EXPECT_STREQ(catalog.FormatAt(c.format).codecs[size_t(codec)].pretty_name, c.label);
	}
}

// What went to the file behind the stream.
std::string Contents(const std::string& path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST(ErrorStream, PassesEverythingOnAndCountsTheErrorLines)
{
	test_pictures::TempFolder folder;
	const std::string path = folder.File("stderr.txt");
	// A plain file stands in for standard error, which lets the test read back exactly what was
	// passed on.
	const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(fd, 0);
	{
		ErrorStream errors(fd);
		ASSERT_EQ(errors.Install(), B_OK);
		// A line written in pieces is one line; "ERROR:" with one space, or not at the start
		// of its line, is no error line.
		fprintf(stderr, "ERR");
		// Completes the "ERR" above into the first of the three lines that count; the other two
		// come from the WriteFrame() call below.
		fprintf(stderr, "OR:  unable to read picture \"%s\"\n", "a.png");
		fprintf(stderr, "ERROR: one space\nnote: ERROR:  inside\n");
		fprintf(stderr, "ERROR:  WriteFrame() returned 0x%lx (%s)\nERROR:  third\n",
			0x80000005ul, "Bad value");
		fputs("no newline at the end", stderr);
		errors.StartProgress(3);
		errors.SetProgress(2);
		EXPECT_EQ(errors.CountErrorLines(), 3);
		// Uninstalled before the file is read, by which time even the unfinished last line must
		// have reached it.
		errors.Uninstall();
	}
	close(fd);
	// Not a terminal: no progress line.
	EXPECT_EQ(Contents(path),
		"ERROR:  unable to read picture \"a.png\"\n"
		"ERROR: one space\nnote: ERROR:  inside\n"
		"ERROR:  WriteFrame() returned 0x80000005 (Bad value)\nERROR:  third\n"
		"no newline at the end");
}

TEST(ErrorStream, ProgressSaysThePicturesDoneAndTheTimeLeft)
{
	struct Case {
		int32 done;
		int32 all;
		bigtime_t elapsed;
		const char* text;
	};
	// The time left is the elapsed time scaled by the pictures remaining: 2.5 s for 3 of 12 gives
	// 2.5 * 9 / 3 = 7.5 s, shown as 0:07 with the fraction dropped. Likewise 3700 s for 100 of
	// 4000 gives 144300 s, or 40:05:00. With none done there is no rate to go by, so that part is
	// left out.
	const Case cases[] = {
		{0, 12, 0, "0 of 12 pictures, 0:00 elapsed"},
		{3, 12, 2500000, "3 of 12 pictures, 0:02 elapsed, 0:07 left"},
		{1, 1, 61000000, "1 of 1 picture, 1:01 elapsed, 0:00 left"},
		{100, 4000, 3700000000LL, "100 of 4000 pictures, 1:01:40 elapsed, 40:05:00 left"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(ErrorStream::ProgressText(c.done, c.all, c.elapsed).String(), c.text);
}

}  // namespace
