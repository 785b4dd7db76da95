// The calls around the reader: rosters, refs, names libvips might misread, many threads.
#include "TestPictures.h"

#include <Bitmap.h>
#include <EntryRef.h>
#include <Errors.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace test_pictures;

std::string Picture(const TempFolder& folder, const std::string& name, Rgb colour = {10, 20, 30})
{
	// Written under a plain name, then given its own, which need not tell libvips the format.
	Image image = TwoColours(24, 16, colour, colour);
	const std::string plain = folder.File("plain-picture.png");
	Save(image.get(), plain);
	const std::string path = folder.File(name);
	WriteFile(path, ReadFile(plain));
	return path;
}

// CTest runs each case in a process of its own, so here the program's first call of all is one
// that fails before libvips is needed. libvips is not started by the test.
TEST(TranslationUtils, TheFirstCallOfAProgramMayBeABadOne)
{
	EXPECT_EQ(BTranslationUtils::GetBitmap("/nonexistent/first.png"), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap(""), nullptr);
	EXPECT_EQ(BTranslationUtils::GetBitmap("/"), nullptr);
}

TEST(TranslatorRoster, DefaultRosterReadsAndAnEmptyOneReadsNothing)
{
	StartVips();
	TempFolder folder;
	const std::string path = Picture(folder, "p.png");

	BTranslatorRoster* roster = BTranslatorRoster::Default();
	ASSERT_NE(roster, nullptr);
	EXPECT_EQ(BTranslatorRoster::Default(), roster);
	EXPECT_EQ(roster->CountTranslators(), 1);
	std::unique_ptr<BBitmap> viaDefault(BTranslationUtils::GetBitmap(path.c_str(), roster));
	EXPECT_NE(viaDefault, nullptr);

	BTranslatorRoster empty;
	EXPECT_EQ(empty.CountTranslators(), 0);
	EXPECT_EQ(BTranslationUtils::GetBitmap(path.c_str(), &empty), nullptr);
	BBitmap* bitmap = reinterpret_cast<BBitmap*>(1);
	EXPECT_EQ(empty.ReadBitmap(path.c_str(), &bitmap), B_NO_TRANSLATOR);
	EXPECT_EQ(bitmap, nullptr);

	EXPECT_EQ(empty.AddTranslators("/boot/system/add-ons/Translators"), B_BAD_VALUE);
	EXPECT_EQ(empty.AddTranslators(), B_OK);
	EXPECT_EQ(empty.AddTranslators(), B_OK);
	EXPECT_EQ(empty.CountTranslators(), 1);
	std::unique_ptr<BBitmap> viaOwn(BTranslationUtils::GetBitmapFile(path.c_str(), &empty));
	EXPECT_NE(viaOwn, nullptr);
}

TEST(TranslationUtils, ReadsTheFileARefNames)
{
	StartVips();
	TempFolder folder;
	Picture(folder, "by ref.png", {90, 100, 110});

	entry_ref ref(1, 2, "by ref.png");
	ASSERT_EQ(ref.set_directory_path(folder.Path().c_str()), B_OK);
	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(&ref));
	ASSERT_NE(bitmap, nullptr);
	EXPECT_TRUE(Near(PixelAt(*bitmap, 3, 3), {90, 100, 110}, 0));

	entry_ref missing(1, 2, "not there.png");
	ASSERT_EQ(missing.set_directory_path(folder.Path().c_str()), B_OK);
	EXPECT_EQ(BTranslationUtils::GetBitmap(&missing), nullptr);
	entry_ref blank;
	EXPECT_EQ(BTranslationUtils::GetBitmap(&blank), nullptr);

	// A ref names one entry of its folder: a name that climbs out of it names nothing.
	const std::string inner = folder.File("inner");
	ASSERT_EQ(mkdir(inner.c_str(), 0700), 0);
	entry_ref climbing(1, 2, "../by ref.png");
	ASSERT_EQ(climbing.set_directory_path(inner.c_str()), B_OK);
	EXPECT_EQ(BTranslationUtils::GetBitmap(&climbing), nullptr);
	rmdir(inner.c_str());
	EXPECT_EQ(BTranslationUtils::GetBitmap(static_cast<const entry_ref*>(nullptr)), nullptr);
}

// "/boot/home" names the home folder here as everywhere on the platform, so a list of paths
// written the BeOS way loads.
TEST(TranslationUtils, BootHomeIsTheHomeFolder)
{
	StartVips();
	TempFolder folder;
	Picture(folder, "at home.png", {40, 50, 60});
	const char* saved = getenv("HOME");
	const std::string savedHome = saved != nullptr ? saved : "";
	setenv("HOME", folder.Path().c_str(), 1);
	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap("/boot/home/at home.png"));
	if (saved != nullptr)
		setenv("HOME", savedHome.c_str(), 1);
	else
		unsetenv("HOME");
	ASSERT_NE(bitmap, nullptr);
	EXPECT_TRUE(Near(PixelAt(*bitmap, 3, 3), {40, 50, 60}, 0));
}

TEST(TranslationUtils, NamesAreTakenLiterally)
{
	// libvips gives brackets and colons in names a meaning of their own; file names that
	// contain them are still just names.
	StartVips();
	TempFolder folder;
	for (const char* name : {"photo[1].png", "holiday[Q=1]", "shot[page=2].jpg", "a:b.png",
			 "caf\xc3\xa9 \xe2\x9c\x93.jpg", " spaced .png"}) {
		const std::string path = Picture(folder, name, {120, 60, 30});
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(bitmap, nullptr) << name;
		EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 23, 15)) << name;
		EXPECT_TRUE(Near(PixelAt(*bitmap, 5, 5), {120, 60, 30}, 6)) << name;
	}
	// A name that is the start of a real file's name with options added is not that file.
	Picture(folder, "real.png");
	const std::string withOptions = folder.File("real.png[page=0]");
	EXPECT_EQ(BTranslationUtils::GetBitmap(withOptions.c_str()), nullptr);
}

TEST(TranslationUtils, ThreadsMayLoadAtTheSameTime)
{
	StartVips();
	TempFolder folder;
	constexpr int kThreads = 6;
	std::vector<std::string> paths;
	for (int i = 0; i < kThreads; i++)
		paths.push_back(Picture(folder, std::string("t").append(std::to_string(i)).append(".jpg"), {i * 40, 100, 50}));
	std::vector<int> good(kThreads, 0);
	std::vector<std::thread> threads;
	for (int i = 0; i < kThreads; i++) {
		threads.emplace_back([&, i] {
			for (int round = 0; round < 10; round++) {
				std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(paths[i].c_str()));
				if (bitmap != nullptr && Near(PixelAt(*bitmap, 4, 4), {i * 40, 100, 50}, 8))
					good[i]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int i = 0; i < kThreads; i++)
		EXPECT_EQ(good[i], 10) << "thread " << i;
}

}  // namespace
