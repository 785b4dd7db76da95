/*
 * Gives fixed colours for the roles of the interface and shades a colour towards white or black.
 * Neither function keeps any state, so a role's shade is simply the result of ui_color() passed
 * through tint_color().
 */
#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>

rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
		case B_MENU_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
		case B_MENU_ITEM_TEXT_COLOR:
		case B_MENU_SELECTED_ITEM_TEXT_COLOR:
		case B_LIST_ITEM_TEXT_COLOR:
		case B_LIST_SELECTED_ITEM_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR:
		case B_LIST_BACKGROUND_COLOR:
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_CONTROL_BORDER_COLOR:
			return make_color(80, 80, 80);
		case B_CONTROL_HIGHLIGHT_COLOR:
		case B_STATUS_BAR_COLOR:
			return make_color(50, 150, 255);
		case B_KEYBOARD_NAVIGATION_COLOR:
			return make_color(0, 0, 229);
		case B_NAVIGATION_PULSE_COLOR:
			return make_color(0, 0, 0);
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
		case B_MENU_SELECTED_BACKGROUND_COLOR:
			return make_color(115, 120, 184);
		case B_MENU_SELECTED_BORDER_COLOR:
			return make_color(0, 0, 0);
		case B_LIST_SELECTED_BACKGROUND_COLOR:
			return make_color(190, 190, 190);
	}
	return make_color(0, 0, 0);
}

rgb_color tint_color(rgb_color color, float tint)
{
	if (!std::isfinite(tint))
		return color;
	// Both formulas give the value itself at tint 1, and they reach 255 at tint 0 and 0 at tint 2.
	// The panel's 216 at B_DARKEN_1_TINT is 216 * 0.853 = 184.2, so 184.
	auto channel = [tint](uint8 value) {
		// Below 1 the colour moves towards white, above 1 towards black, linearly.
		const float result = tint < 1 ? 255 - (255 - value) * tint : value * (2 - tint);
		// Tints outside 0 to 2 overshoot: 216 at tint 3 gives -216, which is held at 0 instead of
		// wrapping in the uint8.
		return uint8(std::clamp(std::lround(result), 0L, 255L));
	};
	return make_color(channel(color.red), channel(color.green), channel(color.blue),
		color.alpha);
}
