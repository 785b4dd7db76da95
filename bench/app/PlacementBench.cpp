// What each placement costs a render: real photos read and drawn into a 768 x 576 frame as the
// render loop does (GetBitmap, then the placement's drawing), the milliseconds a picture per
// placement, best of RUNS, beside stretching (the window's default) in the same run.
//
// placement_bench RUNS PHOTO...
#include <PicturePlacer.h>
#include <RenderChoices.h>

#include <Bitmap.h>
#include <TranslationUtils.h>
#include <View.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: %s RUNS PHOTO...\n", argv[0]);
		return 2;
	}
	const int runs = std::max(atoi(argv[1]), 1);
	BBitmap frame(BRect(0, 0, 767, 575), B_BITMAP_ACCEPTS_VIEWS, B_RGB32);
	BView* view = new BView(frame.Bounds(), "bitmap view", B_FOLLOW_NONE, B_WILL_DRAW);
	frame.AddChild(view);

	const struct {
		int32 placement;
		const char* name;
	} placements[] = {{kPlaceStretch, "stretch"}, {kPlaceFit, "fit"}, {kPlaceBlur, "blur"},
		{kPlaceFill, "fill"}};
	double stretch = 0;
	printf("%-8s %10s %8s   (%d photos, best of %d)\n", "place", "ms_each", "ratio", argc - 2,
		runs);
	for (const auto& entry : placements) {
		const PicturePlacer placer(entry.placement);
		double best = 1e30;
		for (int run = 0; run < runs; run++) {
			const auto start = std::chrono::steady_clock::now();
			for (int i = 2; i < argc; i++) {
				BBitmap* picture = BTranslationUtils::GetBitmap(argv[i], NULL);
				if (picture == NULL) {
					fprintf(stderr, "cannot read %s\n", argv[i]);
					return 1;
				}
				frame.Lock();
				placer.Draw(view, picture, frame.Bounds());
				view->Sync();
				frame.Unlock();
				delete picture;
			}
			best = std::min(best, std::chrono::duration<double, std::milli>(
				std::chrono::steady_clock::now() - start).count() / (argc - 2));
		}
		if (entry.placement == kPlaceStretch)
			stretch = best;
		printf("%-8s %10.2f %8.2f\n", entry.name, best, best / stretch);
	}
	frame.RemoveChild(view);
	delete view;
	return 0;
}
