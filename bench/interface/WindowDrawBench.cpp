// What a render draws into the window for each frame, on the in-memory screen: the frame
// (768 x 576, a real photo stretched into it) shrunk into the 320 x 240 preview, and the progress
// bar counted up by one frame, in the program's layout (the preview in its boxes, the bar in the
// output box). Each as the render loop does it: the preview with the window locked, the bar's
// Update() after, the frame copied in anew before each. Times per frame, median and slowest of
// 96 frames, repeated RUNS times. The frame here is not a picture's drawing made ahead: the
// preview is shrunk, as for a frame placed with bars (a stretched one is a copy).
//
// window_draw_bench photo [runs [scaler threads]]
#include <Bitmap.h>
#include <Box.h>
#include <MemoryDisplay.h>
#include <StatusBar.h>
#include <TranslationUtils.h>
#include <View.h>
#include <Window.h>

#include "BenchWindow.h"
#include "Scaler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kFrames = 96;

double Milliseconds(std::chrono::steady_clock::time_point since)
{
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
		.count();
}

void Print(const char* what, std::vector<double> times)
{
	std::sort(times.begin(), times.end());
	double sum = 0;
	for (double t : times)
		sum += t;
	std::printf("  %-44s %7.3f ms a frame (median %.3f, slowest %.3f)\n", what,
		sum / double(times.size()), times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: window_draw_bench photo [runs]\n");
		return 2;
	}
	const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
	// A render's workers are busy reading pictures: one thread shows what the preview costs then.
	if (argc > 3)
		set_scale_threads(unsigned(std::max(1, std::atoi(argv[3]))));
	MemoryDisplay screen;
	screen.Install();

	std::unique_ptr<BBitmap> photo(BTranslationUtils::GetBitmap(argv[1], NULL));
	if (photo == nullptr) {
		std::fprintf(stderr, "cannot read %s\n", argv[1]);
		return 1;
	}
	BBitmap frame(BRect(0, 0, 767, 575), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
	BView* frameView = new BView(frame.Bounds(), "frame view", B_FOLLOW_NONE, B_WILL_DRAW);
	frame.AddChild(frameView);
	frame.Lock();
	frameView->DrawBitmap(photo.get(), photo->Bounds(), frame.Bounds());
	frameView->Sync();
	frame.Unlock();
	BBitmap drawn(frame.Bounds(), B_RGB32);
	std::memcpy(drawn.Bits(), frame.Bits(), size_t(frame.BitsLength()));

	// The program's window, as far as a render draws into it.
	BView* background;
	BWindow* window = bench_program_window(&background);
	BBox* previewBox = new BBox(BRect(10, 10, 349, 279), "preview", B_FOLLOW_ALL, B_WILL_DRAW);
	background->AddChild(previewBox);
	BBox* frameBox = new BBox(BRect(9, 19, 329, 259), "frame", B_FOLLOW_ALL, B_WILL_DRAW);
	previewBox->AddChild(frameBox);
	BView* preview = new BView(BRect(1, 1, 320, 240), "bitmap view", B_FOLLOW_ALL, B_WILL_DRAW);
	preview->SetViewColor(152, 152, 152);
	frameBox->AddChild(preview);
	BBox* outputBox = new BBox(BRect(359, 289, 689, 399), "output", B_FOLLOW_ALL, B_WILL_DRAW);
	background->AddChild(outputBox);
	BStatusBar* status = new BStatusBar(BRect(10, 68, 160, 88), "mStatus", "Progress:", NULL);
	outputBox->AddChild(status);
	window->Show();
	window->Lock();
	window->UpdateIfNeeded();
	window->Unlock();

	std::printf("%d frames of 768 x 576 from %s (%d x %d), %d runs, the scaler on up to %u %s:\n",
		kFrames, argv[1], photo->Bounds().IntegerWidth() + 1, photo->Bounds().IntegerHeight() + 1,
		runs, scale_threads(), scale_threads() == 1 ? "thread" : "threads");
	std::vector<double> previewTimes, barTimes;
	for (int run = 0; run < runs; run++) {
		window->Lock();
		status->Reset("Progress:", NULL);
		status->SetMaxValue(kFrames);
		window->Unlock();
		for (int i = 0; i < kFrames; i++) {
			// Each frame is new memory to the preview, as in a render (where the frame was just
			// copied from the picture drawn ahead): the picture copied in again.
			frame.Lock();
			frameView->DrawBitmap(&drawn, drawn.Bounds(), frame.Bounds());
			frameView->Sync();
			frame.Unlock();
			auto start = std::chrono::steady_clock::now();
			window->Lock();
			preview->DrawBitmap(&frame, preview->Bounds());
			window->Unlock();
			previewTimes.push_back(Milliseconds(start));
			start = std::chrono::steady_clock::now();
			status->Update(1.0, NULL, NULL);
			barTimes.push_back(Milliseconds(start));
		}
	}
	Print("the frame into the preview", previewTimes);
	Print("the progress bar's Update(1)", barTimes);
	frame.RemoveChild(frameView);
	delete frameView;
	window->Lock();
	window->Quit();
	return 0;
}
