/*
 * Builds a window filled by one grey view and hands back both, without showing the window.
 */
#include "BenchWindow.h"

#include <View.h>
#include <Window.h>

BWindow* bench_program_window(BView** background)
{
	// BRect edges are inclusive: 748 - 50 + 1 = 699 wide, 459 - 50 + 1 = 410 high.
	BWindow* window = new BWindow(BRect(50, 50, 748, 459), "Frameloom", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
	*background = new BView(window->Bounds(), "background view", B_FOLLOW_ALL, B_WILL_DRAW);
	(*background)->SetViewColor(216, 216, 216);
	// From here the window owns the view and deletes it with itself.
	window->AddChild(*background);
	return window;
}
