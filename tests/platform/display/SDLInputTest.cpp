#include <SDLInput.h>

#include <InterfaceDefs.h>

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

TEST(SDLInput, KeysThatAreNotTextBecomeBeOSsControlBytes)
{
	struct Case {
		SDL_Keycode key;
		SDL_Keymod modifiers;
		std::string bytes;
	} cases[] = {
		{SDLK_DELETE, KMOD_NONE, "\x7f"},
		{SDLK_BACKSPACE, KMOD_NONE, "\x08"},
		{SDLK_RETURN, KMOD_NONE, "\x0a"},
		{SDLK_KP_ENTER, KMOD_NONE, "\x0a"},
		{SDLK_TAB, KMOD_LSHIFT, "\x09"},
		{SDLK_LEFT, KMOD_NONE, "\x1c"},
		{SDLK_RIGHT, KMOD_NONE, "\x1d"},
		{SDLK_UP, KMOD_NONE, "\x1e"},
		{SDLK_DOWN, KMOD_NONE, "\x1f"},
		{SDLK_HOME, KMOD_NONE, "\x01"},
		{SDLK_END, KMOD_NONE, "\x04"},
		{SDLK_ESCAPE, KMOD_NONE, "\x1b"},
		{SDLK_F5, KMOD_NONE, "\x10"},
		// Characters come as text input, apart from shortcuts.
		{SDLK_a, KMOD_NONE, ""},
		{SDLK_a, KMOD_LSHIFT, ""},
		{SDLK_q, KMOD_LCTRL, "q"},
		{SDLK_LSHIFT, KMOD_LSHIFT, ""},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(translate_sdl_key(c.key, SDL_GetScancodeFromKey(c.key), c.modifiers).bytes,
			c.bytes) << SDL_GetKeyName(c.key);
	}
	EXPECT_EQ(translate_sdl_key(SDLK_F5, SDL_SCANCODE_F5, 0).key, B_F5_KEY);
	// The Menu key, which opens a context menu, comes as a function key of its own.
	const KeyTranslation menu = translate_sdl_key(SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0);
	EXPECT_EQ(menu.bytes, "\x10");
	EXPECT_EQ(menu.key, B_CONTEXT_MENU_KEY);
	// Other keys name their place on the keyboard, not their letter: on a French keyboard the
	// key where a US one has A types q, and the one at Q types a.
	EXPECT_EQ(translate_sdl_key(SDLK_q, SDL_SCANCODE_A, 0).key, SDL_SCANCODE_A);
	EXPECT_EQ(translate_sdl_key(SDLK_a, SDL_SCANCODE_Q, 0).key, SDL_SCANCODE_Q);
}

TEST(SDLInput, ModifiersAndButtons)
{
	EXPECT_EQ(translate_sdl_modifiers(KMOD_LSHIFT), uint32(B_SHIFT_KEY | B_LEFT_SHIFT_KEY));
	EXPECT_EQ(translate_sdl_modifiers(KMOD_RCTRL), uint32(B_COMMAND_KEY | B_RIGHT_COMMAND_KEY));
	EXPECT_EQ(translate_sdl_modifiers(KMOD_LALT | KMOD_CAPS),
		uint32(B_OPTION_KEY | B_LEFT_OPTION_KEY | B_CAPS_LOCK));
	EXPECT_EQ(translate_sdl_modifiers(KMOD_NONE), 0u);
	EXPECT_EQ(translate_sdl_buttons(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK),
		uint32(B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON));
	EXPECT_EQ(translate_sdl_button(SDL_BUTTON_MIDDLE), uint32(B_TERTIARY_MOUSE_BUTTON));
	EXPECT_EQ(translate_sdl_button(SDL_BUTTON_X1), 0u);
}

}  // namespace
