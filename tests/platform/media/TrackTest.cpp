// Setting up a track, and what it writes: which formats, sizes and rates an encoder takes, the
// colour matrix, key frames, row layouts and the order of calls.
#include "MediaTestSupport.h"
#include "MovieReader.h"

#include <MediaFile.h>
#include <MediaTrack.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// What a test writes to: a file in a folder of its own, with format and codec looked up by name.
// BMediaFile takes the file as ref, and read_movie() finds the same file through Path().
struct Target {
	TempFolder folder;
	media_file_format format{};
	media_codec_info codec{};
	std::string name;
	entry_ref ref;

	Target(const char* muxer, const char* encoder)
	{
		// gtest's ASSERT macros cannot be used in a constructor, so a failed lookup is reported
		// but does not stop the test.
		EXPECT_TRUE(find_file_format(muxer, &format)) << muxer;
		EXPECT_TRUE(find_encoder(format, encoder, &codec)) << encoder;
		name = std::string("movie.") + format.file_extension;
		ref = folder.Ref(name);
	}
	std::string Path() const { return folder.File(name); }
};

// Each case spoils a fresh 64 x 48 format in one respect, so the status belongs to that change.
// Rows of 100 bytes are too short, for instance, because 64 pixels of 4 bytes need 256.
TEST(Track, RefusesFormatsItCannotWrite)
{
	Target target("avi", "mpeg4");
	struct Case {
		const char* what;
		void (*change)(media_format*);
		status_t why;
	} cases[] = {
		{"not raw video", [](media_format* f) { f->type = B_MEDIA_ENCODED_VIDEO; },
			B_MEDIA_BAD_FORMAT},
		{"another colour space", [](media_format* f) {
			f->u.raw_video.display.format = B_RGB16; }, B_BAD_VALUE},
		{"no width", [](media_format* f) { f->u.raw_video.display.line_width = 0; },
			B_BAD_VALUE},
		{"no height", [](media_format* f) { f->u.raw_video.display.line_count = 0; },
			B_BAD_VALUE},
		{"huge", [](media_format* f) { f->u.raw_video.display.line_width = 100000; },
			B_BAD_VALUE},
		{"rows too short", [](media_format* f) { f->u.raw_video.display.bytes_per_row = 100; },
			B_BAD_VALUE},
		{"rows too long", [](media_format* f) {
			// One more than the largest int32, so the length would turn negative in a signed
			// 32-bit variable.
			f->u.raw_video.display.bytes_per_row = 0x80000000u; }, B_BAD_VALUE},
		{"frames too large", [](media_format* f) {
			// Each row is long enough for its pixels, but 8000 rows of 1048576 bytes make
			// 8388608000 bytes, more than 32 bits can count.
			f->u.raw_video.display.line_count = 8000;
			f->u.raw_video.display.bytes_per_row = 1 << 20; }, B_BAD_VALUE},
		{"no rate", [](media_format* f) { f->u.raw_video.field_rate = 0; }, B_BAD_VALUE},
		{"negative rate", [](media_format* f) { f->u.raw_video.field_rate = -25; },
			B_BAD_VALUE},
		{"rate not a number", [](media_format* f) {
			f->u.raw_video.field_rate = std::numeric_limits<float>::quiet_NaN(); }, B_BAD_VALUE},
		{"infinite rate", [](media_format* f) {
			f->u.raw_video.field_rate = std::numeric_limits<float>::infinity(); }, B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		// A new file for each case, so that LastTrackError() cannot be left over from the case
		// before.
		BMediaFile file(&target.ref, &target.format);
		ASSERT_EQ(file.InitCheck(), B_OK);
		media_format format = raw_video(64, 48);
		c.change(&format);
		EXPECT_EQ(file.CreateTrack(&format, &target.codec), nullptr) << c.what;
		EXPECT_EQ(file.LastTrackError(), c.why) << c.what;
	}
	// The loop's files are destroyed by now: a refused track leaves nothing in the folder, not
	// even an empty file.
	EXPECT_TRUE(target.folder.Entries().empty());
}

TEST(Track, RefusesEncodersTheFormatDoesNotOffer)
{
	Target target("avi", "mpeg4");
	media_file_format gif;
	media_codec_info gifCodec;
	ASSERT_TRUE(find_file_format("gif", &gif));
	ASSERT_TRUE(find_encoder(gif, "gif", &gifCodec));
	// Only the id differs from the codec that avi takes, so the refusal must come from the id, the
	// copied names still being right.
	media_codec_info unknown = target.codec;
	unknown.id = 9999;
	for (const media_codec_info* codec : {&gifCodec, &unknown}) {
		BMediaFile file(&target.ref, &target.format);
		media_format format = raw_video(64, 48);
		EXPECT_EQ(file.CreateTrack(&format, codec), nullptr) << codec->pretty_name;
		EXPECT_EQ(file.LastTrackError(), B_MEDIA_BAD_FORMAT) << codec->pretty_name;
	}
	// An audio-only format has no encoder for video at all.
	media_file_format wav;
	ASSERT_TRUE(find_file_format("wav", &wav));
	entry_ref ref = target.folder.Ref("sound.wav");
	BMediaFile file(&ref, &wav);
	EXPECT_EQ(file.InitCheck(), B_OK);
	media_format format = raw_video(64, 48);
	EXPECT_EQ(file.CreateTrack(&format, &target.codec), nullptr);
}

// Writes frames of one colour; CreateTrack's result tells whether the encoder took the format.
bool WriteSolidMovie(const Target& target, media_format format, int frames,
	int32 flags = B_MEDIA_KEY_FRAME)
{
	// Destroyed on return, so callers can read the movie, or check that a refused one left no
	// file, straight after the call.
	BMediaFile file(&target.ref, &target.format);
	BMediaTrack* track = file.CreateTrack(&format, &target.codec);
	if (track == nullptr)
		return false;
	EXPECT_EQ(file.CommitHeader(), B_OK);
	int width = int(format.u.raw_video.display.line_width);
	int height = int(format.u.raw_video.display.line_count);
	std::vector<uint8_t> frame = solid_frame(width, height, 220, 120, 30);
	// The first frame is asked for as a key frame whatever the flags, having no earlier frame to
	// be predicted from; flags counts from the second frame on.
	for (int i = 0; i < frames; i++)
		EXPECT_EQ(track->WriteFrames(frame.data(), 1, i == 0 ? B_MEDIA_KEY_FRAME : flags), B_OK);
	EXPECT_EQ(file.CloseFile(), B_OK);
	return true;
}

TEST(Track, DvTakesOnlyItsOwnSizeAndRate)
{
	// The first movie has the wrong size. The second has the right size and fails on its rate of
	// 10 alone, as the same size at raw_video()'s default rate is taken below.
	Target target("avi", "dvvideo");
	EXPECT_FALSE(WriteSolidMovie(target, raw_video(320, 240), 1));
	EXPECT_FALSE(WriteSolidMovie(target, raw_video(720, 576, 10), 1));
	EXPECT_TRUE(target.folder.Entries().empty());
	ASSERT_TRUE(WriteSolidMovie(target, raw_video(720, 576), 2));
	ReadMovie movie = read_movie(target.Path());
	ASSERT_TRUE(movie.opened) << movie.error;
	EXPECT_EQ(movie.frames, 2);
	EXPECT_EQ(movie.width, 720);
}

TEST(Track, EverySizeFromTenToLargeGivesAMovie)
{
	struct Case {
		const char* muxer;
		const char* encoder;
	} cases[] = {
		{"avi", "mpeg4"}, {"matroska", "libx264"}, {"webm", "libvpx-vp9"}, {"avi", "mjpeg"},
	};
	// Sizes that do not fill whole blocks: 4:2:0 chroma has one sample for 2 x 2 pixels, so 11 x
	// 13 needs 6 x 7 of them, and 17 is one pixel past a 16-pixel macroblock. The size read back
	// must be the one asked for, not one padded to whole blocks.
	struct Size {
		uint32 width, height;
	} sizes[] = {{10, 10}, {11, 13}, {17, 10}, {1280, 1024}};
	for (const Case& c : cases) {
		for (const Size& size : sizes) {
			SCOPED_TRACE(std::string(c.encoder) + " " + std::to_string(size.width) + "x"
				+ std::to_string(size.height));
			Target target(c.muxer, c.encoder);
			ASSERT_TRUE(WriteSolidMovie(target, raw_video(size.width, size.height), 1));
			ReadMovie movie = read_movie(target.Path());
			ASSERT_TRUE(movie.opened) << movie.error;
			EXPECT_EQ(movie.frames, 1);
			EXPECT_EQ(movie.width, int(size.width));
			EXPECT_EQ(movie.height, int(size.height));
			double red, green, blue;
			// The bounds are loose because these encoders are lossy. They catch swapped channels
			// or a badly wrong colour; the matrix is measured more closely in
			// ColourMatrixFollowsTheFrameSize.
			movie.MeanColor(0, &red, &green, &blue);
			EXPECT_NEAR(red, 220, 14);
			EXPECT_NEAR(green, 120, 14);
			EXPECT_NEAR(blue, 30, 14);
		}
	}
}

TEST(Track, RatesAreKeptAndRefusedRatesFailCleanly)
{
	// MPEG-2 can multiply its listed rates by a fraction, 10 being 30 x 1/3, which is why it takes
	// a rate that MPEG-1 refuses.
	struct Case {
		const char* muxer;
		const char* encoder;
		float rate;
		bool taken;
	} cases[] = {
		{"mp4", "libx264", 29.97f, true},
		{"avi", "mpeg4", 10.0f, true},
		{"matroska", "libvpx-vp9", 50.0f, true},
		{"mpeg", "mpeg2video", 29.97f, true},
		{"mpeg", "mpeg2video", 10.0f, true},
		// MPEG-1 knows only the television and film rates.
		{"mpeg", "mpeg1video", 10.0f, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.encoder) + " at " + std::to_string(c.rate));
		Target target(c.muxer, c.encoder);
		EXPECT_EQ(WriteSolidMovie(target, raw_video(64, 48, c.rate), 3), c.taken);
		if (!c.taken) {
			EXPECT_TRUE(target.folder.Entries().empty());
			continue;
		}
		ReadMovie movie = read_movie(target.Path());
		ASSERT_TRUE(movie.opened) << movie.error;
		EXPECT_EQ(movie.frames, 3);
		// 29.97 and 30 are 0.03 apart, so a rate rounded to a whole number fails here, while
		// 30000/1001 (29.97003) passes.
		EXPECT_NEAR(movie.rate, c.rate, 0.005);
	}
}

TEST(Track, ColourMatrixFollowsTheFrameSize)
{
	// AVCOL_SPC_BT470BG stands for the BT.601 matrix. Height alone cannot decide: 1280 x 544 has
	// fewer lines than 720 x 576 and still gets BT.709, while 1200 x 500 stays with BT.601.
	struct Case {
		uint32 width, height;
		int colorSpace;
	} cases[] = {
		{320, 240, AVCOL_SPC_BT470BG},
		{720, 576, AVCOL_SPC_BT470BG},
		{1200, 500, AVCOL_SPC_BT470BG},
		{1280, 720, AVCOL_SPC_BT709},
		// High definition cropped to a wider picture is still high definition.
		{1280, 544, AVCOL_SPC_BT709},
	};
	for (const char* encoder : {"libx264", "mpeg4"}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(encoder) + " " + std::to_string(c.width));
			Target target("matroska", encoder);
			ASSERT_TRUE(WriteSolidMovie(target, raw_video(c.width, c.height), 1));
			ReadMovie movie = read_movie(target.Path());
			ASSERT_TRUE(movie.opened) << movie.error;
			EXPECT_EQ(movie.colorSpace, c.colorSpace);
			EXPECT_EQ(movie.colorRange, AVCOL_RANGE_MPEG);
			// The tag and the pixels are checked separately, since a movie can name one matrix and
			// be converted with the other. This orange converted by BT.601 and read by BT.709
			// would come back with red near 230 instead of 220.
			double red, green, blue;
			movie.MeanColor(0, &red, &green, &blue);
			// A wrong matrix shifts this orange by far more than this.
			EXPECT_NEAR(red, 220, 4);
			EXPECT_NEAR(green, 120, 4);
			EXPECT_NEAR(blue, 30, 4);
		}
	}
}

TEST(Track, KeyFramesOnlyWhereAsked)
{
	for (const char* encoder : {"libx264", "mpeg4", "libvpx-vp9"}) {
		SCOPED_TRACE(encoder);
		Target target("matroska", encoder);
		// With flags 0 only frame 0 is asked for as a key frame, so a second key packet would be
		// one the encoder put in by itself.
		ASSERT_TRUE(WriteSolidMovie(target, raw_video(64, 48), 4, 0));
		ReadMovie movie = read_movie(target.Path());
		ASSERT_TRUE(movie.opened) << movie.error;
		EXPECT_EQ(movie.frames, 4);
		EXPECT_EQ(movie.keyPackets, 1);
	}
}

TEST(Track, RowsLongerThanThePixelsAndSeveralFramesAtOnce)
{
	Target target("avi", "ffv1");
	// The pixels take 30 x 4 = 120 bytes of each 128-byte row, which leaves 8 bytes of junk at its
	// end.
	const int width = 30, height = 20, rowBytes = 128;
	media_format format = raw_video(width, height);
	format.u.raw_video.display.bytes_per_row = rowBytes;
	// Two frames in one buffer: a red one and a blue one, with junk past each row's pixels.
	std::vector<uint8_t> frames(size_t(rowBytes) * height * 2, 0x5a);
	for (int f = 0; f < 2; f++) {
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				// Frame, then row, then pixel: f = 1, y = 2, x = 3 gives 2560 + 256 + 12 = 2828.
				uint8_t* pixel = &frames[size_t(f) * rowBytes * height + size_t(y) * rowBytes
					+ size_t(x) * 4];
				// The bytes run blue, green, red, unused, so the red frame has its 255 at index 2
				// and the blue one at index 0.
				pixel[0] = f == 0 ? 0 : 255;
				pixel[1] = 0;
				pixel[2] = f == 0 ? 255 : 0;
				pixel[3] = 255;
			}
		}
	}
	{
		// The inner block ends the file's life before the movie is read.
		BMediaFile file(&target.ref, &target.format);
		BMediaTrack* track = file.CreateTrack(&format, &target.codec);
		ASSERT_NE(track, nullptr);
		// CreateTrack() gets the format by pointer and may write to it; the caller's row length
		// must survive, not become the packed 120.
		EXPECT_EQ(format.u.raw_video.display.bytes_per_row, uint32(rowBytes));
		ASSERT_EQ(file.CommitHeader(), B_OK);
		ASSERT_EQ(track->WriteFrames(frames.data(), 2, B_MEDIA_KEY_FRAME), B_OK);
		ASSERT_EQ(file.CloseFile(), B_OK);
	}
	ReadMovie movie = read_movie(target.Path());
	ASSERT_TRUE(movie.opened) << movie.error;
	ASSERT_EQ(movie.frames, 2);
	// Lossless: exactly the pixels written, none of the junk (the unused byte aside).
	for (int f = 0; f < 2; f++) {
		std::vector<uint8_t> expected = solid_frame(width, height, f == 0 ? 255 : 0, 0,
			f == 0 ? 0 : 255);
		std::vector<uint8_t> decoded = movie.pixels[size_t(f)];
		// Byte 3 of each pixel carries no colour, so it is cleared on both sides before the
		// comparison.
		for (size_t i = 3; i < expected.size(); i += 4)
			expected[i] = decoded[i] = 0;
		EXPECT_EQ(decoded, expected) << "frame " << f;
	}
}

TEST(Track, CallsOutOfOrderAreRefused)
{
	Target target("avi", "mpeg4");
	BMediaFile file(&target.ref, &target.format);
	media_format format = raw_video(64, 48);
	BMediaTrack* track = file.CreateTrack(&format, &target.codec);
	ASSERT_NE(track, nullptr);
	// One track per movie.
	media_format second = raw_video(64, 48);
	EXPECT_EQ(file.CreateTrack(&second, &target.codec), nullptr);
	EXPECT_EQ(file.LastTrackError(), B_NOT_ALLOWED);
	EXPECT_EQ(file.CountTracks(), 1);

	std::vector<uint8_t> frame = solid_frame(64, 48, 1, 2, 3);
	EXPECT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_NO_INIT);
	// The arguments are judged before the state: without a header yet, these two give B_BAD_VALUE
	// and not the B_NO_INIT of the call above.
	EXPECT_EQ(track->WriteFrames(nullptr, 1, 0), B_BAD_VALUE);
	EXPECT_EQ(track->WriteFrames(frame.data(), 0, 0), B_BAD_VALUE);
	// NaN compares false with everything, so a test for "below 0 or above 1" alone would let it
	// through.
	for (float bad : {-0.1f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
		EXPECT_EQ(track->SetQuality(bad), B_BAD_VALUE);
	EXPECT_EQ(track->SetQuality(0.5f), B_OK);
	float quality = 0;
	EXPECT_EQ(track->GetQuality(&quality), B_OK);
	EXPECT_FLOAT_EQ(quality, 0.5f);

	ASSERT_EQ(file.CommitHeader(), B_OK);
	EXPECT_EQ(file.CommitHeader(), B_NOT_ALLOWED);
	// A quantiser set per frame still changes after the header.
	EXPECT_EQ(track->SetQuality(0.9f), B_OK);
	EXPECT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
	media_format encoded;
	EXPECT_EQ(track->EncodedFormat(&encoded), B_OK);
	EXPECT_EQ(encoded.type, B_MEDIA_ENCODED_VIDEO);
	EXPECT_EQ(encoded.u.encoded_video.output.display.line_width, 64u);
	EXPECT_EQ(file.CloseFile(), B_OK);
	EXPECT_EQ(file.CloseFile(), B_NOT_ALLOWED);
	EXPECT_EQ(file.CommitHeader(), B_NOT_ALLOWED);
	// The track lives as long as its file, but writes nothing more.
	EXPECT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_NOT_ALLOWED);
	EXPECT_EQ(track->SetQuality(0.5f), B_NOT_ALLOWED);
}

TEST(Track, QualityAfterTheHeaderOnlyWhereTheEncoderCanChange)
{
	// The counterpart of the mpeg4 track in CallsOutOfOrderAreRefused, which takes a new quality
	// after its header. Here the encoder keeps what it was opened with, and the call must say so
	// instead of being silently ignored.
	Target target("webm", "libvpx-vp9");
	BMediaFile file(&target.ref, &target.format);
	media_format format = raw_video(64, 48);
	BMediaTrack* track = file.CreateTrack(&format, &target.codec);
	ASSERT_NE(track, nullptr);
	ASSERT_EQ(file.CommitHeader(), B_OK);
	EXPECT_EQ(track->SetQuality(0.2f), B_NOT_ALLOWED);
}

TEST(Track, MovieWithoutFramesIsStillAMovie)
{
	Target target("matroska", "libx264");
	{
		BMediaFile file(&target.ref, &target.format);
		media_format format = raw_video(64, 48);
		ASSERT_NE(file.CreateTrack(&format, &target.codec), nullptr);
		// CommitHeader() was never called, yet closing succeeds and leaves the file, unlike a
		// refused track, which leaves none.
		EXPECT_EQ(file.CloseFile(), B_OK);
	}
	// Exactly one entry, so no working file may be left beside the movie.
	EXPECT_EQ(target.folder.Entries(), std::vector<std::string>{target.name});
	ReadMovie movie = read_movie(target.Path());
	EXPECT_EQ(movie.frames, 0);
}

}  // namespace
