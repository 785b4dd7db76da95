#include "MenuWindow.h"

#include "Look.h"

#include <Menu.h>
#include <Message.h>

#include <algorithm>
#include <cmath>

// An arrow above or below a menu taller than the screen: the pointer resting on it, or a press,
// scrolls the menu that way.
class MenuScroller : public BView {
public:
	MenuScroller(BRect frame, MenuWindow* window, bool up)
		: BView(frame, up ? "scroll up" : "scroll down", B_FOLLOW_NONE, B_WILL_DRAW),
		  fWindow(window), fUp(up)
	{
		SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	}

	void Draw(BRect) override
	{
		Look::MenuScrollArrow(this, Bounds(), fUp,
			fWindow->CanScroll(fUp) ? 0 : uint32(Look::kDisabled));
		// The menu's edge goes on around the arrow; its side towards the menu lies outside.
		BRect edge = Bounds();
		if (fUp)
			edge.bottom += 3;
		else
			edge.top -= 3;
		Look::MenuFrame(this, edge);
	}

	// A press scrolls by most of a page; each move over the arrow by one item.
	void MouseDown(BPoint) override { fWindow->ScrollMenuBy(fUp ? -fPage : fPage); }
	void MouseMoved(BPoint, uint32 transit, const BMessage*) override
	{
		if (transit == B_ENTERED_VIEW || transit == B_INSIDE_VIEW)
			fWindow->ScrollMenuBy(fUp ? -fStep : fStep);
	}

	void SetSteps(float step, float page)
	{
		fStep = step;
		fPage = page;
	}

private:
	MenuWindow* fWindow;
	bool fUp;
	float fStep = 1;
	float fPage = 1;
};

MenuWindow::MenuWindow(BMenu* menu, const MenuPlacement& placement,
	std::function<void(int32 chosen, bool gone)> done)
	:
	BWindow(placement.frame, menu->Name(), B_POP_UP_MENU_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE
			| B_NOT_MINIMIZABLE | B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS),
	fMenu(menu),
	fDone(std::move(done))
{
	float width;
	float height;
	menu->GetPreferredSize(&width, &height);
	fContentHeight = height + 1;

	const BRect bounds = Bounds();
	BRect menuFrame = bounds;
	if (placement.scrolls) {
		const float arrow = ArrowHeight();
		fUp = new MenuScroller(BRect(0, 0, bounds.right, arrow - 1), this, true);
		fDown = new MenuScroller(BRect(0, bounds.bottom - arrow + 1, bounds.right,
			bounds.bottom), this, false);
		menuFrame.top = arrow;
		menuFrame.bottom -= arrow;
		const float step = menu->ItemHeight();
		const float page = std::max(step, menuFrame.Height() + 1 - step);
		fUp->SetSteps(step, page);
		fDown->SetSteps(step, page);
		AddChild(fUp);
		AddChild(fDown);
	}
	menu->MoveTo(menuFrame.LeftTop());
	menu->ResizeTo(menuFrame.Width(), menuFrame.Height());
	menu->ScrollTo(BPoint(0, 0));
	AddChild(menu);
	ScrollMenuTo(placement.scroll);
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED: {
			// A press anywhere else on the screen closes the menu when it is released: the
			// pop-up keeps the pointer until then, so that the screen sees the whole click.
			if (fPressedOutside) {
				if (message->what == B_MOUSE_UP)
					Close(-1);
				return;
			}
			BPoint where;
			if (fMenu == nullptr || message->FindPoint("where", &where) != B_OK
				|| Bounds().Contains(where))
				break;
			// Outside the window the menu follows the pointer, and a release out there may
			// close it.
			if (message->what == B_MOUSE_DOWN) {
				fPressedOutside = true;
				fMenu->Highlight(-1);
				return;
			}
			const BPoint local = fMenu->ConvertFromParent(where);
			if (message->what == B_MOUSE_UP)
				fMenu->MouseUp(local);
			else
				fMenu->MouseMoved(local, B_OUTSIDE_VIEW, nullptr);
			if (fMenu == nullptr)
				return;
			break;
		}
		case B_MOUSE_WHEEL_CHANGED: {
			float delta = 0;
			if (fMenu != nullptr && message->FindFloat("be:wheel_delta_y", &delta) == B_OK)
				ScrollMenuBy(delta * 3 * fMenu->ItemHeight());
			return;
		}
		default:
			break;
	}
	BWindow::DispatchMessage(message, handler);
}

void MenuWindow::Quit()
{
	if (!IsLocked() && !Lock())
		return;
	TakeMenu(-1, false);
	BWindow::Quit();
}

void MenuWindow::Close(int32 chosen)
{
	TakeMenu(chosen, false);
	Quit();
}

void MenuWindow::MenuDeleted()
{
	TakeMenu(-1, true);
	Quit();
}

void MenuWindow::TakeMenu(int32 chosen, bool gone)
{
	if (fMenu == nullptr)
		return;
	BMenu* menu = fMenu;
	fMenu = nullptr;
	// Off the screen first: from here on the input goes to the windows under the pop-up, so
	// that whatever the choice makes happen sees a screen without it.
	Hide();
	RemoveChild(menu);
	// Only once the menu is out may the thread that deletes it go on; what done does with the
	// menu is the business of whoever opened it.
	menu->TakeShownIn();
	std::function<void(int32, bool)> done = std::move(fDone);
	fDone = nullptr;
	if (done)
		done(chosen, gone);
}

void MenuWindow::ScrollMenuTo(float y)
{
	if (fMenu == nullptr || fUp == nullptr)
		return;
	const float shown = fMenu->Bounds().Height() + 1;
	const float limit = std::max(0.0f, fContentHeight - shown);
	y = std::clamp(std::round(y), 0.0f, limit);
	if (y == fMenu->Bounds().top)
		return;
	fMenu->ScrollTo(BPoint(0, y));
	fUp->Invalidate();
	fDown->Invalidate();
}

void MenuWindow::ScrollMenuBy(float dy)
{
	if (fMenu != nullptr)
		ScrollMenuTo(fMenu->Bounds().top + dy);
}

void MenuWindow::ScrollToShow(BRect frame)
{
	if (fMenu == nullptr || fUp == nullptr)
		return;
	const BRect shown = fMenu->Bounds();
	// The first and last items show with the menu's edge.
	const float border = Look::MenuBorder();
	if (frame.top < shown.top)
		ScrollMenuTo(frame.top <= border ? 0 : frame.top);
	else if (frame.bottom > shown.bottom)
		ScrollMenuTo(frame.bottom + border + 1 >= fContentHeight ? fContentHeight
			: frame.bottom - shown.Height());
}

bool MenuWindow::CanScroll(bool up) const
{
	if (fMenu == nullptr)
		return false;
	const BRect shown = fMenu->Bounds();
	return up ? shown.top > 0 : shown.bottom < fContentHeight - 1;
}
