// The translation of SDL's input into the values the kits' input messages carry: key bytes,
// modifiers and mouse buttons. Pure functions, so that the SDL thread's decisions are testable
// without a screen. SDL's values are passed as plain integers; only the .cpp includes SDL.
#ifndef SDL_INPUT_H
#define SDL_INPUT_H

#include <SupportDefs.h>

#include <string>

struct KeyTranslation {
	// The bytes KeyDown() gets: a control byte (B_BACKSPACE, B_LEFT_ARROW, ...), or for a
	// Command-key combination the letter itself; empty when the key gives text, which arrives
	// separately as SDL text input, or gives nothing at all (a modifier key alone).
	std::string bytes;
	// The "key" field: the key's position on the keyboard (SDL's scancode, a USB usage code),
	// or for B_FUNCTION_KEY the B_F1_KEY ... B_PAUSE_KEY code (B_CONTEXT_MENU_KEY: the Menu key).
	int32 key = 0;
};

// sdlKeycode: an SDL_Keycode; sdlScancode: an SDL_Scancode; sdlModifiers: an SDL_Keymod.
KeyTranslation translate_sdl_key(int32 sdlKeycode, int32 sdlScancode, uint32 sdlModifiers);

// SDL's modifier state as B_SHIFT_KEY, B_COMMAND_KEY, ... Control is the Command key (the key of
// shortcuts on a Linux desktop), Alt the Option key, the logo key the Menu key.
uint32 translate_sdl_modifiers(uint32 sdlModifiers);

// SDL's button state (SDL_BUTTON_LMASK ...) as B_PRIMARY_MOUSE_BUTTON ...
uint32 translate_sdl_buttons(uint32 sdlButtonState);
// One SDL button number (SDL_BUTTON_LEFT ...) as its B_..._MOUSE_BUTTON bit, 0 for others.
uint32 translate_sdl_button(int32 sdlButton);

#endif
