// The real program under faults a person meets: killed in the middle of a render and started
// again, its output folder made read-only by chmod while it writes there. An older movie at the
// output path stays whole until a new one replaces it, and no hidden part of a movie is left.
#include "EndToEndHarness.h"
#include "ProcessUsage.h"

#include <MovieReader.h>

#include <Errors.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

const std::string kOldMovie = "an older movie that must survive\n";
// The user the program runs as when it must not be root (root may write anywhere).
constexpr uid_t kNobody = 65534;

std::vector<std::string> Names(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : fs::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

std::string Contents(const std::string& path)
{
	const std::vector<char> bytes = ReadFile(path);
	return std::string(bytes.begin(), bytes.end());
}

// Waits until the program writes a movie into folder: true once it does, false when it has not
// within timeoutMs.
bool WaitUntilWritingInto(pid_t program, const std::string& folder, int timeoutMs)
{
	for (int waited = 0; waited < timeoutMs * 10; waited++) {
		if (writes_into(program, folder))
			return true;
		usleep(100);
	}
	return false;
}

// Whether a child of this process may take on that user's ids.
bool CanBecome(uid_t user)
{
	const pid_t child = fork();
	if (child == 0)
		_exit(setgid(gid_t(user)) == 0 && setuid(user) == 0 ? 0 : 1);
	int status = 0;
	return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
		&& WEXITSTATUS(status) == 0;
}

class EndToEndFaults : public EndToEnd {
protected:
	// Large pictures, so that a render lasts seconds, dropped one by one.
	void DropLargePictures(int count)
	{
		for (int i = 0; i < count; i++) {
			const std::string path = fFolder.File("large " + std::to_string(i) + ".png");
			if (!fs::exists(path))
				Picture("large " + std::to_string(i) + ".png", {255 - i * 15, 40 + i * 12, 90},
					1920, 1080);
			ASSERT_TRUE(DropFiles({path}));
		}
	}

	void PrepareRender(const std::string& movie, int pictures)
	{
		DropLargePictures(pictures);
		ASSERT_TRUE(TypeInto(kWidthField, "640"));
		ASSERT_TRUE(TypeInto(kHeightField, "480"));
		ASSERT_TRUE(TypeInto(kFileField, movie));
	}
};

TEST_F(EndToEndFaults, KilledMidRenderThenStartedAgainInTheSameFolder)
{
	const std::string output = fFolder.File("output");
	fs::create_directory(output);
	const std::string movie = output + "/movie.avi";
	WriteFile(movie, kOldMovie);
	PrepareRender(movie, 12);

	ASSERT_TRUE(Click(kCreateButton));
	ASSERT_TRUE(WaitUntilWritingInto(fProgram.Pid(), output, 60000))
		<< "the render did not begin: " << ReadText(fErrors);
	fProgram.Kill();
	EXPECT_EQ(Contents(movie), kOldMovie);
	EXPECT_EQ(Names(output), std::vector<std::string>{"movie.avi"});

	// Started again, the same movie: the older one stays whole while the new one is written.
	StartProgram();
	PrepareRender(movie, 12);
	ASSERT_TRUE(Click(kCreateButton));
	ASSERT_TRUE(WaitUntilWritingInto(fProgram.Pid(), output, 60000))
		<< "the render did not begin: " << ReadText(fErrors);
	kill(fProgram.Pid(), SIGSTOP);
	EXPECT_EQ(Contents(movie), kOldMovie) << "replaced before the new movie was whole";
	EXPECT_EQ(Names(output), std::vector<std::string>{"movie.avi"});
	kill(fProgram.Pid(), SIGCONT);

	ASSERT_TRUE(WaitFor([&] { return Contents(movie) != kOldMovie; }, 120000))
		<< ReadText(fErrors);
	EXPECT_EQ(Names(output), std::vector<std::string>{"movie.avi"});
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 12);
	EXPECT_EQ(ReadText(fErrors).find("ERROR:  "), std::string::npos) << ReadText(fErrors);
}

TEST_F(EndToEndFaults, OutputFolderMadeReadOnlyMidRender)
{
	// As a user who is not root (root may write anywhere), who may write only where the folder
	// lets them: root's test runs the program as another user, with the pictures and the home
	// folder readable to all.
	const std::string output = fFolder.File("output");
	fs::create_directory(output);
	const std::string movie = output + "/movie.avi";
	WriteFile(movie, kOldMovie);
	if (geteuid() == 0) {
		fProgram.Kill();
		if (!CanBecome(kNobody))
			GTEST_SKIP() << "cannot run the program as another user here";
		fs::permissions(fFolder.Path(), fs::perms(0755));
		// Its folder, its older movie and the file its error lines go to are that user's.
		WriteFile(fErrors, std::string());
		for (const std::string& path : {output, movie, fErrors})
			ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << strerror(errno);
		StartProgram(kNobody);
	}
	PrepareRender(movie, 12);

	ASSERT_TRUE(Click(kCreateButton));
	ASSERT_TRUE(WaitUntilWritingInto(fProgram.Pid(), output, 60000))
		<< "the render did not begin: " << ReadText(fErrors);
	kill(fProgram.Pid(), SIGSTOP);
	fs::permissions(output, fs::perms(0555));
	kill(fProgram.Pid(), SIGCONT);

	ASSERT_TRUE(WaitFor([&] { return ReadText(fErrors).find("ERROR:  ") != std::string::npos; },
		120000)) << "the render ended without a word";
	EXPECT_NE(ReadText(fErrors).find(strerror(B_PERMISSION_DENIED)), std::string::npos)
		<< ReadText(fErrors);
	fs::permissions(output, fs::perms(0755));
	EXPECT_EQ(Contents(movie), kOldMovie);
	EXPECT_EQ(Names(output), std::vector<std::string>{"movie.avi"});
}

}  // namespace
