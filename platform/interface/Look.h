// Look: how the controls look, in one place. Every bevel, frame, face, bar, thumb, arrow and mark
// the controls show is drawn here, into the view given, from flags and the ui_color() table; a
// control's Draw() only picks the parts, their rects, the flags and the text. Internal to the
// interface kit.
//
// The look is BeOS's: gray panels, bevelled edges (light top and left, shadow bottom and right),
// white text fields inset in a dark frame, the keyboard-navigation mark in blue, a blue progress
// bar, disabled text in a lighter gray. Rects are inclusive view coordinates; the view's drawing
// state (colours, pen) is left as it was found.
#ifndef _BE_LOOK_H
#define _BE_LOOK_H

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BFont;
class BView;

namespace Look {

// What state a part is drawn in.
enum : uint32 {
	kPressed = 0x01,
	kDisabled = 0x02,
	kFocused = 0x04,
	kDefault = 0x08,
	kMarked = 0x10,
};

// The panel's gray and the colours made from it.
rgb_color Panel();
rgb_color Light();      // the highlight of a bevel
rgb_color Shadow();     // the shadow of a bevel
rgb_color DarkShadow(); // the outer shadow of a frame
rgb_color Text(uint32 flags);  // label text: black, or lighter gray when disabled
rgb_color Navigation();        // the keyboard-navigation blue

// Edges. A bevel is one pixel: light top and left, shadow bottom and right (raised) or the other
// way round (sunken).
void Bevel(BView* view, BRect rect, bool raised);
// A box's border: fancy is an etched line (a shadow line with a light line inside it, one pixel
// down and right), plain one shadow line; B_NO_BORDER draws nothing.
void Border(BView* view, BRect rect, border_style style);

// A text field: a white (gray when disabled) field inset in a dark frame; focused adds the blue
// mark inside the frame. Returns the rect left for the text.
BRect TextField(BView* view, BRect frame, uint32 flags);

// The keyboard-navigation mark: a blue line under text from left to right at baseline + 2, or a
// blue outline of rect.
void FocusLine(BView* view, float left, float right, float y);
void FocusRect(BView* view, BRect rect);

// Text at a baseline, in the label colour for flags, with the view's font.
void Label(BView* view, const char* text, BPoint baseline, uint32 flags);
// The baseline that centres one line of the view's font vertically in rect.
float CenteredBaseline(BView* view, BRect rect);

// -- buttons, boxes, sliders, status bars --

// -- text views --

// -- menus --

// A pop-up menu's edge: a dark outline with a raised bevel inside it, around rect (the whole
// menu). Items lie MenuBorder() pixels inside it.
void MenuFrame(BView* view, BRect rect);
float MenuBorder();
// An item's background: the menu's gray, or the selection colour when kPressed (highlighted).
void MenuItemBackground(BView* view, BRect frame, uint32 flags);
// An item's text (label or shortcut) at a baseline, in the menu's colours for flags.
void MenuItemText(BView* view, const char* text, BPoint baseline, uint32 flags);
// The check mark of a marked item, centred in box.
void MenuMark(BView* view, BRect box, uint32 flags);
// A separator: an etched line across the middle of frame.
void MenuSeparator(BView* view, BRect frame);
// The small triangle pointing right, centred in box, of an item that opens a submenu.
void SubmenuArrow(BView* view, BRect box, uint32 flags);
// A scroll arrow of a menu taller than the screen, filling frame; up or down; kDisabled at the
// end it points to.
void MenuScrollArrow(BView* view, BRect frame, bool up, uint32 flags);
// A menu bar's face: the panel with a raised bevel around frame.
void MenuBarFace(BView* view, BRect frame);
// A menu field's box, in frame: the face a pop-up opens from, with the pop-up mark (a small
// triangle pointing down) at its right; kDisabled grays it, kPressed shows it held while its
// menu is open. Returns the rect left for the text, MenuFieldText(frame).
BRect MenuFieldBox(BView* view, BRect frame, uint32 flags);
BRect MenuFieldText(BRect frame);

// -- lists and scroll bars --

}  // namespace Look

#endif
