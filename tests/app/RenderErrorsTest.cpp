// What a render prints when something fails, on scripted media services that fail where each
// case says: one line each, "ERROR:  " first, statuses as their 32-bit values.
#include "AppHarness.h"

#include <TestPictures.h>

#include <Errors.h>
#include <MediaFormats.h>
#include <ScriptedMediaServices.h>
#include <Slider.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

// The cases drive the application's window through a render on scripted services and compare what
// it printed on standard error with the line expected. DropPictures fills the list, Render types
// the output path, creates the movie and gives back the printed text, and the calls and frames
// recorded by fServices then show how far the render got. A failure has to be set on fServices
// before Render, because the whole movie is made inside it.
class RenderErrors : public AppHarness {
protected:
	RenderErrors()
	{
		// gtest runs SetUp after the constructor, so the format and its codec are there before
		// AppHarness::SetUp.
		fServices.AddFormat(ScriptedMediaServices::MakeFormat(B_AVI_FORMAT_FAMILY,
			media_file_format::B_KNOWS_ENCODED_VIDEO | media_file_format::B_WRITABLE, "A"),
			{ScriptedMediaServices::MakeCodec(7, "X")});
	}

	void SetUp() override
	{
		StartVips();
		AppHarness::SetUp();
	}

	void DropPictures(int count)
	{
		// Red is i * 40, so the pictures differ in colour: 0, 40, 80. It stays within 255 up to a
		// count of 7.
		for (int i = 0; i < count; i++) {
			const std::string path = fFolder.File("p" + std::to_string(i) + ".png");
			Image image = TwoColours(16, 16, {i * 40, 0, 0}, {i * 40, 0, 0});
			Save(image.get(), path);
			ASSERT_EQ(fScreen.DropFiles(fWindow, CentreOf("list view"), {path}), B_OK);
		}
	}

	// Renders into the given output path and gives what was printed on standard error.
	std::string Render(const std::string& output)
	{
		// Typed before the capture starts, so that the text returned belongs to the render alone.
		Type("filename", output);
		StderrCapture errors;
		CreateMovie();
		return errors.Finish();
	}

	int FramesWritten() const { return int(fServices.Frames().size()); }

	// The line a failed call prints: its status as 32 bits in hexadecimal, and its text.
	static std::string ErrorLine(const char* call, status_t status)
	{
		char line[160];
		// The cast gives %x the 32 bits of a negative status: B_BAD_VALUE prints as 0x80000005. A
		// line too long for the buffer would be cut and lose its newline.
		snprintf(line, sizeof(line), "ERROR:  %s returned 0x%x (%s)\n", call, uint32(status),
			strerror(status));
		return line;
	}

	ScriptedMediaServices fServices;
	TempFolder fFolder;
};

TEST_F(RenderErrors, AnOutputPathThatCannotBeResolvedIsNamed)
{
	const std::string output = "/no such folder/movie.avi";
	const std::string printed = Render(output);
	// regex_match must cover the whole output, so a second line fails the case too. The leading 8
	// stands for a negative status; its other digits and text are left open.
	EXPECT_TRUE(std::regex_match(printed, std::regex("ERROR:  get_ref_for_path\\(\"/no such "
		"folder/movie\\.avi\"\\) returned 0x8[0-9a-f]{7} \\([^\n]+\\)\n"))) << printed;
	EXPECT_TRUE(fServices.Calls().empty()) << "no movie was opened";
}

TEST_F(RenderErrors, AMovieThatCannotBeOpenedShowsItsStatusAs32Bits)
{
	fServices.FailInitCheck(B_BAD_VALUE);
	const std::string printed = Render(fFolder.File("m.avi"));
	// Written out instead of built by ErrorLine, so the hexadecimal form is checked against a
	// literal.
	EXPECT_EQ(printed, std::string("ERROR:  BitmapMovie::CreateFile() returned 0x80000005 (")
		+ strerror(B_BAD_VALUE) + ")\n");
}

TEST_F(RenderErrors, AFrameThatCannotBeWrittenEndsTheMovieWhichIsStillClosed)
{
	DropPictures(3);
	// Frames count from 0: the first is recorded, the second fails, so one frame is left from two
	// attempts.
	fServices.FailWriteFrame(1, B_DEVICE_FULL);
	const std::string printed = Render(fFolder.File("m.avi"));
	EXPECT_EQ(printed, ErrorLine("WriteFrame()", B_DEVICE_FULL));
	EXPECT_EQ(FramesWritten(), 1);
	const std::vector<std::string>& calls = fServices.Calls();
	ASSERT_FALSE(calls.empty());
	EXPECT_NE(std::find(calls.begin(), calls.end(), "close-file"), calls.end());
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "write-frames 1 1"), 2)
		<< "the third picture is not tried";
}

TEST_F(RenderErrors, AFailedCloseIsNamed)
{
	DropPictures(2);
	fServices.FailCloseFile(B_IO_ERROR);
	const std::string printed = Render(fFolder.File("m.avi"));
	EXPECT_EQ(printed, ErrorLine("BitmapMovie::CloseFile()", B_IO_ERROR));
	// Both frames were recorded before the close failed.
	EXPECT_EQ(FramesWritten(), 2);
}

TEST_F(RenderErrors, AGoodRenderPrintsNothingAndUsesTheSlidersQuality)
{
	DropPictures(2);
	// The slider's thumb dragged to near a third of its bar, away from where it starts.
	BSlider* slider = Find<BSlider>("Quality");
	ASSERT_NE(slider, nullptr);
	BPoint from;
	BPoint to;
	int32 before = 0;
	// The thumb and bar are in the slider's coordinates while the drag takes the window's, so each
	// point is converted by way of the screen.
	Locked([&] {
		const BRect thumb = slider->ThumbFrame();
		const BRect bar = slider->BarFrame();
		from = fWindow->ConvertFromScreen(slider->ConvertToScreen(BPoint(
			(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2)));
		to = fWindow->ConvertFromScreen(slider->ConvertToScreen(BPoint(
			bar.left + bar.Width() / 3, (thumb.top + thumb.bottom) / 2)));
		before = slider->Value();
	});
	ASSERT_EQ(fScreen.DragMouse(fWindow, from, to), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	int32 value = 0;
	Locked([&] { value = slider->Value(); });
	ASSERT_LT(value, before - 20) << "the drag moved the slider";
	char quality[32];
	// The recorded call is compared as text, so the number needs the same form: a value of 33
	// gives "quality 0.33".
	snprintf(quality, sizeof(quality), "quality %g", float(value / 100.0));

	const std::string printed = Render(fFolder.File("m.avi"));
	EXPECT_EQ(printed, "");
	const std::vector<std::string>& calls = fServices.Calls();
	EXPECT_NE(std::find(calls.begin(), calls.end(), quality), calls.end()) << quality;
	EXPECT_EQ(FramesWritten(), 2);
	for (const ScriptedMediaServices::Frame& frame : fServices.Frames())
		EXPECT_EQ(frame.flags, 1) << "every frame a key frame";
}

}  // namespace
