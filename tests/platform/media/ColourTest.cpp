// Solid colours through every format and encoder pair on offer come back as they were written,
// read the way a player reads them: converted with the matrix and range the decoder reports for
// the stream, and where nothing in the movie names a matrix, with the one of BT.601 and BT.709
// that fits, which must be the one the catalog says it chose for that pair.
#include "MediaTestSupport.h"
#include "MovieReader.h"

#include <FFmpegCatalog.h>
#include <FFmpegColour.h>
#include <MediaFile.h>
#include <MediaTrack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

struct Case {
	std::string muxer;
	std::string encoder;
	int width;
	int height;
	float rate;
};

std::vector<Case> AllCases()
{
	std::vector<Case> cases;
	for (const OfferedPair& pair : offered_pairs()) {
		// DV has two frame sizes of its own: PAL's and NTSC's.
		if (pair.encoder == "dvvideo") {
			cases.push_back(Case{pair.muxer, pair.encoder, 720, 576, 25.0f});
			cases.push_back(Case{pair.muxer, pair.encoder, 720, 480, 29.97f});
			continue;
		}
		// Standard definition and high definition: the two sides of the usual matrix choice.
		for (auto [width, height] : {std::pair{768, 576}, std::pair{1280, 720}})
			cases.push_back(Case{pair.muxer, pair.encoder, width, height, 25.0f});
	}
	return cases;
}

void PrintTo(const Case& c, std::ostream* out)
{
	*out << c.muxer << " " << c.encoder << " " << c.width << "x" << c.height;
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
	return test_name(info.param.muxer + "_" + info.param.encoder + "_"
		+ std::to_string(info.param.width) + "x" + std::to_string(info.param.height));
}

struct Colour {
	const char* name;
	int red, green, blue;
};

// The primaries and their mixtures show a wrong matrix most (pure green by up to 24 levels),
// white and black a wrong range, grey and orange the everyday colours in between.
const Colour kColours[] = {
	{"red", 255, 0, 0},
	{"green", 0, 255, 0},
	{"blue", 0, 0, 255},
	{"white", 255, 255, 255},
	{"black", 0, 0, 0},
	{"mid-grey", 128, 128, 128},
	{"yellow", 255, 255, 0},
	{"orange", 200, 100, 50},
};

// For every pair: GIF too, whose frames each have a palette of their own colours.
constexpr double kTolerance = 8;

// How far the frames read back are from the colours written: the worst difference of any
// channel of any frame, and the worst amount by which one is beyond what is allowed.
struct Fit {
	double worst = 0;
	double excess = -1e9;
	std::string where;
};

Fit Measure(const ReadMovie& movie)
{
	if (movie.frames < int(std::size(kColours)))
		return Fit{1e9, 1e9, "frames missing"};
	Fit fit;
	for (size_t i = 0; i < std::size(kColours); i++) {
		const Colour& colour = kColours[i];
		double seen[3];
		movie.MeanColor(int(i), &seen[0], &seen[1], &seen[2]);
		const int written[] = {colour.red, colour.green, colour.blue};
		for (int channel = 0; channel < 3; channel++) {
			double difference = std::fabs(seen[channel] - written[channel]);
			double excess = difference - kTolerance;
			fit.worst = std::max(fit.worst, difference);
			if (excess > fit.excess) {
				fit.excess = excess;
				fit.where = std::string(colour.name) + " read as ("
					+ std::to_string(std::lround(seen[0])) + ", "
					+ std::to_string(std::lround(seen[1])) + ", "
					+ std::to_string(std::lround(seen[2])) + ")";
			}
		}
	}
	return fit;
}

using BPrivate::media::ColourRule;
using BPrivate::media::ColourTags;

// The catalog's entry for the pair's encoder, and the colours it says the pair has.
const BPrivate::media::EncoderEntry* CatalogEntry(const Case& c, ColourTags* tags)
{
	using namespace BPrivate::media;
	const FormatEntry* format = find_format(c.muxer.c_str());
	if (format == nullptr)
		return nullptr;
	for (const EncoderEntry* encoder : available_encoders(*format)) {
		if (c.encoder == encoder->name) {
			*tags = colour_tags(*encoder, *format, c.width, c.height);
			return encoder;
		}
	}
	return nullptr;
}

// Each tag that both name is the same in both.
void ExpectAgree(const ColorTags& a, const ColorTags& b, const char* what)
{
	auto agree = [&](int x, int y, int unspecified, const char* tag) {
		if (x != unspecified && y != unspecified) {
			EXPECT_EQ(x, y) << tag << ": " << what;
		}
	};
	agree(a.space, b.space, AVCOL_SPC_UNSPECIFIED, "matrix");
	agree(a.range, b.range, AVCOL_RANGE_UNSPECIFIED, "range");
	agree(a.primaries, b.primaries, AVCOL_PRI_UNSPECIFIED, "primaries");
	agree(a.transfer, b.transfer, AVCOL_TRC_UNSPECIFIED, "transfer");
}

class Colours : public testing::TestWithParam<Case> {};

TEST_P(Colours, ComeBackAsWritten)
{
	const Case& c = GetParam();
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format(c.muxer.c_str(), &format));
	ASSERT_TRUE(find_encoder(format, c.encoder.c_str(), &codec));
	const std::string name = "movie." + std::string(format.file_extension);
	entry_ref ref = folder.Ref(name);
	{
		BMediaFile file(&ref, &format);
		ASSERT_EQ(file.InitCheck(), B_OK);
		media_format raw = raw_video(uint32(c.width), uint32(c.height), c.rate);
		BMediaTrack* track = file.CreateTrack(&raw, &codec);
		ASSERT_NE(track, nullptr) << strerror(file.LastTrackError());
		ASSERT_EQ(track->SetQuality(1.0f), B_OK);
		ASSERT_EQ(file.CommitHeader(), B_OK);
		for (const Colour& colour : kColours) {
			std::vector<uint8_t> frame = solid_frame(c.width, c.height, uint8_t(colour.red),
				uint8_t(colour.green), uint8_t(colour.blue));
			ASSERT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
		}
		ASSERT_EQ(file.CloseFile(), B_OK);
	}

	const char* demuxer = c.muxer == "mpegts" ? "mpegts" : nullptr;
	ReadMovie movie = read_movie(folder.File(name), demuxer);
	ASSERT_TRUE(movie.opened) << movie.error;
	ASSERT_EQ(movie.frames, int(std::size(kColours)));

	ColourTags tags;
	const BPrivate::media::EncoderEntry* entry = CatalogEntry(c, &tags);
	ASSERT_NE(entry, nullptr);
	const bool yuv = entry->colour != ColourRule::kRgb;

	Fit fit = Measure(movie);
	const char* readWith = "the stream's tags";
	if (movie.frame.space == AVCOL_SPC_UNSPECIFIED) {
		// Nothing names the matrix: a player guesses, and the guess that fits is the one taken.
		ReadMovie as709 = read_movie(folder.File(name), demuxer, UntaggedMatrix::kBt709);
		Fit fit709 = Measure(as709);
		readWith = "BT.601 (untagged)";
		int matrix = AVCOL_SPC_BT470BG;
		if (fit709.worst < fit.worst) {
			fit = fit709;
			readWith = "BT.709 (untagged)";
			matrix = AVCOL_SPC_BT709;
		}
		if (yuv) {
			EXPECT_FALSE(tags.said) << "the catalog says the movie names its matrix";
			EXPECT_EQ(matrix, tags.matrix == AVCOL_SPC_SMPTE170M ? AVCOL_SPC_BT470BG
				: tags.matrix) << "the matrix written is not the one the catalog states";
		}
	} else if (yuv) {
		EXPECT_TRUE(tags.said) << "the catalog says the movie cannot name its matrix";
		ExpectAgree(movie.frame, ColorTags{tags.matrix, tags.range, tags.primaries,
			tags.transfer}, "the decoder reports other colours than the catalog says");
	}
	std::cout << "colour: " << c.muxer << " " << c.encoder << " " << c.width << "x" << c.height
		<< " worst " << fit.worst << " read with " << readWith << "\n";
	EXPECT_LE(fit.excess, 0.0) << fit.where << ", read with " << readWith;

	ExpectAgree(movie.container, movie.frame, "the container says other colours than the codec");
}

INSTANTIATE_TEST_SUITE_P(EveryPair, Colours, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
