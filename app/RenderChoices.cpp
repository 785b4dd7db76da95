/*
 * Checks placements and hold times against their ranges and turns a hold into frames.
 */
#include "RenderChoices.h"

#include <cmath>

const char* MSG_PLACEMENT_DATA = "BW:placement";
const char* MSG_HOLD_DATA = "BW:hold";

bool IsPlacement(int32 placement)
{
	return placement >= kPlaceStretch && placement <= kPlaceFill;
}

bool IsHold(float seconds)
{
	return seconds >= 0.0f && seconds <= kMaxHoldSeconds;
}

int32 HeldFrames(float seconds, float framesPerSecond)
{
	const double frames = std::round(double(seconds) * double(framesPerSecond));
	// Written this way round, the test sends NaN to one frame too.
	if (!(frames >= 1.0))
		return 1;
	return int32(frames);
}
