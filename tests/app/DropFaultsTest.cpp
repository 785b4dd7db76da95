// Drops a person can make that a program may not expect: names with newlines, bytes that are no
// UTF-8, paths of 4,000 bytes, leading dashes and spaces; dragged text with NUL bytes, carriage
// returns or a million lines; a text file of paths of 200 MB. Nothing crashes, the list holds
// what the drop held, memory stays within twice what the entries need, and the window takes
// other input at once afterwards.
#include "AppHarness.h"
#include "ProcessUsage.h"

#include <MovieReader.h>

#include <ListView.h>
#include <StringItem.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/xattr.h>

namespace {

using namespace test_pictures;
namespace fs = std::filesystem;

// What entries need, as this build allocates them (the sanitizers' allocator adds to every
// allocation): 100,000 entries with texts of the drop's mean length, made alone and kept while
// they live, each taking its item and its text.
class EntrySample {
public:
	EntrySample(int64_t count, int64_t textBytes)
		: fCount(count)
	{
		const std::string text(size_t(textBytes / count), 'e');
		fItems.resize(kSampled);
		const int64_t before = ProcessUsage::Now().residentBytes;
		for (BStringItem*& item : fItems)
			item = new BStringItem(text.c_str());
		fBytesEach = double(ProcessUsage::Now().residentBytes - before) / kSampled;
	}
	~EntrySample()
	{
		for (BStringItem* item : fItems)
			delete item;
	}

	// What all the drop's entries need.
	int64_t Bytes() const { return int64_t(fBytesEach * double(fCount)); }

private:
	static constexpr int kSampled = 100000;
	int64_t fCount;
	std::vector<BStringItem*> fItems;
	double fBytesEach = 0;
};

class OddDrops : public AppHarness {
protected:
	// The list's size, first and last entries and their text bytes, without copying a list of
	// millions.
	struct ListSummary {
		int32 count = 0;
		std::string first;
		std::string last;
		int64_t textBytes = 0;
	};
	ListSummary Summary()
	{
		ListSummary summary;
		Locked([&] {
			BListView* list = Find<BListView>("list view");
			summary.count = list->CountItems();
			for (int32 i = 0; i < summary.count; i++)
				summary.textBytes += int64_t(strlen(ItemText(list, i))) + 1;
			if (summary.count > 0) {
				summary.first = ItemText(list, 0);
				summary.last = ItemText(list, summary.count - 1);
			}
		});
		return summary;
	}

	static const char* ItemText(BListView* list, int32 index);

	// Memory after a drop against what its entries need: the resident memory that stays within
	// twice that; the highest it went within twice that and the dropped bytes, which the list
	// holds whole while it reads them (the drop's text, or the text file read into memory).
	void ExpectMemoryWithinTwiceTheEntries(const ProcessUsage& before, int64_t entryBytes,
		int64_t droppedBytes)
	{
		const ProcessUsage after = ProcessUsage::Now();
		const int64_t stays = after.residentBytes - before.residentBytes;
		const int64_t peak = after.peakResidentBytes - before.residentBytes;
		RecordProperty("entry_bytes", std::to_string(entryBytes));
		RecordProperty("resident_growth", std::to_string(stays));
		RecordProperty("peak_growth", std::to_string(peak));
		std::printf("entries need %lld bytes; resident memory grew by %lld, at most by %lld\n",
			(long long)entryBytes, (long long)stays, (long long)peak);
		EXPECT_LE(stays, 2 * entryBytes);
		EXPECT_LE(peak, 2 * entryBytes + droppedBytes);
	}

	// The list still answers: a click on its first entry selects it within a second.
	void ExpectTheListAnswers()
	{
		BRect first;
		Locked([&] {
			BListView* list = Find<BListView>("list view");
			first = fWindow->ConvertFromScreen(list->ConvertToScreen(list->ItemFrame(0)));
		});
		const BPoint centre((first.left + first.right) / 2, (first.top + first.bottom) / 2);
		ASSERT_EQ(fScreen.Click(fWindow, centre), B_OK);
		EXPECT_EQ(fScreen.WaitForIdle(fWindow, 1000000), B_OK) << "the click took too long";
		Locked([&] { EXPECT_EQ(Find<BListView>("list view")->CurrentSelection(0), 0); });
		EXPECT_TRUE(AnswersAtOnce());
	}
};

const char* OddDrops::ItemText(BListView* list, int32 index)
{
	return static_cast<BStringItem*>(list->ItemAt(index))->Text();
}

// Pictures under odd names are listed as they are and made into frames, but for the one whose
// name is no UTF-8: the picture reader takes UTF-8 names only, so it ends the movie with a line
// that names it.
TEST_F(OddDrops, OddFileNamesAreListedAsTheyAreAndRendered)
{
	const std::vector<std::string> names = {
		"line\nbreak.png", "-rf.png", "--help.png", " leading space.png", "  two spaces .png",
		"caf\xe9-\xff.png",
	};
	std::vector<std::string> paths;
	for (size_t i = 0; i < names.size(); i++)
		paths.push_back(Picture(names[i], {int(40 * i), 200, 100}));
	DropInOrder(paths);
	EXPECT_EQ(Entries(), paths);

	SetFrame("32", "24", "5");
	const std::string movie = fFolder.File("odd.avi");
	Type("filename", movie);
	StderrCapture errors;
	CreateMovie();
	const std::string printed = errors.Finish();
	EXPECT_NE(printed.find("ERROR:  unable to read picture \"" + paths.back() + "\"\n"),
		std::string::npos) << printed;
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, int(paths.size()) - 1);
	ExpectTheListAnswers();
}

// A path of 4,000 bytes (Linux allows 4,095). The storage kit takes paths shorter than
// B_PATH_NAME_LENGTH (1,024 bytes), as BeOS does: dropped as a file it is a file that cannot
// be opened, skipped in silence; as a line of text it is listed, and the render names it.
TEST_F(OddDrops, APathOfFourThousandBytes)
{
	std::string deep = fFolder.Path();
	while (deep.size() < 4000 - 220) {
		deep += "/" + std::string(200, 'd');
		ASSERT_TRUE(fs::create_directory(deep));
	}
	const std::string path = deep + "/" + std::string(4000 - deep.size() - 5, 'p') + ".png";
	ASSERT_EQ(path.size(), 4000u);
	Save(TwoColours(64, 48, {255, 255, 0}, {255, 255, 0}).get(), path);
	const std::string red = Picture("red.png", {255, 0, 0});

	DropInOrder({red, path});
	EXPECT_EQ(Entries(), std::vector<std::string>{red});
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), path), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(Entries(), (std::vector<std::string>{red, path}));

	SetFrame("32", "24", "5");
	const std::string movie = fFolder.File("long.avi");
	Type("filename", movie);
	StderrCapture errors;
	CreateMovie();
	const std::string printed = errors.Finish();
	EXPECT_NE(printed.find("ERROR:  unable to read picture \"" + path + "\"\n"),
		std::string::npos) << printed;
	const ReadMovie read = read_movie(movie);
	ASSERT_TRUE(read.opened) << read.error;
	EXPECT_EQ(read.frames, 1);
	ExpectTheListAnswers();
}

// Dragged text is cut at its first NUL byte; a carriage return stays in its entry.
TEST_F(OddDrops, TextWithNulBytesAndCarriageReturns)
{
	const std::string text("/a.png\r\n/b.png\n\n/c\r.png\0/hidden.png\n", 36);
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), text), B_OK);
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), std::string("\0/nothing.png", 13)), B_OK);
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), std::string("\r\r\n\r", 4)), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK);
	EXPECT_EQ(Entries(), (std::vector<std::string>{"/a.png\r", "/b.png", "/c\r.png", "\r\r",
		"\r"}));
	EXPECT_TRUE(AnswersAtOnce());
}

TEST_F(OddDrops, TextOfAMillionLines)
{
	std::string text;
	int64_t textBytes = 0;
	for (int i = 0; i < 1000000; i++) {
		const std::string line = "/home/someone/photos/holiday/picture-" + std::to_string(i)
			+ ".jpg";
		text += line + "\n";
		textBytes += int64_t(line.size()) + 1;
	}
	const EntrySample need(1000000, textBytes);
	const ProcessUsage before = ProcessUsage::Now();
	ASSERT_EQ(fScreen.DropText(fWindow, ListPoint(), text), B_OK);
	text.clear();
	text.shrink_to_fit();
	ASSERT_EQ(fScreen.WaitForIdle(fWindow, 500000000), B_OK);
	ExpectMemoryWithinTwiceTheEntries(before, need.Bytes(), textBytes);

	const ListSummary list = Summary();
	EXPECT_EQ(list.count, 1000000);
	EXPECT_EQ(list.first, "/home/someone/photos/holiday/picture-0.jpg");
	EXPECT_EQ(list.last, "/home/someone/photos/holiday/picture-999999.jpg");
	EXPECT_EQ(list.textBytes, textBytes);
	ExpectTheListAnswers();
}

// A text file of paths of 200 MB, typed as text, dropped as a file: a list for a long show
// that comes back to the same 2,000 pictures again and again, 3.4 million entries. (Measuring
// an entry's width shapes its text, which takes minutes for 200 MB of different lines under the
// sanitizers; the lines that come back are measured once.)
TEST_F(OddDrops, TextFileOfTwoHundredMegabytes)
{
	const std::string path = fFolder.File("paths.txt");
	int64_t textBytes = 0;
	int32 lines = 0;
	{
		std::ofstream out(path, std::ios::binary);
		while (textBytes < 200000000) {
			const std::string line = "/home/someone/photos/2024/by-the-sea/IMG_"
				+ std::to_string(10000 + lines % 2000) + ".jpg\n";
			out << line;
			textBytes += int64_t(line.size());
			lines++;
		}
	}
	// Typed by its attribute where the file system keeps one; its content is plain text either
	// way, which is the type the storage kit reads from it otherwise.
	setxattr(path.c_str(), "user.BEOS:TYPE", "text/plain", 11, 0);
	const EntrySample need(lines, textBytes);
	const ProcessUsage before = ProcessUsage::Now();
	ASSERT_EQ(fScreen.DropFiles(fWindow, ListPoint(), {path}), B_OK);
	ASSERT_EQ(fScreen.WaitForIdle(fWindow, 500000000), B_OK);
	ExpectMemoryWithinTwiceTheEntries(before, need.Bytes(), textBytes);

	const ListSummary list = Summary();
	EXPECT_EQ(list.count, lines);
	EXPECT_EQ(list.first, "/home/someone/photos/2024/by-the-sea/IMG_10000.jpg");
	EXPECT_EQ(list.textBytes, textBytes);
	ExpectTheListAnswers();
}

}  // namespace
