// Pictures held for several frames: read back by FFmpeg's own tools, the movie lasts every
// frame of every picture, shows the pictures in order for their whole time (the last one too),
// and, where the container keeps each frame's time, stores each picture once, at about the
// bytes of a movie of one frame a picture.
#include "MediaTestSupport.h"

#include <MediaFile.h>
#include <MediaTrack.h>
#include <ShellCommand.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr float kRate = 10.0f;
constexpr int kHeld = 12;
constexpr int kPictures = 3;

struct HeldCase {
	const char* muxer;
	const char* encoder;
	// Whether each picture is stored once (else it is encoded for every frame).
	bool storedOnce;
	// Whether ffprobe's duration of the whole file is a guess (MPEG streams: from the bytes
	// near the end) or missing (APNG); then the span of the packets' times is taken.
	bool durationByPackets = false;
};

void PrintTo(const HeldCase& c, std::ostream* out)
{
	*out << c.muxer << " " << c.encoder;
}

const HeldCase kCases[] = {
	{"avi", "mpeg4", true},
	{"avi", "libx264", false},
	{"avi", "mjpeg", true},
	{"mp4", "libx264", true},
	{"mp4", "mpeg4", true},
	{"mov", "prores_ks", true},
	{"matroska", "libvpx-vp9", true},
	{"webm", "libvpx", true},
	{"asf", "msmpeg4", true},
	{"flv", "flv", true},
	{"gif", "gif", true},
	{"apng", "apng", true, true},
	{"ogv", "libtheora", false},
	{"mpeg", "mpeg2video", false, true},
	{"mpegts", "libx264", false, true},
};

// From the first packet's time to the end of the last one, in seconds.
double PacketSpan(const std::string& path)
{
	const std::string lines = command_output("ffprobe -v error -select_streams v:0 "
		"-show_entries packet=pts_time,dts_time,duration_time -of csv=p=0 " + shell_quoted(path));
	double first = INFINITY;
	double end = -INFINITY;
	size_t start = 0;
	while (start < lines.size()) {
		size_t stop = lines.find('\n', start);
		if (stop == std::string::npos)
			stop = lines.size();
		const std::string line = lines.substr(start, stop - start);
		start = stop + 1;
		double pts = NAN, dts = NAN, duration = 0;
		// pts_time,dts_time,duration_time, any of them N/A.
		const size_t a = line.find(','), b = line.find(',', a + 1);
		if (a == std::string::npos || b == std::string::npos)
			continue;
		sscanf(line.substr(0, a).c_str(), "%lf", &pts);
		sscanf(line.substr(a + 1, b - a - 1).c_str(), "%lf", &dts);
		sscanf(line.substr(b + 1).c_str(), "%lf", &duration);
		const double time = std::isnan(pts) ? dts : pts;
		if (std::isnan(time))
			continue;
		first = std::min(first, time);
		end = std::max(end, time + duration);
	}
	return end - first;
}

// The movie as a player shows it at the movie's rate: ffmpeg decodes it and gives one frame
// for every 1/rate seconds, each frame's mean colour as red, green, blue.
std::vector<std::vector<int>> ShownColours(const std::string& path)
{
	const std::string bytes = command_output("ffmpeg -v error -i " + shell_quoted(path)
		+ " -vf fps=" + std::to_string(int(kRate))
		+ ",scale=1:1:flags=area -f rawvideo -pix_fmt rgb24 -");
	std::vector<std::vector<int>> colours;
	for (size_t i = 0; i + 3 <= bytes.size(); i += 3)
		colours.push_back({uint8_t(bytes[i]), uint8_t(bytes[i + 1]), uint8_t(bytes[i + 2])});
	return colours;
}

std::vector<int> MeanColour(const std::vector<uint8_t>& frame)
{
	double sums[3] = {0, 0, 0};
	for (size_t i = 0; i + 4 <= frame.size(); i += 4) {
		sums[0] += frame[i + 2];
		sums[1] += frame[i + 1];
		sums[2] += frame[i];
	}
	const double pixels = double(frame.size() / 4);
	return {int(std::lround(sums[0] / pixels)), int(std::lround(sums[1] / pixels)),
		int(std::lround(sums[2] / pixels))};
}

bool Near(const std::vector<int>& a, const std::vector<int>& b, int tolerance)
{
	for (size_t c = 0; c < 3; c++) {
		if (std::abs(a[c] - b[c]) > tolerance)
			return false;
	}
	return true;
}

class HeldFrames : public ::testing::TestWithParam<HeldCase> {
protected:
	void SetUp() override
	{
		for (int i = 0; i < kPictures; i++)
			fPictures.push_back(photo_like_frame(kWidth, kHeight, i));
	}

	// A movie of the pictures, each shown `held` frames; its path, or "" when it failed.
	std::string Write(const std::string& name, int32 held)
	{
		const HeldCase& c = GetParam();
		media_file_format format;
		media_codec_info codec;
		if (!find_file_format(c.muxer, &format) || !find_encoder(format, c.encoder, &codec)) {
			ADD_FAILURE() << "not on offer";
			return "";
		}
		const std::string leaf = name + "." + format.file_extension;
		const entry_ref ref = fFolder.Ref(leaf);
		BMediaFile file(&ref, &format);
		media_format track = raw_video(kWidth, kHeight, kRate);
		BMediaTrack* video = file.CreateTrack(&track, &codec);
		EXPECT_NE(video, nullptr);
		if (video == nullptr || file.CommitHeader() != B_OK)
			return "";
		for (const std::vector<uint8_t>& picture : fPictures) {
			const status_t status = held == 1
				? video->WriteFrames(picture.data(), 1, B_MEDIA_KEY_FRAME)
				: video->WriteHeldFrame(picture.data(), held, B_MEDIA_KEY_FRAME);
			EXPECT_EQ(status, B_OK);
		}
		EXPECT_EQ(file.CloseFile(), B_OK);
		return fFolder.File(leaf);
	}

	TempFolder fFolder;
	std::vector<std::vector<uint8_t>> fPictures;
};

TEST_P(HeldFrames, LastEveryFrameInOrder)
{
	const std::string path = Write("held", kHeld);
	ASSERT_FALSE(path.empty());

	const double duration = GetParam().durationByPackets ? PacketSpan(path)
		: std::atof(probe_video(path, "format=duration").c_str());
	EXPECT_NEAR(duration, kPictures * kHeld / kRate, 1.0 / kRate) << "seconds";

	// Every frame a player shows, each picture for its whole time, the last one included.
	const std::vector<std::vector<int>> shown = ShownColours(path);
	ASSERT_NEAR(double(shown.size()), kPictures * kHeld, 1.0) << "frames shown";
	for (int i = 0; i < kPictures * kHeld && i < int(shown.size()); i++) {
		const std::vector<int> expected = MeanColour(fPictures[size_t(i / kHeld)]);
		// The frames where one picture gives way to the next may round either way.
		if (i % kHeld == 0 || i % kHeld == kHeld - 1)
			continue;
		EXPECT_TRUE(Near(shown[size_t(i)], expected, 16))
			<< "frame " << i << ": " << shown[size_t(i)][0] << " " << shown[size_t(i)][1]
			<< " " << shown[size_t(i)][2] << ", picture " << i / kHeld << " is "
			<< expected[0] << " " << expected[1] << " " << expected[2];
	}
	ASSERT_FALSE(shown.empty());
	EXPECT_TRUE(Near(shown.back(), MeanColour(fPictures.back()), 16)) << "the last frame";
}

TEST_P(HeldFrames, StoredOnceWhereTheContainerKeepsTime)
{
	if (!GetParam().storedOnce)
		GTEST_SKIP() << "every frame is encoded in this container";
	const std::string once = Write("once", 1);
	const std::string held = Write("held", kHeld);
	ASSERT_FALSE(once.empty());
	ASSERT_FALSE(held.empty());
	// Each picture's packet, and the last one's closing repeat.
	const int packets =
		std::atoi(probe_video(held, "stream=nb_read_packets -count_packets").c_str());
	EXPECT_LE(packets, kPictures + 1);
	EXPECT_GE(packets, kPictures);
	const auto onceBytes = std::filesystem::file_size(once);
	const auto heldBytes = std::filesystem::file_size(held);
	EXPECT_LE(double(heldBytes), 1.5 * double(onceBytes))
		<< heldBytes << " bytes held against " << onceBytes << " one frame each";
}

std::string CaseName(const ::testing::TestParamInfo<HeldCase>& info)
{
	return test_name(std::string(info.param.muxer) + "_" + info.param.encoder);
}

INSTANTIATE_TEST_SUITE_P(Pairs, HeldFrames, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
