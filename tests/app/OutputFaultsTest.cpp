// The output folder goes wrong while a movie is rendered into it: moved away, deleted, made
// read-only, filled up. An older movie at the output path stays as it was, byte for byte, no
// hidden part of the new one is left anywhere, and an error line says what happened.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MediaTestSupport.h>
#include <TestMounts.h>

#include <Errors.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

const std::string kOldMovie = "an older movie that must survive\n";

// The error lines of what was printed.
std::vector<std::string> ErrorLines(const std::string& printed)
{
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < printed.size()) {
		size_t end = printed.find('\n', start);
		if (end == std::string::npos)
			end = printed.size();
		const std::string line = printed.substr(start, end - start);
		if (line.starts_with("ERROR:  "))
			lines.push_back(line);
		start = end + 1;
	}
	return lines;
}

class OutputFolderFaults : public AppHarness {
protected:
	void SetUp() override
	{
		// Before the application's threads start, so that they see what the test mounts.
		fMayMount = use_private_mounts();
		AppHarness::SetUp();
		fOutput = fFolder.File("output");
		fs::create_directory(fOutput);
		fMovie = fOutput + "/movie.avi";
	}

	// Three pictures in the list, a small frame, the movie's path typed, and an older movie
	// there.
	void PrepareRender()
	{
		DropInOrder({Picture("red.png", {255, 0, 0}), Picture("green.png", {0, 255, 0}),
			Picture("blue.png", {0, 0, 255})});
		SetFrame("64", "48", "5");
		Type("filename", fMovie);
		WriteFile(fMovie, kOldMovie);
	}

	// Starts the render, does fault once the new movie is being written (the first frame is
	// about to be), and waits for the render to end. What it printed.
	std::string RenderWith(const std::function<void()>& fault)
	{
		StderrCapture errors;
		const std::string output = fOutput;
		fScreen.PauseWhen([output] { return writes_into(0, output); });
		StartMovie();
		EXPECT_TRUE(fScreen.WaitUntilPaused()) << "the render did not start";
		fault();
		fScreen.Resume();
		WaitForApp();
		return errors.Finish();
	}

	void ExpectErrorSaying(const std::string& printed, status_t why)
	{
		const std::vector<std::string> lines = ErrorLines(printed);
		EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [why](const std::string& line) {
			return line.find(strerror(why)) != std::string::npos;
		})) << "no error line says \"" << strerror(why) << "\":\n" << printed;
	}

	bool fMayMount = false;
	std::string fOutput;
	std::string fMovie;
};

TEST_F(OutputFolderFaults, MovedAwayDuringTheRender)
{
	PrepareRender();
	const std::string moved = fFolder.File("moved");
	const std::string printed = RenderWith([&] { fs::rename(fOutput, moved); });

	EXPECT_FALSE(fs::exists(fOutput)) << "nothing is made where the folder was";
	EXPECT_EQ(folder_entries(moved), std::vector<std::string>{"movie.avi"});
	EXPECT_EQ(read_whole_file(moved + "/movie.avi"), kOldMovie);
	ExpectErrorSaying(printed, B_ENTRY_NOT_FOUND);
	EXPECT_TRUE(AnswersAtOnce());
}

TEST_F(OutputFolderFaults, DeletedDuringTheRender)
{
	PrepareRender();
	const std::vector<std::string> before = folder_entries(fFolder.Path());
	const std::string printed = RenderWith([&] { fs::remove_all(fOutput); });

	EXPECT_FALSE(fs::exists(fOutput)) << "the folder is not made again";
	std::vector<std::string> after = folder_entries(fFolder.Path());
	after.push_back("output");
	std::sort(after.begin(), after.end());
	EXPECT_EQ(after, before) << "nothing is left beside the folder";
	ExpectErrorSaying(printed, B_ENTRY_NOT_FOUND);
	EXPECT_TRUE(AnswersAtOnce());
}

TEST_F(OutputFolderFaults, MadeReadOnlyDuringTheRender)
{
	if (!fMayMount)
		GTEST_SKIP() << "cannot mount here (needs root with mount rights) to make the folder "
						"read-only for this process";
	PrepareRender();
	ReadOnlyView readOnly(fOutput);
	bool mounted = false;
	const std::string printed = RenderWith([&] { mounted = readOnly.Mount(); });
	ASSERT_TRUE(mounted);
	readOnly.Unmount();

	EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"});
	EXPECT_EQ(read_whole_file(fMovie), kOldMovie);
	ExpectErrorSaying(printed, B_READ_ONLY_DEVICE);
	EXPECT_TRUE(AnswersAtOnce());
}

// Pictures of noise, which no encoder makes small, into large frames on a disk of 1 MiB.
TEST_F(OutputFolderFaults, DiskFillsDuringTheRender)
{
	if (!fMayMount)
		GTEST_SKIP() << "cannot mount a small tmpfs here (needs root with mount rights)";
	SmallTmpfs disk(fOutput, "size=1m");
	ASSERT_TRUE(disk.Mounted());
	std::mt19937 random(7);
	std::vector<std::string> pictures;
	for (int i = 0; i < 8; i++) {
		std::vector<uint8> pixels(640 * 512 * 3);
		for (uint8& value : pixels)
			value = uint8(random());
		Image noise = FromPixels(pixels, 640, 512, 3, VIPS_INTERPRETATION_sRGB);
		pictures.push_back(fFolder.File("noise" + std::to_string(i) + ".png"));
		Save(noise.get(), pictures.back());
	}
	DropInOrder(pictures);
	SetFrame("1280", "1024", "5");
	Type("filename", fMovie);
	WriteFile(fMovie, kOldMovie);

	StderrCapture errors;
	CreateMovie();
	const std::string printed = errors.Finish();

	EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"});
	EXPECT_EQ(read_whole_file(fMovie), kOldMovie);
	ExpectErrorSaying(printed, B_DEVICE_FULL);
	EXPECT_TRUE(AnswersAtOnce());
}

}  // namespace
