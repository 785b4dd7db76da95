// The program's window as the interface benchmarks lay out their parts of it.
#ifndef BENCH_WINDOW_H
#define BENCH_WINDOW_H

class BView;
class BWindow;

// A window of the program's size (699 x 410) and kind, with its grey background view over all of
// it in *background, where the benchmark adds the views it measures.
BWindow* bench_program_window(BView** background);

#endif
