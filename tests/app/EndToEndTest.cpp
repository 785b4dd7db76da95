// The real Frameloom program on a private X server, used only from outside as a person would:
// pictures dropped by another program over XDND, clicks and typing with xdotool, a format and a
// codec chosen from the pop-ups, "Create Movie", the movie read back with ffprobe and a reader of
// its own, screenshots looked at, and the close button.
#include "EndToEndHarness.h"

#include <MediaTestSupport.h>
#include <MovieReader.h>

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
	ASSERT_GE(formatIndex, 0) << "no Matroska among the video formats";
	std::string keys = "Home";
	for (int i = 0; i < formatIndex; i++)
		keys += " Down";
	ASSERT_TRUE(ChooseByKeys(kFormatField, keys + " Return"));
	// The raw-video format the program asks its encoders for at start.
	const media_format raw = raw_video(320, 240);
	int32 cookie = 0;
	media_codec_info codec;
	std::vector<media_codec_info> codecs;
	while (get_next_encoder(&cookie, &format, &raw, nullptr, &codec) == B_OK)
		codecs.push_back(codec);
	ASSERT_GE(codecs.size(), 2u);
	ASSERT_TRUE(ChooseByKeys(kCodecField, "Home Down Return"));

	const std::string movie = fFolder.File("my photos/the movie.mkv");
	ASSERT_TRUE(TypeInto(kWidthField, "160"));
	ASSERT_TRUE(TypeInto(kHeightField, "120"));
	ASSERT_TRUE(TypeInto(kFpsField, "5"));
	ASSERT_TRUE(TypeInto(kFileField, movie));
	ASSERT_TRUE(Click(kCreateButton));

	// The movie is in place when the render is over.
	ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(movie); }, 60000))
		<< ReadText(fErrors);
	ASSERT_TRUE(WaitFor([&] { return fScreenshot.ProgressPixels() == 0; }));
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
	EXPECT_TRUE(Near(fScreenshot.Pixel(kPreviewCentre), colours[3], 40))
		<< "the preview keeps the last frame";

	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	EXPECT_EQ(fProgram.Wait(10000), 0) << ReadText(fErrors);
}

TEST_F(EndToEnd, TheWindowShowsProgressDuringALongRender)
{
	std::vector<std::string> pictures;
	for (int i = 0; i < 16; i++)
		pictures.push_back(Picture("large " + std::to_string(i) + ".png",
			{255 - i * 15, 40 + i * 12, 90}, 1920, 1080));
	ASSERT_TRUE(TypeInto(kWidthField, "1280"));
	ASSERT_TRUE(TypeInto(kHeightField, "1024"));
	const std::string output = fFolder.File("output");
	std::filesystem::create_directory(output);
	const std::string movie = output + "/long.avi";
	ASSERT_TRUE(TypeInto(kFileField, movie));

	// The render held part way, the program stopped while the screen is looked at: some of the
	// bar is blue, and the preview shows a frame, not the panel's gray.
	const auto over = [&] { return std::filesystem::exists(movie); };
	// A try over before it was caught leaves its movie, which would say the next one is over.
	const auto removeMovie = [&] { std::filesystem::remove(movie); };
	int count = 0;
	ASSERT_TRUE(HoldGrowingRender(pictures, output, removeMovie, over, &count, [&] {
		return fScreenshot.Take(fServer.Display(), fShot) && fScreenshot.ProgressPixels() > 0
			&& !over() && !Near(fScreenshot.Pixel(kPreviewCentre), {216, 216, 216}, 4);
	})) << "no screenshot caught the render part way";
	const std::string during = fFolder.File("during.png");
	std::filesystem::copy_file(fShot, during);
	if (const char* keep = getenv("FRAMELOOM_SCREENSHOTS"))
		std::filesystem::copy_file(during, std::string(keep) + "/during-render.png",
			std::filesystem::copy_options::overwrite_existing);
	ReleaseRender();

	ASSERT_TRUE(WaitForRenderEnd(over)) << ReadText(fErrors);
	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	EXPECT_EQ(fProgram.Wait(10000), 0) << ReadText(fErrors);
	EXPECT_EQ(read_movie(movie).frames, count);
}

}  // namespace
