// Look: how the controls look, in one place. Every bevel, frame, face, bar, thumb, arrow and mark
// the controls show is drawn here, into the view given, from flags and the ui_color() table; a
// control's Draw() only picks the parts, their rects, the flags and the text. Internal to the
// interface kit.
//
// The look is BeOS's: gray panels, bevelled edges (light top and left, shadow bottom and right),
// white text fields inset in a dark frame, the keyboard-navigation mark in blue, a blue progress
// bar, disabled text in a lighter gray. Rects are inclusive view coordinates; the view's drawing
// state (colours, pen) is left as it was found.
#ifndef LOOK_H
#define LOOK_H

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

// The keyboard-navigation mark: a blue line under text from left to right at baseline + 2.
void FocusLine(BView* view, float left, float right, float y);

// Text at a baseline, in the label colour for flags, with the view's font.
void Label(BView* view, const char* text, BPoint baseline, uint32 flags);
// The baseline that centres one line of the view's font vertically in rect.
float CenteredBaseline(BView* view, BRect rect);

// -- buttons, boxes, sliders, status bars --

// A push button's face filling frame: a dark outline (a second one for the default button),
// a bevel raised or, pressed, sunken, and the face. Returns the rect left for the label.
BRect Button(BView* view, BRect frame, uint32 flags);

// A progress bar: a sunken well filled from the left by fraction (0 to 1) in color.
void ProgressBar(BView* view, BRect frame, float fraction, rgb_color color, uint32 flags);
// The last column a progress bar in frame fills for fraction (left of its well when none): two
// fractions with the same one draw the same bar.
float ProgressBarFill(BRect frame, float fraction);

// A slider's bar: a sunken groove; the part left of fillRight in fillColor when fill is set.
void SliderBar(BView* view, BRect bar, bool fill, float fillRight, rgb_color fillColor,
	rgb_color barColor, uint32 flags);
// count hash marks, evenly from left to right (the first and last at the ends), as short ticks
// in frame: at its top (below the bar) when below, at its bottom when above.
void SliderHashMarks(BView* view, BRect frame, int32 count, bool below, uint32 flags);
// The thumb in rect: a raised block, or a triangle pointing up at the bar.
void SliderThumb(BView* view, BRect rect, bool triangle, uint32 flags);

// -- text views --

// A field's background: white, or the panel's gray when disabled (as TextField() fills it).
rgb_color FieldBackground(uint32 flags);
// A field's text: black, or the disabled gray for text that cannot be edited.
rgb_color FieldText(uint32 flags);
// Behind selected text.
rgb_color Selection();
// The caret: a black line one pixel wide at x from top to bottom.
void Caret(BView* view, float x, float top, float bottom);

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

// Where a scroll bar's arrow points.
enum ArrowDirection {
	kArrowUp,
	kArrowDown,
	kArrowLeft,
	kArrowRight,
};

// A scroll bar's arrow button: a raised panel (sunken while kPressed) with a black triangle
// pointing its way (gray when kDisabled).
void ScrollArrow(BView* view, BRect rect, ArrowDirection direction, uint32 flags);
// The track the thumb runs in: a groove darker than the panel, its shadow along the top (or
// left) edge; kDisabled (nothing to scroll) draws it as flat panel.
void ScrollTrack(BView* view, BRect rect, orientation direction, uint32 flags);
// The thumb: a raised panel in a dark outline, with grip lines across its middle when it is long
// enough for them.
void ScrollThumb(BView* view, BRect rect, orientation direction);
// How wide a scroll view's frame of that style is, and the frame itself around rect: fancy is a
// sunken bevel around a dark line (the navigation blue when highlighted), plain one dark line.
float ScrollFrameWidth(border_style style);
void ScrollFrame(BView* view, BRect rect, border_style style, bool highlighted);

}  // namespace Look

#endif
