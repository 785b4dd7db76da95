/*
 * Drives BitmapMovie in two settings: scripted media services, which log each platform call as a
 * string, and the real services, which write files into a temporary folder. A movie goes from
 * CreateFile through WriteFrame to CloseFile or AbandonFile, and the same object can then be
 * opened again. The scripted tests compare the whole log, so a missing, extra or misplaced call
 * fails them as surely as a wrong status. The real ones read the folder and the finished movie
 * back.
 */
#include <BitmapMovie.h>

#include <Entry.h>

#include <ScriptedMediaServices.h>

#include "MediaTestSupport.h"
#include "MovieReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Calls = std::vector<std::string>;

// A movie writer on scripted media services: one format "A" with codec 7.
class BitmapMovieTest : public testing::Test {
protected:
	BitmapMovieTest()
		:
		fFormat(ScriptedMediaServices::MakeFormat(B_AVI_FORMAT_FAMILY,
			media_file_format::B_KNOWS_ENCODED_VIDEO, "A")),
		fCodec(ScriptedMediaServices::MakeCodec(7, "X")),
		fTrackFormat(raw_video(320, 240)),
		fBitmap(BRect(0, 0, 319, 239), B_RGB32)
	{
		// The format must be registered before the enumeration below, which overwrites fFormat
		// with the first one found; CreateFile is given that enumerated format.
		fServices.AddFormat(fFormat, {fCodec});
		int32 cookie = 0;
		get_next_file_format(&cookie, &fFormat);
		fRef.set_directory_path("/nonexistent-folder-scripted");
		fRef.set_name("test.avi");
		// With every byte the same, the first pixel reads 0x42424242 in any byte order.
		memset(fBitmap.Bits(), 0x42, size_t(fBitmap.BitsLength()));
	}

	// The default of -1 leaves the track's quality unset, so no "quality" call is expected in the
	// log.
	status_t Create(float quality = -1.0f)
	{
		return fMovie.CreateFile(fRef, fFormat, fTrackFormat, fCodec, quality);
	}

	// Declared before fMovie and so destroyed after it: a movie left open by a failed assertion is
	// closed in its destructor, and that still needs the services.
	ScriptedMediaServices fServices;
	media_file_format fFormat;
	media_codec_info fCodec;
	media_format fTrackFormat;
	entry_ref fRef;
	BBitmap fBitmap;
	BitmapMovie fMovie{320, 240, B_RGB32};
};

TEST_F(BitmapMovieTest, StartsClosed)
{
	BitmapMovie movie(640, 480, B_RGB32);
	EXPECT_FALSE(movie.mIsOpen);
	EXPECT_EQ(movie.GetTrack(), nullptr);
	// Once open, it takes frames of the size and colour space it was made with.
	ASSERT_EQ(movie.CreateFile(fRef, fFormat, raw_video(640, 480), fCodec, -1.0f), B_OK);
	BBitmap frame(BRect(0, 0, 639, 479), B_RGB32);
	// Has the same number of bytes as a proper frame, 640 * 480 * 4, so comparing buffer sizes
	// would not tell them apart; width and height must each match.
	BBitmap turned(BRect(0, 0, 479, 639), B_RGB32);
	EXPECT_EQ(movie.WriteFrame(&turned, true), B_MISMATCHED_VALUES);
	EXPECT_EQ(movie.WriteFrame(&fBitmap, true), B_MISMATCHED_VALUES) << "320 x 240";
	EXPECT_EQ(movie.WriteFrame(&frame, true), B_OK);
	EXPECT_EQ(movie.CloseFile(), B_OK);
}

TEST_F(BitmapMovieTest, WritesAMovieWithTheHeaderCommittedAtTheFirstFrame)
{
	ASSERT_EQ(Create(0.5f), B_OK);
	EXPECT_TRUE(fMovie.mIsOpen);
	EXPECT_NE(fMovie.GetTrack(), nullptr);
	// The "create-track" entry carries just the codec's number, so the format that reached the
	// track is looked at separately.
	EXPECT_EQ(fServices.LastTrackFormat().u.raw_video.display.line_width, 320u);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, false), B_OK);
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	EXPECT_FALSE(fMovie.mIsOpen);
	EXPECT_EQ(fMovie.GetTrack(), nullptr);
	// Quality has to be set between making the track and committing the header. The last number of
	// "write-frames" follows the flag given to WriteFrame: true gives 1, false gives 0.
	Calls expected{"open test.avi A", "create-track 7", "quality 0.5", "commit-header",
		"write-frames 1 1", "write-frames 1 0", "close-file", "delete-file"};
	EXPECT_EQ(fServices.Calls(), expected);
	ASSERT_EQ(fServices.Frames().size(), 2u);
	EXPECT_EQ(fServices.Frames()[0].firstPixel, 0x42424242u);
}

TEST_F(BitmapMovieTest, MovieWithoutFramesClosesWithoutAHeader)
{
	ASSERT_EQ(Create(), B_OK);
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	Calls expected{"open test.avi A", "create-track 7", "close-file", "delete-file"};
	EXPECT_EQ(fServices.Calls(), expected);
}

TEST_F(BitmapMovieTest, QualityZeroIsPassedANegativeOneIsNot)
{
	for (float quality : {0.0f, -1.0f}) {
		// Fresh services take this round's calls, so each log starts empty. The movie has to be
		// closed before they go out of scope at the end of the round.
		ScriptedMediaServices services;
		services.AddFormat(fFormat, {fCodec});
		ASSERT_EQ(Create(quality), B_OK);
		ASSERT_EQ(fMovie.CloseFile(), B_OK);
		Calls expected{"open test.avi A", "create-track 7"};
		// Zero is a real quality and must reach the track; a test for "greater than zero" in the
		// writer would lose it.
		if (quality == 0.0f)
			expected.push_back("quality 0");
		expected.insert(expected.end(), {"close-file", "delete-file"});
		EXPECT_EQ(services.Calls(), expected) << quality;
	}
}

TEST_F(BitmapMovieTest, ChecksComeInOrder)
{
	// NULL first, even with no file open.
	EXPECT_EQ(fMovie.WriteFrame(nullptr, true), B_BAD_VALUE);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_NO_INIT);
	BBitmap wrong(BRect(0, 0, 320, 240), B_RGB32);
	// A bitmap of the wrong size still gives B_NO_INIT here, so the check for an open file comes
	// before the comparison of sizes.
	EXPECT_EQ(fMovie.WriteFrame(&wrong, true), B_NO_INIT);

	ASSERT_EQ(Create(), B_OK);
	EXPECT_EQ(fMovie.WriteFrame(nullptr, true), B_BAD_VALUE);
	// BRect edges are inclusive: 0 to 320 is 321 pixels wide, one too many, while 10 to 329 is 329
	// - 10 + 1 = 320 and fits. B_RGBA32 takes as many bytes per pixel as B_RGB32, so that row is
	// refused for its colour space alone.
	struct Case {
		BRect bounds;
		color_space space;
		status_t expected;
	} cases[] = {
		{BRect(0, 0, 320, 240), B_RGB32, B_MISMATCHED_VALUES},
		{BRect(0, 0, 319, 238), B_RGB32, B_MISMATCHED_VALUES},
		{BRect(0, 0, 318, 239), B_RGB32, B_MISMATCHED_VALUES},
		{BRect(0, 0, 319, 239), B_RGBA32, B_MISMATCHED_VALUES},
		{BRect(0, 0, 319, 239), B_CMAP8, B_MISMATCHED_VALUES},
		// Only the extents count.
		{BRect(10, 10, 329, 249), B_RGB32, B_OK},
		{BRect(0, 0, 319, 239), B_RGB32, B_OK},
	};
	for (const Case& c : cases) {
		BBitmap bitmap(c.bounds, c.space);
		ASSERT_TRUE(bitmap.IsValid());
		EXPECT_EQ(fMovie.WriteFrame(&bitmap, true), c.expected)
			<< c.bounds.right << " x " << c.bounds.bottom << " in " << c.space;
	}
	ASSERT_EQ(fMovie.CloseFile(), B_OK);
	// Just the two B_OK rows reached the track; refused bitmaps leave no frame behind.
	EXPECT_EQ(fServices.Frames().size(), 2u);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_NO_INIT);
}

TEST_F(BitmapMovieTest, FailedHeaderIsTriedAgainOnTheNextFrame)
{
	// Fails the first commit and lets the second through. The frame that met the failure is not
	// kept for later: three WriteFrame calls give two commits and two written frames.
	fServices.FailCommitHeader(B_IO_ERROR, 1);
	ASSERT_EQ(Create(), B_OK);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_IO_ERROR);
	EXPECT_TRUE(fMovie.mIsOpen);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	Calls expected{"open test.avi A", "create-track 7", "commit-header", "commit-header",
		"write-frames 1 1", "write-frames 1 1", "close-file", "delete-file"};
	EXPECT_EQ(fServices.Calls(), expected);
}

TEST_F(BitmapMovieTest, FailedFrameLeavesTheFileOpen)
{
	// The index counts from 0, so the second write fails. The third succeeds, which leaves two
	// recorded frames out of three calls.
	fServices.FailWriteFrame(1, B_DEVICE_FULL);
	ASSERT_EQ(Create(), B_OK);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_DEVICE_FULL);
	EXPECT_TRUE(fMovie.mIsOpen);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	EXPECT_EQ(fServices.Frames().size(), 2u);
}

TEST_F(BitmapMovieTest, FailedOpenLeavesItClosedAndFreesTheFileUnclosed)
{
	// Each row makes a later step of CreateFile fail, so its log is one call longer. Neither has
	// "close-file": a file that did not open fully is deleted without being closed.
	struct Case {
		const char* what;
		void (*script)(ScriptedMediaServices&);
		status_t expected;
		Calls calls;
	} cases[] = {
		{"InitCheck", [](ScriptedMediaServices& s) { s.FailInitCheck(B_PERMISSION_DENIED); },
			B_PERMISSION_DENIED, {"open test.avi A", "delete-file"}},
		{"CreateTrack", [](ScriptedMediaServices& s) { s.FailCreateTrack(); },
			B_ERROR, {"open test.avi A", "create-track 7", "delete-file"}},
	};
	for (const Case& c : cases) {
		ScriptedMediaServices services;
		services.AddFormat(fFormat, {fCodec});
		c.script(services);
		EXPECT_EQ(Create(0.5f), c.expected) << c.what;
		EXPECT_FALSE(fMovie.mIsOpen) << c.what;
		EXPECT_EQ(fMovie.GetTrack(), nullptr) << c.what;
		EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_NO_INIT) << c.what;
		EXPECT_EQ(fMovie.CloseFile(), B_OK) << c.what;
		// Compared after the WriteFrame and CloseFile above, so it also shows that neither reached
		// the services.
		EXPECT_EQ(services.Calls(), c.calls) << c.what;
	}
}

TEST_F(BitmapMovieTest, CloseReturnsThePlatformsStatusAndClosedCloseChangesNothing)
{
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	EXPECT_TRUE(fServices.Calls().empty());

	fServices.FailCloseFile(B_DEVICE_FULL);
	ASSERT_EQ(Create(), B_OK);
	ASSERT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	// The error is reported once. The file is deleted and the movie closed all the same, so the
	// second CloseFile returns B_OK and adds no call.
	EXPECT_EQ(fMovie.CloseFile(), B_DEVICE_FULL);
	EXPECT_FALSE(fMovie.mIsOpen);
	size_t calls = fServices.Calls().size();
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	EXPECT_EQ(fServices.Calls().size(), calls);
	EXPECT_EQ(fServices.Calls().back(), "delete-file");
}

TEST_F(BitmapMovieTest, ReusedForTheNextMovieCommitsItsHeaderAgain)
{
	for (int movie = 0; movie < 2; movie++) {
		ASSERT_EQ(Create(), B_OK);
		ASSERT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
		ASSERT_EQ(fMovie.CloseFile(), B_OK);
	}
	// If the writer's note of a committed header outlived CloseFile, the second movie would be
	// written without one and the count would be 1.
	int commits = 0;
	for (const std::string& call : fServices.Calls())
		commits += call == "commit-header";
	EXPECT_EQ(commits, 2);
}

TEST_F(BitmapMovieTest, DestructorClosesAnOpenFile)
{
	{
		// Leaving the inner scope must finish the file like CloseFile, with "close-file" before
		// "delete-file", and not drop it like AbandonFile.
		BitmapMovie movie(320, 240, B_RGB32);
		ASSERT_EQ(movie.CreateFile(fRef, fFormat, fTrackFormat, fCodec, -1.0f), B_OK);
		ASSERT_EQ(movie.WriteFrame(&fBitmap, true), B_OK);
	}
	Calls expected{"open test.avi A", "create-track 7", "commit-header", "write-frames 1 1",
		"close-file", "delete-file"};
	EXPECT_EQ(fServices.Calls(), expected);
}

TEST_F(BitmapMovieTest, AnAbandonedFileIsFreedUnclosedAndTheNextMovieIsWhole)
{
	fMovie.AbandonFile();
	EXPECT_TRUE(fServices.Calls().empty()) << "nothing to abandon";

	ASSERT_EQ(Create(), B_OK);
	ASSERT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	// Differs from CloseFile by the missing "close-file". The CloseFile that follows finds nothing
	// open and logs nothing.
	fMovie.AbandonFile();
	EXPECT_FALSE(fMovie.mIsOpen);
	EXPECT_EQ(fMovie.GetTrack(), nullptr);
	EXPECT_EQ(fMovie.WriteFrame(&fBitmap, true), B_NO_INIT);
	EXPECT_EQ(fMovie.CloseFile(), B_OK);
	Calls expected{"open test.avi A", "create-track 7", "commit-header", "write-frames 1 1",
		"delete-file"};
	EXPECT_EQ(fServices.Calls(), expected);

	ASSERT_EQ(Create(), B_OK);
	ASSERT_EQ(fMovie.WriteFrame(&fBitmap, true), B_OK);
	ASSERT_EQ(fMovie.CloseFile(), B_OK);
	// The log runs on over both movies, so the second one's calls are appended to what was
	// expected so far.
	expected.insert(expected.end(), {"open test.avi A", "create-track 7", "commit-header",
		"write-frames 1 1", "close-file", "delete-file"});
	EXPECT_EQ(fServices.Calls(), expected);
}

// The same writer on the real services: a movie that reads back.
TEST(BitmapMovieOnFFmpeg, WritesARealMovie)
{
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format("avi", &format));
	ASSERT_TRUE(find_encoder(format, "mpeg4", &codec));
	// Old contents at the target path show when the new movie takes their place.
	write_whole_file(folder.File("test.avi"), "old");
	BitmapMovie movie(64, 48, B_RGB32);
	media_format trackFormat = raw_video(64, 48);
	ASSERT_EQ(movie.CreateFile(folder.Ref("test.avi"), format, trackFormat, codec, -1.0f), B_OK);
	movie.GetTrack()->SetQuality(0.9f);
	// An offset frame of the right extent: 5 to 68 is 64 pixels and 5 to 52 is 48.
	BBitmap bitmap(BRect(5, 5, 68, 52), B_RGB32);
	for (int i = 0; i < 3; i++) {
		// Red steps through 40, 100 and 160. The block copy below needs the bitmap's rows to be
		// laid out exactly as solid_frame packs them.
		std::vector<uint8_t> pixels = solid_frame(64, 48, uint8_t(60 * i + 40), 100, 200);
		memcpy(bitmap.Bits(), pixels.data(), pixels.size());
		ASSERT_EQ(movie.WriteFrame(&bitmap, true), B_OK);
	}
	// The path keeps its old contents until CloseFile, even with all frames written; afterwards
	// the folder must hold the movie and no leftover working file.
	EXPECT_EQ(read_whole_file(folder.File("test.avi")), "old");
	ASSERT_EQ(movie.CloseFile(), B_OK);
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.avi"});

	ReadMovie read = read_movie(folder.File("test.avi"));
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 3);
	EXPECT_EQ(read.width, 64);
	EXPECT_EQ(read.keyPackets, 3);
	for (int i = 0; i < read.frames; i++) {
		double red, green, blue;
		read.MeanColor(i, &red, &green, &blue);
		// The encoding is lossy, hence the tolerance of 6; with red 60 apart between frames, a
		// swapped or repeated frame still fails.
		EXPECT_NEAR(red, 60 * i + 40, 6);
		EXPECT_NEAR(blue, 200, 6);
	}
}

// Abandoned part way, the movie leaves the file that was at its path as it was, and nothing else.
TEST(BitmapMovieOnFFmpeg, AnAbandonedMovieLeavesTheOlderFileAlone)
{
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format("mp4", &format));
	ASSERT_TRUE(find_encoder(format, "libx264", &codec));
	write_whole_file(folder.File("test.mp4"), "old");
	BitmapMovie movie(64, 48, B_RGB32);
	ASSERT_EQ(movie.CreateFile(folder.Ref("test.mp4"), format, raw_video(64, 48), codec, -1.0f),
		B_OK);
	BBitmap bitmap(BRect(0, 0, 63, 47), B_RGB32);
	for (int i = 0; i < 30; i++) {
		// Red ends at 8 * 29 = 232, so the cast to a byte does not wrap.
		std::vector<uint8_t> pixels = solid_frame(64, 48, uint8_t(8 * i), 100, 200);
		memcpy(bitmap.Bits(), pixels.data(), pixels.size());
		ASSERT_EQ(movie.WriteFrame(&bitmap, true), B_OK);
	}
	movie.AbandonFile();
	EXPECT_EQ(read_whole_file(folder.File("test.mp4")), "old");
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"test.mp4"});
}

// As the program names its output: a typed path made into a ref by the storage kit.
TEST(BitmapMovieOnFFmpeg, WritesToTheRefOfATypedPath)
{
	TempFolder folder;
	media_file_format format;
	media_codec_info codec;
	ASSERT_TRUE(find_file_format("matroska", &format));
	ASSERT_TRUE(find_encoder(format, "libx264", &codec));
	entry_ref ref;
	// The file does not exist yet and the path holds a "." component; the ref must still name an
	// entry directly in the folder, as the listing at the end confirms.
	ASSERT_EQ(get_ref_for_path((folder.Path() + "/./typed.mkv").c_str(), &ref), B_OK);
	BitmapMovie movie(32, 16, B_RGB32);
	ASSERT_EQ(movie.CreateFile(ref, format, raw_video(32, 16), codec, 0.5f), B_OK);
	BBitmap bitmap(BRect(0, 0, 31, 15), B_RGB32);
	ASSERT_EQ(movie.WriteFrame(&bitmap, true), B_OK);
	ASSERT_EQ(movie.CloseFile(), B_OK);
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"typed.mkv"});
	EXPECT_EQ(read_movie(folder.File("typed.mkv")).frames, 1);
}

}  // namespace
