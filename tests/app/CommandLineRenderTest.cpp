// The real program run from a shell with no display at all: renders read back by ffprobe and a
// libavformat reader of its own, the exit statuses and what standard error says, lists on
// standard input and in text files, and the same list rendered from the window and from the
// command line giving the same frames.
#include "AppHarness.h"

#include <MediaTestSupport.h>
#include <MovieReader.h>
#include <ShellCommand.h>
#include <XvfbProgram.h>

#include <FormatCatalog.h>

#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <pty.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

struct Outcome {
	int status = -1;
	std::string out;
	std::string errors;
	bool interrupted = false;  // Control-C was typed
};

// Runs frameloom in folder with the arguments, no DISPLAY and no Wayland display, input on its
// standard input, and waits for it to end.
Outcome RunFrameloom(const std::string& folder, const std::vector<std::string>& arguments,
	const std::string& input = "")
{
	const std::string out = folder + "/standard output.txt";
	std::string command = "cd " + shell_quoted(folder)
		+ " && exec env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quoted(FRAMELOOM_COMMAND);
	for (const std::string& argument : arguments)
		command += " " + shell_quoted(argument);
	command += " >" + shell_quoted(out);
	XvfbProgram program;
	Outcome outcome;
	if (!program.Start("", {"/bin/sh", "-c", command}))
		return outcome;
	if (!input.empty())
		program.Send(input);
	program.CloseInput();
	outcome.status = program.Wait();
	outcome.errors = program.Errors();
	const std::vector<char> bytes = ReadFile(out);
	outcome.out.assign(bytes.begin(), bytes.end());
	std::filesystem::remove(out);
	return outcome;
}

// Runs frameloom in folder with its standard error on a terminal (standard output goes nowhere),
// and gives what the terminal received, its line ends as the program wrote them. Where
// interruptWhen is given, Control-C is typed on the terminal once what it received so far makes
// it true.
Outcome RunOnTerminal(const std::string& folder, const std::vector<std::string>& arguments,
	const std::function<bool(const std::string&)>& interruptWhen = nullptr)
{
	std::string command = "cd " + shell_quoted(folder)
		+ " && exec env -u DISPLAY -u WAYLAND_DISPLAY " + shell_quoted(FRAMELOOM_COMMAND);
	for (const std::string& argument : arguments)
		command += " " + shell_quoted(argument);
	command += " </dev/null >/dev/null";
	Outcome outcome;
	int terminal = -1;
	const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
	if (child < 0)
		return outcome;
	if (child == 0) {
		execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
		_exit(127);
	}
	// Until the program has ended and the terminal is closed (EIO).
	char buffer[4096];
	for (;;) {
		const ssize_t length = read(terminal, buffer, sizeof(buffer));
		if (length > 0) {
			outcome.errors.append(buffer, size_t(length));
			if (interruptWhen && !outcome.interrupted && interruptWhen(outcome.errors))
				outcome.interrupted = write(terminal, "\x03", 1) == 1;
		} else if (length < 0 && errno == EINTR)
			continue;
		else
			break;
	}
	close(terminal);
	int status = 0;
	waitpid(child, &status, 0);
	outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	// The terminal turns each newline into a carriage return and a newline.
	for (size_t at; (at = outcome.errors.find("\r\n")) != std::string::npos;)
		outcome.errors.replace(at, 2, "\n");
	return outcome;
}

const std::vector<Rgb> kColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

class CommandLineRender : public ::testing::Test {
protected:
	void SetUp() override { StartVips(); }

	// A picture of one colour, of its own size, in the test's folder.
	std::string Picture(const std::string& name, Rgb colour, int width = 90, int height = 50)
	{
		const std::string path = fFolder.File(name);
		Image image = TwoColours(width, height, colour, colour);
		Save(image.get(), path);
		return path;
	}

	void ExpectFrames(const ReadMovie& movie, const std::vector<Rgb>& colours)
	{
		ASSERT_EQ(movie.frames, int(colours.size()));
		for (int i = 0; i < movie.frames; i++) {
			double r, g, b;
			movie.MeanColor(i, &r, &g, &b);
			EXPECT_TRUE(Near(Rgb{int(r), int(g), int(b)}, colours[size_t(i)], 40))
				<< "frame " << i << " is " << Describe(Rgb{int(r), int(g), int(b)});
		}
	}

	test_pictures::TempFolder fFolder;
};

TEST_F(CommandLineRender, AMovieIsMadeWithNoDisplayInTheFormatCodecSizeAndRateAsked)
{
	const std::vector<std::string> pictures = {Picture("red.png", kColours[0], 200, 100),
		Picture("green.jpg", kColours[1], 64, 64), Picture("blue.png", kColours[2], 30, 90)};
	struct Case {
		std::vector<std::string> options;
		const char* output;
		const char* container;  // ffprobe's format name
		const char* codec;
		int width;
		int height;
		double rate;
	};
	const Case cases[] = {
		{{"--format", "mp4", "--codec", "H.264", "--size", "160x120", "--fps", "10"}, "h264.mp4",
			"mov,mp4,m4a,3gp,3g2,mj2", "h264", 160, 120, 10},
		// Sizes and rates made valid as the window's fields are.
		{{"--format", "WebM", "--codec", "vp9", "--size", "5x4000", "--fps", "99",
			"--quality", "30"}, "vp9.webm", "matroska,webm", "vp9", 10, 1024, 60},
		// The window's defaults: its first format and codec, 768 x 576 at 25 (here 0, which
		// the window makes 1).
		{{"--fps", "0"}, "default.avi", "avi", "mpeg4", 768, 576, 1},
		// No format named: the one whose files end as the output does, with its first codec.
		{{"--size", "64x48"}, "guessed.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264", 64, 48, 25},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.output);
		std::vector<std::string> arguments = {"--render", c.output};
		arguments.insert(arguments.end(), c.options.begin(), c.options.end());
		arguments.insert(arguments.end(), pictures.begin(), pictures.end());
		const Outcome outcome = RunFrameloom(fFolder.Path(), arguments);
		EXPECT_EQ(outcome.status, 0) << outcome.errors;
		// Not a terminal: nothing at all on standard error.
		EXPECT_EQ(outcome.errors, "");
		EXPECT_EQ(outcome.out, "");

		const std::string movie = fFolder.File(c.output);
		EXPECT_EQ(probe_video(movie, "format=format_name"), c.container);
		EXPECT_EQ(probe_video(movie, "stream=codec_name,width,height"),
			std::string(c.codec) + "\n" + std::to_string(c.width) + "\n"
				+ std::to_string(c.height));
		const ReadMovie read = read_movie(movie);
		ASSERT_TRUE(read.opened) << read.error;
		EXPECT_EQ(read.codec, c.codec);
		EXPECT_EQ(read.width, c.width);
		EXPECT_EQ(read.height, c.height);
		EXPECT_NEAR(read.rate, c.rate, 0.01);
		ExpectFrames(read, {kColours[0], kColours[1], kColours[2]});
	}
}

TEST_F(CommandLineRender, PicturesArePlacedAndHeldAsTheOptionsAsk)
{
	// A picture four times as wide as high, fitted into a 4:3 frame: black bars above and
	// below it; held two seconds at five frames a second with the next picture one second.
	const std::string wide = Picture("wide.png", kColours[0], 200, 50);
	const std::string tall = Picture("tall.png", kColours[2], 50, 200);
	const Outcome outcome = RunFrameloom(fFolder.Path(), {"--render", "held.mp4", "--format",
		"mp4", "--codec", "H.264", "--size", "160x120", "--fps", "5", "--place", "fit",
		"--hold", "1.5", wide, tall});
	EXPECT_EQ(outcome.status, 0) << outcome.errors;
	EXPECT_EQ(outcome.errors, "");
	const std::string movie = fFolder.File("held.mp4");
	// Each picture 1.5 s at 5 frames a second: 7.5 frames, rounded to 8; two of them, 3.2 s.
	EXPECT_NEAR(std::atof(probe_video(movie, "format=duration").c_str()), 3.2, 0.1);

	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	ASSERT_GE(read.frames, 2);
	const auto pixel = [&](int frame, int x, int y) {
		const uint8_t* p = &read.pixels[size_t(frame)][size_t((y * read.width + x) * 4)];
		return Rgb{p[2], p[1], p[0]};
	};
	// The wide picture: 40 rows high in the middle, black above and below.
	EXPECT_TRUE(Near(pixel(0, 80, 60), kColours[0], 40)) << Describe(pixel(0, 80, 60));
	EXPECT_TRUE(Near(pixel(0, 80, 10), Rgb{0, 0, 0}, 16)) << Describe(pixel(0, 80, 10));
	EXPECT_TRUE(Near(pixel(0, 80, 110), Rgb{0, 0, 0}, 16)) << Describe(pixel(0, 80, 110));
	// The tall one: 30 columns wide in the middle, black left and right.
	const int last = read.frames - 1;
	EXPECT_TRUE(Near(pixel(last, 80, 60), kColours[2], 40)) << Describe(pixel(last, 80, 60));
	EXPECT_TRUE(Near(pixel(last, 10, 60), Rgb{0, 0, 0}, 16)) << Describe(pixel(last, 10, 60));
	EXPECT_TRUE(Near(pixel(last, 150, 60), Rgb{0, 0, 0}, 16)) << Describe(pixel(last, 150, 60));
}

TEST_F(CommandLineRender, PicturesComeFromArgumentsStandardInputAndTextFilesInTheirOrder)
{
	Picture("red.png", kColours[0]);
	const std::string green = Picture("green.png", kColours[1]);
	const std::string blue = Picture("blue.png", kColours[2]);
	const std::string yellow = Picture("yellow.png", kColours[3]);
	std::filesystem::create_directory(fFolder.File("lists"));
	// A text file of paths is expanded where it stands, as a drop expands it.
	WriteFile(fFolder.File("lists/two.txt"), blue + "\n" + green + "\n");
	// Files that cannot be listed are left out: one that is not there, one of no type.
	WriteFile(fFolder.File("empty.bin"), "");
	const Outcome outcome = RunFrameloom(fFolder.Path(), {"--render", "mixed.mkv", "--size",
		"64x48", "yellow.png", "-", "missing.png", "empty.bin", "lists/two.txt"},
		"red.png\n" + green + "\n\n");
	EXPECT_EQ(outcome.status, 0) << outcome.errors;
	EXPECT_EQ(outcome.errors, "");
	const ReadMovie read = read_movie(fFolder.File("mixed.mkv"));
	ASSERT_TRUE(read.opened) << read.error;
	ExpectFrames(read, {kColours[3], kColours[0], kColours[1], kColours[2], kColours[1]});
}

TEST_F(CommandLineRender, AnUnreadablePictureIsNamedAndEndsTheMovieBeforeIt)
{
	const std::string red = Picture("red.png", kColours[0]);
	// A PNG cut short: typed as a PNG by its header, so listed, but not readable.
	const std::string broken = Picture("broken.png", kColours[1], 300, 200);
	std::vector<char> bytes = ReadFile(broken);
	bytes.resize(bytes.size() / 2);
	WriteFile(broken, bytes);
	const std::string blue = Picture("blue.png", kColours[2]);
	const Outcome outcome = RunFrameloom(fFolder.Path(), {"--render", "cut.avi", "--size",
		"64x48", red, broken, blue});
	EXPECT_EQ(outcome.status, 1);
	EXPECT_EQ(outcome.errors, "ERROR:  unable to read picture \"" + broken + "\"\n");
	const ReadMovie read = read_movie(fFolder.File("cut.avi"));
	ASSERT_TRUE(read.opened) << read.error;
	ExpectFrames(read, {kColours[0]});
}

TEST_F(CommandLineRender, OnATerminalOneProgressLineIsKeptBelowTheErrorLines)
{
	const std::string red = Picture("red.png", kColours[0]);
	const std::string green = Picture("green.png", kColours[1]);
	const std::string broken = Picture("broken.png", kColours[2], 300, 200);
	std::vector<char> bytes = ReadFile(broken);
	bytes.resize(bytes.size() / 2);
	WriteFile(broken, bytes);

	struct Case {
		std::vector<std::string> pictures;
		int status;
		const char* last;  // the progress line left at the end
	};
	const Case cases[] = {
		{{red, green, red}, 0, "3 of 3 pictures, "},
		{{red, green, broken}, 1, "2 of 3 pictures, "},
	};
	const std::regex progress("[0-3] of 3 pictures, [0-9]+:[0-5][0-9] elapsed"
		"(, [0-9]+:[0-5][0-9] left)?\n?");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.last);
		std::vector<std::string> arguments = {"--render", "progress.avi", "--size", "64x48"};
		arguments.insert(arguments.end(), c.pictures.begin(), c.pictures.end());
		const Outcome outcome = RunOnTerminal(fFolder.Path(), arguments);
		EXPECT_EQ(outcome.status, c.status) << outcome.errors;

		// Every piece starts on a line cleared in place: the progress line rewritten, or an
		// error line printed over it. Nothing else is printed.
		const std::string clear = "\r\033[K";
		ASSERT_EQ(outcome.errors.compare(0, clear.size(), clear), 0) << outcome.errors;
		std::vector<std::string> pieces;
		for (size_t at = 0; at < outcome.errors.size();) {
			const size_t next = outcome.errors.find(clear, at + clear.size());
			pieces.push_back(outcome.errors.substr(at + clear.size(),
				(next == std::string::npos ? outcome.errors.size() : next) - at - clear.size()));
			at = next == std::string::npos ? outcome.errors.size() : next;
		}
		std::vector<std::string> errorLines;
		for (const std::string& piece : pieces) {
			if (piece.compare(0, 8, "ERROR:  ") == 0)
				errorLines.push_back(piece);
			else
				EXPECT_TRUE(std::regex_match(piece, progress)) << "\"" << piece << "\"";
		}
		if (c.status == 0)
			EXPECT_TRUE(errorLines.empty());
		else
			EXPECT_EQ(errorLines, std::vector<std::string>{
				"ERROR:  unable to read picture \"" + broken + "\"\n"});
		// The progress line stays, with its line ended, when the program ends.
		ASSERT_FALSE(pieces.empty());
		EXPECT_EQ(pieces.back().compare(0, strlen(c.last), c.last), 0) << pieces.back();
		EXPECT_EQ(pieces.back().back(), '\n');
		EXPECT_NE(pieces.back().find(" left"), std::string::npos) << pieces.back();
	}
}

TEST_F(CommandLineRender, ControlCPartWayStopsTheRenderLeavingWhatWasAtThePath)
{
	const std::string picture = Picture("photo.png", kColours[0], 640, 480);
	const std::string movie = fFolder.File("movie.avi");
	const std::vector<char> older = {'a', 'n', ' ', 'o', 'l', 'd', 'e', 'r', ' ', 'f', 'i', 'l',
		'e'};
	// A list long enough to be seen part way, doubled whenever the render was over first.
	for (int count = 32;; count *= 2) {
		ASSERT_LE(count, 1 << 15) << "no render was ever seen part way";
		SCOPED_TRACE(count);
		WriteFile(movie, older);
		std::vector<std::string> arguments = {"--render", "movie.avi", "--size", "640x480"};
		arguments.insert(arguments.end(), size_t(count), picture);
		// Typed while no more than half of the pictures are written.
		const std::regex progress("([0-9]+) of " + std::to_string(count) + " pictures");
		const auto partWay = [&](const std::string& seen) {
			int done = 0;
			for (std::sregex_iterator match(seen.begin(), seen.end(), progress), end;
				 match != end; ++match)
				done = std::stoi((*match)[1]);
			return done > 0 && done <= count / 2;
		};
		const Outcome outcome = RunOnTerminal(fFolder.Path(), arguments, partWay);
		if (!outcome.interrupted || outcome.status == 0) {
			ASSERT_EQ(outcome.status, 0) << outcome.errors;
			continue;
		}
		EXPECT_EQ(outcome.status, 130) << outcome.errors;
		EXPECT_EQ(outcome.errors.find("ERROR:  "), std::string::npos) << outcome.errors;
		EXPECT_EQ(ReadFile(movie), older);
		// Nothing but the picture and what was at the output path.
		EXPECT_EQ(folder_entries(fFolder.Path()),
			(std::vector<std::string>{"movie.avi", "photo.png"}));
		break;
	}
}

TEST_F(CommandLineRender, ACommandLineThatCannotBeUsedMakesNothingAndSaysWhat)
{
	const std::string red = Picture("red.png", kColours[0]);
	struct Case {
		std::vector<std::string> arguments;
		const char* says;
	};
	const Case cases[] = {
		{{"--render", "out.avi", "--sharpen", red}, "frameloom: unknown option '--sharpen'"},
		{{"--render", "out.avi", "--format", "bmp", red},
			"frameloom: no format is named 'bmp' (see --list)"},
		{{"--render", "out.avi", "--format", "webm", "--codec", "H.264", red},
			"frameloom: format 'WebM' has no codec named 'H.264' (see --list)"},
		{{"--render"}, "frameloom: option '--render' needs a value"},
		{{red, "--size", "640x480"}, "frameloom: option '--size' needs --render"},
		{{"--render", "out.avi", "--hold", "61", red},
			"frameloom: hold '61' is longer than 60 seconds"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.says);
		const Outcome outcome = RunFrameloom(fFolder.Path(), c.arguments);
		EXPECT_EQ(outcome.status, 2);
		EXPECT_EQ(outcome.errors, std::string(c.says) + "\n"
			"Usage: frameloom [PICTURE | TEXTFILE | -]...\n"
			"       frameloom --render OUTPUT [OPTION]... [PICTURE | TEXTFILE | -]...\n"
			"       frameloom --list | --help | --version\n");
		EXPECT_FALSE(std::filesystem::exists(fFolder.File("out.avi")));
	}

	const Outcome version = RunFrameloom(fFolder.Path(), {"--version"});
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out, "0.1.0\n");
	const Outcome help = RunFrameloom(fFolder.Path(), {"--help"});
	EXPECT_EQ(help.status, 0);
	for (const char* option : {"--render OUTPUT", "--format NAME", "--codec NAME",
		"--size WIDTHxHEIGHT", "--fps N", "--quality N", "--place HOW", "--hold SECONDS",
		"--list", "--version"})
		EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

// The window, in this process on the in-memory screen, beside the program run from a shell.
class CommandLineAndWindow : public AppHarness {};

TEST_F(CommandLineAndWindow, TheSameListGivesTheSameFramesFromBoth)
{
	std::vector<std::string> pictures;
	for (size_t i = 0; i < kColours.size(); i++) {
		const std::string path = fFolder.File("two colours " + std::to_string(i) + ".png");
		Image image = TwoColours(97 + int(i) * 31, 41 + int(i) * 7, kColours[i],
			kColours[(i + 1) % kColours.size()]);
		Save(image.get(), path);
		pictures.push_back(path);
	}
	const std::string fromWindow = fFolder.File("window.avi");
	DropInOrder(pictures);
	SetFrame("176", "144", "12");
	Type("filename", fromWindow);
	CreateMovie();

	const std::string fromLine = fFolder.File("line.avi");
	std::vector<std::string> arguments = {"--render", fromLine, "--size", "176x144", "--fps",
		"12"};
	arguments.insert(arguments.end(), pictures.begin(), pictures.end());
	const Outcome outcome = RunFrameloom(fFolder.Path(), arguments);
	ASSERT_EQ(outcome.status, 0) << outcome.errors;

	const ReadMovie window = read_movie(fromWindow);
	const ReadMovie line = read_movie(fromLine);
	ASSERT_TRUE(window.opened) << window.error;
	ASSERT_TRUE(line.opened) << line.error;
	EXPECT_EQ(line.codec, window.codec);
	EXPECT_EQ(line.rate, window.rate);
	ASSERT_EQ(window.frames, int(pictures.size()));
	ASSERT_EQ(line.frames, window.frames);
	for (int i = 0; i < window.frames; i++)
		EXPECT_TRUE(line.pixels[size_t(i)] == window.pixels[size_t(i)]) << "frame " << i;

	// --list names the formats as the Format menu does, and the first one's codecs as its
	// Codec menu does.
	std::vector<std::string> formats;
	std::vector<std::string> codecs;
	Locked([&] {
		for (const char* field : {"format", "codec"}) {
			BMenuField* menuField = dynamic_cast<BMenuField*>(fWindow->FindView(field));
			ASSERT_NE(menuField, nullptr);
			BMenu* menu = menuField->MenuBar()->SubmenuAt(0);
			ASSERT_NE(menu, nullptr);
			for (int32 i = 0; i < menu->CountItems(); i++)
				(field[0] == 'f' ? formats : codecs).push_back(menu->ItemAt(i)->Label());
		}
	});
	const Outcome list = RunFrameloom(fFolder.Path(), {"--list"});
	ASSERT_EQ(list.status, 0) << list.errors;
	std::istringstream lines(list.out);
	std::vector<std::string> listedFormats;
	std::vector<std::string> firstCodecs;
	for (std::string text; std::getline(lines, text);) {
		if (text.compare(0, 4, "    ") == 0) {
			if (listedFormats.size() == 1)
				firstCodecs.push_back(text.substr(4));
			continue;
		}
		// "label (short name, .extension)"
		listedFormats.push_back(text.substr(0, text.rfind(" (")));
	}
	EXPECT_EQ(listedFormats, formats);
	EXPECT_EQ(firstCodecs, codecs);
}

}  // namespace
