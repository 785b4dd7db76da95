// The formats and encoders on offer, as the program walks them.
#include "MediaTestSupport.h"

#include <FFmpegCatalog.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Checks what a program is offered by two cookie walks, one over the file formats and one over the
// encoders of a format, and holds it against the linked FFmpeg. Two helpers run a walk from cookie
// 0 until it returns something other than B_OK and collect the results; the tests look at their
// order, uniqueness, names and the errors for bad arguments. The last test reads the catalog's own
// tables, to find entries that the offer would leave out.
std::vector<media_file_format> AllFormats()
{
	std::vector<media_file_format> formats;
	media_file_format format;
	int32 cookie = 0;
	while (get_next_file_format(&cookie, &format) == B_OK)
		formats.push_back(format);
	return formats;
}

// Collects the encoders that take 320x240 raw video into this format. An empty result can mean an
// audio format or a failed first call, as the walk's status is not kept.
std::vector<media_codec_info> EncodersOf(const media_file_format& format)
{
	std::vector<media_codec_info> encoders;
	media_format in = raw_video(320, 240);
	media_format out;
	media_codec_info info;
	int32 cookie = 0;
	while (get_next_encoder(&cookie, &format, &in, &out, &info) == B_OK)
		encoders.push_back(info);
	return encoders;
}

TEST(FileFormats, OfferTheCommonMovieFormatsAviFirst)
{
	std::vector<media_file_format> formats = AllFormats();
	ASSERT_FALSE(formats.empty());
	EXPECT_STREQ(formats[0].short_name, "avi");
	EXPECT_EQ(formats[0].family, B_AVI_FORMAT_FAMILY);

	std::map<std::string, media_file_format> byMuxer;
	for (const media_file_format& format : formats)
		byMuxer[format.short_name] = format;
	struct Expected {
		const char* muxer;
		bool video;
		media_format_family family;  // B_ANY_FORMAT_FAMILY: one of our own
	} expected[] = {
		{"avi", true, B_AVI_FORMAT_FAMILY}, {"mov", true, B_QUICKTIME_FORMAT_FAMILY},
		{"mp4", true, B_ANY_FORMAT_FAMILY}, {"matroska", true, B_ANY_FORMAT_FAMILY},
		{"webm", true, B_ANY_FORMAT_FAMILY}, {"ogv", true, B_ANY_FORMAT_FAMILY},
		{"mpeg", true, B_MPEG_FORMAT_FAMILY}, {"mpegts", true, B_ANY_FORMAT_FAMILY},
		{"flv", true, B_ANY_FORMAT_FAMILY}, {"asf", true, B_ASF_FORMAT_FAMILY},
		{"3gp", true, B_ANY_FORMAT_FAMILY}, {"gif", true, B_ANY_FORMAT_FAMILY},
		{"apng", true, B_ANY_FORMAT_FAMILY}, {"wav", false, B_WAV_FORMAT_FAMILY},
		{"aiff", false, B_AIFF_FORMAT_FAMILY}, {"flac", false, B_ANY_FORMAT_FAMILY},
		{"mp3", false, B_ANY_FORMAT_FAMILY},
	};
	for (const Expected& e : expected) {
		// This has to come before the lookup below, since operator[] would add a blank format for
		// a missing name.
		ASSERT_EQ(byMuxer.count(e.muxer), 1u) << e.muxer;
		const media_file_format& format = byMuxer[e.muxer];
		bool video = (format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) != 0;
		EXPECT_EQ(video, e.video) << e.muxer;
		// The capability flag and the encoder walk must agree: avi has the flag and some encoder,
		// wav has neither.
		EXPECT_EQ(EncodersOf(format).empty(), !e.video) << e.muxer;
		if (e.family != B_ANY_FORMAT_FAMILY) {
			EXPECT_EQ(format.family, e.family) << e.muxer;
		}
		EXPECT_NE(format.family, B_ANY_FORMAT_FAMILY) << e.muxer;
	}

	std::set<int32> families;
	for (const media_file_format& format : formats) {
		// insert() reports false for a family that is already in the set, so two formats sharing
		// one fail here.
		EXPECT_TRUE(families.insert(format.family).second) << "family of " << format.short_name
			<< " is not its own";
		EXPECT_GT(strnlen(format.pretty_name, sizeof(format.pretty_name)), 0u);
		// strnlen() gives the full array size when it finds no terminating zero, so a smaller
		// result proves that the name is terminated.
		EXPECT_LT(strnlen(format.pretty_name, sizeof(format.pretty_name)),
			sizeof(format.pretty_name));
		EXPECT_GT(strlen(format.file_extension), 0u);
	}
}

TEST(FileFormats, WalkEndsAndRejectsBadArguments)
{
	media_file_format format;
	// The cookie counts formats from 0, so their number is the first position past the end.
	int32 cookie = int32(AllFormats().size());
	EXPECT_EQ(get_next_file_format(&cookie, &format), B_BAD_INDEX);
	cookie = -1;
	EXPECT_EQ(get_next_file_format(&cookie, &format), B_BAD_VALUE);
	cookie = 0;
	EXPECT_EQ(get_next_file_format(nullptr, &format), B_BAD_VALUE);
	EXPECT_EQ(get_next_file_format(&cookie, nullptr), B_BAD_VALUE);

	ASSERT_TRUE(find_file_format("avi", &format));
	media_codec_info info;
	EXPECT_EQ(get_next_encoder(&cookie, &format, nullptr, nullptr, nullptr), B_BAD_VALUE);
	EXPECT_EQ(get_next_encoder(nullptr, &format, nullptr, nullptr, &info), B_BAD_VALUE);
	EXPECT_EQ(get_next_encoder(&cookie, nullptr, nullptr, nullptr, &info), B_BAD_VALUE);
	// Only the short name differs from the valid avi format, so the refusal must come from looking
	// up that name.
	media_file_format unknown = format;
	strcpy(unknown.short_name, "no-such-muxer");
	EXPECT_EQ(get_next_encoder(&cookie, &unknown, nullptr, nullptr, &info), B_BAD_VALUE);
	// Only B_RGB32 frames are taken.
	media_format in = raw_video(320, 240);
	in.u.raw_video.display.format = B_CMAP8;
	// An input that no encoder takes is no bad argument: the walk simply ends at once.
	EXPECT_EQ(get_next_encoder(&cookie, &format, &in, nullptr, &info), B_BAD_INDEX);
	in.type = B_MEDIA_RAW_AUDIO;
	EXPECT_EQ(get_next_encoder(&cookie, &format, &in, nullptr, &info), B_BAD_INDEX);
	// Without a format to convert from, or a record for the encoded one, the walk still works.
	EXPECT_EQ(get_next_encoder(&cookie, &format, nullptr, nullptr, &info), B_OK);
}

TEST(Encoders, BestWidelyPlayableFirst)
{
	struct Case {
		const char* muxer;
		const char* first;
	} cases[] = {
		{"avi", "mpeg4"}, {"mov", "libx264"}, {"mp4", "libx264"}, {"matroska", "libx264"},
		{"webm", "libvpx-vp9"}, {"ogv", "libtheora"}, {"mpeg", "mpeg2video"},
		{"mpegts", "libx264"}, {"flv", "libx264"}, {"3gp", "libx264"}, {"gif", "gif"},
		{"apng", "apng"},
	};
	for (const Case& c : cases) {
		media_file_format format;
		ASSERT_TRUE(find_file_format(c.muxer, &format)) << c.muxer;
		std::vector<media_codec_info> encoders = EncodersOf(format);
		ASSERT_FALSE(encoders.empty()) << c.muxer;
		EXPECT_STREQ(encoders[0].short_name, c.first) << c.muxer;
	}
}

TEST(Encoders, AnIdNamesOneEncoderInEveryFormat)
{
	// Two maps, filled across all formats, check both directions. emplace() keeps an existing
	// entry and returns it, so an id seen again with another name fails on the first map, and a
	// name seen again with another id on the second.
	std::map<int32, std::string> nameOfId;
	std::map<std::string, int32> idOfName;
	for (const media_file_format& format : AllFormats()) {
		media_format in = raw_video(320, 240);
		media_format out;
		media_codec_info info;
		int32 cookie = 0;
		// Starts afresh for each format: an encoder may come up in many formats, but only once in
		// each.
		std::set<int32> seen;
		while (get_next_encoder(&cookie, &format, &in, &out, &info) == B_OK) {
			std::string name = info.short_name;
			EXPECT_TRUE(seen.insert(info.id).second) << "twice in " << format.short_name;
			auto [id, newId] = nameOfId.emplace(info.id, name);
			EXPECT_EQ(id->second, name) << "id " << info.id;
			auto [other, newName] = idOfName.emplace(name, info.id);
			EXPECT_EQ(other->second, info.id) << name;

			// The pretty name names the codec and the encoder.
			EXPECT_NE(strchr(info.pretty_name, '('), nullptr) << info.pretty_name;
			EXPECT_LT(strnlen(info.pretty_name, sizeof(info.pretty_name)),
				sizeof(info.pretty_name));
			// The encoded format, as FFmpeg names the encoder's codec.
			EXPECT_EQ(out.type, B_MEDIA_ENCODED_VIDEO);
			EXPECT_EQ(out.u.encoded_video.output.display.line_width, 320u);
			const AVCodec* codec = avcodec_find_encoder_by_name(info.short_name);
			ASSERT_NE(codec, nullptr) << name;
			EXPECT_EQ(out.u.encoded_video.encoding, uint32(codec->id)) << name;
			EXPECT_EQ(codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE),
				0) << name;
			for (const char* hardware : {"vaapi", "nvenc", "qsv", "v4l2m2m", "omx"})
				EXPECT_EQ(name.find(hardware), std::string::npos) << name;
		}
	}
	ASSERT_EQ(idOfName.count("libx264"), 1u);
	ASSERT_EQ(idOfName.count("libx264rgb"), 1u);
	// Both encoders write H.264 and share FFmpeg's codec id, so an id taken from the codec could
	// not tell them apart.
	EXPECT_NE(idOfName["libx264"], idOfName["libx264rgb"]);
}

// The tables name only muxers and encoders that Debian's FFmpeg has: a misspelt name would
// silently drop its pairs from the offer.
TEST(Catalog, NamesOnlyWhatTheLinkedFFmpegHas)
{
	using namespace BPrivate::media;
	for (const FormatEntry& format : all_formats()) {
		EXPECT_NE(av_guess_format(format.muxer, nullptr, nullptr), nullptr) << format.muxer;
		EXPECT_NE(find_format(format.muxer), nullptr) << format.muxer;
		// Equal sizes mean that none of the encoders listed for the format was left out as
		// unavailable.
		EXPECT_EQ(available_encoders(*find_format(format.muxer)).size(),
			format.encoders.size()) << format.muxer;
		for (int32 id : format.encoders)
			EXPECT_NE(find_encoder(id), nullptr) << format.muxer << " " << id;
	}
	std::set<int32> ids;
	for (const EncoderEntry& encoder : all_encoders()) {
		EXPECT_NE(avcodec_find_encoder_by_name(encoder.name), nullptr) << encoder.name;
		// Covers every encoder in the table, even one that no format lists.
		EXPECT_TRUE(ids.insert(encoder.id).second) << encoder.name;
	}
}

}  // namespace
