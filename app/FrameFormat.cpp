#include "FrameFormat.h"

#include <cstdlib>

namespace {

const uint32 kMinSide = 10;
const uint32 kMaxWidth = 1280;
const uint32 kMaxHeight = 1024;
const uint32 kMaxFramesPerSecond = 60;

// The field as an unsigned number. strtol() gives 64 bits here: a number too large for 32 bits
// must still read as too large, never as its low 32 bits.
uint64 ReadNumber(const char* text)
{
	return uint64(strtol(text, NULL, 10));
}

uint32 FrameSide(uint64 value, uint32 maximum)
{
	if (value < kMinSide)
		return kMinSide;
	return value < maximum ? uint32(value) : maximum;
}

float FrameRate(uint64 value)
{
	if (value == 0)
		return 1.0;
	if (value > kMaxFramesPerSecond)
		return float(kMaxFramesPerSecond);
	return float(value);
}

}  // namespace

void SetFrameFormat(const char* width, const char* height, const char* framesPerSecond,
	media_raw_video_format& video)
{
	video.display.line_width = FrameSide(ReadNumber(width), kMaxWidth);
	video.display.line_count = FrameSide(ReadNumber(height), kMaxHeight);
	video.field_rate = FrameRate(ReadNumber(framesPerSecond));
}
