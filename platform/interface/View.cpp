/*
 * Keeps a tree of rectangles and turns drawing calls made in a view's own coordinates into clipped
 * painting on a window's surface or a bitmap. A drawing call goes through Paint(), which takes the
 * clip from ClipRegion() and places the view with ToSurface(); both walk up the fParent chain, so
 * frames and scroll origins are read afresh at that moment. Changes of geometry go the other way:
 * they pass surface areas to the window through Invalidate(), and DrawForUpdate() later paints the
 * background and calls the Draw() hook. Attach() gives a whole subtree its window or bitmap, and
 * without one of them painting does nothing.
 */
#include <View.h>

#include <Bitmap.h>
#include <Message.h>
#include <Painter.h>
#include <ScrollBar.h>
#include <ViewGeometry.h>
#include <Window.h>
#include <WindowSurface.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// The background set by SetViewBitmap(): source is in the bitmap's coordinates, destination in the
// view's. The destination does not stay as given, since ResizeBy() adjusts it by followFlags.
struct BView::ViewBitmap {
	std::unique_ptr<BBitmap> bitmap;
	BRect source;
	BRect destination;
	uint32 followFlags = 0;
	uint32 options = 0;
};

namespace {

// Clip rects are whole pixels; edges at halves round up, as the drawing engine rounds points.
BRect RoundToPixels(BRect rect)
{
	// Adding a half and taking the floor sends halves the same way on both sides of zero: 2.5
	// becomes 3 and -2.5 becomes -2, where std::round() would give -3. Neighbouring edges thus
	// keep meeting when a view lies partly left of or above the surface.
	return BRect(std::floor(rect.left + 0.5f), std::floor(rect.top + 0.5f),
		std::floor(rect.right + 0.5f), std::floor(rect.bottom + 0.5f));
}

BRect UnionOf(const std::vector<BRect>& rects)
{
	// Starts as an invalid rect, so the first rect replaces it instead of being joined with a
	// corner at zero. An empty list gives back that invalid rect.
	BRect result;
	for (const BRect& rect : rects)
		result = result.IsValid() ? (result | rect) : rect;
	return result;
}

// Gives null for a missing or invalid bitmap and when memory runs out, so the caller has a single
// failure to test.
std::unique_ptr<BBitmap> CopyOf(const BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return nullptr;
	// A picture whose pixels are still to be made has none when they cannot be made.
	const void* bits = bitmap->Bits();
	if (bits == nullptr)
		return nullptr;
	// The copy takes over the row length too; with the same bytes per row, one memcpy() of the
	// whole buffer keeps the rows in line.
	std::unique_ptr<BBitmap> copy(new (std::nothrow) BBitmap(bitmap->Bounds(), 0,
		bitmap->ColorSpace(), bitmap->BytesPerRow()));
	if (copy == nullptr || !copy->IsValid())
		return nullptr;
	std::memcpy(copy->Bits(), bits, size_t(bitmap->BitsLength()));
	return copy;
}

}  // namespace

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	:
	BHandler(name),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags)
{
	if (be_plain_font != nullptr)
		fFont = *be_plain_font;
}

// A subclass's part is already gone here, so the detach hooks that RemoveChild() calls on this
// view reach the empty ones of BView, not an override. Call RemoveSelf() before deleting when an
// override has to run.
BView::~BView()
{
	// A view deleted while attached leaves its tree first, so no window or bitmap keeps it.
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	else if (fBitmapOwner != nullptr)
		fBitmapOwner->RemoveChild(this);
	// The braces copy both pointers before the loop starts, so the loop does not depend on the
	// fields while SetTarget() changes the link between bar and view.
	for (BScrollBar* bar : {fHorizontalBar, fVerticalBar}) {
		if (bar != nullptr)
			bar->SetTarget(nullptr);
	}
	for (BView* child : fChildren) {
		// With its parent cleared, the child's destructor does not call RemoveChild() on this
		// view, which would erase from fChildren while the loop is still walking it.
		child->fParent = nullptr;
		delete child;
	}
}

// The hooks do nothing here, so an override of one has no work of this class to repeat.
void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect) {}
void BView::MouseDown(BPoint) {}
void BView::MouseUp(BPoint) {}
void BView::MouseMoved(BPoint, uint32, const BMessage*) {}
void BView::KeyDown(const char*, int32) {}
void BView::KeyUp(const char*, int32) {}
void BView::FrameMoved(BPoint) {}
void BView::FrameResized(float, float) {}
void BView::WindowActivated(bool) {}

void BView::MessageReceived(BMessage* message)
{
	if (message != nullptr && message->what == B_MOUSE_WHEEL_CHANGED
		&& (fVerticalBar != nullptr || fHorizontalBar != nullptr)) {
		// A vertical turn goes to the vertical bar when there is one, any other to the other.
		float deltaY = 0;
		message->FindFloat("be:wheel_delta_y", &deltaY);
		// The bar cannot be null, as the condition above found at least one. With only a vertical
		// bar, a sideways turn still goes to that bar.
		BScrollBar* bar = deltaY != 0 && fVerticalBar != nullptr ? fVerticalBar
			: (fHorizontalBar != nullptr ? fHorizontalBar : fVerticalBar);
		bar->MessageReceived(message);
		return;
	}
	BHandler::MessageReceived(message);
}

// #pragma mark - hierarchy

void BView::AddChild(BView* child, BView* before)
{
	// A refused child is left untouched and there is no return value, so its ownership stays with
	// the caller. The window and bitmap are tested as well because a top view is attached without
	// having a parent.
	if (child == nullptr || child == this || child->fParent != nullptr
		|| child->fWindow != nullptr || child->fBitmapOwner != nullptr)
		return;
	// When before is null or not a child of this view, find() gives the end, and the new child
	// goes last.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	child->SetNextHandler(this);
	if (fWindow != nullptr || fBitmapOwner != nullptr) {
		// The whole subtree gets its window or bitmap before the first hook runs, so a hook
		// already finds Window() set on its descendants.
		child->Attach(fWindow, fBitmapOwner);
		child->CallAttached();
		child->Invalidate();
	}
}

bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	// The rect is in this view's coordinates, because the area to repaint once the child is gone
	// belongs to this view.
	if (fWindow != nullptr)
		Invalidate(child->Frame());
	if (child->fWindow != nullptr || child->fBitmapOwner != nullptr) {
		// The hooks run while the child still has its window and parent, so they can use both for
		// the last time; only then are the links cut.
		child->CallDetached();
		child->Attach(nullptr, nullptr);
	}
	std::erase(fChildren, child);
	child->fParent = nullptr;
	child->SetNextHandler(nullptr);
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent != nullptr)
		return fParent->RemoveChild(this);
	if (fBitmapOwner != nullptr)
		return fBitmapOwner->RemoveChild(this);
	return false;
}

void BView::Attach(BWindow* window, BBitmap* bitmap)
{
	// The window is told while fWindow still points to it; after the next assignment there would
	// be nothing left to call.
	if (fWindow != nullptr && window == nullptr)
		fWindow->ViewDetached(this);
	fWindow = window;
	fBitmapOwner = bitmap;
	if (window != nullptr)
		window->ViewAttached(this);
	for (BView* child : fChildren)
		child->Attach(window, bitmap);
}

// The first hook runs on the way down and the second on the way up. For a view P with children A
// and B the order is P attached, A attached, A all attached, B attached, B all attached, P all
// attached.
void BView::CallAttached()
{
	AttachedToWindow();
	for (BView* child : fChildren)
		child->CallAttached();
	AllAttached();
}

void BView::CallDetached()
{
	DetachedFromWindow();
	for (BView* child : fChildren)
		child->CallDetached();
	AllDetached();
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const auto& siblings = fParent->fChildren;
	auto position = std::find(siblings.begin(), siblings.end(), this);
	return position + 1 < siblings.end() ? *(position + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const auto& siblings = fParent->fChildren;
	auto position = std::find(siblings.begin(), siblings.end(), this);
	return position != siblings.begin() && position != siblings.end() ? *(position - 1) : nullptr;
}

BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	if (Name() != nullptr && std::strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	// A whole branch is searched before the next child, so a grandchild under the first child wins
	// over a second child of the same name.
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

// #pragma mark - geometry

BRect BView::Bounds() const
{
	// The size comes from the frame and the left-top from the scroll position. A frame of (10, 20,
	// 109, 69) scrolled to (0, 30) has the bounds (0, 30, 99, 79).
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(), fOrigin.y + fFrame.Height());
}

void BView::MoveBy(float dx, float dy)
{
	if (dx == 0 && dy == 0)
		return;
	// The old place is invalidated before the frame changes and the new one after it. The parent
	// is asked, because the uncovered area lies outside this view.
	if (fParent != nullptr && fWindow != nullptr)
		fParent->Invalidate(fFrame);
	fFrame.OffsetBy(dx, dy);
	if (fParent != nullptr && fWindow != nullptr)
		fParent->Invalidate(fFrame);
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(fFrame.LeftTop());
}

void BView::MoveTo(BPoint where)
{
	MoveBy(where.x - fFrame.left, where.y - fFrame.top);
}

void BView::ResizeBy(float dx, float dy)
{
	if (dx == 0 && dy == 0)
		return;
	if (fWindow != nullptr) {
		if (fParent != nullptr)
			fParent->Invalidate(fFrame);
		else
			Invalidate();
	}
	fFrame.right += dx;
	fFrame.bottom += dy;
	// The background's destination follows the change of size as a child with the same resizing
	// flags would.
	if (fViewBitmap != nullptr) {
		fViewBitmap->destination = follow_parent_resize(fViewBitmap->destination,
			fViewBitmap->followFlags, dx, dy);
	}
	// Children get the difference, not the new size. Through ParentResized() a child that changes
	// size comes back to ResizeBy() and hands its own difference on to its children.
	for (BView* child : fChildren)
		child->ParentResized(dx, dy);
	if (fWindow != nullptr) {
		if (fParent != nullptr)
			fParent->Invalidate(fFrame);
		else
			Invalidate();
	}
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(fFrame.Width(), fFrame.Height());
}

void BView::ResizeTo(float width, float height)
{
	ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}

// Splits the new frame into a move and a growth, so the two hooks fire only for what changed. A
// child at (10, 10, 50, 30) that follows left and right grows by 20 when dx is 20; one that
// follows only the right edge moves by 20 and keeps its size.
void BView::ParentResized(float dx, float dy)
{
	const BRect frame = follow_parent_resize(fFrame, fResizingMode, dx, dy);
	const BPoint moved = frame.LeftTop() - fFrame.LeftTop();
	const float grownX = frame.Width() - fFrame.Width();
	const float grownY = frame.Height() - fFrame.Height();
	MoveBy(moved.x, moved.y);
	ResizeBy(grownX, grownY);
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}

void BView::ScrollTo(BPoint where)
{
	// Returning when the position is unchanged also ends the exchange with the scroll bars: a bar
	// that calls back with the position just set goes no further.
	if (!std::isfinite(where.x) || !std::isfinite(where.y) || where == fOrigin)
		return;
	fOrigin = where;
	Invalidate();
	// A bar may keep the view inside its range and scroll it back; it then calls this again.
	if (fHorizontalBar != nullptr)
		fHorizontalBar->SetValue(fOrigin.x);
	if (fVerticalBar != nullptr)
		fVerticalBar->SetValue(fOrigin.y);
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVerticalBar : fHorizontalBar;
}

void BView::ConvertToParent(BPoint* point) const
{
	if (point != nullptr)
		*point = ConvertToParent(*point);
}

BPoint BView::ConvertToParent(BPoint point) const
{
	// With the frame's left-top at (10, 20) and the view scrolled to (0, 30), the point (5, 40)
	// becomes (15, 30) in the parent. ConvertFromParent() must stay the exact inverse.
	return point - fOrigin + fFrame.LeftTop();
}

void BView::ConvertFromParent(BPoint* point) const
{
	if (point != nullptr)
		*point = ConvertFromParent(*point);
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - fFrame.LeftTop() + fOrigin;
}

void BView::ConvertToParent(BRect* rect) const
{
	if (rect != nullptr)
		*rect = ConvertToParent(*rect);
}

BRect BView::ConvertToParent(BRect rect) const
{
	return BRect(ConvertToParent(rect.LeftTop()), ConvertToParent(rect.RightBottom()));
}

void BView::ConvertFromParent(BRect* rect) const
{
	if (rect != nullptr)
		*rect = ConvertFromParent(*rect);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return BRect(ConvertFromParent(rect.LeftTop()), ConvertFromParent(rect.RightBottom()));
}

// Climbs to the top view and adds that view's own frame offset as well, so a top view need not sit
// at (0, 0).
BPoint BView::ToSurface(BPoint point) const
{
	const BView* view = this;
	BPoint result = point;
	while (view != nullptr) {
		result = view->ConvertToParent(result);
		view = view->fParent;
	}
	// A bitmap's bounds may start elsewhere than at (0, 0), while its pixels count from zero.
	if (fBitmapOwner != nullptr)
		result -= fBitmapOwner->Bounds().LeftTop();
	return result;
}

BRect BView::ToSurface(BRect rect) const
{
	return BRect(ToSurface(rect.LeftTop()), ToSurface(rect.RightBottom()));
}

void BView::ConvertToScreen(BPoint* point) const
{
	if (point != nullptr)
		*point = ConvertToScreen(*point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	const BPoint inSurface = ToSurface(point);
	return fWindow != nullptr ? fWindow->ConvertToScreen(inSurface) : inSurface;
}

void BView::ConvertFromScreen(BPoint* point) const
{
	if (point != nullptr)
		*point = ConvertFromScreen(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	// The way to the screen only shifts points, so the place of (0, 0) is enough to undo it. If
	// that place is (110, 70), the screen point (115, 80) is (5, 10) in the view. A conversion
	// that scaled would need a real inverse here.
	const BPoint zero = ConvertToScreen(BPoint(0, 0));
	return point - zero;
}

void BView::ConvertToScreen(BRect* rect) const
{
	if (rect != nullptr)
		*rect = ConvertToScreen(*rect);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	return BRect(ConvertToScreen(rect.LeftTop()), ConvertToScreen(rect.RightBottom()));
}

void BView::ConvertFromScreen(BRect* rect) const
{
	if (rect != nullptr)
		*rect = ConvertFromScreen(*rect);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	return BRect(ConvertFromScreen(rect.LeftTop()), ConvertFromScreen(rect.RightBottom()));
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

void BView::SetFlags(uint32 flags)
{
	// Nothing is redrawn. Paint() and the resize and move calls read the flags when they run, so a
	// change counts from the next of them.
	fFlags = flags;
}

void BView::Hide()
{
	// Only the first of nested calls has an effect on the screen. The parent is asked to repaint,
	// because this view counts as hidden by now and its own Invalidate() would find nothing
	// visible.
	if (fHideLevel++ == 0 && fParent != nullptr && fWindow != nullptr) {
		fParent->Invalidate(fFrame);
		if (fWindow->CurrentFocus() != nullptr) {
			// Climbs from the focus view to the top. Meeting this view on the way means the focus
			// is on it or inside it, and a hidden view must not keep the keyboard.
			for (BView* focus = fWindow->CurrentFocus(); focus != nullptr;
					focus = focus->fParent) {
				if (focus == this) {
					fWindow->CurrentFocus()->MakeFocus(false);
					break;
				}
			}
		}
	}
}

void BView::Show()
{
	// A surplus call is ignored; a negative level would make the next Hide() fail to hide.
	if (fHideLevel == 0)
		return;
	// The level drops first, since Invalidate() does nothing while this view counts as hidden.
	// Under a hidden ancestor it still asks for nothing, and the ancestor's own Show() brings the
	// area back.
	if (--fHideLevel == 0)
		Invalidate();
}

bool BView::IsHidden() const
{
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return fWindow != nullptr && fWindow->IsHidden();
}

// #pragma mark - drawing state

void BView::SetViewColor(rgb_color color)
{
	// Only stored: the new colour shows when the view is next updated, so call Invalidate() to see
	// it sooner.
	fViewColor = color;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	// Goes through the virtual form, so a subclass that overrides that one sees both kinds of
	// call. The high and low colours work alike.
	SetViewColor(make_color(red, green, blue, alpha));
}

void BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}

void BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}

void BView::SetPenSize(float size)
{
	// A size that is not finite, is negative or is above 1000 leaves the old one in place; 0 is
	// accepted.
	if (std::isfinite(size) && size >= 0 && size <= 1000)
		fPenSize = size;
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fDrawingMode = mode;
}

void BView::MovePenTo(BPoint point)
{
	// A coordinate that is not finite would stay in the pen through each later MovePenBy(), so
	// such a point is dropped whole.
	if (std::isfinite(point.x) && std::isfinite(point.y))
		fPenLocation = point;
}

void BView::MovePenBy(float dx, float dy)
{
	MovePenTo(BPoint(fPenLocation.x + dx, fPenLocation.y + dy));
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	// The font is copied whole only when the mask holds the full set of bits. A smaller mask takes
	// just the family with style, the size, or both, and its other bits change nothing.
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		fFont = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		fFont.SetFamilyAndStyle(family, style);
	}
	if ((mask & B_FONT_SIZE) != 0)
		fFont.SetSize(font->Size());
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fFont;
}

void BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}

float BView::StringWidth(const char* string) const
{
	return fFont.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fFont.StringWidth(string, length);
}

void BView::GetFontHeight(font_height* height) const
{
	if (height != nullptr)
		fFont.GetHeight(height);
}

// #pragma mark - drawing

BRect BView::VisibleSurfaceRect() const
{
	if (fWindow == nullptr && fBitmapOwner == nullptr)
		return BRect();
	// A view covers its frame in its parent: exact, where its bounds, scrolled far, are floats
	// a few pixels apart.
	auto onSurface = [](const BView* view) {
		// At 16777216 a float counts in steps of 2, so a bottom edge computed there as origin plus
		// 99 cannot be held and lands a pixel off. The frame in the parent avoids that sum.
		if (view->fParent != nullptr)
			return RoundToPixels(view->fParent->ToSurface(view->fFrame));
		return RoundToPixels(view->ToSurface(view->Bounds()));
	};
	BRect visible = onSurface(this);
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		// One hidden view on the way up is enough to give an invalid rect, which stops both
		// painting and invalidating for this view.
		if (view->fHideLevel > 0)
			return BRect();
		if (view != this)
			visible = visible & onSurface(view);
	}
	if (fBitmapOwner != nullptr) {
		// Rects include their last pixel, so a bitmap 640 pixels wide ends at 639.
		visible = visible
			& BRect(0, 0, fBitmapOwner->PixelWidth() - 1, fBitmapOwner->PixelHeight() - 1);
	}
	return visible;
}

std::vector<BRect> BView::ClipRegion() const
{
	const BRect visible = VisibleSurfaceRect();
	if (!visible.IsValid())
		return {};
	std::vector<BRect> region{visible};
	if ((fFlags & B_DRAW_ON_CHILDREN) == 0) {
		for (const BView* child : fChildren) {
			// Only direct children are cut out, since deeper ones are clipped to them. The frame
			// is rounded just as VisibleSurfaceRect() rounds it for the child, so no gap or
			// overlap appears along the edge. A hidden child leaves its area to this view.
			if (child->fHideLevel == 0)
				region = subtract_rect(region, RoundToPixels(ToSurface(child->Frame())));
		}
	}
	return region;
}

template<typename Operation>
void BView::Paint(Operation&& draw)
{
	// The clip is in surface coordinates, as is the window's current update, so the two can be
	// intersected directly.
	std::vector<BRect> clip = ClipRegion();
	if (fWindow != nullptr && fWindow->fCurrentUpdate.IsValid())
		clip = intersect_region(clip, fWindow->fCurrentUpdate);
	if (clip.empty())
		return;

	auto run = [&](BBitmap* pixels) {
		Painter painter;
		if (pixels == nullptr || painter.Attach(pixels) != B_OK)
			return;
		// The surface position of the view's (0, 0), which may lie off the surface: with the
		// frame's left-top at (10, 20) and a scroll to (0, 30) it is (10, -10).
		painter.SetOrigin(ToSurface(BPoint(0, 0)));
		painter.SetClipping(clip);
		painter.SetHighColor(fHighColor);
		painter.SetLowColor(fLowColor);
		painter.SetPenSize(fPenSize);
		painter.SetDrawingMode(fDrawingMode);
		painter.SetFont(fFont);
		// The screen's filter on the screen (a render's preview of each frame); a bitmap drawn
		// into a bitmap, which may become a movie's frame, keeps the cubic.
		if (fWindow != nullptr)
			painter.SetScaleFilter(Painter::kScreenFilter);
		// The painter is made anew for each call, so whatever draw changes in it never reaches the
		// view's own colours, mode or pen.
		draw(painter);
		painter.Detach();
	};

	if (fWindow != nullptr) {
		WindowSurface* surface = fWindow->fSurface.get();
		run(surface->BeginDrawing());
		// Runs even when no pixels were given, so that it pairs with BeginDrawing(). The union may
		// span children that the clip left out, but their pixels were not painted.
		surface->EndDrawing(UnionOf(clip));
	} else if (fBitmapOwner != nullptr) {
		if (fBitmapOwner->LockBits() != B_OK)
			return;
		run(fBitmapOwner);
		fBitmapOwner->UnlockBits();
	}
}

void BView::StrokeLine(BPoint to, ::pattern pattern)
{
	StrokeLine(fPenLocation, to, pattern);
}

void BView::StrokeLine(BPoint from, BPoint to, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.StrokeLine(from, to, pattern); });
	// The pen moves even when nothing was visible, so a chain of lines drawn from the pen goes on
	// from the right point in a clipped or hidden view.
	MovePenTo(to);
}

void BView::StrokeRect(BRect rect, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.StrokeRect(rect, pattern); });
}

void BView::FillRect(BRect rect, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.FillRect(rect, pattern); });
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.StrokeTriangle(p1, p2, p3, pattern); });
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.FillTriangle(p1, p2, p3, pattern); });
}

void BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.StrokeRoundRect(rect, xRadius, yRadius, pattern); });
}

void BView::FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.FillRoundRect(rect, xRadius, yRadius, pattern); });
}

void BView::StrokeEllipse(BRect rect, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.StrokeEllipse(rect, pattern); });
}

void BView::StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern pattern)
{
	StrokeEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), pattern);
}

void BView::FillEllipse(BRect rect, ::pattern pattern)
{
	Paint([&](Painter& painter) { painter.FillEllipse(rect, pattern); });
}

void BView::FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern pattern)
{
	FillEllipse(BRect(center.x - xRadius, center.y - yRadius, center.x + xRadius,
		center.y + yRadius), pattern);
}

void BView::DrawString(const char* string)
{
	DrawString(string, fPenLocation);
}

void BView::DrawString(const char* string, int32 length)
{
	DrawString(string, length, fPenLocation);
}

void BView::DrawString(const char* string, BPoint where)
{
	if (string == nullptr)
		return;
	DrawString(string, int32(std::strlen(string)), where);
}

void BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == nullptr || length < 0)
		return;
	Paint([&](Painter& painter) { painter.DrawString(string, length, where); });
	// The pen goes to the end of the text also when nothing was painted: text 42.5 wide drawn at x
	// 10 leaves it at 52.5, ready for the next piece on the same baseline.
	MovePenTo(BPoint(where.x + fFont.StringWidth(string, length), where.y));
}

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPenLocation);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	const BRect bounds = bitmap->Bounds();
	// The destination keeps the size of the bounds, so nothing is scaled: bounds of (0, 0, 31, 31)
	// at (100, 50) give (100, 50, 131, 81).
	DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect dst)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), dst);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect src, BRect dst)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return;
	Paint([&](Painter& painter) { painter.DrawBitmap(bitmap, src, dst); });
}

void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	// The asynchronous forms draw before they return, just like the plain ones, so the order of
	// mixed calls is kept.
	DrawBitmap(bitmap);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect dst)
{
	DrawBitmap(bitmap, dst);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect src, BRect dst)
{
	DrawBitmap(bitmap, src, dst);
}

void BView::SetViewBitmap(const BBitmap* bitmap, BRect src, BRect dst, uint32 followFlags,
	uint32 options)
{
	std::unique_ptr<BBitmap> copy = CopyOf(bitmap);
	// A bitmap that cannot be copied or an invalid rect removes the earlier background too.
	if (copy == nullptr || !src.IsValid() || !dst.IsValid()) {
		ClearViewBitmap();
		return;
	}
	std::unique_ptr<ViewBitmap> viewBitmap(new (std::nothrow) ViewBitmap);
	if (viewBitmap == nullptr)
		return;
	viewBitmap->bitmap = std::move(copy);
	viewBitmap->source = src;
	viewBitmap->destination = dst;
	viewBitmap->followFlags = followFlags;
	viewBitmap->options = options;
	// Replaced only once the new background is complete; if the allocation above fails, the
	// earlier one stays.
	fViewBitmap = std::move(viewBitmap);
}

void BView::SetViewBitmap(const BBitmap* bitmap, uint32 followFlags, uint32 options)
{
	if (bitmap == nullptr || !bitmap->IsValid()) {
		ClearViewBitmap();
		return;
	}
	const BRect bounds = bitmap->Bounds();
	SetViewBitmap(bitmap, bounds, bounds.OffsetToCopy(B_ORIGIN), followFlags, options);
}

void BView::ClearViewBitmap()
{
	fViewBitmap.reset();
}

void BView::DrawViewBitmap(Painter& painter, BRect update)
{
	// Needs a view bitmap to be set; DrawForUpdate() tests that before calling.
	const ViewBitmap& viewBitmap = *fViewBitmap;
	const BRect dst = viewBitmap.destination;
	// Tiles repeat from the destination in both directions; those that meet the update are
	// drawn, and more on either side for edges that round onto it: one, and where the view is
	// scrolled so far that a float no longer counts single pixels, as many as a float's step
	// there spans; never more than reach the surface. They are counted in whole steps, which
	// ends the loop there too.
	const BPoint origin = painter.Origin();
	struct Tiles {
		double first = 0;
		double count = 1;
		double step = 1;
	};
	// from and to: the update along one axis; surface: the surface's last pixel on it.
	auto tiles = [](bool tiled, double left, double right, float from, float to, double origin,
					 int32 surface) {
		Tiles result;
		// Both edges belong to the tile, so one from 0 to 31 repeats every 32. Without tiling, the
		// defaults draw a single picture at the destination.
		result.step = right - left + 1;
		if (tiled) {
			const float far = std::max(std::fabs(from), std::fabs(to));
			const double floatStep = double(std::nextafter(far, INFINITY)) - double(far);
			// Near 33554432 a float's step is 4, so tiles 2 wide get a margin of 1 + 2 = 3; at
			// ordinary positions the margin is 1.
			const double margin = 1 + (floatStep > 1 ? std::ceil(floatStep / result.step) : 0);
			// Tile i covers left + i * step to right + i * step. For a tile from 0 to 31, an
			// update from 40 to 100, origin 0 and last surface pixel 639, first is max(1 - 1, 0 -
			// 1) = 0 and last is min(3 + 1, 19 + 1) = 4. That makes five tiles, of which 1 to 3
			// meet the update.
			const double first = std::max(std::ceil((from - right) / result.step) - margin,
				std::ceil((-origin - right) / result.step) - 1);
			const double last = std::min(std::floor((to - left) / result.step) + margin,
				std::floor((surface - origin - left) / result.step) + 1);
			result.first = first;
			result.count = last - first + 1;
		}
		return result;
	};
	const Tiles across = tiles((viewBitmap.options & B_TILE_BITMAP_X) != 0, dst.left, dst.right,
		update.left, update.right, origin.x, painter.Width() - 1);
	const Tiles down = tiles((viewBitmap.options & B_TILE_BITMAP_Y) != 0, dst.top, dst.bottom,
		update.top, update.bottom, origin.y, painter.Height() - 1);
	// Written as a negation so that a count that is not a number also returns, as such comparisons
	// are false.
	if (!(across.count >= 1 && down.count >= 1))
		return;
	// The tiles are placed on the surface, in doubles: a float of the view's coordinates would
	// put every tile of a far scrolled view on the same few pixels.
	const drawing_mode mode = painter.DrawingMode();
	// The positions below already include the origin, so the painter's must be zero meanwhile.
	// Origin and mode are put back at the end, as the painter belongs to the caller.
	painter.SetOrigin(B_ORIGIN);
	painter.SetDrawingMode(B_OP_COPY);
	for (double row = 0; row < down.count; row++) {
		// Large terms cancel here: scrolled to 33554432 with tiles 32 high, tile 1048576 lands at
		// 33554432 - 33554432 = 0. Only this small result is turned into a float.
		const double y = dst.top + (down.first + row) * down.step + origin.y;
		for (double column = 0; column < across.count; column++) {
			const double x = dst.left + (across.first + column) * across.step + origin.x;
			painter.DrawBitmap(viewBitmap.bitmap.get(), viewBitmap.source,
				dst.OffsetToCopy(float(x), float(y)));
		}
	}
	painter.SetDrawingMode(mode);
	painter.SetOrigin(origin);
}

void BView::DrawForUpdate(BRect rect)
{
	rect = rect & Bounds();
	if (!rect.IsValid())
		return;
	if (fViewColor != B_TRANSPARENT_COLOR || fViewBitmap != nullptr) {
		// Colour and picture share one painter, in that order, so the picture covers the colour.
		// Mode and high colour are set on the painter alone, and Draw() finds the view's own state
		// unchanged.
		Paint([&](Painter& painter) {
			if (fViewColor != B_TRANSPARENT_COLOR) {
				painter.SetDrawingMode(B_OP_COPY);
				painter.SetHighColor(fViewColor);
				painter.FillRect(rect);
			}
			if (fViewBitmap != nullptr)
				DrawViewBitmap(painter, rect);
		});
	}
	// The background above does not depend on this flag; without it only the hook is skipped.
	if ((fFlags & B_WILL_DRAW) != 0)
		Draw(rect);
}

void BView::Invalidate(BRect rect)
{
	if (fWindow == nullptr || !rect.IsValid())
		return;
	// Only what can be seen is passed on, so a rect scrolled out of sight or in a hidden view
	// causes no update.
	const BRect visible = VisibleSurfaceRect();
	const BRect part = pixel_cover(ToSurface(rect)) & visible;
	if (part.IsValid())
		fWindow->InvalidateSurface(part);
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Flush() const
{
	if (fWindow != nullptr)
		fWindow->Flush();
}

void BView::Sync() const
{
	if (fWindow != nullptr)
		fWindow->Sync();
}

// #pragma mark - input

void BView::MakeFocus(bool focus)
{
	if (fWindow != nullptr)
		fWindow->SetFocus(this, focus);
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->CurrentFocus() == this;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	BPoint where;
	uint32 held = 0;
	if (fWindow != nullptr)
		fWindow->GetMouse(&where, &held);
	if (location != nullptr)
		*location = where - ToSurface(BPoint(0, 0));
	if (buttons != nullptr)
		*buttons = held;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	// Without a window there is nobody to do the tracking, so the stored mask and options stay as
	// they were.
	if (fWindow == nullptr)
		return B_ERROR;
	fEventMask = mask;
	fEventOptions = options;
	fWindow->SetTracking(this, mask);
	return B_OK;
}

void BView::DragMessage(BMessage* message, BRect rect, BHandler* replyTo)
{
	if (message == nullptr || fWindow == nullptr || !rect.IsValid())
		return;
	fWindow->StartDrag(message, ToSurface(rect), this, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo)
{
	// The outline of the bitmap stands for it; the window draws outlines only.
	std::unique_ptr<BBitmap> owned(bitmap);
	if (message == nullptr || fWindow == nullptr || owned == nullptr || !owned->IsValid())
		return;
	BPoint where;
	uint32 buttons;
	GetMouse(&where, &buttons, false);
	const BRect bounds = owned->Bounds();
	// offset is the point of the bitmap held under the pointer. With the pointer at (60, 40) and
	// an offset of (10, 5), the outline's left-top is at (50, 35).
	const BRect rect = bounds.OffsetToCopy(where - offset);
	fWindow->StartDrag(message, ToSurface(rect), this, replyTo);
}
