// Higher quality never gives a worse movie: the picture read back from the main encoders gets
// closer to the one written as the quality rises. Animated GIF keeps photos close to what was
// written, each frame in colours of its own.
#include "MediaTestSupport.h"
#include "MovieReader.h"

#include <MediaFile.h>
#include <MediaTrack.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Peak signal-to-noise ratio over red, green and blue, in decibels.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
	double sum = 0;
	size_t count = 0;
	for (size_t i = 0; i < a.size() && i < b.size(); i++) {
		if (i % 4 == 3)
			continue;
		double d = double(a[i]) - double(b[i]);
		sum += d * d;
		count++;
	}
	double mse = sum / double(count);
	return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct Written {
	double psnr = 0;
	uintmax_t bytes = 0;
};

Written WriteAtQuality(const char* muxer, const char* encoder, float quality)
{
	const int width = 320, height = 240;
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	EXPECT_TRUE(find_file_format(muxer, &format));
	EXPECT_TRUE(find_encoder(format, encoder, &codec));
	entry_ref ref = folder.Ref("movie");
	std::vector<uint8_t> frame = detailed_frame(width, height);
	{
		BMediaFile file(&ref, &format);
		media_format raw = raw_video(width, height);
		BMediaTrack* track = file.CreateTrack(&raw, &codec);
		EXPECT_NE(track, nullptr);
		if (track == nullptr)
			return {};
		EXPECT_EQ(track->SetQuality(quality), B_OK);
		EXPECT_EQ(file.CommitHeader(), B_OK);
		EXPECT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
		EXPECT_EQ(file.CloseFile(), B_OK);
	}
	ReadMovie movie = read_movie(folder.File("movie"));
	EXPECT_EQ(movie.frames, 1) << movie.error;
	if (movie.frames != 1)
		return {};
	return Written{Psnr(movie.pixels[0], frame), read_whole_file(folder.File("movie")).size()};
}

TEST(Quality, HigherQualityIsNeverWorse)
{
	struct Case {
		const char* muxer;
		const char* encoder;
	} cases[] = {
		{"matroska", "libx264"}, {"avi", "mpeg4"}, {"avi", "mjpeg"}, {"webm", "libvpx-vp9"},
		{"webm", "libvpx"}, {"matroska", "libaom-av1"}, {"ogv", "libtheora"},
	};
	for (const Case& c : cases) {
		Written low = WriteAtQuality(c.muxer, c.encoder, 0.1f);
		Written middle = WriteAtQuality(c.muxer, c.encoder, 0.5f);
		Written high = WriteAtQuality(c.muxer, c.encoder, 0.9f);
		// A clear step each time, not just noise.
		EXPECT_GT(middle.psnr, low.psnr + 0.5) << c.encoder;
		EXPECT_GT(high.psnr, middle.psnr + 0.5) << c.encoder;
		EXPECT_GT(high.bytes, low.bytes) << c.encoder;
		std::cout << c.encoder << ": PSNR " << low.psnr << " / " << middle.psnr << " / "
			<< high.psnr << " dB, " << low.bytes << " / " << middle.bytes << " / "
			<< high.bytes << " bytes at quality 0.1 / 0.5 / 0.9\n";
	}
}

// A fixed palette of 256 colours bands photos down to about 20 dB; a palette made for each frame
// keeps them above 30 dB, also where one frame's colours have nothing in common with the one
// before (a sky after a stone, a sunset after a meadow).
TEST(Quality, GifFramesOfPhotosKeepTheirColours)
{
	const int width = 480, height = 360;
	const int scenes[] = {0, 1, 2, 3, 0, 2};
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format("gif", &format));
	ASSERT_TRUE(find_encoder(format, "gif", &codec));
	entry_ref ref = folder.Ref("photos.gif");
	std::vector<std::vector<uint8_t>> frames;
	{
		BMediaFile file(&ref, &format);
		media_format raw = raw_video(width, height);
		BMediaTrack* track = file.CreateTrack(&raw, &codec);
		ASSERT_NE(track, nullptr);
		ASSERT_EQ(file.CommitHeader(), B_OK);
		for (int scene : scenes) {
			frames.push_back(photo_like_frame(width, height, scene));
			ASSERT_EQ(track->WriteFrames(frames.back().data(), 1, B_MEDIA_KEY_FRAME), B_OK);
		}
		ASSERT_EQ(file.CloseFile(), B_OK);
	}
	ReadMovie movie = read_movie(folder.File("photos.gif"));
	ASSERT_EQ(movie.frames, int(std::size(scenes))) << movie.error;
	double sum = 0;
	for (size_t i = 0; i < frames.size(); i++) {
		const double psnr = Psnr(movie.pixels[i], frames[i]);
		EXPECT_GT(psnr, 30.0) << "frame " << i << " (scene " << scenes[i] << ")";
		sum += psnr;
	}
	std::cout << "GIF of photo-like frames: mean PSNR " << sum / double(frames.size())
		<< " dB, " << read_whole_file(folder.File("photos.gif")).size() << " bytes\n";
}

}  // namespace
