// The scripted services stand behind the same calls as FFmpeg's, and installing them is undone
// when they go.
#include "MediaTestSupport.h"

#include <MediaFile.h>
#include <MediaTrack.h>
#include <ScriptedMediaServices.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32 kVideo = media_file_format::B_KNOWS_ENCODED_VIDEO;

// Enumerating with the public calls must give formats and encoders in the order they were added,
// with each encoder list kept to its own format.
TEST(ScriptedServices, ListTheFormatsAndEncodersATestNames)
{
	ScriptedMediaServices services;
	using S = ScriptedMediaServices;
	// A and C carry video, B does not; C and D share a family.
	services.AddFormat(S::MakeFormat(B_AVI_FORMAT_FAMILY, kVideo, "A"),
		{S::MakeCodec(7, "X"), S::MakeCodec(4, "Y")});
	// Without video capability or codecs, B must still be listed, with an empty encoder list.
	services.AddFormat(S::MakeFormat(B_WAV_FORMAT_FAMILY, 0, "B"));
	services.AddFormat(S::MakeFormat(B_QUICKTIME_FORMAT_FAMILY, kVideo, "C"),
		{S::MakeCodec(3, "P"), S::MakeCodec(7, "Q")});
	services.AddFormat(S::MakeFormat(B_QUICKTIME_FORMAT_FAMILY, kVideo, "D"),
		{S::MakeCodec(9, "R")});

	std::vector<std::string> names;
	std::vector<std::vector<int32>> ids;
	media_file_format format;
	int32 cookie = 0;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		names.push_back(format.pretty_name);
		// Added before the encoders are asked for, so a format with none still has its entry and
		// ids stays in step with names.
		ids.emplace_back();
		media_format in = raw_video(320, 240);
		media_format out;
		media_codec_info info;
		// The encoder cookie starts again at 0 for each format; carried over, it would skip
		// encoders of the next one.
		int32 encoderCookie = 0;
		while (get_next_encoder(&encoderCookie, &format, &in, &out, &info) == B_OK)
			ids.back().push_back(info.id);
	}
	EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "D"}));
	EXPECT_EQ(ids, (std::vector<std::vector<int32>>{{7, 4}, {}, {3, 7}, {9}}));
}

TEST(ScriptedServices, StandInForFFmpegOnlyWhileTheyLive)
{
	TempFolder folder;
	media_file_format avi;
	{
		// No formats are added, so the lookup inside this scope finds nothing; once the object is
		// destroyed, the same lookup succeeds again.
		ScriptedMediaServices services;
		EXPECT_FALSE(find_file_format("avi", &avi));
	}
	ASSERT_TRUE(find_file_format("avi", &avi));
	EXPECT_EQ(avi.family, B_AVI_FORMAT_FAMILY);
}

TEST(ScriptedServices, RecordTheCallsOfAMovie)
{
	ScriptedMediaServices services;
	media_file_format format = ScriptedMediaServices::MakeFormat(B_AVI_FORMAT_FAMILY, kVideo,
		"A");
	media_codec_info codec = ScriptedMediaServices::MakeCodec(3, "X");
	services.AddFormat(format, {codec});
	// The index counts writes from 0: the first WriteFrames below succeeds and the second returns
	// B_IO_ERROR.
	services.FailWriteFrame(1, B_IO_ERROR);
	entry_ref ref;
	ref.set_directory_path("/x");
	ref.set_name("m.avi");
	{
		// The inner scope destroys the file before the log is compared, since its destruction is
		// what adds "delete-file".
		BMediaFile file(&ref, &format);
		ASSERT_EQ(file.InitCheck(), B_OK);
		media_format raw = raw_video(2, 2);
		BMediaTrack* track = file.CreateTrack(&raw, &codec);
		ASSERT_NE(track, nullptr);
		EXPECT_EQ(track->SetQuality(0.25f), B_OK);
		EXPECT_EQ(file.CommitHeader(), B_OK);
		// Four 32-bit values fill the 2 x 2 frame; the first is distinctive so that the recorded
		// frame can be recognised.
		uint32 pixels[4] = {0x11223344, 0, 0, 0};
		EXPECT_EQ(track->WriteFrames(pixels, 1, B_MEDIA_KEY_FRAME), B_OK);
		EXPECT_EQ(track->WriteFrames(pixels, 1, 0), B_IO_ERROR);
		EXPECT_EQ(file.CloseFile(), B_OK);
	}
	// The numbers after write-frames are the frame count and the flags, so the key frame logs 1 1
	// and the other 1 0. The failed write is logged as well.
	std::vector<std::string> expected{"open m.avi A", "create-track 3", "quality 0.25",
		"commit-header", "write-frames 1 1", "write-frames 1 0", "close-file", "delete-file"};
	EXPECT_EQ(services.Calls(), expected);
	// Calls has two writes but Frames only one, because a write that fails stores no frame.
	ASSERT_EQ(services.Frames().size(), 1u);
	EXPECT_EQ(services.Frames()[0].firstPixel, 0x11223344u);
	EXPECT_EQ(services.Frames()[0].flags, B_MEDIA_KEY_FRAME);
}

}  // namespace
