// A render with its pictures read ahead: pictures of several formats and sizes give the same
// frames in the same order on every processor and on one, and an unreadable picture in the middle
// of a long list ends the movie just before it, with its error line, whatever was read ahead.
#include "AppHarness.h"

#include <MovieReader.h>
#include <TestPictures.h>

#include <JpegWriter.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sched.h>

namespace {

using namespace test_pictures;

class ReadAheadRender : public AppHarness {
protected:
	// Pictures of one colour each, in turn a PNG, a JPEG far larger than the frame (drawn from
	// a reduced picture), a JPEG about its size, a GIF and a WebP, each of another size.
	std::vector<std::string> MixedPictures(int count)
	{
		std::vector<std::string> paths;
		for (int i = 0; i < count; i++) {
			const Rgb colour{(i * 67) % 256, (i * 131 + 40) % 256, (i * 29 + 90) % 256};
			const std::string name = "picture" + std::to_string(i);
			switch (i % 5) {
				case 0:
					paths.push_back(Picture(name + ".png", colour, 40 + i, 30 + i % 7));
					break;
				case 1:
				case 2: {
					const int width = i % 5 == 1 ? 700 + i : 90, height = i % 5 == 1 ? 500 : 70;
					std::vector<uint8> rgb(size_t(width) * size_t(height) * 3);
					for (size_t p = 0; p < rgb.size(); p += 3) {
						rgb[p] = uint8(colour.red);
						rgb[p + 1] = uint8(colour.green);
						rgb[p + 2] = uint8(colour.blue);
					}
					const JpegCoding coding{"4:2:0", 2, 2, i % 2 == 0, false};
					paths.push_back(fFolder.File(name + ".jpg"));
					WriteJpeg(paths.back(), rgb, width, height, coding);
					break;
				}
				case 3:
					paths.push_back(fFolder.File(name + ".gif"));
					Save(TwoColours(50, 60 + i, colour, colour).get(), paths.back());
					break;
				default:
					paths.push_back(fFolder.File(name + ".webp"));
					Save(TwoColours(120 + i, 40, colour, colour).get(), paths.back() + "[lossless]");
					break;
			}
		}
		return paths;
	}

	// One drop of text, a path a line: the list takes the lines in their order.
	void DropList(const std::vector<std::string>& paths)
	{
		std::string text;
		for (const std::string& path : paths)
			text += path + "\n";
		ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), text), B_OK);
		ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
		ASSERT_EQ(Entries(), paths);
	}

	ReadMovie Render(const std::string& name)
	{
		const std::string movie = fFolder.File(name);
		Type("filename", movie);
		CreateMovie();
		return read_movie(movie);
	}
};

// Narrows every thread of the process (the application's too) to the first processor it may
// use, and widens them again when it goes.
class OneProcessor {
public:
	OneProcessor()
	{
		sched_getaffinity(0, sizeof fAll, &fAll);
		cpu_set_t one;
		CPU_ZERO(&one);
		int first = 0;
		while (!CPU_ISSET(first, &fAll))
			first++;
		CPU_SET(first, &one);
		Apply(one);
	}
	~OneProcessor() { Apply(fAll); }

private:
	static void Apply(const cpu_set_t& set)
	{
		DIR* tasks = opendir("/proc/self/task");
		while (dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr) {
			if (entry->d_name[0] != '.')
				sched_setaffinity(pid_t(std::atoi(entry->d_name)), sizeof set, &set);
		}
		if (tasks != nullptr)
			closedir(tasks);
	}

	cpu_set_t fAll;
};

TEST_F(ReadAheadRender, PicturesOfEveryKindGiveTheSameFramesOnOneProcessorAndOnAll)
{
	const std::vector<std::string> paths = MixedPictures(40);
	DropList(paths);
	SetFrame("64", "48", "25");
	Type("filename", fFolder.File("unused.avi"));

	const ReadMovie all = Render("all.avi");
	ReadMovie one;
	{
		OneProcessor pinned;
		one = Render("one.avi");
	}
	ASSERT_TRUE(all.opened) << all.error;
	ASSERT_TRUE(one.opened) << one.error;
	ASSERT_EQ(all.frames, int(paths.size()));
	ASSERT_EQ(one.frames, int(paths.size()));
	for (int i = 0; i < all.frames; i++) {
		EXPECT_TRUE(all.pixels[size_t(i)] == one.pixels[size_t(i)]) << "frame " << i;
		// And each frame is its own picture, in the list's order.
		double red, green, blue;
		all.MeanColor(i, &red, &green, &blue);
		EXPECT_NEAR(red, (i * 67) % 256, 24) << "frame " << i;
		EXPECT_NEAR(green, (i * 131 + 40) % 256, 24) << "frame " << i;
		EXPECT_NEAR(blue, (i * 29 + 90) % 256, 24) << "frame " << i;
	}
}

TEST_F(ReadAheadRender, AnUnreadablePictureInALongListEndsTheMovieJustBeforeIt)
{
	std::vector<std::string> paths = MixedPictures(60);
	// Cut short: typed a JPEG by its content, unreadable; the pictures after it are read ahead.
	const std::string broken = fFolder.File("broken.jpg");
	std::vector<char> bytes = ReadFile(paths[1]);
	bytes.resize(bytes.size() / 3);
	WriteFile(broken, bytes);
	constexpr size_t kBrokenAt = 23;
	paths.insert(paths.begin() + kBrokenAt, broken);
	DropList(paths);
	SetFrame("64", "48", "25");

	for (int round = 0; round < 2; round++) {
		StderrCapture errors;
		ReadMovie read;
		if (round == 0) {
			read = Render("stopped.avi");
		} else {
			OneProcessor pinned;
			read = Render("stopped-one.avi");
		}
		const std::string printed = errors.Finish();
		EXPECT_EQ(printed, "ERROR:  unable to read picture \"" + broken + "\"\n") << round;
		ASSERT_TRUE(read.opened) << read.error;
		EXPECT_EQ(read.frames, int(kBrokenAt)) << "round " << round;
		EXPECT_TRUE(AnswersAtOnce());
	}
}

}  // namespace
