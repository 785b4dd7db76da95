// Sorting the picture list of 100,000 entries in a window on the in-memory screen, as the
// context menu's commands run: by name (the natural order, the folder breaking ties), by the
// date each photo was taken (its EXIF time, read from 100,000 real files of this run's making,
// once from a cache just filled and once warm), reversing, and undoing a sort. The window keeps
// answering while the dates are read: the slowest reply to a message sent to it meanwhile is
// printed too. Beside them, the peers in the same run: GNU sort -V (version order, the nearest
// the system has to a natural order) over the same names, and find's modification times of the
// same files (the floor of any date sort, a stat per file without opening it).
//
// sort_bench [entries] [folder for the photos]
#include <DDListView.h>

#include <MemoryDisplay.h>
#include <StringItem.h>
#include <Window.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

double Seconds(const std::function<void()>& work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(const char* what, double milliseconds, double goal)
{
	printf("  %-66s %9.1f ms   goal < %5.0f ms  %s\n", what, milliseconds, goal,
		milliseconds < goal ? "met" : "MISSED");
}

void Figure(const char* what, double milliseconds)
{
	printf("  %-66s %9.1f ms\n", what, milliseconds);
}

// Names as cameras and phones give them, shuffled, in 25 folders.
std::string NameFor(int i, int count)
{
	const int n = int((uint64(i) * 7919) % uint64(count));
	char name[64];
	snprintf(name, sizeof(name), n % 3 == 0 ? "IMG_%d.JPG" : n % 3 == 1 ? "img_%04d.jpg"
		: "DSC%05d.jpg", n);
	return name;
}

// A JPEG's first bytes as a camera writes them: SOI, an APP1 segment with the EXIF time (taken
// at seconds, in a shuffled order), then 4 KiB standing for the rest of the file.
std::string PhotoBytes(int seconds)
{
	std::string tiff("II*\0\x08\0\0\0", 8);
	auto put16 = [&](uint32 v) { tiff += {char(v & 0xff), char(v >> 8)}; };
	auto put32 = [&](uint32 v) {
		tiff += {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)};
	};
	put16(1);
	put16(0x8769);
	put16(4);
	put32(1);
	put32(26);
	put32(0);
	put16(1);
	put16(0x9003);
	put16(2);
	put32(20);
	put32(26 + 2 + 12 + 4);
	put32(0);
	const int day = seconds / 86400, rest = seconds % 86400;
	char date[32];
	snprintf(date, sizeof(date), "2020:%02d:%02d %02d:%02d:%02d", 1 + day / 28 % 12,
		1 + day % 28, rest / 3600, rest / 60 % 60, rest % 60);
	tiff.append(date, 20);
	std::string exif = std::string("Exif\0\0", 6) + tiff;
	const size_t length = exif.size() + 2;
	std::string bytes = {char(0xFF), char(0xD8), char(0xFF), char(0xE1), char(length >> 8),
		char(length & 0xff)};
	bytes += exif;
	bytes += {char(0xFF), char(0xDB)};
	bytes.append(4096, '\x5a');
	return bytes;
}

double RunCommand(const std::string& command)
{
	return Seconds([&] {
		if (system(command.c_str()) != 0)
			printf("  (failed: %s)\n", command.c_str());
	}) * 1000;
}

class SortWindow {
public:
	SortWindow(MemoryDisplay& screen) : fScreen(screen)
	{
		fWindow = new BWindow(BRect(50, 50, 748, 459), "Frameloom", B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
		fList = new DDListView(BRect(10, 20, 304, 243), "list view", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
		fWindow->AddChild(fList);
		fWindow->Show();
	}

	~SortWindow()
	{
		if (fWindow->Lock())
			fWindow->Quit();
	}

	void Fill(const std::vector<std::string>& paths)
	{
		fWindow->Lock();
		while (BListItem* item = fList->RemoveItem(int32(0)))
			delete item;
		for (const std::string& path : paths)
			fList->AddItem(new BStringItem(path.c_str()));
		fWindow->Unlock();
	}

	// Sends the command and waits until the window has handled it.
	double Command(uint32 what)
	{
		return Seconds([&] {
			fWindow->PostMessage(what, fList);
			fScreen.WaitForIdle(fWindow, 600000000);
		}) * 1000;
	}

	// Sorts by date; also the slowest the window took meanwhile to handle a message sent to it.
	double SortByDate(double* slowestReply)
	{
		*slowestReply = 0;
		return Seconds([&] {
			fWindow->PostMessage(MSG_SORT_BY_DATE, fList);
			for (;;) {
				const double reply = Seconds([&] {
					fWindow->PostMessage(B_PULSE, fWindow);
					fScreen.WaitForIdle(fWindow, 600000000);
				}) * 1000;
				*slowestReply = std::max(*slowestReply, reply);
				fWindow->Lock();
				const bool sorting = fList->IsSortingByDate();
				fWindow->Unlock();
				if (!sorting)
					break;
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}) * 1000;
	}

	std::string At(int32 index)
	{
		fWindow->Lock();
		std::string text = static_cast<BStringItem*>(fList->ItemAt(index))->Text();
		fWindow->Unlock();
		return text;
	}

	MemoryDisplay& fScreen;
	BWindow* fWindow;
	DDListView* fList;
};

}  // namespace

int main(int argc, char** argv)
{
	const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 100000;
	const std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2])
		: std::filesystem::temp_directory_path() / ("sort-bench-" + std::to_string(getpid()));
	MemoryDisplay screen;
	screen.Install();

	std::vector<std::string> paths;
	printf("Making %d photos (4 KiB each past their EXIF data) in %s ...\n", count,
		folder.c_str());
	const double making = Seconds([&] {
		for (int f = 0; f < 25; f++)
			std::filesystem::create_directories(folder / ("2020-" + std::to_string(f)));
		for (int i = 0; i < count; i++) {
			const std::string path = (folder / ("2020-" + std::to_string(i % 25))
				/ NameFor(i, count)).string();
			std::ofstream(path, std::ios::binary) << PhotoBytes(int((uint64(i) * 104729)
				% 31000000));
			paths.push_back(path);
		}
	});
	Figure("(making them)", making * 1000);
	{
		std::ofstream names(folder / "names.txt");
		for (const std::string& path : paths)
			names << path.substr(path.rfind('/') + 1) << '\n';
	}

	printf("The picture list of %d entries:\n", count);
	{
		SortWindow window(screen);
		window.Fill(paths);
		Report("Sort by Name", window.Command(MSG_SORT_BY_NAME), 500);
		printf("    first %s, last %s\n", window.At(0).c_str(), window.At(count - 1).c_str());
		Figure("Reverse Order", window.Command(MSG_REVERSE_ORDER));
		Figure("Undo (the list put back from its history)", window.Command(B_UNDO));
		Figure("Redo", window.Command(MSG_REDO));

		// Dropping the page cache needs root and hurts other work on the machine: "cold" here
		// is as the files were just written, the cache holding them, the way a folder just
		// copied in is; then warm, read a second time.
		window.Fill(paths);
		double reply = 0;
		Figure("Sort by Date Taken, the files just written", window.SortByDate(&reply));
		Figure("  the slowest reply of the window meanwhile", reply);
		window.Fill(paths);
		Report("Sort by Date Taken, warm", window.SortByDate(&reply), 5000);
		Report("  the slowest reply of the window meanwhile", reply, 100);
		printf("    first %s, last %s\n", window.At(0).c_str(), window.At(count - 1).c_str());
	}

	printf("The peers, on the same names and files:\n");
	Figure("GNU sort -V -f (version order) of the names",
		RunCommand("LC_ALL=C sort -V -f " + (folder / "names.txt").string() + " >/dev/null"));
	Figure("find -printf %T@ (a stat per file) | sort -n",
		RunCommand("find " + folder.string() + " -name '*.[Jj][Pp][Gg]' -printf '%T@ %p\\n'"
			" | sort -n >/dev/null"));

	if (argc <= 2)
		std::filesystem::remove_all(folder);
	return 0;
}
