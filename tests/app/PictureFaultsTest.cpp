// A listed picture that is something else by the time the movie is made: gone, a folder, a pipe,
// a device, empty, 4 GB of zeros, a loop of links. Each is named by an error line, the movie
// ends before it, nothing waits on it, and the window takes input at once afterwards.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MovieReader.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

struct Replacement {
	const char* name;
	// Makes path (a picture now removed) into the thing; false with a reason when this
	// machine cannot.
	std::function<bool(const std::string& path, std::string* why)> make;
};

const Replacement kReplacements[] = {
	{"Deleted", [](const std::string&, std::string*) { return true; }},
	{"Directory",
		[](const std::string& path, std::string*) { return fs::create_directory(path); }},
	{"Fifo", [](const std::string& path, std::string*) { return mkfifo(path.c_str(), 0644) == 0; }},
	{"LinkToDevZero",
		[](const std::string& path, std::string*) {
			return symlink("/dev/zero", path.c_str()) == 0;
		}},
	{"CharacterDevice",
		[](const std::string& path, std::string* why) {
			// The node of /dev/zero, made in the folder itself.
			if (mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0)
				return true;
			*why = "cannot make a device node here: " + std::string(strerror(errno));
			return false;
		}},
	{"EmptyFile",
		[](const std::string& path, std::string*) {
			WriteFile(path, std::string());
			return true;
		}},
	{"FourGigabytesOfZeros",
		[](const std::string& path, std::string*) {
			WriteFile(path, std::string());
			return truncate(path.c_str(), off_t(4) << 30) == 0;
		}},
	{"LoopOfLinks",
		[](const std::string& path, std::string*) {
			return symlink((path + ".other").c_str(), path.c_str()) == 0
				&& symlink(path.c_str(), (path + ".other").c_str()) == 0;
		}},
};

void PrintTo(const Replacement& replacement, std::ostream* out)
{
	*out << replacement.name;
}

class ListedPictureReplaced : public AppHarness,
							  public ::testing::WithParamInterface<Replacement> {};

TEST_P(ListedPictureReplaced, IsNamedAndEndsTheMovieBeforeIt)
{
	const std::string red = Picture("red.png", {255, 0, 0});
	// A real picture when it is dropped, with a newline in its name.
	const std::string changing = Picture("changing\nname.png", {0, 255, 0});
	const std::string blue = Picture("blue.png", {0, 0, 255});
	DropInOrder({red, changing, blue});
	ASSERT_EQ(Entries(), (std::vector<std::string>{red, changing, blue}));

	ASSERT_TRUE(fs::remove(changing));
	std::string why;
	if (!GetParam().make(changing, &why))
		GTEST_SKIP() << why;

	SetFrame("32", "24", "5");
	const std::string movie = fFolder.File("movie.avi");
	Type("filename", movie);
	StderrCapture errors;
	const ProcessUsage before = ProcessUsage::Now();
	// Nothing may wait on the file: a minute is far more than three small pictures take.
	CreateMovie(60000000);
	const ProcessUsage after = ProcessUsage::Now();
	const std::string printed = errors.Finish();

	// Nor read through it: a few small pictures and the start of the one that changed.
	EXPECT_LT(after.bytesRead - before.bytesRead, 16 << 20);

	EXPECT_NE(printed.find("ERROR:  unable to read picture \"" + fFolder.File("changing\\nname.png")
				  + "\"\n"),
		std::string::npos)
		<< printed;
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 1) << "the red picture, and nothing for the one that changed";
	EXPECT_TRUE(AnswersAtOnce());
}

std::string ReplacementName(const ::testing::TestParamInfo<Replacement>& info)
{
	return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Faults, ListedPictureReplaced, ::testing::ValuesIn(kReplacements),
	ReplacementName);

}  // namespace
