// The real program on a private X server, its render stopped part way as a person stops it:
// Escape pressed in the window, and the window's close button. An older movie at the output path
// stays as it was, byte for byte, and no part of the new one is left.
#include "EndToEndHarness.h"

#include <MediaTestSupport.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

const std::string kOldMovie = "an older movie that must survive\n";
// The progress bar's first tenth, in columns of its blue (of about 146).
constexpr int kFirstTenthColumns = 15;

double Seconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class EndToEndStop : public EndToEnd {
protected:
	void SetUp() override
	{
		EndToEnd::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		for (int i = 0; i < 6; i++) {
			fPictures.push_back(Picture("large " + std::to_string(i) + ".png",
				{255 - i * 30, 40 + i * 30, 90}, 1920, 1080));
		}
		fOutput = fFolder.File("output");
		fs::create_directory(fOutput);
		fMovie = fOutput + "/movie.avi";
		ASSERT_TRUE(TypeInto(kWidthField, "640"));
		ASSERT_TRUE(TypeInto(kHeightField, "480"));
		ASSERT_TRUE(TypeInto(kFileField, fMovie));
		ASSERT_TRUE(fScreenshot.Take(fServer.Display(), fShot));
		fEnabledDarkest = ButtonDarkest();
	}

	// The darkest grey of the button's label: lighter while the button is disabled.
	int ButtonDarkest() const
	{
		int darkest = 255;
		for (int x = kCreateButton.x - 40; x <= kCreateButton.x + 40; x++) {
			for (int y = kCreateButton.y - 6; y <= kCreateButton.y + 6; y++) {
				const Rgb c = fScreenshot.Pixel({x, y});
				darkest = std::min(darkest, (c.red + c.green + c.blue) / 3);
			}
		}
		return darkest;
	}

	// Columns of the progress bar's well that show its blue, of about 146.
	int ProgressColumns() const
	{
		int columns = 0;
		for (int x = kLeft + 359 + 12; x < kLeft + 359 + 158; x++) {
			for (int y = kTop + 289 + 68; y < kTop + 289 + 108; y++) {
				const Rgb c = fScreenshot.Pixel({x, y});
				if (c.blue > 150 && c.red < 120 && c.green > 60) {
					columns++;
					break;
				}
			}
		}
		return columns;
	}

	// Starts a render with an older movie at the output path and freezes the program (SIGSTOP)
	// once a screenshot shows it less than a tenth of the way. A render that ends before it is
	// seen so is made again with a list twice as long, as often as it takes on a fast machine.
	// Seen in its first tenth, the render's rest takes at least nine looks at the screen, however
	// fast the machine: time for a key or a click to reach it (caught half way, the rest of a
	// short render could end before the key did, and the older movie was replaced).
	void StartAndFreezeInTheFirstTenth()
	{
		int lines = 120;
		for (int round = 0; round < 8; round++) {
			std::string text;
			for (int i = 0; i < lines; i++)
				text += fPictures[size_t(i) % fPictures.size()] + "\n";
			ASSERT_TRUE(DropText(text));
			WriteFile(fMovie, kOldMovie);
			ASSERT_TRUE(Click(kCreateButton));
			bool frozen = false;
			ASSERT_TRUE(WaitFor([&] {
				const int columns = ProgressColumns();
				if (columns > 0 && columns < kFirstTenthColumns) {
					kill(fProgram.Pid(), SIGSTOP);
					frozen = true;
					return true;
				}
				// Over: the movie replaced the older one and the bar is empty again.
				return read_whole_file(fMovie) != kOldMovie && columns == 0;
			}, 300000)) << "the render neither went on nor ended: " << ReadText(fErrors);
			if (frozen)
				return;
			lines *= 2;
		}
		FAIL() << "no render was seen part way";
	}

	void ExpectOlderMovieAlone()
	{
		EXPECT_TRUE(read_whole_file(fMovie) == kOldMovie) << "the older movie was changed";
		EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"}) << "a part was left";
	}

	std::vector<std::string> fPictures;
	std::string fOutput;
	std::string fMovie;
	int fEnabledDarkest = 0;
};

TEST_F(EndToEndStop, EscapeStopsTheRenderAndGivesTheWindowBack)
{
	StartAndFreezeInTheFirstTenth();
	ASSERT_FALSE(HasFatalFailure());
	// The key waits for the program on its connection to the X server.
	ASSERT_TRUE(X("xdotool key Escape"));
	const double pressed = Seconds();
	kill(fProgram.Pid(), SIGCONT);

	// The bar empties when the render is over.
	ASSERT_TRUE(WaitFor([&] { return fScreenshot.ProgressPixels() == 0; }, 300000));
	RecordProperty("escape_to_empty_bar_ms", int((Seconds() - pressed) * 1000));
	const std::string stopped = fFolder.File("stopped.png");
	fs::copy_file(fShot, stopped);
	if (const char* keep = getenv("FRAMELOOM_SCREENSHOTS"))
		fs::copy_file(stopped, std::string(keep) + "/render-stopped.png",
			fs::copy_options::overwrite_existing);
	ExpectOlderMovieAlone();
	// The preview keeps a frame of the render, not the panel's gray.
	EXPECT_FALSE(Near(fScreenshot.Pixel(kPreviewCentre), {216, 216, 216}, 8));
	EXPECT_EQ(ReadText(fErrors).find("ERROR:  "), std::string::npos) << ReadText(fErrors);

	// The controls are back: the button's label is as dark as before the render. The program
	// then ends with its window as it always does.
	EXPECT_EQ(ButtonDarkest(), fEnabledDarkest) << "the button was not enabled again";
	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	EXPECT_EQ(fProgram.Wait(60000), 0) << ReadText(fErrors);
	ExpectOlderMovieAlone();
}

TEST_F(EndToEndStop, TheCloseButtonEndsTheProgramDuringARender)
{
	StartAndFreezeInTheFirstTenth();
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	const double closed = Seconds();
	kill(fProgram.Pid(), SIGCONT);

	EXPECT_EQ(fProgram.Wait(300000), 0) << ReadText(fErrors);
	RecordProperty("close_to_exit_ms", int((Seconds() - closed) * 1000));
	ExpectOlderMovieAlone();
	EXPECT_EQ(ReadText(fErrors).find("ERROR:  "), std::string::npos) << ReadText(fErrors);
}

}  // namespace
