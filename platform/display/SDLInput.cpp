/*
 * Turns SDL's key codes, modifier masks and mouse buttons into the kits' values. Keys are looked
 * up in two constant tables, first the control keys and then the function keys, and only a key
 * found in neither can become a shortcut letter. The functions keep no state between calls, so
 * they need no lock and no order of calls.
 */
#include <SDLInput.h>

#include <InterfaceDefs.h>

#include <SDL.h>

namespace {

struct ControlKey {
	SDL_Keycode sdl;
	char byte;
};

constexpr ControlKey kControlKeys[] = {
	{SDLK_BACKSPACE, B_BACKSPACE},
	{SDLK_RETURN, B_ENTER},
	{SDLK_KP_ENTER, B_ENTER},
	{SDLK_TAB, B_TAB},
	{SDLK_ESCAPE, B_ESCAPE},
	{SDLK_LEFT, B_LEFT_ARROW},
	{SDLK_RIGHT, B_RIGHT_ARROW},
	{SDLK_UP, B_UP_ARROW},
	{SDLK_DOWN, B_DOWN_ARROW},
	{SDLK_INSERT, B_INSERT},
	{SDLK_DELETE, B_DELETE},
	{SDLK_HOME, B_HOME},
	{SDLK_END, B_END},
	{SDLK_PAGEUP, B_PAGE_UP},
	{SDLK_PAGEDOWN, B_PAGE_DOWN},
};

struct FunctionKey {
	SDL_Keycode sdl;
	int32 key;
};

constexpr FunctionKey kFunctionKeys[] = {
	{SDLK_F1, B_F1_KEY}, {SDLK_F2, B_F2_KEY}, {SDLK_F3, B_F3_KEY}, {SDLK_F4, B_F4_KEY},
	{SDLK_F5, B_F5_KEY}, {SDLK_F6, B_F6_KEY}, {SDLK_F7, B_F7_KEY}, {SDLK_F8, B_F8_KEY},
	{SDLK_F9, B_F9_KEY}, {SDLK_F10, B_F10_KEY}, {SDLK_F11, B_F11_KEY}, {SDLK_F12, B_F12_KEY},
	{SDLK_PRINTSCREEN, B_PRINT_KEY}, {SDLK_SCROLLLOCK, B_SCROLL_KEY}, {SDLK_PAUSE, B_PAUSE_KEY},
	{SDLK_APPLICATION, B_CONTEXT_MENU_KEY}, {SDLK_MENU, B_CONTEXT_MENU_KEY},
};

}  // namespace

KeyTranslation translate_sdl_key(int32 sdlKeycode, int32 sdlScancode, uint32 sdlModifiers)
{
	KeyTranslation result;
	// The scancode stays as the key, even with empty bytes, unless a function key replaces it
	// below.
	result.key = sdlScancode;
	for (const ControlKey& control : kControlKeys) {
		if (control.sdl == sdlKeycode) {
			result.bytes.assign(1, control.byte);
			return result;
		}
	}
	for (const FunctionKey& function : kFunctionKeys) {
		if (function.sdl == sdlKeycode) {
			// Function keys all share this one byte, so result.key has to tell them apart.
			result.bytes.assign(1, char(B_FUNCTION_KEY));
			result.key = function.key;
			return result;
		}
	}
	// SDL gives no text input while Control is held, so a shortcut's letter comes from here.
	const bool command = (sdlModifiers & KMOD_CTRL) != 0;
	// Only printable ASCII fits in the single byte. Control with C has keycode 0x63 and gives "c";
	// keycodes SDL derives from scancodes have bit 30 set and fail the upper bound.
	if (command && sdlKeycode >= 0x20 && sdlKeycode < 0x7f)
		result.bytes.assign(1, char(sdlKeycode));
	return result;
}

uint32 translate_sdl_modifiers(uint32 sdl)
{
	struct Map {
		uint32 sdl;
		uint32 be;
	};
	// Each Shift, Control or Alt entry sets a general bit and a sided one, so holding both Shift
	// keys yields B_SHIFT_KEY with its left and right bits.
	static constexpr Map kMap[] = {
		{KMOD_LSHIFT, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
		{KMOD_RSHIFT, B_SHIFT_KEY | B_RIGHT_SHIFT_KEY},
		{KMOD_LCTRL, B_COMMAND_KEY | B_LEFT_COMMAND_KEY},
		{KMOD_RCTRL, B_COMMAND_KEY | B_RIGHT_COMMAND_KEY},
		{KMOD_LALT, B_OPTION_KEY | B_LEFT_OPTION_KEY},
		{KMOD_RALT, B_OPTION_KEY | B_RIGHT_OPTION_KEY},
		{KMOD_LGUI, B_MENU_KEY},
		{KMOD_RGUI, B_MENU_KEY},
		{KMOD_CAPS, B_CAPS_LOCK},
		{KMOD_NUM, B_NUM_LOCK},
		{KMOD_SCROLL, B_SCROLL_LOCK},
	};
	uint32 result = 0;
	for (const Map& entry : kMap) {
		if ((sdl & entry.sdl) != 0)
			result |= entry.be;
	}
	return result;
}

uint32 translate_sdl_button(int32 sdlButton)
{
	switch (sdlButton) {
		case SDL_BUTTON_LEFT:
			return B_PRIMARY_MOUSE_BUTTON;
		case SDL_BUTTON_RIGHT:
			return B_SECONDARY_MOUSE_BUTTON;
		case SDL_BUTTON_MIDDLE:
			return B_TERTIARY_MOUSE_BUTTON;
		default:
			return 0;
	}
}

// Takes a mask, not a button number: the right button is number 3 but mask 4, so state 5 means
// left and right together.
uint32 translate_sdl_buttons(uint32 state)
{
	uint32 result = 0;
	if ((state & SDL_BUTTON_LMASK) != 0)
		result |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & SDL_BUTTON_RMASK) != 0)
		result |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & SDL_BUTTON_MMASK) != 0)
		result |= B_TERTIARY_MOUSE_BUTTON;
	return result;
}
