// BView: a rectangle of a window (or of a bitmap that accepts views) that draws and takes input.
// Views form a tree: each has its frame in its parent's coordinates and its own coordinate system
// whose left-top is Bounds().LeftTop() (0, 0 unless scrolled). A view is a BHandler; attached to
// a window it belongs to that window's looper, and its next handler is its parent (the top view's
// is the window).
//
// Calls that draw or change what is shown need the window's lock (or the bitmap's); drawing done
// outside an update goes straight into the window's surface and reaches the screen at once,
// clipped to the view, its ancestors, and (unless B_DRAW_ON_CHILDREN) away from its children.
#ifndef VIEW_H
#define VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <memory>
#include <vector>

class BBitmap;
class BMessage;
class BScrollBar;
class BWindow;
class Painter;

// View bitmap options.
enum {
	B_TILE_BITMAP_X = 0x00000001,
	B_TILE_BITMAP_Y = 0x00000002,
	B_TILE_BITMAP = 0x00000003,
};

// Which parts of a font SetFont() takes.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_ALL = 0x000001ff,
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children. The view must no longer be attached (RemoveSelf() first).
	virtual ~BView();

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	// updateRect is in the view's coordinates; drawing is clipped to it during the call.
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	// transit: B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW or B_OUTSIDE_VIEW (the last only for a
	// view that tracks the mouse); dragMessage is the message of a drag in progress, or NULL.
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	// The base class turns the mouse wheel (B_MOUSE_WHEEL_CHANGED) into a turn of the view's
	// scroll bars and passes other messages on.
	virtual void MessageReceived(BMessage* message);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);

	// Hierarchy. AddChild() takes ownership and puts child in front of before (NULL: last, on
	// top); a child that already has a parent is refused. RemoveChild() gives ownership back.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	BView* Parent() const { return fParent; }
	BWindow* Window() const { return fWindow; }
	int32 CountChildren() const { return int32(fChildren.size()); }
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	// This view or the first descendant (depth first) with that name.
	BView* FindView(const char* name) const;

	// Geometry.
	BRect Bounds() const;
	BRect Frame() const { return fFrame; }
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	// Scrolling moves the view's scroll bars with it (and stays inside their ranges).
	void ScrollBy(float dx, float dy);
	void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	// The scroll bar whose target this view is, in that direction, or NULL.
	BScrollBar* ScrollBar(orientation direction) const;

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	uint32 ResizingMode() const { return fResizingMode; }
	virtual void SetResizingMode(uint32 mode);
	uint32 Flags() const { return fFlags; }
	virtual void SetFlags(uint32 flags);

	// Hide() and Show() nest: a view hidden twice shows after two Show() calls. A hidden view
	// and its children draw nothing and take no input.
	virtual void Hide();
	virtual void Show();
	// True when this view or an ancestor is hidden, or the window is.
	bool IsHidden() const;

	// Drawing state. A view colour of B_TRANSPARENT_COLOR fills nothing before Draw().
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const { return fViewColor; }
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const { return fHighColor; }
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const { return fLowColor; }
	virtual void SetPenSize(float size);
	float PenSize() const { return fPenSize; }
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const { return fPenLocation; }
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetFontHeight(font_height* height) const;

	// Drawing. Coordinates are the view's; rects are inclusive.
	void StrokeLine(BPoint to, ::pattern pattern = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, ::pattern pattern = B_SOLID_HIGH);
	void StrokeRect(BRect rect, ::pattern pattern = B_SOLID_HIGH);
	void FillRect(BRect rect, ::pattern pattern = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius,
		::pattern pattern = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern pattern = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, ::pattern pattern = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius,
		::pattern pattern = B_SOLID_HIGH);
	void FillEllipse(BRect rect, ::pattern pattern = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius,
		::pattern pattern = B_SOLID_HIGH);
	// Draws at the pen location (the baseline's left end) and moves the pen past the text.
	void DrawString(const char* string);
	void DrawString(const char* string, int32 length);
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length, BPoint where);
	// The whole bitmap with its left-top at the pen location or at where; scaled into dst; or the
	// part src (bitmap coordinates) scaled into dst.
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect dst);
	void DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst);
	void DrawBitmapAsync(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect dst);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect src, BRect dst);

	// A background drawn after the view colour and before Draw(): the part src of bitmap scaled
	// into dst (view coordinates). The view keeps a copy, so bitmap may be deleted afterwards.
	// followFlags (resizing-mode values) keep dst's distances to the view's edges when the view
	// is resized; options may tile it (B_TILE_BITMAP). Shown at the next update.
	void SetViewBitmap(const BBitmap* bitmap, BRect src, BRect dst,
		uint32 followFlags = B_FOLLOW_TOP | B_FOLLOW_LEFT, uint32 options = B_TILE_BITMAP);
	void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_TOP | B_FOLLOW_LEFT,
		uint32 options = B_TILE_BITMAP);
	void ClearViewBitmap();

	// Asks for rect (view coordinates) to be redrawn. Many requests before the window's thread
	// gets to them give one update of their union.
	void Invalidate(BRect rect);
	void Invalidate();

	// Drawing is done by the time each call returns; Flush() and Sync() make sure the screen
	// (for a window) shows it and the memory (for a bitmap) holds it.
	void Flush() const;
	void Sync() const;

	// Input.
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;
	// The pointer in the view's coordinates and the buttons held, as the window last saw them.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	// Until the buttons are released (or always, without B_POINTER_EVENTS dropped by a later call),
	// this view gets the mouse events even when the pointer is outside it.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask() const { return fEventMask; }
	// Starts a drag: the window shows rect's outline (view coordinates) following the pointer, and
	// when the buttons are released over a view it gets a copy of message with "_drop_point_" (in
	// screen coordinates) added, WasDropped() true; a drop outside the window's views is lost.
	// replyTo is accepted but not yet used: replies to a drop go nowhere. A second form shows the
	// bitmap's outline, and takes ownership of the bitmap.
	void DragMessage(BMessage* message, BRect rect, BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset,
		BHandler* replyTo = nullptr);

private:
	friend class BWindow;
	friend class BBitmap;
	friend class BScrollBar;

	struct ViewBitmap;

	// Attaching to a window (window set) or to a bitmap (bitmap set); NULL both to detach.
	void Attach(BWindow* window, BBitmap* bitmap);
	void CallAttached();
	void CallDetached();

	// This view's coordinates to its owner's surface (window or bitmap pixels) and back.
	BPoint ToSurface(BPoint point) const;
	BRect ToSurface(BRect rect) const;
	// Where this view may draw, in surface coordinates: its bounds clipped by its ancestors, less
	// its children's frames unless B_DRAW_ON_CHILDREN; empty when hidden.
	std::vector<BRect> ClipRegion() const;
	BRect VisibleSurfaceRect() const;

	// Runs draw with a Painter set up for this view: origin, clip (also limited to the window's
	// update in progress), state. Does nothing when the view has nowhere to draw.
	template<typename Operation>
	void Paint(Operation&& draw);
	// Draws the view bitmap, its tiles as far as they meet update (view coordinates).
	void DrawViewBitmap(Painter& painter, BRect update);
	// Fills the view colour and the view bitmap in rect (view coordinates), then Draw(rect).
	void DrawForUpdate(BRect rect);
	void ParentResized(float dx, float dy);

	BRect fFrame;
	BPoint fOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHideLevel = 0;

	BView* fParent = nullptr;
	std::vector<BView*> fChildren;
	BWindow* fWindow = nullptr;
	BBitmap* fBitmapOwner = nullptr;

	rgb_color fViewColor = {255, 255, 255, 255};
	rgb_color fHighColor = {0, 0, 0, 255};
	rgb_color fLowColor = {255, 255, 255, 255};
	float fPenSize = 1.0f;
	drawing_mode fDrawingMode = B_OP_COPY;
	BPoint fPenLocation;
	BFont fFont;

	uint32 fEventMask = 0;
	uint32 fEventOptions = 0;
	std::unique_ptr<ViewBitmap> fViewBitmap;

	// The bars that scroll this view (set by BScrollBar::SetTarget()).
	BScrollBar* fHorizontalBar = nullptr;
	BScrollBar* fVerticalBar = nullptr;
};

#endif
