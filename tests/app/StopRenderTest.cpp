// A render stopped part way, on the in-memory screen: Escape, the close button, and the input
// that waits meanwhile. The application's thread is held in the middle of the render, so these
// cases do not depend on how fast a render is.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MediaTestSupport.h>
#include <MovieReader.h>
#include <TestPictures.h>

#include <DDListView.h>

#include <Button.h>
#include <ListView.h>
#include <StatusBar.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

const std::string kOldMovie = "an older movie that must survive\n";

// The preview's centre, in window coordinates: the view is 320 x 240 pixels from (20, 30).
const BPoint kPreviewCentre(20 + 160, 30 + 120);

class StopRender : public AppHarness {
protected:
	// Six pictures of six colours in the list, a small frame, and an older movie at the output
	// path, in a folder of its own.
	void SetUp() override
	{
		AppHarness::SetUp();
		if (HasFatalFailure())
			return;
		for (int i = 0; i < 6; i++) {
			fColours.push_back({40 * i, 255 - 40 * i, i % 2 == 0 ? 0 : 255});
			fPictures.push_back(Picture("p" + std::to_string(i) + ".png", fColours.back()));
		}
		DropInOrder(fPictures);
		SetFrame("64", "48", "5");
		fOutput = fFolder.File("output");
		fs::create_directory(fOutput);
		fMovie = fOutput + "/movie.avi";
		WriteFile(fMovie, kOldMovie);
		Type("filename", fMovie);
	}

	Rgb PreviewColour()
	{
		const rgb_color c = Pixel(kPreviewCentre);
		return Rgb{c.red, c.green, c.blue};
	}

	// Starts the render and holds the application's thread once the preview shows the picture
	// at index.
	void StartAndHoldAt(size_t index)
	{
		const Rgb colour = fColours[index];
		fScreen.PauseWhen([this, colour] {
			const rgb_color c = fScreen.PixelAt(fWindow, kPreviewCentre);
			return Near(Rgb{c.red, c.green, c.blue}, colour, 24);
		});
		StartMovie();
		ASSERT_TRUE(fScreen.WaitUntilPaused()) << "the render did not get there";
	}

	// After a render: the bar empty and the controls back.
	void ExpectWindowAsBefore()
	{
		Locked([&] {
			EXPECT_EQ(dynamic_cast<BStatusBar*>(fWindow->FindView("mStatus"))->CurrentValue(),
				0);
			EXPECT_TRUE(dynamic_cast<BButton*>(fWindow->FindView("go"))->IsEnabled());
			EXPECT_TRUE(dynamic_cast<DDListView*>(fWindow->FindView("list view"))->IsEnabled());
		});
		EXPECT_TRUE(AnswersAtOnce());
	}

	std::vector<Rgb> fColours;
	std::vector<std::string> fPictures;
	std::string fOutput;
	std::string fMovie;
};

TEST_F(StopRender, EscapeStopsItWithinAFrameAndLeavesTheOlderMovie)
{
	StderrCapture errors;
	StartAndHoldAt(2);
	ASSERT_EQ(fScreen.PressKey(fWindow, B_ESCAPE), B_OK);
	fScreen.Resume();
	WaitForApp();
	const std::string printed = errors.Finish();

	EXPECT_TRUE(read_whole_file(fMovie) == kOldMovie);
	EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"}) << "a part was left";
	// The frame being written when Escape came is the last one: the preview keeps it.
	EXPECT_TRUE(Near(PreviewColour(), fColours[2], 24)) << Describe(PreviewColour());
	EXPECT_EQ(printed.find("ERROR:  "), std::string::npos) << printed;
	ExpectWindowAsBefore();

	// Escape while nothing is rendered stops nothing later: the next movie is whole.
	ASSERT_EQ(fScreen.PressKey(fWindow, B_ESCAPE), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	CreateMovie();
	const ReadMovie read = read_movie(fMovie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 6);
	EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"});
	EXPECT_TRUE(Near(PreviewColour(), fColours[5], 24)) << Describe(PreviewColour());
}

TEST_F(StopRender, EscapeDuringTheLastFrameStillMakesNoMovie)
{
	StartAndHoldAt(5);
	ASSERT_EQ(fScreen.PressKey(fWindow, B_ESCAPE), B_OK);
	fScreen.Resume();
	WaitForApp();

	EXPECT_TRUE(read_whole_file(fMovie) == kOldMovie);
	EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"});
	EXPECT_TRUE(Near(PreviewColour(), fColours[5], 24)) << Describe(PreviewColour());
	ExpectWindowAsBefore();
}

TEST_F(StopRender, InputDuringTheRenderWaitsAndDropsAreIgnored)
{
	const std::string extra = Picture("extra.png", {255, 255, 255});
	// Where to act, found before the render holds the window.
	BRect field;
	Locked([&] {
		BView* view = fWindow->FindView("format width");
		field = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
	});
	const BPoint widthField(field.right - 4, (field.top + field.bottom) / 2);
	const BPoint listPoint = ListPoint();
	const BPoint button = CentreOf("go");
	StartAndHoldAt(1);
	// A drop on the list, typing into the width field and a click on "Create Movie" wait while
	// the render holds the window, and then meet disabled controls.
	ASSERT_EQ(fScreen.DropFiles(fWindow, listPoint, {extra}), B_OK);
	ASSERT_EQ(fScreen.Click(fWindow, widthField), B_OK);
	ASSERT_EQ(fScreen.Type(fWindow, "9"), B_OK);
	ASSERT_EQ(fScreen.Click(fWindow, button), B_OK);
	ASSERT_EQ(fScreen.PressKey(fWindow, B_ESCAPE), B_OK);
	fScreen.Resume();
	WaitForApp();

	EXPECT_EQ(Entries(), fPictures) << "a drop during the render went into the list";
	EXPECT_EQ(TextOf("format width"), "64") << "typing during the render changed a field";
	EXPECT_TRUE(read_whole_file(fMovie) == kOldMovie) << "a click during the render made a movie";
	ExpectWindowAsBefore();
}

TEST_F(StopRender, TheCloseButtonEndsTheProgramAndLeavesTheOlderMovie)
{
	StartAndHoldAt(2);
	ASSERT_EQ(fScreen.Close(fWindow), B_OK);
	fScreen.Resume();

	EXPECT_TRUE(WaitForWindowToGo());
	EXPECT_TRUE(WaitForAppToEnd()) << "the program did not end with its window";
	EXPECT_TRUE(read_whole_file(fMovie) == kOldMovie);
	EXPECT_EQ(folder_entries(fOutput), std::vector<std::string>{"movie.avi"}) << "a part was left";
}

}  // namespace
