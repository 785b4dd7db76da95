// The real Frameloom program on a private X server, used only from outside as a person would:
// pictures dropped by another program over XDND, clicks and typing with xdotool, a format and a
// codec chosen from the pop-ups, "Create Movie", the movie read back with ffprobe and a reader of
// its own, screenshots looked at, and the close button.
#include <MediaTestSupport.h>
#include <MovieReader.h>
#include <TestPictures.h>
#include <XvfbProgram.h>
#include <XvfbServer.h>

#include <MediaFormats.h>

#include <cairo.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace test_pictures;

// Without a window manager the window's content is at its frame's place: (50, 50).
constexpr int kLeft = 50;
constexpr int kTop = 50;

// A point of the window, on the screen.
struct Point {
	int x, y;
};
Point OnScreen(int windowX, int windowY)
{
	return {kLeft + windowX, kTop + windowY};
}

// Places in the window (Frameloom's layout: the boxes and the controls in them).
const Point kListPoint = OnScreen(500, 200);
const Point kWidthField = OnScreen(10 + 108 - 6, 289 + 90);
const Point kHeightField = OnScreen(10 + 221 - 6, 289 + 90);
const Point kFpsField = OnScreen(10 + 329 - 6, 289 + 90);
const Point kFileField = OnScreen(359 + 320 - 6, 289 + 30);
const Point kFormatField = OnScreen(10 + 150, 289 + 30);
const Point kCodecField = OnScreen(10 + 150, 289 + 60);
const Point kCreateButton = OnScreen(359 + 245, 289 + 84);
const Point kPreviewCentre = OnScreen(20 + 160, 30 + 120);

// Frameloom's pixels as test_pictures colours.
Rgb ColourAt(const XvfbScreenshot& shot, Point p)
{
	const uint32_t pixel = shot.Pixel(p.x, p.y);
	return Rgb{int(pixel >> 16 & 255), int(pixel >> 8 & 255), int(pixel & 255)};
}

// Pixels of the progress bar's well that are its blue.
int ProgressPixels(const XvfbScreenshot& shot)
{
	int blue = 0;
	for (int y = kTop + 289 + 68; y < kTop + 289 + 108; y++) {
		for (int x = kLeft + 359 + 12; x < kLeft + 359 + 158; x++) {
			const Rgb c = ColourAt(shot, {x, y});
			blue += c.blue > 150 && c.red < 120 && c.green > 60;
		}
	}
	return blue;
}

std::string Quoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text) {
		if (c == '\'')
			quoted += "'\\''";
		else
			quoted += c;
	}
	return quoted + "'";
}

class EndToEnd : public ::testing::Test {
protected:
	void SetUp() override
	{
		if (!fServer.Start(1024, 768))
			GTEST_SKIP() << "no X server for this test: " << fServer.Error();
		StartVips();
		fShot = fFolder.File("screen.png");
		ASSERT_TRUE(fProgram.Start(fServer.Display(), {FRAMELOOM}, {{"HOME", fFolder.Path()}}));
		// The window is up when its panel's gray shows at its corner.
		ASSERT_TRUE(WaitFor([&] { return fScreenshot.Pixel(kLeft + 3, kTop + 3) == 0xd8d8d8; }))
			<< fProgram.Errors();
	}

	bool X(const std::string& command)
	{
		return run_with_display(fServer.Display(), command) == 0;
	}

	bool Click(Point p)
	{
		return X("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y)
			+ " click 1");
	}

	// Replaces a field's text: a click in it, Control-A, the new text.
	bool TypeInto(Point field, const std::string& text)
	{
		return Click(field) && X("xdotool key ctrl+a") && X("xdotool type --delay 5 "
			+ Quoted(text));
	}

	bool DropFiles(const std::vector<std::string>& paths)
	{
		std::string command = std::string(XDND_SOURCE) + " " + std::to_string(kListPoint.x)
			+ " " + std::to_string(kListPoint.y) + " files";
		for (const std::string& path : paths)
			command += " " + Quoted(path);
		return X(command);
	}

	bool DropText(const std::string& text)
	{
		return X(std::string(XDND_SOURCE) + " " + std::to_string(kListPoint.x) + " "
			+ std::to_string(kListPoint.y) + " text " + Quoted(text));
	}

	// Takes screenshots until check says yes, for up to timeoutMs.
	template<typename Check>
	bool WaitFor(Check check, int timeoutMs = 20000)
	{
		for (int waited = 0; waited < timeoutMs; waited += 100) {
			if (fScreenshot.Take(fServer.Display(), fShot) && check())
				return true;
			usleep(100000);
		}
		return false;
	}

	std::string Picture(const std::string& name, Rgb colour, int width = 64, int height = 48)
	{
		const std::string path = fFolder.File(name);
		Image image = TwoColours(width, height, colour, colour);
		Save(image.get(), path);
		return path;
	}

	XvfbServer fServer;
	test_pictures::TempFolder fFolder;
	XvfbProgram fProgram;
	XvfbScreenshot fScreenshot;
	std::string fShot;
};

// The index among the video formats, and the format, of the first one of the family; -1 when
// the media services have none.
int VideoFormatIndex(media_format_family family, media_file_format* found)
{
	int32 cookie = 0;
	int index = 0;
	media_file_format format;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		if ((format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) == 0)
			continue;
		if (format.family == family) {
			*found = format;
			return index;
		}
		index++;
	}
	return -1;
}

TEST_F(EndToEnd, PicturesDroppedFromOutsideBecomeAMovieOfTheChosenFormatAndCodec)
{
	// Pictures in a folder with a space in its name, dropped as a file manager drops them.
	std::filesystem::create_directory(fFolder.File("my photos"));
	const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
	std::vector<std::string> pictures;
	for (size_t i = 0; i < colours.size(); i++)
		pictures.push_back(Picture("my photos/picture " + std::to_string(i) + ".png",
			colours[i], 80 + int(i) * 20, 60));
	ASSERT_TRUE(DropFiles({pictures[0]}));
	ASSERT_TRUE(DropFiles({pictures[1]}));
	// The other two as dragged text of two lines.
	ASSERT_TRUE(DropText(pictures[2] + "\n" + pictures[3]));

	// Matroska, and the second encoder it offers, from the pop-ups by the keyboard.
	media_file_format format;
	const int formatIndex = VideoFormatIndex(B_MATROSKA_FORMAT_FAMILY, &format);
	if (formatIndex < 0)
		GTEST_SKIP() << "no Matroska here";
	ASSERT_TRUE(Click(kFormatField));
	usleep(300000);
	std::string keys = "xdotool key Home";
	for (int i = 0; i < formatIndex; i++)
		keys += " Down";
	ASSERT_TRUE(X(keys + " Return"));
	usleep(300000);
	// The raw-video format the program asks its encoders for at start.
	const media_format raw = raw_video(320, 240);
	int32 cookie = 0;
	media_codec_info codec;
	std::vector<media_codec_info> codecs;
	while (get_next_encoder(&cookie, &format, &raw, nullptr, &codec) == B_OK)
		codecs.push_back(codec);
	ASSERT_GE(codecs.size(), 2u);
	ASSERT_TRUE(Click(kCodecField));
	usleep(300000);
	ASSERT_TRUE(X("xdotool key Home Down Return"));

	const std::string movie = fFolder.File("my photos/the movie.mkv");
	ASSERT_TRUE(TypeInto(kWidthField, "160"));
	ASSERT_TRUE(TypeInto(kHeightField, "120"));
	ASSERT_TRUE(TypeInto(kFpsField, "5"));
	ASSERT_TRUE(TypeInto(kFileField, movie));
	ASSERT_TRUE(fScreenshot.Take(fServer.Display(), fFolder.File("filled.png")));
	ASSERT_TRUE(Click(kCreateButton));

	// The movie is in place when the render is over.
	ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(movie); }, 60000))
		<< fProgram.Errors();
	ASSERT_TRUE(WaitFor([&] { return ProgressPixels(fScreenshot) == 0; }));
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 4);
	EXPECT_EQ(read.keyPackets, 4);
	EXPECT_EQ(read.width, 160);
	EXPECT_EQ(read.height, 120);
	EXPECT_NEAR(read.rate, 5, 0.01);
	const AVCodec* encoder = avcodec_find_encoder_by_name(codecs[1].short_name);
	ASSERT_NE(encoder, nullptr);
	EXPECT_EQ(read.codec, avcodec_get_name(encoder->id)) << "the second encoder was chosen";
	for (int i = 0; i < read.frames && i < 4; i++) {
		double r, g, b;
		read.MeanColor(i, &r, &g, &b);
		EXPECT_TRUE(Near(Rgb{int(r), int(g), int(b)}, colours[size_t(i)], 40)) << "frame " << i;
	}
	EXPECT_TRUE(Near(ColourAt(fScreenshot, kPreviewCentre), colours[3], 40))
		<< "the preview keeps the last frame";

	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	EXPECT_EQ(fProgram.Wait(10000), 0) << fProgram.Errors();
}

TEST_F(EndToEnd, TheWindowShowsProgressDuringALongRender)
{
	std::vector<std::string> pictures;
	for (int i = 0; i < 16; i++)
		pictures.push_back(Picture("large " + std::to_string(i) + ".png",
			{255 - i * 15, 40 + i * 12, 90}, 1920, 1080));
	for (const std::string& picture : pictures)
		ASSERT_TRUE(DropFiles({picture}));
	ASSERT_TRUE(TypeInto(kWidthField, "1280"));
	ASSERT_TRUE(TypeInto(kHeightField, "1024"));
	const std::string movie = fFolder.File("long.avi");
	ASSERT_TRUE(TypeInto(kFileField, movie));
	ASSERT_TRUE(Click(kCreateButton));

	// Part way: some of the bar is blue, and the preview shows a frame, not the panel's gray.
	const bool partWay = WaitFor([&] {
		const int blue = ProgressPixels(fScreenshot);
		return blue > 0 && !std::filesystem::exists(movie)
			&& !Near(ColourAt(fScreenshot, kPreviewCentre), {216, 216, 216}, 4);
	}, 60000);
	const std::string during = fFolder.File("during.png");
	std::filesystem::copy_file(fShot, during);
	EXPECT_TRUE(partWay) << "no screenshot caught the render part way";
	if (const char* keep = getenv("FRAMELOOM_SCREENSHOTS"))
		std::filesystem::copy_file(during, std::string(keep) + "/during-render.png",
			std::filesystem::copy_options::overwrite_existing);

	ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(movie); }, 120000));
	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	EXPECT_EQ(fProgram.Wait(10000), 0) << fProgram.Errors();
	EXPECT_EQ(read_movie(movie).frames, 16);
}

}  // namespace
