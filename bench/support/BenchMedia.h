// What the benchmarks that write movies through the media kit share: the raw video the program
// describes its frames with, and a file format and an encoder looked up by FFmpeg's names.
#ifndef BENCH_MEDIA_H
#define BENCH_MEDIA_H

#include <MediaFormats.h>

// Raw B_RGB32 video of width x height at 25 frames a second, as the program asks for it.
media_format bench_raw_video(uint32 width, uint32 height);

// The file format whose muxer is `muxer` ("avi"); false when none is on offer.
bool bench_find_format(const char* muxer, media_file_format* format);

// The encoder named `name` ("mpeg4") that `format` offers for `in`; false when it offers none.
bool bench_find_encoder(const media_file_format& format, const media_format& in, const char* name,
	media_codec_info* info);

#endif
