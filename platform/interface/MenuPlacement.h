// Where a pop-up menu's window goes, as BeOS places it: a chosen point of the menu (the marked
// item's label) over a point of the screen (the label of the field that opens it), then moved to
// stay on the screen; or a context menu, opened with its corner at the pointer. A menu taller
// than the screen fills its height and scrolls, with an arrow at the top and the bottom,
// scrolled so that the chosen point is as near its place as the menu's ends allow. A pure
// decision, internal to the interface kit.
#ifndef MENU_PLACEMENT_H
#define MENU_PLACEMENT_H

#include <Point.h>
#include <Rect.h>

struct MenuPlacement {
	// The window, in screen coordinates, on whole pixels.
	BRect frame;
	// Whether the menu scrolls between two arrows, and how far it is scrolled: the content's y
	// at the top of the part shown.
	bool scrolls = false;
	float scroll = 0;
};

// size: the menu's content, from (0, 0) (Width() and Height() as a rect has them); anchor: the
// point of the content to put at where (screen coordinates); screen: the screen's frame;
// arrowHeight: the height in pixels of each scroll arrow.
MenuPlacement place_pop_up_menu(BRect size, BPoint anchor, BPoint where, BRect screen,
	float arrowHeight);

// A context menu: its top-left corner at the pointer (where), on whole pixels. Where it would
// cross the screen's right or bottom edge it opens to the pointer's left or above it instead, as
// far as it fits there, and is moved onto the screen where it fits on neither side. A menu taller
// than the screen fills its height and scrolls, from its first item.
MenuPlacement place_context_menu(BRect size, BPoint where, BRect screen);

#endif
