// The messages the display posts to a window for what happens on the screen, built alike by every
// backend so that a test's injected click is the same message as a real one. Points are in the
// window's coordinates, except drop points, which are the screen's.
//
// Fields, as BeOS has them:
//   B_MOUSE_DOWN, B_MOUSE_UP, B_MOUSE_MOVED: "when" (int64), "where" (BPoint), "buttons" (int32,
//     the buttons held after the event), "modifiers" (int32); B_MOUSE_DOWN also "clicks" (int32).
//   B_MOUSE_WHEEL_CHANGED: "when", "be:wheel_delta_x", "be:wheel_delta_y" (float; positive y
//     scrolls down), "modifiers".
//   B_KEY_DOWN, B_KEY_UP: "when", "bytes" (string, the UTF-8 bytes of one character or one
//     control byte), "byte" (int8, each of those bytes), "key" (int32), "raw_char" (int32),
//     "modifiers".
//   B_WINDOW_ACTIVATED: "when", "active" (bool).
//   drops: B_SIMPLE_DATA with "refs" (one entry_ref a file, in the order given), or B_MIME_DATA
//     with "text/plain" (type 'MIME', the text's bytes); both WasDropped() with "_drop_point_".
#ifndef INPUT_MESSAGES_H
#define INPUT_MESSAGES_H

#include <Message.h>

#include <string>
#include <vector>

BMessage make_mouse_message(uint32 what, BPoint where, uint32 buttons, uint32 modifiers,
	int32 clicks = 1);
BMessage make_wheel_message(float deltaX, float deltaY, uint32 modifiers);
BMessage make_key_message(uint32 what, const std::string& bytes, int32 key, uint32 modifiers);
BMessage make_activation_message(bool active);

// B_OK; B_BAD_VALUE when paths is empty or a path is empty; B_ENTRY_NOT_FOUND when a path's
// folder does not exist (a relative path is taken from the current folder).
status_t make_file_drop(const std::vector<std::string>& paths, BPoint screenPoint,
	BMessage* message);
status_t make_text_drop(const std::string& text, BPoint screenPoint, BMessage* message);

// An entry_ref for path: the folder's device, inode and absolute path, and the leaf name.
status_t ref_for_path(const std::string& path, entry_ref* ref);

// The characters of UTF-8 text, each as its bytes; an invalid byte stands alone.
std::vector<std::string> split_utf8(const std::string& text);

#endif
