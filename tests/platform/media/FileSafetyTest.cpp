// A movie is written beside its target and moved into place only when it is whole: whatever
// goes wrong (no such folder, no permission, a full disk, an abandoned or killed render), an
// existing file stays byte-identical and no partial movie is left.
#include "MediaTestSupport.h"
#include "MovieReader.h"
#include "TestMounts.h"

#include <MediaFile.h>
#include <MediaTrack.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kOldContent = "an older movie that must survive\n";

struct Movie {
	media_file_format format;
	media_codec_info codec;
};

Movie AviWith(const char* encoder)
{
	Movie movie;
	EXPECT_TRUE(find_file_format("avi", &movie.format));
	EXPECT_TRUE(find_encoder(movie.format, encoder, &movie.codec));
	return movie;
}

// Writes `frames` frames of detail; the first failing status, else CloseFile()'s.
status_t WriteMovie(const entry_ref& ref, const Movie& movie, int frames, int width = 64,
	int height = 48)
{
	BMediaFile file(&ref, &movie.format);
	if (file.InitCheck() != B_OK)
		return file.InitCheck();
	media_format format = raw_video(uint32(width), uint32(height));
	BMediaTrack* track = file.CreateTrack(&format, &movie.codec);
	if (track == nullptr)
		return file.LastTrackError();
	status_t status = file.CommitHeader();
	std::vector<uint8_t> frame = detailed_frame(width, height);
	for (int i = 0; i < frames && status == B_OK; i++)
		status = track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME);
	status_t closeStatus = file.CloseFile();
	return status != B_OK ? status : closeStatus;
}

TEST(MovieFile, ReplacesAnExistingFileOnlyWhenClosed)
{
	TempFolder folder;
	write_whole_file(folder.File("out.avi"), kOldContent);
	std::filesystem::permissions(folder.File("out.avi"), std::filesystem::perms(0640));
	Movie movie = AviWith("mpeg4");
	entry_ref ref = folder.Ref("out.avi");
	{
		BMediaFile file(&ref, &movie.format);
		ASSERT_EQ(file.InitCheck(), B_OK);
		media_format format = raw_video(64, 48);
		BMediaTrack* track = file.CreateTrack(&format, &movie.codec);
		ASSERT_NE(track, nullptr);
		ASSERT_EQ(file.CommitHeader(), B_OK);
		std::vector<uint8_t> frame = detailed_frame(64, 48);
		ASSERT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
		// Until the new movie is whole, the folder shows only the old file.
		EXPECT_EQ(read_whole_file(folder.File("out.avi")), kOldContent);
		EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.avi"});
		ASSERT_EQ(file.CloseFile(), B_OK);
	}
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.avi"});
	// The new movie keeps the permissions of the file it replaced.
	EXPECT_EQ(std::filesystem::status(folder.File("out.avi")).permissions(),
		std::filesystem::perms(0640));
	ReadMovie read = read_movie(folder.File("out.avi"));
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 1);
}

TEST(MovieFile, AbandonedRenderLeavesTheOldFileAndNothingElse)
{
	TempFolder folder;
	write_whole_file(folder.File("out.avi"), kOldContent);
	Movie movie = AviWith("mpeg4");
	entry_ref ref = folder.Ref("out.avi");
	// Abandoned at each stage: before the track, before the header, midway through frames.
	for (int stage = 0; stage < 3; stage++) {
		BMediaFile file(&ref, &movie.format);
		ASSERT_EQ(file.InitCheck(), B_OK);
		if (stage == 0)
			continue;
		media_format format = raw_video(64, 48);
		BMediaTrack* track = file.CreateTrack(&format, &movie.codec);
		ASSERT_NE(track, nullptr);
		if (stage == 1)
			continue;
		ASSERT_EQ(file.CommitHeader(), B_OK);
		std::vector<uint8_t> frame = detailed_frame(64, 48);
		ASSERT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
	}
	EXPECT_EQ(read_whole_file(folder.File("out.avi")), kOldContent);
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.avi"});
}

// Every muxer, abandoned with frames written: some keep a packet or their index until their
// trailer, and that must be freed too (the leak checker sees it), without a byte more on disk.
TEST(MovieFile, AbandonedRenderOfEveryFormatFreesTheMuxer)
{
	media_file_format format;
	int32 cookie = 0;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		media_codec_info codec;
		media_format in = raw_video(64, 48);
		int32 encoderCookie = 0;
		if (get_next_encoder(&encoderCookie, &format, &in, nullptr, &codec) != B_OK)
			continue;
		SCOPED_TRACE(std::string(format.short_name) + " " + codec.short_name);
		TempFolder folder;
		write_whole_file(folder.File("out"), kOldContent);
		entry_ref ref = folder.Ref("out");
		{
			BMediaFile file(&ref, &format);
			media_format raw = raw_video(64, 48);
			BMediaTrack* track = file.CreateTrack(&raw, &codec);
			ASSERT_NE(track, nullptr);
			ASSERT_EQ(file.CommitHeader(), B_OK);
			std::vector<uint8_t> frame = detailed_frame(64, 48);
			for (int i = 0; i < 3; i++)
				ASSERT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
		}
		EXPECT_EQ(read_whole_file(folder.File("out")), kOldContent);
		EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out"});
	}
}

TEST(MovieFile, InitCheckSaysWhyATargetCannotBeWritten)
{
	TempFolder folder;
	write_whole_file(folder.File("plain-file"), kOldContent);
	std::filesystem::create_directory(folder.File("a-folder"));
	ASSERT_EQ(mkfifo(folder.File("a-pipe").c_str(), 0666), 0);
	Movie movie = AviWith("mpeg4");

	struct Case {
		const char* directory;  // inside the folder; NULL: no directory at all
		const char* name;
		status_t expected;
	} cases[] = {
		{"missing", "out.avi", B_ENTRY_NOT_FOUND},
		{"plain-file", "out.avi", B_NOT_A_DIRECTORY},
		{"", "a-folder", B_IS_A_DIRECTORY},
		// A movie cannot go into a pipe or a device, and must not replace one.
		{"", "a-pipe", B_NOT_ALLOWED},
		{"", "", B_BAD_VALUE},
		{"", "..", B_BAD_VALUE},
		{nullptr, "out.avi", B_BAD_VALUE},
	};
	for (const Case& c : cases) {
		entry_ref ref;
		if (c.directory != nullptr)
			ref.set_directory_path((folder.Path() + "/" + c.directory).c_str());
		ref.set_name(c.name);
		BMediaFile file(&ref, &movie.format);
		EXPECT_EQ(file.InitCheck(), c.expected) << (c.directory ? c.directory : "(none)") << " "
			<< c.name;
		media_format format = raw_video(64, 48);
		EXPECT_EQ(file.CreateTrack(&format, &movie.codec), nullptr);
		EXPECT_NE(file.CommitHeader(), B_OK);
		EXPECT_NE(file.CloseFile(), B_OK);
	}
	entry_ref ref = folder.Ref("out.avi");
	media_file_format unknown = movie.format;
	strcpy(unknown.short_name, "no-such-muxer");
	EXPECT_EQ(BMediaFile(&ref, &unknown).InitCheck(), B_BAD_VALUE);
	// Found out before the render, not when the finished movie is moved into place.
	entry_ref longName = folder.Ref(std::string(300, 'm') + ".avi");
	EXPECT_EQ(BMediaFile(&longName, &movie.format).InitCheck(), B_NAME_TOO_LONG);
	entry_ref device;
	device.set_directory_path("/dev");
	device.set_name("null");
	EXPECT_EQ(BMediaFile(&device, &movie.format).InitCheck(), B_NOT_ALLOWED);
	EXPECT_EQ(BMediaFile(nullptr, &movie.format).InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BMediaFile(&ref, nullptr).InitCheck(), B_BAD_VALUE);

	std::vector<std::string> expected{"a-folder", "a-pipe", "plain-file"};
	EXPECT_EQ(folder.Entries(), expected);
	EXPECT_EQ(read_whole_file(folder.File("plain-file")), kOldContent);
}

// Runs `body` as a user without the right to override permissions: this process when it is one,
// else a child that gives up root. The child's result comes back as its exit status.
int AsUnprivilegedUser(const std::function<int()>& body)
{
	if (geteuid() != 0)
		return body();
	pid_t child = fork();
	if (child == 0) {
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(100);
		_exit(body());
	}
	int status = 0;
	waitpid(child, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(MovieFile, FolderWithoutWritePermissionIsRefused)
{
	using std::filesystem::perms;
	const perms readOnly = perms::owner_read | perms::owner_exec | perms::group_read
		| perms::group_exec | perms::others_read | perms::others_exec;
	// Each refused for its own reason: the folder, or the file it would replace.
	struct Case {
		const char* what;
		perms folder;
		bool oldFile;
		perms file;
	} cases[] = {
		{"read-only folder, new file", readOnly, false, perms::none},
		{"read-only folder, writable old file", readOnly, true, perms::all},
		{"writable folder, read-only old file", perms::all, true, perms(0444)},
	};
	Movie movie = AviWith("mpeg4");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		TempFolder folder;
		if (c.oldFile) {
			write_whole_file(folder.File("out.avi"), kOldContent);
			std::filesystem::permissions(folder.File("out.avi"), c.file);
		}
		std::filesystem::permissions(folder.Path(), c.folder);
		entry_ref ref = folder.Ref("out.avi");
		int result = AsUnprivilegedUser([&] {
			BMediaFile file(&ref, &movie.format);
			return file.InitCheck() == B_PERMISSION_DENIED ? 0 : 1;
		});
		if (result == 100)
			GTEST_SKIP() << "cannot give up root here to test permissions";
		EXPECT_EQ(result, 0);
		std::vector<std::string> expected;
		if (c.oldFile) {
			EXPECT_EQ(read_whole_file(folder.File("out.avi")), kOldContent);
			expected.push_back("out.avi");
		}
		EXPECT_EQ(folder.Entries(), expected);
	}
}

// The folder moved away, or made read-only through a view put over it, while the movie is
// written: the close fails for that reason, and the hidden file goes from wherever it is now.
TEST(MovieFile, FolderMovedOrMadeReadOnlyMidwayKeepsTheOldFileAndLeavesNothing)
{
	struct Case {
		const char* what;
		status_t expected;
	} cases[] = {{"moved", B_ENTRY_NOT_FOUND}, {"read-only", B_READ_ONLY_DEVICE}};
	Movie movie = AviWith("mpeg4");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		TempFolder folder;
		const std::string output = folder.File("output");
		std::filesystem::create_directory(output);
		write_whole_file(output + "/out.avi", kOldContent);
		entry_ref ref;
		ref.set_directory_path(output.c_str());
		ref.set_name("out.avi");
		ReadOnlyView view(output);
		std::string now = output;
		{
			BMediaFile file(&ref, &movie.format);
			media_format format = raw_video(64, 48);
			BMediaTrack* track = file.CreateTrack(&format, &movie.codec);
			ASSERT_NE(track, nullptr);
			ASSERT_EQ(file.CommitHeader(), B_OK);
			std::vector<uint8_t> frame = detailed_frame(64, 48);
			ASSERT_EQ(track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME), B_OK);
			if (c.expected == B_ENTRY_NOT_FOUND) {
				now = folder.File("moved");
				std::filesystem::rename(output, now);
			} else if (!view.Mount()) {
				GTEST_SKIP() << "cannot mount here (needs root with mount rights)";
			}
			EXPECT_EQ(file.CloseFile(), c.expected);
		}
		view.Unmount();
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(now))
			names.push_back(entry.path().filename().string());
		EXPECT_EQ(names, std::vector<std::string>{"out.avi"});
		EXPECT_EQ(read_whole_file(now + "/out.avi"), kOldContent);
	}
}

TEST(MovieFile, ReadOnlyFileSystemIsRefused)
{
	TempFolder folder;
	SmallTmpfs disk(folder.File("disk"), "size=256k");
	if (!disk.Mounted())
		GTEST_SKIP() << "cannot mount a tmpfs here (needs root with mount rights)";
	write_whole_file(folder.File("disk/out.avi"), kOldContent);
	ASSERT_TRUE(disk.RemountReadOnly());
	entry_ref ref;
	ref.set_directory_path(folder.File("disk").c_str());
	ref.set_name("out.avi");
	EXPECT_EQ(WriteMovie(ref, AviWith("mpeg4"), 3), B_READ_ONLY_DEVICE);
	EXPECT_EQ(read_whole_file(folder.File("disk/out.avi")), kOldContent);
}

// Writes a movie far larger than 256 KiB into directory, which holds an old out.avi, where a
// disk of 256 KiB fills: the movie fails as on a full disk and leaves the old file alone. With
// limitFileSize the disk is a file-size limit of 256 KiB (SIGXFSZ ignored), else it is real.
void ExpectAFullDiskToKeepTheOldFile(const std::string& directory, bool limitFileSize)
{
	write_whole_file(directory + "/out.avi", kOldContent);
	entry_ref ref;
	ref.set_directory_path(directory.c_str());
	ref.set_name("out.avi");

	rlimit saved{};
	getrlimit(RLIMIT_FSIZE, &saved);
	sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
	if (limitFileSize) {
		rlimit limit = saved;
		limit.rlim_cur = 256 * 1024;
		ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
	}
	// Lossless frames of 320 x 240 with noise: far more than 256 KiB.
	status_t status = WriteMovie(ref, AviWith("ffv1"), 20, 320, 240);
	if (limitFileSize)
		setrlimit(RLIMIT_FSIZE, &saved);
	signal(SIGXFSZ, savedHandler);

	EXPECT_EQ(status, B_DEVICE_FULL) << strerror(status);
	EXPECT_EQ(read_whole_file(directory + "/out.avi"), kOldContent);
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(directory))
		names.push_back(entry.path().filename().string());
	EXPECT_EQ(names, std::vector<std::string>{"out.avi"});
}

TEST(MovieFile, AFileSizeLimitFailsTheMovieAndKeepsTheOldFile)
{
	TempFolder folder;
	ExpectAFullDiskToKeepTheOldFile(folder.Path(), true);
}

TEST(MovieFile, FullDiskFailsTheMovieAndKeepsTheOldFile)
{
	TempFolder folder;
	SmallTmpfs disk(folder.File("disk"), "size=256k");
	if (!disk.Mounted())
		GTEST_SKIP() << "cannot mount a tmpfs here (needs root with mount rights)";
	ExpectAFullDiskToKeepTheOldFile(folder.File("disk"), false);
}

TEST(MovieFile, AKilledRenderLeavesNothing)
{
	TempFolder folder;
	write_whole_file(folder.File("out.avi"), kOldContent);
	Movie movie = AviWith("mpeg4");
	entry_ref ref = folder.Ref("out.avi");

	pid_t child = fork();
	if (child == 0) {
		BMediaFile file(&ref, &movie.format);
		media_format format = raw_video(64, 48);
		BMediaTrack* track = file.CreateTrack(&format, &movie.codec);
		if (track != nullptr && file.CommitHeader() == B_OK) {
			std::vector<uint8_t> frame = detailed_frame(64, 48);
			track->WriteFrames(frame.data(), 1, B_MEDIA_KEY_FRAME);
		}
		raise(SIGKILL);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.avi"});
	EXPECT_EQ(read_whole_file(folder.File("out.avi")), kOldContent);
}

// Where a file system cannot write a file without a name, or when a process is killed in the
// instant between naming a finished movie and moving it into place, a hidden file named after
// the process is left. The next movie written into that folder removes it.
TEST(MovieFile, HiddenFilesOfProcessesThatAreGoneAreRemoved)
{
	TempFolder folder;
	pid_t gone = fork();
	if (gone == 0)
		_exit(0);
	ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
	const std::string leftover = ".frameloom-partial." + std::to_string(gone) + ".0.out.avi";
	write_whole_file(folder.File(leftover), kOldContent);
	// Its own, of a render still going on, and the files of others stay.
	const std::string ours = ".frameloom-partial." + std::to_string(getpid()) + ".999.x.avi";
	write_whole_file(folder.File(ours), kOldContent);
	write_whole_file(folder.File(".frameloom-partial.notes"), kOldContent);

	EXPECT_EQ(WriteMovie(folder.Ref("other.avi"), AviWith("mpeg4"), 1), B_OK);
	std::vector<std::string> expected{".frameloom-partial.notes", ours, "other.avi"};
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(folder.Entries(), expected);
}

// After a restart a process may get the number of one that was killed writing the same movie
// (in a container it gets the same number every time): that leftover is no obstacle. This
// process's first movie takes the number 0.
TEST(MovieFile, PartialOfAKilledProcessWithOurNumberIsNoObstacle)
{
	TempFolder folder;
	Movie movie = AviWith("mpeg4");
	const std::string prefix = ".frameloom-partial." + std::to_string(getpid()) + ".";
	for (int number = 0; number < 8; number++)
		write_whole_file(folder.File(prefix + std::to_string(number) + ".out.avi"), kOldContent);
	EXPECT_EQ(WriteMovie(folder.Ref("out.avi"), movie, 1), B_OK);
	const std::vector<std::string> names = folder.Entries();
	EXPECT_EQ(std::count(names.begin(), names.end(), "out.avi"), 1);
	ReadMovie read = read_movie(folder.File("out.avi"));
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 1);
}

TEST(MovieFile, TwoMoviesAtOnceIntoOneFolder)
{
	TempFolder folder;
	Movie movie = AviWith("mpeg4");
	entry_ref ref = folder.Ref("out.avi");
	BMediaFile first(&ref, &movie.format);
	BMediaFile second(&ref, &movie.format);
	EXPECT_EQ(first.InitCheck(), B_OK);
	EXPECT_EQ(second.InitCheck(), B_OK);
	// Each writes a file of its own, which has no name while it is written.
	EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
