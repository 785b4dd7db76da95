// The frame size and rate typed into the window, made valid for a movie: a side of 9 pixels or
// fewer becomes 10, a width above 1280 becomes 1280 and a height above 1024 becomes 1024; a rate
// of 0 becomes 1 frame per second and one above 60 becomes 60. Each field is read as its leading
// decimal digits (none reads 0); a number too large for any integer still reads as too large.
#ifndef FRAME_FORMAT_H
#define FRAME_FORMAT_H

#include <MediaDefs.h>

void SetFrameFormat(const char* width, const char* height, const char* framesPerSecond,
	media_raw_video_format& video);

#endif
