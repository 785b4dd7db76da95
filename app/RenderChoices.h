// The choices of a render that the window has no field for: where a picture is placed in the
// frame, and how long each picture shows. The preview's context menu sends these messages to
// the application object; any other sender may send them too (the command line's render). The
// choices last for the run; a message with a value out of range changes nothing.
#ifndef RENDER_CHOICES_H
#define RENDER_CHOICES_H

#include <SupportDefs.h>

// "BW:placement" (int32): one of the placements below.
const uint32 MSG_SET_PLACEMENT = 'Plce';
// "BW:hold" (float): the seconds each picture shows, from 0 (one frame each, the default) up to
// kMaxHoldSeconds. A picture shows for that many seconds times the frame rate, rounded, and for
// at least one frame.
const uint32 MSG_SET_HOLD = 'Hold';

extern const char* MSG_PLACEMENT_DATA;
extern const char* MSG_HOLD_DATA;

enum {
	kPlaceStretch = 0,     // the whole picture on the whole frame, its aspect not kept (default)
	kPlaceFit = 1,         // the whole picture, its aspect kept, on black bars
	kPlaceBlur = 2,        // as kPlaceFit, the bars filled with a blurred, darkened copy
	kPlaceFill = 3         // its aspect kept, centred, covering the frame; the overflow is cut
};

const float kMaxHoldSeconds = 60.0f;

bool IsPlacement(int32 placement);
bool IsHold(float seconds);

// The frames a picture held for `seconds` lasts at `framesPerSecond`: at least one.
int32 HeldFrames(float seconds, float framesPerSecond);

#endif
