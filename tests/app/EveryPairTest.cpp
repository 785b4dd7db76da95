// Every format and codec the window's menus offer, chosen from the menus, rendered at the
// smallest frame, an odd one, DV's and the largest, at 1 and at 60 frames a second (and DV's at
// its own rate): each render is a movie that ffprobe reads with its two frames at the size asked
// for, or, where the encoder is known to refuse it, an error line and no file. Never a crash,
// never a silent broken file.
#include "AppHarness.h"

#include <MediaTestSupport.h>
#include <MovieReader.h>

#include <BitmapWriter.h>

#include <MediaFormats.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

struct MenuPair {
	media_format_family family;
	std::string format;  // its muxer's short name
	int32 codecId;
	std::string codec;  // the encoder's short name
};

void PrintTo(const MenuPair& pair, std::ostream* out)
{
	*out << pair.format << " " << pair.codec;
}

// As the menus list them: each family that can carry video once (a movie of a family is
// written in its first format), each encoder of that format.
std::vector<MenuPair> MenuPairs()
{
	std::vector<MenuPair> pairs;
	std::set<int32> families;
	media_file_format format;
	int32 cookie = 0;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		if ((format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) == 0
			|| !families.insert(int32(format.family)).second)
			continue;
		// The raw video the window asks encoders for when it starts, as its menus are built.
		media_format in = raw_video(320, 240);
		media_format out;
		media_codec_info codec;
		int32 encoderCookie = 0;
		while (get_next_encoder(&encoderCookie, &format, &in, &out, &codec) == B_OK)
			pairs.push_back(MenuPair{format.family, format.short_name, codec.id,
				codec.short_name});
	}
	return pairs;
}

std::string PairName(const ::testing::TestParamInfo<MenuPair>& info)
{
	return test_name(info.param.format + "_" + info.param.codec);
}

// What ffprobe says of a movie's video: frames decoded, width, height; frames is -1 when it
// cannot read the file.
struct Probe {
	int frames = -1;
	int width = 0;
	int height = 0;
	std::string said;
};

Probe FfProbe(const std::string& path, const std::string& muxer)
{
	// Two small frames are too short a transport stream for ffprobe's guess of the format.
	const std::string format = muxer == "mpegts" ? "-f mpegts " : "";
	const std::string command = "ffprobe -v error " + format
		+ "-count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width,height "
		  "-of default=noprint_wrappers=1 '" + path + "' 2>&1";
	Probe probe;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return probe;
	char line[512];
	while (fgets(line, sizeof(line), pipe) != nullptr) {
		probe.said += line;
		sscanf(line, "nb_read_frames=%d", &probe.frames);
		sscanf(line, "width=%d", &probe.width);
		sscanf(line, "height=%d", &probe.height);
	}
	pclose(pipe);
	return probe;
}

// The renders each pair is asked for: the smallest frame, an odd one, DV's own and the largest,
// at the slowest and the fastest rate, and DV's frame at DV's rate.
struct Render {
	int width, height, rate;
};
const Render kRenders[] = {{10, 10, 1}, {10, 10, 60}, {11, 13, 1}, {11, 13, 60}, {720, 576, 1},
	{720, 576, 60}, {720, 576, 25}, {1280, 1024, 1}, {1280, 1024, 60}};

// The encoders that refuse a render, and what they refuse; every other render is a movie.
bool Refuses(const MenuPair& pair, const Render& render)
{
	if (pair.codec == "dvvideo")
		return !(render.width == 720 && render.height == 576 && render.rate == 25);
	if (pair.codec == "libtheora")
		return render.width < 18 || render.height < 18;
	if (pair.codec == "mpeg1video")
		return render.rate == 1;  // none of MPEG-1's frame rates
	return false;
}

class EveryMenuPair : public AppHarness, public ::testing::WithParamInterface<MenuPair> {
protected:
	// Invokes the item of a menu field's menu that match() picks, as a click on it does.
	template<typename Match>
	bool Choose(const char* field, Match match)
	{
		bool chosen = false;
		Locked([&] {
			BMenuField* menuField = Find<BMenuField>(field);
			BMenu* menu = menuField->MenuBar()->SubmenuAt(0);
			for (int32 i = 0; menu != nullptr && i < menu->CountItems() && !chosen; i++) {
				BMenuItem* item = menu->ItemAt(i);
				if (item->Message() != nullptr && match(item->Message())) {
					item->SetMarked(true);
					item->Invoke();
					chosen = true;
				}
			}
		});
		WaitForApp();
		return chosen;
	}
};

TEST_P(EveryMenuPair, RendersAMovieOrSaysWhyNot)
{
	const MenuPair& pair = GetParam();
	ASSERT_TRUE(Choose("format", [&](BMessage* message) {
		int32 family = -1;
		return message->FindInt32(MSG_FAMILY_DATA, &family) == B_OK
			&& family == int32(pair.family);
	})) << "no such format in the menu";
	ASSERT_TRUE(Choose("codec", [&](BMessage* message) {
		const void* data;
		ssize_t size;
		return message->FindData(MSG_CODEC_DATA, B_ANY_TYPE, &data, &size) == B_OK
			&& size == ssize_t(sizeof(media_codec_info))
			&& static_cast<const media_codec_info*>(data)->id == pair.codecId;
	})) << "no such codec in the menu";

	const Rgb kColours[] = {{220, 40, 40}, {40, 60, 220}};
	DropInOrder({Picture("first.png", kColours[0]), Picture("second.png", kColours[1])});
	for (const Render& render : kRenders) {
		const std::string what = std::to_string(render.width) + "x"
			+ std::to_string(render.height) + " at " + std::to_string(render.rate) + " fps";
		SCOPED_TRACE(what);
		const std::string folder = fFolder.File(std::to_string(render.width) + "x"
			+ std::to_string(render.height) + "-" + std::to_string(render.rate));
		fs::create_directory(folder);
		const std::string movie = folder + "/movie";
		SetFrame(std::to_string(render.width).c_str(), std::to_string(render.height).c_str(),
			std::to_string(render.rate).c_str());
		Type("filename", movie);
		StderrCapture errors;
		CreateMovie();
		const std::string printed = errors.Finish();

		const bool made = fs::exists(movie);
		const bool said = printed.find("ERROR:  ") != std::string::npos;
		std::vector<std::string> names;
		for (const auto& entry : fs::directory_iterator(folder))
			names.push_back(entry.path().filename().string());
		// One line a render, for the record of what each pair did.
		std::printf("%s %s %s: %s", pair.format.c_str(), pair.codec.c_str(), what.c_str(),
			made ? "a movie\n" : printed.c_str());
		if (Refuses(pair, render)) {
			EXPECT_FALSE(made) << "a movie where the encoder refuses";
			EXPECT_TRUE(said) << "no movie and no error line";
			EXPECT_TRUE(names.empty()) << names.front();
			continue;
		}
		if (!made) {
			ADD_FAILURE() << "no movie: " << printed;
			continue;
		}
		EXPECT_FALSE(said) << "a movie made, and yet: " << printed;
		EXPECT_EQ(names, std::vector<std::string>{"movie"});
		const Probe probe = FfProbe(movie, pair.format);
		EXPECT_EQ(probe.frames, 2) << probe.said;
		EXPECT_EQ(probe.width, render.width) << probe.said;
		EXPECT_EQ(probe.height, render.height) << probe.said;
		// And the frames are the pictures, in order.
		const ReadMovie read = read_movie(movie, pair.format == "mpegts" ? "mpegts" : nullptr);
		ASSERT_TRUE(read.opened) << read.error;
		for (int i = 0; i < read.frames && i < 2; i++) {
			double red, green, blue;
			read.MeanColor(i, &red, &green, &blue);
			EXPECT_TRUE(Near(Rgb{int(red), int(green), int(blue)}, kColours[i], 48))
				<< "frame " << i << ": " << Describe(Rgb{int(red), int(green), int(blue)});
		}
	}
	EXPECT_TRUE(AnswersAtOnce());
}

INSTANTIATE_TEST_SUITE_P(Menus, EveryMenuPair, ::testing::ValuesIn(MenuPairs()), PairName);

}  // namespace
