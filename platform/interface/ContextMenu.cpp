/*
 * Tells from the message that the view's window is handling whether a press or a key asks for a
 * context menu, answering false without a window or message, and picks the screen point for the
 * menu.
 */
#include <ContextMenu.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

namespace {

// How far inside the view a menu opened by a key goes when the pointer is elsewhere.
constexpr float kKeyMenuInset = 8;

const BMessage* CurrentMessage(const BView* view)
{
	const BWindow* window = view != nullptr ? view->Window() : nullptr;
	return window != nullptr ? window->CurrentMessage() : nullptr;
}

}  // namespace

bool is_context_menu_click(const BView* view)
{
	const BMessage* message = CurrentMessage(view);
	int32 buttons = 0;
	if (message == nullptr || message->FindInt32("buttons", &buttons) != B_OK)
		return false;
	// A press with the primary button held as well does not count.
	return (buttons & B_SECONDARY_MOUSE_BUTTON) != 0
		&& (buttons & B_PRIMARY_MOUSE_BUTTON) == 0;
}

bool is_context_menu_key(const BView* view, const char* bytes, int32 numBytes)
{
	// Function keys share this one byte; the message's "key" field tells them apart.
	if (bytes == nullptr || numBytes < 1 || bytes[0] != B_FUNCTION_KEY)
		return false;
	const BMessage* message = CurrentMessage(view);
	int32 key = 0;
	int32 held = 0;
	if (message == nullptr || message->FindInt32("key", &key) != B_OK)
		return false;
	// Without this field held stays 0: the Menu key still counts, F10 does not.
	message->FindInt32("modifiers", &held);
	const uint32 others = B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
	if ((uint32(held) & others) != 0)
		return false;
	if (key == B_CONTEXT_MENU_KEY)
		return true;
	return key == B_F10_KEY && (uint32(held) & B_SHIFT_KEY) != 0;
}

BPoint context_menu_point(BView* view)
{
	BPoint pointer;
	uint32 buttons = 0;
	view->GetMouse(&pointer, &buttons, false);
	const BRect visible = view->Bounds();
	if (visible.Contains(pointer))
		return view->ConvertToScreen(pointer);
	return view->ConvertToScreen(BPoint(visible.left + kKeyMenuInset,
		visible.top + kKeyMenuInset));
}
