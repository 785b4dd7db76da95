// The real program started with pictures as arguments, as a shell or a file manager ("Open
// With", the desktop entry's "frameloom %F") starts it, on a private X server: its window lists
// them in the order given, and the movie made from that list has their frames in that order.
#include "EndToEndHarness.h"

#include <MovieReader.h>
#include <ShellCommand.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace test_pictures;

TEST(CommandLineWindow, PicturesGivenAsArgumentsAreListedInTheirOrder)
{
	XvfbServer server;
	if (!server.Start(1024, 768))
		GTEST_SKIP() << "no X server for this test: " << server.Error();
	StartVips();
	TempFolder folder;
	const std::vector<Rgb> colours = {{0, 0, 255}, {255, 0, 0}, {0, 255, 0}};
	const std::vector<std::string> names = {"c.png", "a picture.png", "b.jpg"};
	for (size_t i = 0; i < names.size(); i++) {
		Image image = TwoColours(80 + int(i) * 10, 60, colours[i], colours[i]);
		Save(image.get(), folder.File(names[i]));
	}

	// Relative names from the current folder, and one absolute, as a file manager gives them.
	const std::string command = "cd " + shell_quoted(folder.Path()) + " && exec " + FRAMELOOM_COMMAND
		+ " " + shell_quoted(names[0]) + " " + shell_quoted(names[1]) + " " + shell_quoted(folder.File(names[2]));
	XvfbProgram program;
	ASSERT_TRUE(program.Start(server.Display(), {"/bin/sh", "-c", command},
		{{"HOME", folder.Path()}}));
	Screenshot screenshot;
	const std::string shot = folder.File("screen.png");
	auto waitFor = [&](auto check) {
		for (int waited = 0; waited < 60000; waited += 100) {
			if (screenshot.Take(server.Display(), shot) && check())
				return true;
			usleep(100000);
		}
		return false;
	};
	ASSERT_TRUE(waitFor([&] { return Near(screenshot.Pixel(OnScreen(3, 3)), {216, 216, 216},
		0); })) << program.Errors();

	// The window's own "Create Movie", into its default file (in the home folder): the frames
	// are the list's entries in order.
	ASSERT_EQ(run_with_display(server.Display(), "xdotool mousemove "
		+ std::to_string(kCreateButton.x) + " " + std::to_string(kCreateButton.y) + " click 1"),
		0);
	const std::string movie = folder.File("test.avi");
	ReadMovie read;
	ASSERT_TRUE(waitFor([&] {
		if (!std::filesystem::exists(movie) || screenshot.ProgressPixels() != 0)
			return false;
		read = read_movie(movie);
		return read.opened && read.frames == int(colours.size());
	})) << program.Errors();
	for (int i = 0; i < read.frames; i++) {
		double r, g, b;
		read.MeanColor(i, &r, &g, &b);
		EXPECT_TRUE(Near(Rgb{int(r), int(g), int(b)}, colours[size_t(i)], 40)) << "frame " << i;
	}
	EXPECT_EQ(program.Errors(), "");

	ASSERT_EQ(run_with_display(server.Display(), std::string(CLOSE_WINDOW) + " Frameloom"), 0);
	EXPECT_EQ(program.Wait(20000), 0) << program.Errors();
}

}  // namespace
