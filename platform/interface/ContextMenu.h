// How a view tells that the user asks for its context menu, and where that menu opens: a press
// of the secondary mouse button, or Shift-F10 or the Menu key while the view has the focus. The
// menu itself is a BPopUpMenu opened with Go() at the point these give.
#ifndef CONTEXT_MENU_H
#define CONTEXT_MENU_H

#include <Point.h>
#include <SupportDefs.h>

class BView;

// In MouseDown(): whether the press being handled is one of the secondary button.
bool is_context_menu_click(const BView* view);

// In KeyDown(): whether the key being handled is Shift-F10 or the Menu key.
bool is_context_menu_key(const BView* view, const char* bytes, int32 numBytes);

// Where a context menu asked for with a key opens (screen coordinates): at the pointer while it
// is over the view's visible part, else a little inside the visible part's top-left corner.
BPoint context_menu_point(BView* view);

#endif
