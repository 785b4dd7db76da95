// The time a photo was taken, read from real JPEG files that carry EXIF data in either byte
// order (the pictures still decode), else the file's modification time; and the picture list
// sorted by it, unreadable entries last, while the window keeps answering.
#include <DDListView.h>
#include <PhotoTime.h>

#include <Bitmap.h>
#include <MemoryDisplay.h>
#include <StringItem.h>
#include <TranslationUtils.h>
#include <Window.h>

#include <JpegWriter.h>
#include <TestPictures.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Frees the EXIF block that libvips was given, when the picture lets it go.
int FreeBlob(void* blob, void*)
{
	g_free(blob);
	return 0;
}

struct ExifTime {
	const char* date;  // DateTimeOriginal
	const char* fraction;  // SubSecTimeOriginal, or NULL
	const char* offset;  // OffsetTimeOriginal, or NULL
};

// An EXIF block ("Exif\0\0" and a TIFF structure) with IFD0 pointing at an EXIF IFD that holds
// the time, laid out as the TIFF format says, in the byte order asked for.
std::string MakeExif(const ExifTime& time, bool little)
{
	std::string tiff;
	auto put16 = [&](std::string& out, uint32 v) {
		if (little)
			out += {char(v & 0xff), char(v >> 8 & 0xff)};
		else
			out += {char(v >> 8 & 0xff), char(v & 0xff)};
	};
	auto put32 = [&](std::string& out, uint32 v) {
		if (little)
			out += {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)};
		else
			out += {char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
	};
	tiff += little ? "II" : "MM";
	put16(tiff, 42);
	put32(tiff, 8);
	// IFD0: one entry, the EXIF IFD's offset (26: after this IFD's 2 + 12 + 4 bytes).
	put16(tiff, 1);
	put16(tiff, 0x8769);
	put16(tiff, 4);
	put32(tiff, 1);
	put32(tiff, 26);
	put32(tiff, 0);
	struct Text {
		uint16 tag;
		std::string value;
	};
	std::vector<Text> texts = {{0x9003, std::string(time.date) + '\0'}};
	if (time.offset != nullptr)
		texts.push_back({0x9011, std::string(time.offset) + '\0'});
	if (time.fraction != nullptr)
		texts.push_back({0x9291, std::string(time.fraction) + '\0'});
	uint32 values = 26 + 2 + 12 * uint32(texts.size()) + 4;
	std::string data;
	put16(tiff, uint32(texts.size()));
	for (const Text& text : texts) {
		put16(tiff, text.tag);
		put16(tiff, 2);
		put32(tiff, uint32(text.value.size()));
		if (text.value.size() <= 4) {
			std::string inline_ = text.value;
			inline_.resize(4, '\0');
			tiff += inline_;
		} else {
			put32(tiff, values + uint32(data.size()));
			data += text.value;
		}
	}
	put32(tiff, 0);
	return std::string("Exif\0\0", 6) + tiff + data;
}

std::string ReadAll(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

class PhotoTimeTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fFolder = std::filesystem::temp_directory_path()
			/ ("phototime-" + std::to_string(getpid()) + "-"
				+ ::testing::UnitTest::GetInstance()->current_test_info()->name());
		std::filesystem::create_directories(fFolder);
		fPlain = (fFolder / "plain.jpg").string();
		std::vector<uint8> rgb(16 * 8 * 3);
		for (size_t i = 0; i < rgb.size(); i++)
			rgb[i] = uint8(i * 7);
		test_pictures::WriteJpeg(fPlain, rgb, 16, 8, {"4:2:0", 2, 2, false, false});
	}

	void TearDown() override { std::filesystem::remove_all(fFolder); }

	// A copy of the plain JPEG with an APP1 segment of exif right after its start (as cameras
	// write it, ahead of the JFIF segment libjpeg wrote).
	std::string PhotoWith(const std::string& name, const std::string& exif)
	{
		const std::string jpeg = ReadAll(fPlain);
		const size_t length = exif.size() + 2;
		std::string photo = jpeg.substr(0, 2);
		photo += {char(0xFF), char(0xE1), char(length >> 8), char(length & 0xff)};
		photo += exif;
		photo += jpeg.substr(2);
		const std::string path = (fFolder / name).string();
		std::ofstream(path, std::ios::binary) << photo;
		return path;
	}

	static void SetModified(const std::string& path, time_t seconds, long nanoseconds)
	{
		const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
		ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
	}

	static int64 Utc(int year, int month, int day, int hour, int minute, int second)
	{
		struct tm t = {};
		t.tm_year = year - 1900;
		t.tm_mon = month - 1;
		t.tm_mday = day;
		t.tm_hour = hour;
		t.tm_min = minute;
		t.tm_sec = second;
		return int64(timegm(&t)) * 1000000000;
	}

	std::filesystem::path fFolder;
	std::string fPlain;
};

TEST_F(PhotoTimeTest, TheTimeTakenWithItsFractionAndOffsetElseTheModificationTime)
{
	struct tm local = {};
	local.tm_year = 2019 - 1900;
	local.tm_mon = 11;
	local.tm_mday = 24;
	local.tm_hour = 18;
	local.tm_min = 30;
	local.tm_isdst = -1;
	const int64 localTime = int64(mktime(&local)) * 1000000000;
	struct Case {
		const char* name;
		ExifTime time;
		int64 expected;
		photo_time_source source;
	};
	const int64 modified = Utc(2001, 2, 3, 4, 5, 6) + 789;
	const Case cases[] = {
		{"offset east of UTC", {"2021:03:04 05:06:07", nullptr, "+02:00"},
			Utc(2021, 3, 4, 3, 6, 7), B_PHOTO_TIME_TAKEN},
		{"offset west, with a fraction", {"2021:03:04 05:06:07", "25", "-05:30"},
			Utc(2021, 3, 4, 10, 36, 7) + 250000000, B_PHOTO_TIME_TAKEN},
		{"a short fraction stored inline", {"2020:01:01 00:00:00", "5", "+00:00"},
			Utc(2020, 1, 1, 0, 0, 0) + 500000000, B_PHOTO_TIME_TAKEN},
		{"no offset: the local time", {"2019:12:24 18:30:00", nullptr, nullptr}, localTime,
			B_PHOTO_TIME_TAKEN},
		{"a camera that did not know the time", {"0000:00:00 00:00:00", nullptr, nullptr},
			modified, B_PHOTO_TIME_MODIFIED},
		{"blanks", {"                   ", nullptr, nullptr}, modified,
			B_PHOTO_TIME_MODIFIED},
	};
	int n = 0;
	for (const Case& c : cases) {
		for (bool little : {true, false}) {
			SCOPED_TRACE(std::string(c.name) + (little ? ", Intel order" : ", Motorola order"));
			const std::string path = PhotoWith("photo" + std::to_string(n++) + ".jpg",
				MakeExif(c.time, little));
			SetModified(path, time_t(modified / 1000000000), long(modified % 1000000000));
			int64 time = 0;
			photo_time_source source = B_PHOTO_TIME_MODIFIED;
			ASSERT_EQ(get_photo_time(path.c_str(), &time, &source), B_OK);
			EXPECT_EQ(time, c.expected);
			EXPECT_EQ(source, c.source);
			// Still a picture that the decoders read.
			std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
			ASSERT_NE(bitmap, nullptr);
			EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 15, 7));
		}
	}

	// A picture without EXIF, and a file that is no picture: their modification times.
	for (const std::string& path : {fPlain, (fFolder / "notes.txt").string()}) {
		std::ofstream(path, std::ios::app) << "";
		SetModified(path, 1234567890, 5);
		int64 time = 0;
		photo_time_source source = B_PHOTO_TIME_TAKEN;
		ASSERT_EQ(get_photo_time(path.c_str(), &time, &source), B_OK) << path;
		EXPECT_EQ(time, int64(1234567890) * 1000000000 + 5) << path;
		EXPECT_EQ(source, B_PHOTO_TIME_MODIFIED) << path;
	}
	int64 time = 0;
	EXPECT_EQ(get_photo_time((fFolder / "gone.jpg").c_str(), &time), B_ENTRY_NOT_FOUND);
}

TEST_F(PhotoTimeTest, DamagedExifIsNeverReadOutsideItsBlock)
{
	// Every shortened block, and offsets pointing past the end, are refused or read within the
	// block (the address sanitizer sees any byte read past it: each copy is a heap block of
	// exactly its size).
	const std::string whole = MakeExif({"2021:03:04 05:06:07", "123", "+01:00"}, false)
		.substr(6);
	struct tm local = {};
	local.tm_year = 2021 - 1900;
	local.tm_mon = 2;
	local.tm_mday = 4;
	local.tm_hour = 5;
	local.tm_min = 6;
	local.tm_sec = 7;
	local.tm_isdst = -1;
	const int64 withoutOffset = int64(mktime(&local)) * 1000000000 + 123000000;
	for (size_t size = 0; size <= whole.size(); size++) {
		std::unique_ptr<uint8[]> exact(new uint8[size == 0 ? 1 : size]);
		memcpy(exact.get(), whole.data(), size);
		int64 time = 0;
		const status_t status = get_exif_time(exact.get(), size, &time);
		if (size == whole.size()) {
			EXPECT_EQ(status, B_OK);
		} else if (status == B_OK) {
			EXPECT_EQ(time, withoutOffset) << size << ": only the offset (the last text) was cut";
		}
	}
	std::string wild = whole;
	wild[4] = wild[5] = wild[6] = wild[7] = char(0xff);
	int64 time = 0;
	EXPECT_NE(get_exif_time(reinterpret_cast<const uint8*>(wild.data()), wild.size(), &time),
		B_OK);
}

TEST_F(PhotoTimeTest, TheTimeIsFoundWhereEachFormatKeepsItsExifData)
{
	// libvips writes the EXIF block into each format's own place for it (a JPEG's APP1
	// segment, a PNG's eXIf chunk, a WebP's EXIF chunk), through libexif.
	test_pictures::StartVips();
	const std::string exif = MakeExif({"2022:07:08 09:10:11", "75", "+00:00"}, true);
	for (const char* format : {"jpg", "png", "webp"}) {
		SCOPED_TRACE(format);
		test_pictures::Image image = test_pictures::TwoColours(24, 16, {200, 10, 10},
			{10, 10, 200});
		void* blob = g_malloc(exif.size());
		memcpy(blob, exif.data(), exif.size());
		vips_image_set_blob(image.get(), "exif-data", FreeBlob, blob,
			exif.size());
		const std::string path = (fFolder / (std::string("vips.") + format)).string();
		test_pictures::Save(image.get(), path);
		SetModified(path, 1000000000, 0);
		int64 time = 0;
		photo_time_source source = B_PHOTO_TIME_MODIFIED;
		ASSERT_EQ(get_photo_time(path.c_str(), &time, &source), B_OK);
		EXPECT_EQ(source, B_PHOTO_TIME_TAKEN);
		EXPECT_EQ(time, Utc(2022, 7, 8, 9, 10, 11) + 750000000);
		std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmap(path.c_str()));
		ASSERT_NE(bitmap, nullptr);
		EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 23, 15));
	}
}

// The list sorted by date, on the in-memory screen.
class DateSortTest : public PhotoTimeTest {
protected:
	void SetUp() override
	{
		PhotoTimeTest::SetUp();
		fScreen.Install();
		fWindow = new BWindow(BRect(100, 50, 399, 349), "list test", B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
		fList = new DDListView(BRect(10, 10, 209, 289), "list view", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
		fWindow->AddChild(fList);
		fWindow->Show();
	}

	void TearDown() override
	{
		if (fWindow->Lock())
			fWindow->Quit();
		PhotoTimeTest::TearDown();
	}

	void Fill(const std::vector<std::string>& paths)
	{
		ASSERT_TRUE(fWindow->Lock());
		for (const std::string& path : paths)
			fList->AddItem(new BStringItem(path.c_str()));
		fWindow->Unlock();
	}

	std::vector<std::string> Entries()
	{
		std::vector<std::string> entries;
		if (fWindow->Lock()) {
			for (int32 i = 0; i < fList->CountItems(); i++)
				entries.push_back(static_cast<BStringItem*>(fList->ItemAt(i))->Text());
			fWindow->Unlock();
		}
		return entries;
	}

	// Waits until the sort has read its times and put the list in order.
	bool WaitForSort()
	{
		for (int i = 0; i < 60000; i++) {
			EXPECT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
			bool sorting = true;
			if (fWindow->Lock()) {
				sorting = fList->IsSortingByDate();
				fWindow->Unlock();
			}
			if (!sorting)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return false;
	}

	MemoryDisplay fScreen;
	BWindow* fWindow = nullptr;
	DDListView* fList = nullptr;
};

TEST_F(DateSortTest, PhotosGoInTheOrderTheyWereTakenAndUnreadableOnesLast)
{
	const std::string noon = PhotoWith("noon.jpg", MakeExif({"2021:06:01 12:00:00", nullptr,
		"+00:00"}, true));
	const std::string noonAgain = PhotoWith("noon again.jpg", MakeExif({"2021:06:01 14:00:00",
		nullptr, "+02:00"}, false));
	const std::string halfPast = PhotoWith("later by half a second.jpg",
		MakeExif({"2021:06:01 12:00:00", "5", "+00:00"}, true));
	const std::string morning = PhotoWith("morning.jpg", MakeExif({"2021:06:01 12:00:00",
		nullptr, "+03:00"}, false));
	const std::string untimed = PhotoWith("untimed.jpg", MakeExif({"0000:00:00 00:00:00",
		nullptr, nullptr}, true));
	SetModified(untimed, Utc(2020, 1, 1, 0, 0, 0) / 1000000000, 0);
	const std::string gone = (fFolder / "gone.jpg").string();
	const std::string alsoGone = (fFolder / "also gone.jpg").string();
	Fill({gone, noon, halfPast, untimed, alsoGone, noonAgain, morning});

	ASSERT_EQ(fWindow->PostMessage(MSG_SORT_BY_DATE, fList), B_OK);
	ASSERT_TRUE(WaitForSort());
	EXPECT_EQ(Entries(), (std::vector<std::string>{untimed, morning, noon, noonAgain, halfPast,
		gone, alsoGone}));

	// One step to undo.
	ASSERT_EQ(fWindow->PostMessage(B_UNDO, fList), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(Entries(), (std::vector<std::string>{gone, noon, halfPast, untimed, alsoGone,
		noonAgain, morning}));
}

TEST_F(DateSortTest, AListChangedWhileTheTimesAreReadIsSortedAsItIsThen)
{
	const std::string first = PhotoWith("first.jpg", MakeExif({"2000:01:01 00:00:00", nullptr,
		"+00:00"}, true));
	const std::string second = PhotoWith("second.jpg", MakeExif({"2000:01:02 00:00:00",
		nullptr, "+00:00"}, true));
	const std::string third = PhotoWith("third.jpg", MakeExif({"2000:01:03 00:00:00", nullptr,
		"+00:00"}, true));
	Fill({third, first});
	// The sort is asked for and, in the same turn of the window's loop, an entry comes: the
	// times read are for a list that is no longer there.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->PostMessage(MSG_SORT_BY_DATE, fList);
	fWindow->Unlock();
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	ASSERT_TRUE(fWindow->Lock());
	fList->AddItem(new BStringItem(second.c_str()), 1);
	fWindow->Unlock();
	ASSERT_TRUE(WaitForSort());
	EXPECT_EQ(Entries(), (std::vector<std::string>{first, second, third}));
}

TEST_F(DateSortTest, TimesThatComeWhileTheListIsSwitchedOffWaitUntilItIsOnAgain)
{
	const std::string early = PhotoWith("early.jpg", MakeExif({"2000:01:01 00:00:00", nullptr,
		"+00:00"}, true));
	const std::string late = PhotoWith("late.jpg", MakeExif({"2000:01:02 00:00:00", nullptr,
		"+00:00"}, true));
	Fill({late, early});
	// The window held, as a render holds it, from before the sort begins (so that the times
	// cannot be taken before the test holds it) until they have been read and said so; the
	// list switched off meanwhile. The test, holding the lock, hands the command to the list
	// as the window's thread would.
	ASSERT_TRUE(fWindow->Lock());
	BMessage sort(MSG_SORT_BY_DATE);
	fList->MessageReceived(&sort);
	bool arrived = false;
	for (int i = 0; i < 60000 && !(arrived = fWindow->IsMessageWaiting()); i++)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	fList->SetEnabled(false);
	fWindow->Unlock();
	ASSERT_TRUE(arrived);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(Entries(), (std::vector<std::string>{late, early})) << "changed while off";

	ASSERT_TRUE(fWindow->Lock());
	fList->SetEnabled(true);
	fWindow->Unlock();
	ASSERT_TRUE(WaitForSort());
	EXPECT_EQ(Entries(), (std::vector<std::string>{early, late}));
}

}  // namespace
