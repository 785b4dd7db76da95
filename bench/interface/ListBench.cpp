// A list of 100,000 picture paths in a window on the in-memory screen, in a scroll view as the
// program's picture list is: adding them, one full redraw, scrolling by a page, and selecting and
// deleting entries the way the picture list deletes its selection (collect the selected items
// with CurrentSelection(), then RemoveItem(item) each). Each figure is printed beside its goal.
// Everything runs as the picture list's code runs: with the window locked, the drawing being
// what the window's update draws and presents.
//
// list_bench [entries]
#include "BenchWindow.h"

#include <ListView.h>
#include <MemoryDisplay.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <StringItem.h>
#include <Window.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 40;

double Seconds(const std::function<void()>& work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median and the slowest of runs of work, in milliseconds.
struct Spread {
	double median = 0;
	double slowest = 0;
};

Spread Repeat(int runs, const std::function<void()>& work)
{
	std::vector<double> times;
	for (int i = 0; i < runs; i++)
		times.push_back(Seconds(work) * 1000);
	std::sort(times.begin(), times.end());
	return Spread{times[times.size() / 2], times.back()};
}

std::string PathFor(int i)
{
	char path[96];
	snprintf(path, sizeof(path), "/home/user/Pictures/%d/holiday/IMG_%05d.JPG", 2000 + i % 25,
		i % 100000);
	return path;
}

void Report(const char* what, double milliseconds, double goal)
{
	printf("  %-66s %9.2f ms   goal < %5.0f ms  %s\n", what, milliseconds, goal,
		milliseconds < goal ? "met" : "MISSED");
}

void Report(const char* what, Spread spread, double goal)
{
	char line[120];
	snprintf(line, sizeof(line), "%s (median; slowest %.2f ms)", what, spread.slowest);
	Report(line, spread.median, goal);
}

void Figure(const char* what, double milliseconds)
{
	printf("  %-66s %9.2f ms\n", what, milliseconds);
}

// The program's window and list: a 699 x 410 window, the list (295 x 224 pixels) in a scroll view
// with both bars and the fancy border.
class ListWindow {
public:
	ListWindow()
	{
		BView* background;
		fWindow = bench_program_window(&background);
		BView* box = new BView(BRect(359, 10, 689, 279), "list", B_FOLLOW_ALL, B_WILL_DRAW);
		box->SetViewColor(216, 216, 216);
		background->AddChild(box);
		fList = new BListView(BRect(10, 20, 304, 243), "list view", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, 0x26000000);
		box->AddChild(new BScrollView("scroll view", fList, B_FOLLOW_ALL, 0, true, true,
			B_FANCY_BORDER));
		fWindow->Show();
		fWindow->Lock();
		fWindow->UpdateIfNeeded();
	}

	~ListWindow() { fWindow->Quit(); }

	BWindow* fWindow;
	BListView* fList;
};

void Fill(BListView* list, int count)
{
	for (int i = 0; i < count; i++)
		list->AddItem(new BStringItem(PathFor(i).c_str()));
}

// Collects the selection in order and removes each item by itself, as the picture list does.
void DeleteSelection(BListView* list)
{
	std::vector<BListItem*> selected;
	for (int32 i = 0, index; (index = list->CurrentSelection(i)) >= 0; i++)
		selected.push_back(list->ItemAt(index));
	for (BListItem* item : selected) {
		list->RemoveItem(item);
		delete item;
	}
}

}  // namespace

int main(int argc, char** argv)
{
	const int entries = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
	MemoryDisplay screen;
	screen.Install();

	printf("A list of %d paths like %s, in the program's scroll view (295 x 224 pixels):\n",
		entries, PathFor(1234).c_str());
	{
		ListWindow window;
		BListView* list = window.fList;
		BWindow* w = window.fWindow;

		Report("adding them, each at the end", Seconds([&] { Fill(list, entries); }) * 1000,
			1000);
		Figure("  then drawing what changed", Seconds([&] { w->UpdateIfNeeded(); }) * 1000);
		if (getenv("LIST_BENCH_PNG") != nullptr)
			screen.WritePNG(w, getenv("LIST_BENCH_PNG"));

		Report("one full redraw of the list", Repeat(kRuns, [&] {
			list->Invalidate();
			w->UpdateIfNeeded();
		}), 16);
		Figure("one full redraw of the whole window", Repeat(kRuns, [&] {
			w->ChildAt(0)->Invalidate();
			w->UpdateIfNeeded();
		}).median);

		BScrollBar* bar = list->ScrollBar(B_VERTICAL);
		float page = 0;
		bar->GetSteps(nullptr, &page);
		Report("scrolling down by a page (the bar's large step)", Repeat(kRuns, [&] {
			bar->SetValue(bar->Value() + page);
			w->UpdateIfNeeded();
		}), 16);
		Figure("  a wheel notch (three rows)", Repeat(kRuns, [&] {
			list->ScrollBy(0, 3 * (list->ItemAt(0)->Height() + 1));
			w->UpdateIfNeeded();
		}).median);
		Figure("  Page Down in the list (selection moves, list follows)", Repeat(kRuns, [&] {
			list->KeyDown("\x0c", 1);
			w->UpdateIfNeeded();
		}).median);

		// Every tenth entry selected: 10,000 of 100,000 spread over the whole list.
		list->DeselectAll();
		const double select = Seconds([&] {
			for (int32 i = 0; i < list->CountItems(); i += 10)
				list->Select(i, true);
		});
		Figure("selecting every tenth entry, one Select(i, true) each", select * 1000);
		const int32 before = list->CountItems();
		Report("deleting those selected, with the redraw after",
			Seconds([&] {
				DeleteSelection(list);
				w->UpdateIfNeeded();
			}) * 1000, 100);
		if (list->CountItems() != before - (before + 9) / 10)
			printf("  (wrong: %d entries left)\n", int(list->CountItems()));

		Figure("selecting all that are left", Seconds([&] {
			list->Select(0, list->CountItems() - 1);
			w->UpdateIfNeeded();
		}) * 1000);
		Figure("deleting them all the same way", Seconds([&] {
			DeleteSelection(list);
			w->UpdateIfNeeded();
		}) * 1000);
		if (list->CountItems() != 0)
			printf("  (wrong: %d entries left)\n", int(list->CountItems()));

		Report("adding them again, each at index 0", Seconds([&] {
			for (int i = 0; i < entries; i++)
				list->AddItem(new BStringItem(PathFor(i).c_str()), 0);
		}) * 1000, 1000);
		Figure("  then drawing what changed", Seconds([&] { w->UpdateIfNeeded(); }) * 1000);
	}
	{
		// A list of 10,000, all selected and deleted.
		ListWindow window;
		Fill(window.fList, 10000);
		window.fWindow->UpdateIfNeeded();
		Report("10,000 entries: selecting all, deleting the selection, redraw", Seconds([&] {
			window.fList->Select(0, window.fList->CountItems() - 1);
			DeleteSelection(window.fList);
			window.fWindow->UpdateIfNeeded();
		}) * 1000, 100);
	}
	return 0;
}
