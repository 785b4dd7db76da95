// The real program under faults a person meets: killed in the middle of a render and started
// again, its output folder made read-only by chmod while it writes there. An older movie at the
// output path stays whole until a new one replaces it, and no hidden part of a movie is left.
#include "EndToEndHarness.h"
#include "ProcessUsage.h"

#include <MediaTestSupport.h>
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

// What of paths (each with the access it needs) that user cannot reach, asked as that user:
// empty when it can reach them all. A fresh clone in a folder only its owner may enter, for
// one, keeps another user from the program.
std::string Unreachable(uid_t user, const std::vector<std::pair<std::string, int>>& paths)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return "no pipe";
	const pid_t child = fork();
	if (child == 0) {
		close(pipeFds[0]);
		if (setgid(gid_t(user)) != 0 || setuid(user) != 0)
			_exit(1);
		for (const auto& [path, mode] : paths) {
			if (access(path.c_str(), mode) != 0) {
				const std::string said = path + " (" + strerror(errno) + ")";
				(void)!write(pipeFds[1], said.data(), said.size());
				break;
			}
		}
		_exit(0);
	}
	close(pipeFds[1]);
	std::string said;
	char buffer[512];
	ssize_t got;
	while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
		said.append(buffer, size_t(got));
	close(pipeFds[0]);
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)
		|| WEXITSTATUS(status) != 0)
		return "cannot be asked";
	return said;
}

class EndToEndFaults : public EndToEnd {
protected:
	// Large pictures, so that a render lasts, made once.
	std::vector<std::string> LargePictures(int count)
	{
		std::vector<std::string> pictures;
		for (int i = 0; i < count; i++) {
			const std::string name = "large " + std::to_string(i) + ".png";
			if (!fs::exists(fFolder.File(name)))
				Picture(name, {255 - i * 15, 40 + i * 12, 90}, 1920, 1080);
			pictures.push_back(fFolder.File(name));
		}
		return pictures;
	}

	void PrepareFields(const std::string& movie)
	{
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
	const auto replaced = [&] { return read_whole_file(movie) != kOldMovie; };
	// The older movie put back before each try: a render over before it is caught replaces it.
	const auto putBack = [&] { WriteFile(movie, kOldMovie); };
	PrepareFields(movie);
	int count = 0;
	ASSERT_TRUE(HoldGrowingRender(LargePictures(12), output, putBack, replaced, &count));
	fProgram.Kill();
	EXPECT_EQ(read_whole_file(movie), kOldMovie);
	EXPECT_EQ(folder_entries(output), std::vector<std::string>{"movie.avi"});

	// Started again, the same movie: the older one stays whole while the new one is written.
	ASSERT_NO_FATAL_FAILURE(StartProgram());
	PrepareFields(movie);
	ASSERT_TRUE(HoldGrowingRender(LargePictures(12), output, putBack, replaced, &count));
	EXPECT_EQ(read_whole_file(movie), kOldMovie) << "replaced before the new movie was whole";
	EXPECT_EQ(folder_entries(output), std::vector<std::string>{"movie.avi"});
	ReleaseRender();

	ASSERT_TRUE(WaitForRenderEnd(replaced)) << ReadText(fErrors);
	EXPECT_EQ(folder_entries(output), std::vector<std::string>{"movie.avi"});
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, count);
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
	const bool asAnother = geteuid() == 0;
	if (asAnother) {
		fProgram.Kill();
		if (!CanBecome(kNobody))
			GTEST_SKIP() << "cannot run the program as another user here";
		fs::permissions(fFolder.Path(), fs::perms(0755));
		const std::string unreachable = Unreachable(kNobody, {{FRAMELOOM, R_OK | X_OK},
			{fFolder.Path(), R_OK | X_OK}});
		if (!unreachable.empty())
			GTEST_SKIP() << "user " << kNobody << " cannot reach " << unreachable
						 << ", so the program cannot run as another user here";
		// Its folder, its older movie and the file its error lines go to are that user's.
		WriteFile(fErrors, std::string());
		for (const std::string& path : {output, movie, fErrors})
			ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << strerror(errno);
		ASSERT_NO_FATAL_FAILURE(StartProgram(kNobody));
	}
	PrepareFields(movie);
	const auto replaced = [&] { return read_whole_file(movie) != kOldMovie; };
	// A render over before it is caught replaced the older movie: it is put back, that user's.
	const auto putBack = [&] {
		WriteFile(movie, kOldMovie);
		if (asAnother) {
			ASSERT_EQ(chown(movie.c_str(), kNobody, kNobody), 0) << strerror(errno);
		}
	};
	int count = 0;
	ASSERT_TRUE(HoldGrowingRender(LargePictures(12), output, putBack, replaced, &count));
	fs::permissions(output, fs::perms(0555));
	ReleaseRender();

	// Until it says so, or the render is over (it writes no more and the bar is empty).
	const auto said = [&] { return ReadText(fErrors).find("ERROR:  ") != std::string::npos; };
	ASSERT_TRUE(WaitFor([&] {
		return said() || (!writes_into(fProgram.Pid(), output)
			&& fScreenshot.ProgressPixels() == 0);
	}, 600000));
	ASSERT_TRUE(said()) << "the render ended without a word";
	EXPECT_NE(ReadText(fErrors).find(strerror(B_PERMISSION_DENIED)), std::string::npos)
		<< ReadText(fErrors);
	fs::permissions(output, fs::perms(0755));
	EXPECT_EQ(read_whole_file(movie), kOldMovie);
	EXPECT_EQ(folder_entries(output), std::vector<std::string>{"movie.avi"});
}

}  // namespace
