// Every format and encoder pair on offer writes a short movie that an independent reader reads
// back whole: frame count, size, rate, key frames and colours.
#include "MediaTestSupport.h"
#include "MovieReader.h"

#include <MediaFile.h>
#include <MediaTrack.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

struct Pair {
	std::string muxer;
	std::string encoder;
	int width;
	int height;
};

std::vector<Pair> AllPairs()
{
	std::vector<Pair> pairs;
	for (const OfferedPair& offered : offered_pairs()) {
		for (auto [width, height] : {std::pair{320, 240}, std::pair{11, 13}})
			pairs.push_back(Pair{offered.muxer, offered.encoder, width, height});
	}
	return pairs;
}

// The test's name already says which pair it is; this keeps GoogleTest from listing its bytes.
void PrintTo(const Pair& pair, std::ostream* out)
{
	*out << pair.muxer << " " << pair.encoder << " " << pair.width << "x" << pair.height;
}

std::string PairName(const testing::TestParamInfo<Pair>& info)
{
	return test_name(info.param.muxer + "_" + info.param.encoder + "_"
		+ std::to_string(info.param.width) + "x" + std::to_string(info.param.height));
}

// The encoders that refuse a size, and the sizes they refuse.
bool RefusesSize(const Pair& pair)
{
	if (pair.encoder == "dvvideo")
		return true;  // 720 x 576 and 720 x 480 only
	if (pair.encoder == "libtheora")
		return pair.width < 18 || pair.height < 18;
	return false;
}

// Animated GIF and PNG store a frame as the change from the one before where that is smaller,
// and mark key only the frames they store whole (the first at least).
bool KeyFramesAreTheFormatsChoice(const Pair& pair)
{
	return pair.muxer == "gif" || pair.muxer == "apng";
}

// How far a decoded solid colour may be from the one written, per channel.
double ColorTolerance(const Pair& pair)
{
	if (pair.width < 16)
		return 14;  // a few blocks, each at a block edge
	return 8;
}

struct Color {
	uint8_t red, green, blue;
};

// The second frame repeats the first, as when a picture cannot be read: no format may merge
// the two.
const Color kColors[] = {{200, 40, 40}, {200, 40, 40}, {50, 70, 210}};

class RoundTrip : public testing::TestWithParam<Pair> {};

TEST_P(RoundTrip, WritesAMovieThatReadsBack)
{
	const Pair& pair = GetParam();
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format(pair.muxer.c_str(), &format));
	ASSERT_TRUE(find_encoder(format, pair.encoder.c_str(), &codec));
	const std::string name = "movie." + std::string(format.file_extension);
	entry_ref ref = folder.Ref(name);

	{
		BMediaFile file(&ref, &format);
		ASSERT_EQ(file.InitCheck(), B_OK);
		media_format track = raw_video(uint32(pair.width), uint32(pair.height));
		BMediaTrack* video = file.CreateTrack(&track, &codec);
		if (RefusesSize(pair)) {
			EXPECT_EQ(video, nullptr);
			EXPECT_NE(file.LastTrackError(), B_OK);
			// Deleting the file object abandons the movie.
		} else {
			ASSERT_NE(video, nullptr) << strerror(file.LastTrackError());
			EXPECT_EQ(track.u.raw_video.display.bytes_per_row, uint32(pair.width * 4));
			ASSERT_EQ(video->SetQuality(0.8f), B_OK);
			ASSERT_EQ(file.CommitHeader(), B_OK);
			for (const Color& color : kColors) {
				std::vector<uint8_t> frame = solid_frame(pair.width, pair.height, color.red,
					color.green, color.blue);
				ASSERT_EQ(video->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
			}
			ASSERT_EQ(file.CloseFile(), B_OK);
		}
	}
	if (RefusesSize(pair)) {
		EXPECT_TRUE(folder.Entries().empty());
		return;
	}
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{name});

	// Three small frames are too short a transport stream for probing to recognise.
	ReadMovie movie = read_movie(folder.File(name), pair.muxer == "mpegts" ? "mpegts" : nullptr);
	ASSERT_TRUE(movie.opened) << movie.error;
	EXPECT_EQ(movie.frames, 3);
	EXPECT_EQ(movie.packets, 3);
	if (KeyFramesAreTheFormatsChoice(pair)) {
		EXPECT_GE(movie.keyPackets, 1);
	} else {
		EXPECT_EQ(movie.keyPackets, 3);
	}
	EXPECT_EQ(movie.width, pair.width);
	EXPECT_EQ(movie.height, pair.height);
	EXPECT_NEAR(movie.rate, 25.0, 0.01);
	for (int i = 0; i < std::min(movie.frames, 3); i++) {
		double red, green, blue;
		movie.MeanColor(i, &red, &green, &blue);
		double tolerance = ColorTolerance(pair);
		EXPECT_NEAR(red, kColors[i].red, tolerance) << "frame " << i;
		EXPECT_NEAR(green, kColors[i].green, tolerance) << "frame " << i;
		EXPECT_NEAR(blue, kColors[i].blue, tolerance) << "frame " << i;
	}
}

// A movie closed before its first frame (an empty picture list) is still a whole file, but for
// the animations, which cannot be empty: they fail and leave nothing.
TEST_P(RoundTrip, ClosesAMovieWithoutFrames)
{
	const Pair& pair = GetParam();
	if (RefusesSize(pair)) {
		GTEST_SKIP() << pair.encoder << " makes no track at " << pair.width << " x "
					 << pair.height << " (WritesAMovieThatReadsBack checks the refusal)";
	}
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format(pair.muxer.c_str(), &format));
	ASSERT_TRUE(find_encoder(format, pair.encoder.c_str(), &codec));
	entry_ref ref = folder.Ref("empty");
	{
		BMediaFile file(&ref, &format);
		media_format track = raw_video(uint32(pair.width), uint32(pair.height));
		ASSERT_NE(file.CreateTrack(&track, &codec), nullptr);
		status_t status = file.CloseFile();
		if (pair.muxer == "gif" || pair.muxer == "apng") {
			EXPECT_NE(status, B_OK);
			EXPECT_TRUE(folder.Entries().empty());
			return;
		}
		EXPECT_EQ(status, B_OK);
	}
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"empty"});
	// An MPEG stream without pictures has no packs at all.
	if (pair.muxer != "mpeg" && pair.muxer != "mpegts") {
		EXPECT_GT(read_whole_file(folder.File("empty")).size(), 0u);
	}
}

INSTANTIATE_TEST_SUITE_P(EveryPair, RoundTrip, testing::ValuesIn(AllPairs()), PairName);

}  // namespace
