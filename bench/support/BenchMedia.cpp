/*
 * Fills in a raw video format, and steps by cookie through the media kit's file formats and
 * encoders until a short name matches exactly.
 */
#include "BenchMedia.h"

#include <cstring>

media_format bench_raw_video(uint32 width, uint32 height)
{
	media_format format;
	// Fields not set below stay 0, bytes_per_row among them.
	std::memset(&format, 0, sizeof(format));
	format.type = B_MEDIA_RAW_VIDEO;
	media_raw_video_format& video = format.u.raw_video;
	video.display.line_width = width;
	video.display.line_count = height;
	// Lines count from 0: 576 of them end at 575.
	video.last_active = height - 1;
	video.display.format = B_RGB32;
	video.interlace = 1;
	video.field_rate = 25.0f;
	video.pixel_width_aspect = 1;
	video.pixel_height_aspect = 1;
	return format;
}

bool bench_find_format(const char* muxer, media_file_format* format)
{
	int32 cookie = 0;
	while (get_next_file_format(&cookie, format) == B_OK) {
		if (std::strcmp(format->short_name, muxer) == 0)
			return true;
	}
	return false;
}

bool bench_find_encoder(const media_file_format& format, const media_format& in, const char* name,
	media_codec_info* info)
{
	media_format out;
	int32 cookie = 0;
	// Each step writes into the caller's info, so after false it holds no match.
	while (get_next_encoder(&cookie, &format, &in, &out, info) == B_OK) {
		if (std::strcmp(info->short_name, name) == 0)
			return true;
	}
	return false;
}
