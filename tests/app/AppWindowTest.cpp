// Frameloom's window with the real media kit: what it shows at start, what typing and drops do,
// and movies made from real pictures, read back by a reader of their own.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MediaTestSupport.h>
#include <MovieReader.h>
#include <TestPictures.h>

#include <Box.h>
#include <Font.h>
#include <Button.h>
#include <ListView.h>
#include <MediaFormats.h>
#include <MenuBar.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Menu.h>
#include <ScrollView.h>
#include <Slider.h>
#include <StatusBar.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TextView.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

// Where the preview view is, in window coordinates: the preview box at (10, 10), the frame box
// at (9, 19) in it and the view at (1, 1) in that: 320 x 240 pixels from (20, 30).
constexpr float kPreviewLeft = 20;
constexpr float kPreviewTop = 30;

std::string FirstVideoFormatName(media_file_format* found = nullptr)
{
	int32 cookie = 0;
	media_file_format format;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		if ((format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) != 0) {
			if (found != nullptr)
				*found = format;
			return format.pretty_name;
		}
	}
	return "";
}

class FrameloomWindow : public AppHarness {
protected:
	std::string MenuLabel(const char* field)
	{
		std::string label;
		Locked([&] {
			BMenuField* menuField = dynamic_cast<BMenuField*>(fWindow->FindView(field));
			ASSERT_NE(menuField, nullptr);
			ASSERT_NE(menuField->MenuItem(), nullptr);
			label = menuField->MenuItem()->Label();
		});
		return label;
	}

	Rgb PreviewColour()
	{
		const rgb_color c = Pixel(BPoint(kPreviewLeft + 160, kPreviewTop + 120));
		return Rgb{c.red, c.green, c.blue};
	}
};

TEST_F(FrameloomWindow, StartsWithItsDefaults)
{
	EXPECT_STREQ(fWindow->Title(), "Frameloom");
	EXPECT_EQ(fWindow->Frame(), BRect(50, 50, 748, 459));
	EXPECT_EQ(fWindow->Flags() & (B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
		uint32(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));

	media_file_format format;
	const std::string formatName = FirstVideoFormatName(&format);
	ASSERT_FALSE(formatName.empty());
	EXPECT_EQ(MenuLabel("format"), formatName);
	// The codec field shows the first encoder that format's family offers for 320 x 240 RGB.
	int32 cookie = 0;
	media_codec_info codec;
	// The raw-video format the program asks its encoders for at start.
	const media_format raw = raw_video(320, 240);
	ASSERT_EQ(get_next_encoder(&cookie, &format, &raw, nullptr, &codec), B_OK);
	EXPECT_EQ(MenuLabel("codec"), codec.pretty_name);

	EXPECT_EQ(TextOf("format width"), "768");
	EXPECT_EQ(TextOf("format height"), "576");
	EXPECT_EQ(TextOf("fps"), "25");
	EXPECT_EQ(TextOf("filename"), "/boot/home/test.avi");
	Locked([&] {
		EXPECT_EQ(dynamic_cast<BSlider*>(fWindow->FindView("Quality"))->Value(), 80);
		BStatusBar* status = dynamic_cast<BStatusBar*>(fWindow->FindView("mStatus"));
		EXPECT_EQ(status->CurrentValue(), 0);
		EXPECT_STREQ(status->Label(), "Progress:");
		EXPECT_EQ(dynamic_cast<BListView*>(fWindow->FindView("list view"))->CountItems(), 0);
		EXPECT_STREQ(dynamic_cast<BBox*>(fWindow->FindView("preview"))->Label(),
			"Current Picture");
		EXPECT_STREQ(dynamic_cast<BBox*>(fWindow->FindView("Format Settings"))->Label(),
			"Movie Format");
		EXPECT_STREQ(dynamic_cast<BBox*>(fWindow->FindView("list"))->Label(), "Picture List");
		EXPECT_STREQ(dynamic_cast<BBox*>(fWindow->FindView("Movie Output"))->Label(),
			"Movie Output");
		EXPECT_STREQ(dynamic_cast<BButton*>(fWindow->FindView("go"))->Label(), "Create Movie");
		EXPECT_NE(dynamic_cast<BScrollView*>(fWindow->FindView("scroll view")), nullptr);
	});
}

// The window's own text fields and menu fields: each label fits before its divider in the font
// it is drawn in (a text field's with two columns to spare before its field), and its ink is
// there.
TEST_F(FrameloomWindow, ItsLabelsFitBeforeTheirDividers)
{
	for (const char* name : {"format width", "format height", "fps", "filename", "format",
		"codec"}) {
		SCOPED_TRACE(name);
		BRect frame;
		float divider = 0;
		float labelWidth = 0;
		float fieldLeft = 0;
		float spare = 0;
		Locked([&] {
			BView* view = fWindow->FindView(name);
			ASSERT_NE(view, nullptr);
			const char* label = nullptr;
			if (auto* text = dynamic_cast<BTextControl*>(view)) {
				divider = text->Divider();
				label = text->Label();
				fieldLeft = text->TextView()->Frame().left;
				spare = 2;
			} else if (auto* menu = dynamic_cast<BMenuField*>(view)) {
				divider = menu->Divider();
				label = menu->Label();
				fieldLeft = menu->MenuBar()->Frame().left;
			}
			ASSERT_NE(label, nullptr) << "a text or menu field with a label";
			BFont font;
			view->GetFont(&font);
			EXPECT_GE(font.Size(), 9);
			labelWidth = font.StringWidth(label);
			frame = fWindow->ConvertFromScreen(view->ConvertToScreen(view->Bounds()));
		});
		EXPECT_LE(std::ceil(labelWidth) + spare, std::floor(divider));
		EXPECT_GT(fieldLeft, divider) << "the field starts right of the divider";
		// The label's ink: some, and none in the columns to spare.
		int ink = 0;
		int late = 0;
		for (float y = frame.top; y <= frame.bottom; y++) {
			for (float x = frame.left; x < frame.left + std::floor(divider); x++) {
				const bool dark = Pixel(BPoint(x, y)).red < 160;
				ink += dark;
				late += dark && x >= frame.left + std::floor(divider) - spare;
			}
		}
		EXPECT_GT(ink, 20) << "the label is drawn";
		EXPECT_EQ(late, 0) << "the label keeps off the field";
	}
}

TEST_F(FrameloomWindow, NumberFieldsTakeDigitsOnly)
{
	Type("format width", "12a-.3");
	EXPECT_EQ(TextOf("format width"), "123");
	// Backspace and Delete still remove digits.
	fScreen.PressKey(fWindow, B_BACKSPACE);
	fScreen.PressKey(fWindow, B_LEFT_ARROW);
	fScreen.PressKey(fWindow, B_LEFT_ARROW);
	fScreen.PressKey(fWindow, B_DELETE);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(TextOf("format width"), "2");
	Type("fps", "x9\xc3\xa9");
	EXPECT_EQ(TextOf("fps"), "9\xc3\xa9") << "codes from 128 up are kept";
	// The file name takes anything.
	Type("filename", "/tmp/a b-1.avi");
	EXPECT_EQ(TextOf("filename"), "/tmp/a b-1.avi");
}

TEST_F(FrameloomWindow, DropsOfFilesTextFilesAndTextFillTheList)
{
	const std::string red = Picture("red picture.png", {255, 0, 0});
	const std::string list = fFolder.File("list.txt");
	WriteFile(list, "/photos/one.jpg\n/photos/two.jpg\n");
	ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {red}), B_OK);
	ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {list}), B_OK);
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), "/photos/three.jpg\n/photos/four.jpg"),
		B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(Entries(), (std::vector<std::string>{red, "/photos/one.jpg", "/photos/two.jpg",
		"/photos/three.jpg", "/photos/four.jpg"}));
}

TEST_F(FrameloomWindow, ThreePicturesMakeThreeKeyFramesInOrder)
{
	const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
	std::vector<std::string> pictures;
	for (size_t i = 0; i < colours.size(); i++)
		pictures.push_back(Picture("picture" + std::to_string(i) + ".png", colours[i],
			// Each of another size: every one is stretched to the frame.
			40 + int(i) * 30, 30 + int(i) * 10));
	// Dropped together, files land in reverse order: drop them one by one at the end.
	for (const std::string& picture : pictures)
		ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {picture}), B_OK);
	SetFrame("64", "48", "10");
	const std::string movie = fFolder.File("three.avi");
	Type("filename", movie);
	CreateMovie();

	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.width, 64);
	EXPECT_EQ(read.height, 48);
	EXPECT_NEAR(read.rate, 10, 0.01);
	EXPECT_EQ(read.frames, 3);
	EXPECT_EQ(read.keyPackets, 3);
	for (int i = 0; i < read.frames && i < 3; i++) {
		double red, green, blue;
		read.MeanColor(i, &red, &green, &blue);
		EXPECT_NEAR(red, colours[i].red, 24) << "frame " << i;
		EXPECT_NEAR(green, colours[i].green, 24) << "frame " << i;
		EXPECT_NEAR(blue, colours[i].blue, 24) << "frame " << i;
	}
	// The preview keeps the last frame; the bar is empty again and the controls enabled.
	EXPECT_TRUE(Near(PreviewColour(), colours[2], 24)) << Describe(PreviewColour());
	Locked([&] {
		EXPECT_EQ(dynamic_cast<BStatusBar*>(fWindow->FindView("mStatus"))->CurrentValue(), 0);
		EXPECT_TRUE(dynamic_cast<BButton*>(fWindow->FindView("go"))->IsEnabled());
	});
}

TEST_F(FrameloomWindow, AnUnreadablePictureEndsTheMovieBeforeItWithAnErrorLine)
{
	const std::string red = Picture("red.png", {255, 0, 0});
	const std::string broken = fFolder.File("broken\nname.png");
	// A PNG cut short after its signature: typed as a picture by its content, but unreadable.
	WriteFile(broken, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18));
	const std::string blue = Picture("blue.png", {0, 0, 255});
	for (const std::string& path : {red, broken, blue})
		ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {path}), B_OK);
	SetFrame("32", "32", "5");
	const std::string movie = fFolder.File("stopped.avi");
	Type("filename", movie);

	// The picture after the broken one may have been read ahead, on any number of processors
	// (CTest runs this case on one too), but it never becomes a frame.
	// What the bar counted, each time the application's thread showed something.
	BStatusBar* status = Find<BStatusBar>("mStatus");
	std::vector<float> counted;
	float counting = 0;
	fScreen.PauseWhen([&] {
		counted.push_back(status->CurrentValue());
		if (status->CurrentValue() > 0)
			counting = status->MaxValue();
		return false;
	});

	StderrCapture errors;
	CreateMovie();
	const std::string printed = errors.Finish();
	fScreen.Resume();

	EXPECT_EQ(counting, 3) << "the bar counts to the number of pictures";
	ASSERT_FALSE(counted.empty());
	EXPECT_EQ(*std::max_element(counted.begin(), counted.end()), 1)
		<< "the bar stands at the frames written";

	const std::string escaped = fFolder.File("broken\\nname.png");
	EXPECT_NE(printed.find("ERROR:  unable to read picture \"" + escaped + "\"\n"),
		std::string::npos) << printed;
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 1) << "the red picture only: no frame for the broken one";
	double r, g, b;
	read.MeanColor(0, &r, &g, &b);
	EXPECT_GT(r, 200);
	Locked([&] {
		EXPECT_TRUE(dynamic_cast<BButton*>(fWindow->FindView("go"))->IsEnabled());
	});
}

TEST_F(FrameloomWindow, AnEmptyListStillMakesAMovieFile)
{
	const std::string movie = fFolder.File("empty.avi");
	Type("filename", movie);
	CreateMovie();
	EXPECT_TRUE(std::filesystem::exists(movie));
}

TEST_F(FrameloomWindow, TheControlsAreDisabledAndTheBarCountsDuringARender)
{
	// Large pictures into a large frame: a render long enough to watch.
	std::vector<std::string> pictures;
	for (int i = 0; i < 12; i++) {
		pictures.push_back(Picture("big" + std::to_string(i) + ".png",
			{i * 20, 255 - i * 20, 128}, 1280, 1024));
		ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {pictures.back()}), B_OK);
	}
	SetFrame("1280", "1024", "25");
	Type("filename", fFolder.File("long.avi"));

	// The bar's well, in window coordinates: the output box at (359, 289), the bar at (10, 68)
	// in it; its fill is read along the bar's lower part.
	BRect bar;
	Locked([&] {
		BView* status = fWindow->FindView("mStatus");
		bar = fWindow->ConvertFromScreen(status->ConvertToScreen(status->Bounds()));
	});
	auto filled = [&] {
		int blue = 0;
		for (float x = bar.left; x <= bar.right; x++) {
			const rgb_color c = Pixel(BPoint(x, bar.bottom - 4));
			blue += c.blue > 150 && c.red < 120;
		}
		return blue;
	};
	// The button's label when disabled is lighter: its darkest pixel.
	const BPoint button = CentreOf("go");
	auto darkestOfButton = [&] {
		int darkest = 255;
		for (float x = button.x - 40; x <= button.x + 40; x++) {
			for (float y = button.y - 6; y <= button.y + 6; y++) {
				const rgb_color c = Pixel(BPoint(x, y));
				darkest = std::min(darkest, (c.red + c.green + c.blue) / 3);
			}
		}
		return darkest;
	};
	const int enabledDarkest = darkestOfButton();

	fScreen.Click(fWindow, button);
	int partFilled = 0;
	int disabledDarkest = -1;
	for (int i = 0; i < 60000; i++) {
		const int blue = filled();
		if (blue > 0 && blue < int(bar.Width()) - 10) {
			partFilled = blue;
			disabledDarkest = darkestOfButton();
			break;
		}
		snooze(1000);
	}
	WaitForApp();
	EXPECT_GT(partFilled, 0) << "the bar was seen part way";
	EXPECT_GT(disabledDarkest, enabledDarkest + 50) << "the button was seen disabled";
	EXPECT_EQ(filled(), 0) << "empty after the render";
	EXPECT_EQ(darkestOfButton(), enabledDarkest) << "enabled after the render";
}

TEST_F(FrameloomWindow, AnInvokedEntryIsPreviewed)
{
	const std::string green = Picture("green.png", {0, 255, 0});
	const std::string unreadable = fFolder.File("not a picture.png");
	WriteFile(unreadable, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0", 18));
	ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {green}), B_OK);
	ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {unreadable}), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	BRect first;
	BRect second;
	Locked([&] {
		BListView* list = dynamic_cast<BListView*>(fWindow->FindView("list view"));
		first = fWindow->ConvertFromScreen(list->ConvertToScreen(list->ItemFrame(0)));
		second = fWindow->ConvertFromScreen(list->ConvertToScreen(list->ItemFrame(1)));
	});
	const BPoint firstCentre((first.left + first.right) / 2, (first.top + first.bottom) / 2);
	fScreen.Click(fWindow, firstCentre);
	fScreen.Click(fWindow, firstCentre, 2);
	WaitForApp();
	EXPECT_TRUE(Near(PreviewColour(), {0, 255, 0}, 8)) << Describe(PreviewColour());

	// An entry that is no picture leaves the preview as it was.
	const BPoint secondCentre((second.left + second.right) / 2,
		(second.top + second.bottom) / 2);
	fScreen.Click(fWindow, secondCentre);
	fScreen.Click(fWindow, secondCentre, 2);
	WaitForApp();
	EXPECT_TRUE(Near(PreviewColour(), {0, 255, 0}, 8)) << Describe(PreviewColour());
}

}  // namespace

// The window closed while the application is busy: its views go with it, and the application
// must not touch them afterwards.
namespace {

TEST_F(FrameloomWindow, AWindowClosedBeforeTheRenderBeganMakesNothingAndTheProgramEnds)
{
	DropInOrder({Picture("red.png", {255, 0, 0})});
	const std::string movie = fFolder.File("never.avi");
	Type("filename", movie);
	// The application is busy when "Create Movie" is pressed and the window then closed: the
	// command reaches it only after the window and its views are gone.
	ASSERT_TRUE(HoldApp());
	StartMovie();
	ASSERT_EQ(fScreen.Close(fWindow), B_OK);
	const bool gone = WaitForWindowToGo();
	ReleaseApp();
	ASSERT_TRUE(gone) << "the window did not close";

	EXPECT_TRUE(WaitForAppToEnd()) << "the program did not end with its window";
	EXPECT_FALSE(std::filesystem::exists(movie));
}

}  // namespace
