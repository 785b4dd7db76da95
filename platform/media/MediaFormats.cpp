/*
 * Checks the caller's pointers and cookie, then lets the current services do the walk.
 */
#include <MediaFormats.h>

#include "MediaServices.h"

using BPrivate::media::current_services;

status_t get_next_file_format(int32* cookie, media_file_format* format)
{
	if (cookie == nullptr || format == nullptr || *cookie < 0)
		return B_BAD_VALUE;
	return current_services().GetNextFileFormat(cookie, format);
}

status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
	const media_format* in, media_format* out, media_codec_info* info)
{
	// in and out may be null and are passed on as they are.
	if (cookie == nullptr || fileFormat == nullptr || info == nullptr || *cookie < 0)
		return B_BAD_VALUE;
	return current_services().GetNextEncoder(cookie, fileFormat, in, out, info);
}
