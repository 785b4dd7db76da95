// PreviewMenu: the context menu of the preview: where a picture is placed in the frame, and how
// long each picture shows, as two groups of items each with one check mark. Its items send
// MSG_SET_PLACEMENT and MSG_SET_HOLD (RenderChoices.h); the application marks the choices it
// took with SetChoices().
#ifndef PREVIEW_MENU_H
#define PREVIEW_MENU_H

#include <PopUpMenu.h>

class PreviewMenu : public BPopUpMenu {
public:
	PreviewMenu();

	// Marks the placement's item and the hold's (none when no item has that hold).
	void SetChoices(int32 placement, float holdSeconds);
};

#endif
