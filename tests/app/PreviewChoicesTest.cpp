// The preview's context menu on the in-memory screen: it opens on the secondary button over the
// preview, with its two groups each marked once; its choices place the invoked picture in the
// preview as the movie's frame will have it, and the render places and holds every picture, read
// back from the movie by ffprobe and a reader of its own.
#include "AppHarness.h"

#include <MediaTestSupport.h>
#include <MovieReader.h>

#include <RenderChoices.h>

#include <Application.h>
#include <ListView.h>
#include <Menu.h>
#include <MenuItem.h>
#include <Messenger.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace test_pictures;

// How long a wait on the screen may take on a loaded machine before it counts as a failure.
constexpr bigtime_t kDeadline = 60000000;

// The preview view: 320 x 240 pixels from (20, 30) in the window.
constexpr float kPreviewLeft = 20;
constexpr float kPreviewTop = 30;

const Rgb kRed = {230, 30, 30};
const Rgb kBlue = {30, 40, 220};
const Rgb kBlack = {0, 0, 0};
const Rgb kPanelGray = {216, 216, 216};

Rgb FramePixel(const ReadMovie& movie, int frame, int x, int y)
{
	const uint8_t* p = &movie.pixels[size_t(frame)][(size_t(y) * size_t(movie.width)
		+ size_t(x)) * 4];
	return Rgb{p[2], p[1], p[0]};
}

class PreviewChoices : public AppHarness {
protected:
	BPoint PreviewPoint(float x, float y) { return BPoint(kPreviewLeft + x, kPreviewTop + y); }

	Rgb PreviewAt(float x, float y)
	{
		const rgb_color c = Pixel(PreviewPoint(x, y));
		return Rgb{c.red, c.green, c.blue};
	}

	// A click of the secondary button on the preview; the menu it opened, drawn, or NULL. The
	// menu comes on a thread of its own: it is waited for, up to a deadline a loaded machine
	// meets.
	BWindow* OpenMenu()
	{
		const BPoint where = PreviewPoint(100, 100);
		EXPECT_EQ(fScreen.MouseDown(fWindow, where, B_SECONDARY_MOUSE_BUTTON), B_OK);
		EXPECT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
		BWindow* popUp = nullptr;
		for (const bigtime_t deadline = system_time() + kDeadline;
			 (popUp = fScreen.ShownPopUp()) == nullptr && system_time() < deadline;)
			snooze(1000);
		if (popUp != nullptr) {
			EXPECT_EQ(fScreen.WaitForIdle(popUp), B_OK);
		}
		return popUp;
	}

	BMenu* MenuOf(BWindow* popUp)
	{
		BMenu* menu = nullptr;
		if (popUp->Lock()) {
			menu = dynamic_cast<BMenu*>(popUp->FindView("preview menu"));
			popUp->Unlock();
		}
		EXPECT_NE(menu, nullptr);
		return menu;
	}

	// Each item's label ("" for a separator) and whether it is marked.
	std::vector<std::pair<std::string, bool>> Items(BWindow* popUp, BMenu* menu)
	{
		std::vector<std::pair<std::string, bool>> items;
		if (popUp->Lock()) {
			for (int32 i = 0; i < menu->CountItems(); i++) {
				BMenuItem* item = menu->ItemAt(i);
				items.emplace_back(item->Label() != nullptr ? item->Label() : "",
					item->IsMarked());
			}
			popUp->Unlock();
		}
		return items;
	}

	std::vector<std::string> Marked()
	{
		std::vector<std::string> marked;
		BWindow* popUp = OpenMenu();
		if (popUp == nullptr)
			return marked;
		for (const auto& [label, mark] : Items(popUp, MenuOf(popUp))) {
			if (mark)
				marked.push_back(label);
		}
		const BMessenger menuWindow(nullptr, popUp);
		fScreen.KeyDown(popUp, "\x1b");
		WaitForPopUpGone(menuWindow);
		return marked;
	}

	// The pop-up leaves the screen, then sends the chosen item's message and quits, all on its
	// own thread: once its looper is gone, the message is on its way. The messenger is made
	// while the pop-up is surely there, before what closes it.
	void WaitForPopUpGone(const BMessenger& menuWindow)
	{
		const bigtime_t deadline = system_time() + kDeadline;
		while (menuWindow.IsValid() && system_time() < deadline)
			snooze(1000);
		ASSERT_FALSE(menuWindow.IsValid()) << "the menu never closed";
		ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	}

	// Opens the menu and clicks the item, as a person chooses it; then waits until the
	// application has taken the choice.
	void Choose(const std::string& label)
	{
		BWindow* popUp = OpenMenu();
		ASSERT_NE(popUp, nullptr) << "no menu for " << label;
		BMenu* menu = MenuOf(popUp);
		BRect frame;
		bool found = false;
		ASSERT_TRUE(popUp->Lock());
		for (int32 i = 0; i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			if (item->Label() != nullptr && label == item->Label()) {
				frame = menu->ConvertToParent(item->Frame());
				found = true;
			}
		}
		popUp->Unlock();
		ASSERT_TRUE(found) << label;
		const BMessenger menuWindow(nullptr, popUp);
		ASSERT_EQ(fScreen.Click(popUp, BPoint((frame.left + frame.right) / 2,
			(frame.top + frame.bottom) / 2)), B_OK);
		WaitForPopUpGone(menuWindow);
		WaitForApp();
	}

	// Drops the picture as the only entry and invokes it.
	void Preview(const std::string& path)
	{
		Locked([&] {
			BListView* list = dynamic_cast<BListView*>(fWindow->FindView("list view"));
			while (list->CountItems() > 0)
				delete list->RemoveItem(int32(0));
		});
		ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {path}), B_OK);
		ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
		BRect first;
		Locked([&] {
			BListView* list = dynamic_cast<BListView*>(fWindow->FindView("list view"));
			first = fWindow->ConvertFromScreen(list->ConvertToScreen(list->ItemFrame(0)));
		});
		const BPoint centre((first.left + first.right) / 2, (first.top + first.bottom) / 2);
		fScreen.Click(fWindow, centre);
		fScreen.Click(fWindow, centre, 2);
		WaitForApp();
	}

	// A picture, left half red and right half blue.
	std::string Wide(const char* name, int width, int height)
	{
		const std::string path = fFolder.File(name);
		Image image = TwoColours(width, height, kRed, kBlue);
		Save(image.get(), path);
		return path;
	}

	// Sends a choice as any sender may (the command line's render does).
	void Send(uint32 what, const char* field, float value)
	{
		BMessage message(what);
		if (what == MSG_SET_PLACEMENT)
			message.AddInt32(field, int32(value));
		else
			message.AddFloat(field, value);
		ASSERT_EQ(BMessenger(be_app).SendMessage(&message), B_OK);
		WaitForApp();
	}
};

TEST_F(PreviewChoices, TheMenuOpensOnTheSecondaryButtonWithOneMarkInEachGroup)
{
	// The primary button opens nothing.
	fScreen.Click(fWindow, PreviewPoint(100, 100));
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(fScreen.ShownPopUp(), nullptr);

	BWindow* popUp = OpenMenu();
	ASSERT_NE(popUp, nullptr);
	const std::vector<std::pair<std::string, bool>> expected = {
		{"Stretch to the Frame", true}, {"Fit Inside the Frame", false},
		{"Fit on a Blurred Copy", false}, {"Fill the Frame", false}, {"", false},
		{"One Frame Each", true}, {"1 Second Each", false}, {"2 Seconds Each", false},
		{"3 Seconds Each", false}, {"5 Seconds Each", false}, {"10 Seconds Each", false}};
	EXPECT_EQ(Items(popUp, MenuOf(popUp)), expected);
	const BMessenger menuWindow(nullptr, popUp);
	fScreen.KeyDown(popUp, "\x1b");
	WaitForPopUpGone(menuWindow);

	Choose("Fill the Frame");
	EXPECT_EQ(Marked(), (std::vector<std::string>{"Fill the Frame", "One Frame Each"}));
	Choose("3 Seconds Each");
	EXPECT_EQ(Marked(), (std::vector<std::string>{"Fill the Frame", "3 Seconds Each"}));
	Choose("Stretch to the Frame");
	EXPECT_EQ(Marked(), (std::vector<std::string>{"Stretch to the Frame", "3 Seconds Each"}));

	// A choice sent by another sender is marked too; one out of range changes nothing.
	Send(MSG_SET_HOLD, MSG_HOLD_DATA, 0.0f);
	Send(MSG_SET_PLACEMENT, MSG_PLACEMENT_DATA, kPlaceBlur);
	Send(MSG_SET_HOLD, MSG_HOLD_DATA, 61.0f);
	Send(MSG_SET_PLACEMENT, MSG_PLACEMENT_DATA, 9);
	EXPECT_EQ(Marked(), (std::vector<std::string>{"Fit on a Blurred Copy", "One Frame Each"}));
}

TEST_F(PreviewChoices, ThePreviewShowsThePictureAsTheFrameWillHaveIt)
{
	// A picture four times as wide as high, in the default 768 x 576 frame (the preview's
	// shape): fitted, it is 80 rows high in the middle of the preview. Each choice places the
	// picture on show anew.
	const std::string wide = Wide("wide.png", 200, 50);
	Preview(wide);
	EXPECT_TRUE(Near(PreviewAt(5, 5), kRed, 24)) << "stretched: " << Describe(PreviewAt(5, 5));

	Choose("Fit Inside the Frame");
	EXPECT_TRUE(Near(PreviewAt(160, 5), kBlack, 4)) << Describe(PreviewAt(160, 5));
	EXPECT_TRUE(Near(PreviewAt(160, 235), kBlack, 4)) << Describe(PreviewAt(160, 235));
	EXPECT_TRUE(Near(PreviewAt(5, 120), kRed, 24)) << Describe(PreviewAt(5, 120));
	EXPECT_TRUE(Near(PreviewAt(315, 120), kBlue, 24)) << Describe(PreviewAt(315, 120));
	EXPECT_TRUE(Near(PreviewAt(5, 82), kRed, 24)) << "the picture's top row: "
		<< Describe(PreviewAt(5, 82));
	EXPECT_TRUE(Near(PreviewAt(5, 77), kBlack, 4)) << "the bar's last row: "
		<< Describe(PreviewAt(5, 77));

	Choose("Fit on a Blurred Copy");
	const Rgb blurred = PreviewAt(5, 5);
	EXPECT_GT(blurred.red, 60) << Describe(blurred);
	EXPECT_LT(blurred.red, 160) << Describe(blurred);
	EXPECT_TRUE(Near(PreviewAt(5, 120), kRed, 24)) << Describe(PreviewAt(5, 120));

	Choose("Fill the Frame");
	EXPECT_TRUE(Near(PreviewAt(5, 5), kRed, 24)) << Describe(PreviewAt(5, 5));
	EXPECT_TRUE(Near(PreviewAt(315, 235), kBlue, 24)) << Describe(PreviewAt(315, 235));

	// A frame of 16:9 is shown in its shape, 180 rows high in the middle of the preview, with
	// the picture fitted inside it.
	Choose("Fit Inside the Frame");
	SetFrame("1280", "720", "25");
	Preview(wide);
	EXPECT_TRUE(Near(PreviewAt(160, 10), kPanelGray, 4)) << Describe(PreviewAt(160, 10));
	EXPECT_TRUE(Near(PreviewAt(160, 40), kBlack, 4)) << Describe(PreviewAt(160, 40));
	EXPECT_TRUE(Near(PreviewAt(5, 120), kRed, 24)) << Describe(PreviewAt(5, 120));
	EXPECT_TRUE(Near(PreviewAt(160, 230), kPanelGray, 4)) << Describe(PreviewAt(160, 230));

	// The render's last frame stays in the preview in the same shape.
	Type("filename", fFolder.File("wide.avi"));
	CreateMovie();
	EXPECT_TRUE(Near(PreviewAt(160, 10), kPanelGray, 4)) << Describe(PreviewAt(160, 10));
	EXPECT_TRUE(Near(PreviewAt(160, 40), kBlack, 12)) << Describe(PreviewAt(160, 40));
	EXPECT_TRUE(Near(PreviewAt(5, 120), kRed, 30)) << Describe(PreviewAt(5, 120));
	EXPECT_TRUE(Near(PreviewAt(160, 230), kPanelGray, 4)) << Describe(PreviewAt(160, 230));

	// A choice made then leaves that frame as it is: no picture is on show.
	Choose("Fill the Frame");
	EXPECT_TRUE(Near(PreviewAt(160, 10), kPanelGray, 4)) << Describe(PreviewAt(160, 10));
	EXPECT_TRUE(Near(PreviewAt(160, 40), kBlack, 12)) << Describe(PreviewAt(160, 40));
}

TEST_F(PreviewChoices, TheMovieHasEveryPicturePlacedAndHeld)
{
	SetFrame("160", "120", "5");
	const std::string wide = Wide("wide.png", 200, 50);
	const std::string tall = Wide("tall.png", 50, 200);
	DropInOrder({wide, tall});

	// One frame each, stretched: the size to compare with.
	const std::string once = fFolder.File("once.avi");
	Type("filename", once);
	CreateMovie();

	Choose("Fit Inside the Frame");
	Choose("1 Second Each");
	const std::string held = fFolder.File("held.avi");
	Type("filename", held);
	CreateMovie();

	// Two pictures of five frames each at five frames a second.
	EXPECT_NEAR(std::atof(probe_video(held, "format=duration").c_str()), 2.0, 0.2);
	EXPECT_EQ(std::atoi(probe_video(held, "stream=nb_frames").c_str()), 10);
	EXPECT_LE(double(std::filesystem::file_size(held)),
		1.5 * double(std::filesystem::file_size(once)));

	const ReadMovie movie = read_movie(held);
	ASSERT_TRUE(movie.opened) << movie.error;
	ASSERT_GE(movie.frames, 2);
	ASSERT_EQ(movie.width, 160);
	// The wide picture: 40 rows in the middle, black above and below.
	EXPECT_TRUE(Near(FramePixel(movie, 0, 80, 10), kBlack, 12));
	EXPECT_TRUE(Near(FramePixel(movie, 0, 80, 110), kBlack, 12));
	EXPECT_TRUE(Near(FramePixel(movie, 0, 10, 60), kRed, 30));
	EXPECT_TRUE(Near(FramePixel(movie, 0, 150, 60), kBlue, 30));
	// The tall one: 30 columns in the middle, black beside them.
	EXPECT_TRUE(Near(FramePixel(movie, 1, 10, 60), kBlack, 12));
	EXPECT_TRUE(Near(FramePixel(movie, 1, 150, 60), kBlack, 12));
	EXPECT_TRUE(Near(FramePixel(movie, 1, 72, 60), kRed, 30));
	EXPECT_TRUE(Near(FramePixel(movie, 1, 88, 60), kBlue, 30));
}

}  // namespace
