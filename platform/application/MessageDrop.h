// The platform call by which the interface kit delivers a message as dropped, at the end of a
// drag: after it, WasDropped() is true and "_drop_point_" (screen coordinates) and
// "_drop_offset_" (the pointer's offset inside the dragged rectangle) are set, replacing any
// earlier ones.
#ifndef MESSAGE_DROP_H
#define MESSAGE_DROP_H

#include <Message.h>

// B_OK, B_BAD_VALUE for a NULL message, or B_NO_MEMORY (the message is then unchanged).
status_t mark_message_dropped(BMessage* message, BPoint dropPoint, BPoint offset = B_ORIGIN);

#endif
