// Pictures read ahead on the worker pool: GetBitmap() gives the same pictures in the same order
// as reading each file when asked, for pictures of several formats and sizes (CTest runs these
// cases once more on a single processor); a picture that cannot be read is NULL in its place;
// a file changed or removed after it was read ahead is drawn as it was read; a JPEG read ahead
// keeps only the pixels its frame is drawn from, and its whole pixels are those of its file read
// again, or made from the pixels kept when the file is gone; the reading ends with nothing of it
// left.
#include "JpegWriter.h"
#include "TestPictures.h"

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <List.h>
#include <PictureReadAhead.h>
#include <RereadPixels.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>
#include <View.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

using namespace test_pictures;
using BPrivate::DeferredPixels;
using BPrivate::PictureReadAhead;
using BPrivate::RereadPixels;

constexpr int32 kFrameWidth = 96;
constexpr int32 kFrameHeight = 72;

// A picture of smooth colour with detail in it, so that a picture drawn at another scale, or
// another picture, cannot look the same.
std::vector<uint8> Gradient(int width, int height, int seed)
{
	std::vector<uint8> rgb(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
			p[0] = uint8((x * 255 / width + seed * 40) % 256);
			p[1] = uint8((y * 255 / height + seed * 70) % 256);
			p[2] = uint8(((x / 7 + y / 5) % 2) * 200 + seed % 50);
		}
	}
	return rgb;
}

// Colour changing slowly everywhere, so that the picture made again from a reduction of it is
// close to it.
std::vector<uint8> Smooth(int width, int height, int seed)
{
	std::vector<uint8> rgb(size_t(width) * size_t(height) * 3);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const double u = double(x) / width, v = double(y) / height;
			uint8* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
			p[0] = uint8(40 + 170 * u + seed * 5);
			p[1] = uint8(128 + 90 * std::sin(6.0 * v + seed));
			p[2] = uint8(128 + 90 * std::cos(4.0 * (u + v)));
		}
	}
	return rgb;
}

// The frame the render makes of a picture: the picture stretched over it.
std::vector<uint8> FrameOf(const BBitmap* picture)
{
	if (picture == nullptr)
		return {};
	return PixelsOf(*DrawnFrame(kFrameWidth, kFrameHeight,
		[&](BView* view) { view->DrawBitmap(picture, view->Bounds()); }));
}

class PictureReadAheadTest : public ::testing::Test {
protected:
	void SetUp() override { StartVips(); }
	void TearDown() override { PictureReadAhead::Stop(); }

	// A JPEG (coded as asked) or, by the name's extension, any format libvips writes.
	std::string Write(const std::string& name, int width, int height, int seed,
		const JpegCoding* coding = nullptr)
	{
		const std::string path = fFolder.File(name);
		const std::vector<uint8> rgb = Gradient(width, height, seed);
		if (coding != nullptr) {
			WriteJpeg(path, rgb, width, height, *coding);
		} else {
			Save(FromPixels(rgb, width, height, 3, VIPS_INTERPRETATION_sRGB).get(), path);
		}
		return path;
	}

	// The pictures in every format and at sizes around the frame's: drawn whole, and from a
	// half, a quarter and an eighth of a JPEG.
	std::vector<std::string> Mixed()
	{
		static const JpegCoding k420{"4:2:0", 2, 2, false, false};
		static const JpegCoding k422Progressive{"4:2:2 progressive", 2, 1, true, false};
		static const JpegCoding k444{"4:4:4", 1, 1, false, false};
		static const JpegCoding kGrey{"grey", 1, 1, false, true};
		std::vector<std::string> paths;
		for (int round = 0; round < 3; round++) {
			const std::string n = std::to_string(round);
			paths.push_back(Write("big" + n + ".jpg", 900 + round, 700, round, &k420));
			paths.push_back(Write("half" + n + ".jpg", 230, 150, round + 1, &k422Progressive));
			paths.push_back(Write("small" + n + ".png", 40, 30, round + 2));
			paths.push_back(Write("quarter" + n + ".jpg", 420, 300, round + 3, &k444));
			paths.push_back(Write("grey" + n + ".jpg", 800, 580, round + 4, &kGrey));
			paths.push_back(Write("wide" + n + ".webp", 300, 60, round + 5));
			paths.push_back(Write("tall" + n + ".gif", 50, 200, round + 6));
		}
		return paths;
	}

	static BList ListOf(const std::vector<std::string>& paths)
	{
		BList list;
		for (const std::string& path : paths)
			list.AddItem(const_cast<char*>(path.c_str()));
		return list;
	}

	// Each file read when asked, by a roster given (never from a reading).
	static std::vector<std::vector<uint8>> ReadEach(const std::vector<std::string>& paths)
	{
		std::vector<std::vector<uint8>> frames;
		for (const std::string& path : paths) {
			std::unique_ptr<BBitmap> picture(
				BTranslationUtils::GetBitmap(path.c_str(), BTranslatorRoster::Default()));
			frames.push_back(FrameOf(picture.get()));
		}
		return frames;
	}

	TempFolder fFolder;
};

// A placement that draws the top third of a picture over the whole frame.
bool TopThird(BRect picture, BRect frame, BRect* source, BRect* destination, void*)
{
	*source = BRect(picture.left, picture.top, picture.right,
		picture.top + std::floor((picture.Height() + 1) / 3) - 1);
	*destination = frame;
	return true;
}

int OpenFiles()
{
	int count = 0;
	DIR* folder = opendir("/proc/self/fd");
	while (folder != nullptr && readdir(folder) != nullptr)
		count++;
	if (folder != nullptr)
		closedir(folder);
	return count;
}

TEST_F(PictureReadAheadTest, GivesThePicturesInTheirOrderAsReadingEachWould)
{
	const std::vector<std::string> paths = Mixed();
	const std::vector<std::vector<uint8>> expected = ReadEach(paths);
	const BList list = ListOf(paths);
	// A budget for all of them, and one so small that only the one asked for next is read.
	for (size_t budget : {PictureReadAhead::kDefaultBudget, size_t(1)}) {
		ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight, budget), B_OK);
		for (size_t i = 0; i < paths.size(); i++) {
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
			ASSERT_NE(picture, nullptr) << paths[i];
			EXPECT_TRUE(FrameOf(picture.get()) == expected[i])
				<< paths[i] << " differs from its own reading, budget " << budget;
		}
		PictureReadAhead::Stop();
	}
}

TEST_F(PictureReadAheadTest, APictureThatCannotBeReadIsNullInItsPlace)
{
	std::vector<std::string> paths = Mixed();
	const std::string broken = fFolder.File("broken.jpg");
	std::vector<char> bytes = ReadFile(paths[0]);
	bytes.resize(bytes.size() / 2);
	WriteFile(broken, bytes);
	paths.insert(paths.begin() + 4, broken);
	paths.insert(paths.begin() + 9, fFolder.File("missing.png"));
	// A pipe where a picture was, early in the list: looked at before any picture is read,
	// and never opened to wait for a writer.
	const std::string pipe = fFolder.File("pipe.jpg");
	ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
	paths.insert(paths.begin() + 1, pipe);
	const std::vector<size_t> unreadable = {1, 5, 10};
	const std::vector<std::vector<uint8>> expected = ReadEach(paths);
	for (size_t i : unreadable)
		ASSERT_TRUE(expected[i].empty()) << paths[i];

	const BList list = ListOf(paths);
	// Also drawn ahead from their top thirds only: a JPEG decoded as it is drawn, cut short
	// below that, is found out when its file is read to its end.
	for (const PictureReadAhead::placement_hook placement :
			 {PictureReadAhead::placement_hook(TopThird), PictureReadAhead::placement_hook(nullptr)}) {
		ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight,
					  PictureReadAhead::kDefaultBudget, placement),
			B_OK);
		for (size_t i = 0; i < paths.size(); i++) {
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
			const bool readable
				= std::find(unreadable.begin(), unreadable.end(), i) == unreadable.end();
			EXPECT_EQ(picture != nullptr, readable) << paths[i];
			if (placement == nullptr) {
				EXPECT_TRUE(FrameOf(picture.get()) == expected[i]) << paths[i];
			}
		}
		PictureReadAhead::Stop();
	}
}

TEST_F(PictureReadAheadTest, AFileChangedAfterItWasReadIsGivenAsItWasRead)
{
	const JpegCoding k420{"4:2:0", 2, 2, false, false};
	std::vector<std::string> paths;
	for (int i = 0; i < 6; i++)
		paths.push_back(Write("p" + std::to_string(i) + ".jpg", 640, 480, i, &k420));
	paths.push_back(Write("p6.png", 200, 150, 6));
	const std::vector<std::vector<uint8>> before = ReadEach(paths);

	const BList list = ListOf(paths);
	ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight), B_OK);
	std::unique_ptr<BBitmap> first(BTranslationUtils::GetBitmap(paths[0].c_str()));
	PictureReadAhead::WaitUntilIdle();
	// Removed, rewritten in place with another picture, cut short, replaced under its name.
	std::filesystem::remove(paths[1]);
	WriteJpeg(paths[2], Gradient(640, 480, 9), 640, 480, k420);
	std::vector<char> bytes = ReadFile(paths[3]);
	bytes.resize(100);
	WriteFile(paths[3], bytes);
	Save(TwoColours(200, 150, {255, 0, 0}, {0, 0, 255}).get(), fFolder.File("new.png"));
	std::filesystem::rename(fFolder.File("new.png"), paths[6]);

	for (size_t i = 1; i < paths.size(); i++) {
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
		ASSERT_NE(picture, nullptr) << paths[i];
		EXPECT_TRUE(FrameOf(picture.get()) == before[i]) << paths[i] << " is not as it was read";
	}
}

TEST_F(PictureReadAheadTest, AJpegReadAheadKeepsOnlyThePixelsItsFrameIsDrawnFrom)
{
	const std::vector<std::string> paths = Mixed();
	const std::vector<std::vector<uint8>> expected = ReadEach(paths);
	const BList list = ListOf(paths);
	ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight), B_OK);
	PictureReadAhead::WaitUntilIdle();
	int kept = 0;
	for (size_t i = 0; i < paths.size(); i++) {
		SCOPED_TRACE(paths[i]);
		std::unique_ptr<BBitmap> own(
			BTranslationUtils::GetBitmap(paths[i].c_str(), BTranslatorRoster::Default()));
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
		ASSERT_NE(own, nullptr);
		ASSERT_NE(picture, nullptr);
		const int32 scale = DeferredPixels::ScaleFor(own->PixelWidth(), own->PixelHeight(),
			kFrameWidth, kFrameHeight);
		// Read as its coefficients and drawn from a reduction: only that reduction is held.
		if (DeferredPixels::Pending(own.get()) == nullptr || scale == 1) {
			EXPECT_EQ(DeferredPixels::Pending(picture.get()), nullptr);
			continue;
		}
		std::shared_ptr<DeferredPixels> pending = DeferredPixels::Pending(picture.get());
		const RereadPixels* reread = dynamic_cast<const RereadPixels*>(pending.get());
		ASSERT_NE(reread, nullptr) << "still holds what it was made from";
		const size_t reducedBytes = size_t((own->PixelWidth() + scale - 1) / scale) * 4
			* size_t((own->PixelHeight() + scale - 1) / scale);
		EXPECT_EQ(reread->Bytes(), reducedBytes);
		EXPECT_EQ(pending->ReducedFor(scale)->scale, scale);
		kept++;
		EXPECT_TRUE(FrameOf(picture.get()) == expected[i]);
		// Drawn from what it holds: its pixels are still to be made.
		EXPECT_EQ(DeferredPixels::Pending(picture.get()), pending);

		// A finer reduction is the file's own, read again; the one kept is the same after it.
		const std::shared_ptr<const BPrivate::ReducedPixels> kept = pending->ReducedFor(scale);
		const std::vector<uint32> keptPixels(kept->pixels,
			kept->pixels + size_t(kept->bytesPerRow / 4) * size_t(kept->height));
		if (scale >= 4) {
			const auto finer = pending->Reduced(scale / 2);
			const auto ownFiner = DeferredPixels::Pending(own.get())->Reduced(scale / 2);
			ASSERT_NE(finer, nullptr);
			ASSERT_NE(ownFiner, nullptr);
			ASSERT_EQ(finer->height, ownFiner->height);
			EXPECT_EQ(std::memcmp(finer->pixels, ownFiner->pixels,
				size_t(finer->bytesPerRow) * size_t(finer->height)), 0);
			const auto again = pending->Reduced(scale);
			ASSERT_NE(again, nullptr);
			EXPECT_TRUE(std::equal(keptPixels.begin(), keptPixels.end(), again->pixels));
		}
	}
	// Of every coding: 4:2:0, 4:2:2 progressive, 4:4:4 and grey, three of each.
	EXPECT_EQ(kept, 12);
}

TEST_F(PictureReadAheadTest, TheWholePictureOfAJpegReadAheadIsItsFileReadAgainOrItsReduction)
{
	const JpegCoding k420{"4:2:0", 2, 2, false, false};
	const JpegCoding k422Progressive{"4:2:2 progressive", 2, 1, true, false};
	const JpegCoding kGrey{"grey", 1, 1, false, true};
	struct Picture {
		int width, height;
		const JpegCoding* coding;
		int scale;  // the reduction its frame is drawn from
	} const pictures[] = {
		{801, 603, &k420, 8}, {389, 301, &k422Progressive, 4}, {230, 150, &kGrey, 2},
	};
	// As it is, removed, rewritten with a picture of another size, and with another picture
	// of its size.
	enum Change { kNone, kRemoved, kResized, kReplaced };
	for (const Change change : {kNone, kRemoved, kResized, kReplaced}) {
		std::vector<std::string> paths;
		std::vector<std::unique_ptr<BBitmap>> own;
		for (const Picture& p : pictures) {
			paths.push_back(fFolder.File("whole" + std::to_string(paths.size()) + ".jpg"));
			WriteJpeg(paths.back(), Smooth(p.width, p.height, int(paths.size())), p.width,
				p.height, *p.coding);
			own.emplace_back(
				BTranslationUtils::GetBitmap(paths.back().c_str(), BTranslatorRoster::Default()));
			ASSERT_NE(own.back(), nullptr);
			ASSERT_NE(DeferredPixels::Pending(own.back().get()), nullptr) << paths.back();
		}
		const BList list = ListOf(paths);
		ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight), B_OK);
		PictureReadAhead::WaitUntilIdle();
		std::vector<std::unique_ptr<BBitmap>> replaced;
		for (size_t i = 0; i < paths.size(); i++) {
			const Picture& p = pictures[i];
			if (change == kRemoved)
				std::filesystem::remove(paths[i]);
			if (change == kResized) {
				WriteJpeg(paths[i], Smooth(p.width + 16, p.height, 7), p.width + 16, p.height,
					*p.coding);
			}
			if (change == kReplaced) {
				WriteJpeg(paths[i], Gradient(p.width, p.height, 7), p.width, p.height,
					*p.coding);
			}
			replaced.emplace_back(
				BTranslationUtils::GetBitmap(paths[i].c_str(), BTranslatorRoster::Default()));
		}
		for (size_t i = 0; i < paths.size(); i++) {
			SCOPED_TRACE(paths[i] + ", change " + std::to_string(change));
			std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
			ASSERT_NE(picture, nullptr);
			ASSERT_NE(dynamic_cast<const RereadPixels*>(
				DeferredPixels::Pending(picture.get()).get()), nullptr);
			ASSERT_NE(picture->Bits(), nullptr);
			EXPECT_EQ(DeferredPixels::Pending(picture.get()), nullptr);
			if (change == kNone || change == kReplaced) {
				// Read again: exactly the file's own whole picture, as it is now.
				const BBitmap& now = change == kNone ? *own[i] : *replaced[i];
				EXPECT_EQ(Compare(*picture, now).largest, 0);
			} else {
				// Made from the reduction: the picture blurred by the scale it was kept at, of
				// slowly changing colour. A misplaced row or a shifted grid is far off.
				const Difference d = Compare(*picture, *own[i]);
				EXPECT_LT(d.mean, 1.0) << "scale " << pictures[i].scale;
				EXPECT_LE(d.largest, 8) << "scale " << pictures[i].scale;
			}
		}
		PictureReadAhead::Stop();
	}
}

TEST_F(PictureReadAheadTest, OnlyTheListsNextPictureForItsOwnThreadIsTakenFromIt)
{
	const std::vector<std::string> paths = Mixed();
	const std::vector<std::vector<uint8>> expected = ReadEach(paths);
	const BList list = ListOf(paths);
	ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight), B_OK);

	// Another thread reads for itself, and may not start a reading of its own meanwhile.
	std::vector<uint8> other;
	status_t otherStart = B_OK;
	std::thread([&] {
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[0].c_str()));
		other = FrameOf(picture.get());
		otherStart = PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight);
		PictureReadAhead::Stop();
	}).join();
	EXPECT_TRUE(other == expected[0]);
	EXPECT_EQ(otherStart, B_BUSY);

	// A picture out of turn is read from its file; the list's turn stays where it was.
	std::unique_ptr<BBitmap> outOfTurn(BTranslationUtils::GetBitmap(paths[3].c_str()));
	EXPECT_TRUE(FrameOf(outOfTurn.get()) == expected[3]);
	for (size_t i = 0; i < paths.size(); i++) {
		std::unique_ptr<BBitmap> picture(BTranslationUtils::GetBitmap(paths[i].c_str()));
		EXPECT_TRUE(FrameOf(picture.get()) == expected[i]) << paths[i];
	}
}

TEST_F(PictureReadAheadTest, EndingItLeavesNoFileOpenAndNothingToTake)
{
	std::vector<std::string> paths;
	for (int round = 0; round < 4; round++) {
		for (const std::string& path : Mixed())
			paths.push_back(path);
	}
	const int filesBefore = OpenFiles();
	const BList list = ListOf(paths);
	for (int stopAfter : {0, 1, 5}) {
		ASSERT_EQ(PictureReadAhead::Start(&list, kFrameWidth, kFrameHeight), B_OK);
		for (int i = 0; i < stopAfter; i++)
			delete BTranslationUtils::GetBitmap(paths[size_t(i)].c_str());
		// Pictures read and not taken are deleted with it (LeakSanitizer would name them).
		PictureReadAhead::Stop();
		EXPECT_EQ(OpenFiles(), filesBefore);
		// Ended, the next picture is read from its file.
		std::unique_ptr<BBitmap> after(
			BTranslationUtils::GetBitmap(paths[size_t(stopAfter)].c_str()));
		EXPECT_NE(after, nullptr);
	}
	BList bad;
	bad.AddItem(nullptr);
	EXPECT_EQ(PictureReadAhead::Start(&bad, kFrameWidth, kFrameHeight), B_BAD_VALUE);
	EXPECT_EQ(PictureReadAhead::Start(&list, 0, kFrameHeight), B_BAD_VALUE);
	EXPECT_EQ(PictureReadAhead::Start(nullptr, kFrameWidth, kFrameHeight), B_BAD_VALUE);
}

}  // namespace
