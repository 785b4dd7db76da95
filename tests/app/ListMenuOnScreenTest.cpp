// The picture list's context menu on a real X server, used as a person would: pictures dropped
// in an order of their names that is not the natural one, the menu opened with the right mouse
// button and with Shift-F10 (screenshots kept beside the test, to be looked at), Sort by Name
// chosen with the keys, a movie made; then Ctrl-Z and another movie. The movies, read back,
// show the pictures' colours in the order the list had each time.
#include "EndToEndHarness.h"

#include <MovieReader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

// The list's white against the menu's gray, at a point of a screenshot.
bool IsMenuGray(Rgb pixel)
{
	return pixel.red == pixel.green && pixel.green == pixel.blue && pixel.red > 150
		&& pixel.red < 250;
}

std::vector<Rgb> FrameColours(const std::string& movie)
{
	std::vector<Rgb> colours;
	const ReadMovie read = read_movie(movie);
	EXPECT_TRUE(read.opened) << read.error;
	for (int i = 0; i < read.frames; i++) {
		double r, g, b;
		read.MeanColor(i, &r, &g, &b);
		colours.push_back(Rgb{int(r), int(g), int(b)});
	}
	return colours;
}

void ExpectColours(const std::vector<Rgb>& got, const std::vector<Rgb>& wanted,
	const char* when)
{
	ASSERT_EQ(got.size(), wanted.size()) << when;
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_TRUE(Near(got[i], wanted[i], 40)) << when << ", frame " << i << ": " << got[i].red
			<< " " << got[i].green << " " << got[i].blue;
	}
}

class ListMenuOnScreen : public EndToEnd {
protected:
	// Keeps a screenshot where the test runs, for a person to look at.
	void Keep(const std::string& name)
	{
		std::error_code ignored;
		std::filesystem::copy_file(fShot, name,
			std::filesystem::copy_options::overwrite_existing, ignored);
	}

	bool MenuAt(Point corner)
	{
		return IsMenuGray(fScreenshot.Pixel({corner.x + 6, corner.y + 8}))
			&& IsMenuGray(fScreenshot.Pixel({corner.x + 6, corner.y + 30}));
	}

	bool NoMenuAt(Point corner)
	{
		return !IsMenuGray(fScreenshot.Pixel({corner.x + 6, corner.y + 30}));
	}

	void MakeMovie(const std::string& movie)
	{
		ASSERT_TRUE(TypeInto(kFileField, movie));
		ASSERT_TRUE(Click(kCreateButton));
		ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(movie); }, 60000))
			<< ReadText(fErrors);
		ASSERT_TRUE(WaitFor([&] { return fScreenshot.ProgressPixels() == 0; }));
	}
};

TEST_F(ListMenuOnScreen, SortByNameFromTheMenuAndCtrlZUndoesIt)
{
	const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
	const std::string ten = Picture("IMG_10.png", red);
	const std::string two = Picture("IMG_2.png", green);
	const std::string one = Picture("img_1.png", blue);
	ASSERT_TRUE(DropText(ten + "\n" + two + "\n" + one + "\n"));

	// The right button on the list: the menu's corner at the pointer.
	const Point pointer = kListPoint;
	ASSERT_TRUE(WaitFor([&] { return NoMenuAt(pointer); }));
	ASSERT_TRUE(X("xdotool mousemove " + std::to_string(pointer.x) + " "
		+ std::to_string(pointer.y) + " click 3"));
	ASSERT_TRUE(WaitFor([&] { return MenuAt(pointer); })) << "no menu at the pointer";
	Keep("list-menu-open.png");
	ASSERT_TRUE(X("xdotool key Escape"));
	ASSERT_TRUE(WaitFor([&] { return NoMenuAt(pointer); })) << "Escape did not close it";

	// Shift-F10 on the focused list opens it too, where the pointer is; Down, Enter chooses the
	// first item, Sort by Name.
	ASSERT_TRUE(X("xdotool key shift+F10"));
	ASSERT_TRUE(WaitFor([&] { return MenuAt(pointer); })) << "Shift-F10 opened no menu";
	ASSERT_TRUE(X("xdotool key Down"));
	ASSERT_TRUE(WaitFor([&] {
		// The first item highlighted: its row is no longer the menu's gray.
		return !IsMenuGray(fScreenshot.Pixel({pointer.x + 6, pointer.y + 8}));
	})) << "Down highlighted nothing";
	Keep("list-menu-first-highlighted.png");
	ASSERT_TRUE(X("xdotool key Return"));
	ASSERT_TRUE(WaitFor([&] { return NoMenuAt(pointer); }));

	const std::string sorted = fFolder.File("sorted.avi");
	MakeMovie(sorted);
	ExpectColours(FrameColours(sorted), {blue, green, red}, "sorted by name");

	// Ctrl-Z on the list (a click below its entries gives it the focus) puts the dropped order
	// back.
	ASSERT_TRUE(Click(pointer));
	ASSERT_TRUE(X("xdotool key ctrl+z"));
	const std::string undone = fFolder.File("undone.avi");
	MakeMovie(undone);
	ExpectColours(FrameColours(undone), {red, green, blue}, "after Ctrl-Z");

	ASSERT_TRUE(X(std::string(CLOSE_WINDOW) + " Frameloom"));
	EXPECT_EQ(fProgram.Wait(10000), 0) << ReadText(fErrors);
}

}  // namespace
