/*
 * Lists the video formats and their encoders once, in the constructor, and answers lookups by name
 * with indexes into that list. An index is a position in the order the media services gave, so it
 * means the same only in a list built from the same enumeration. Both lookups try whole labels
 * first and a looser match after, so an exact name is not lost to an earlier partial one.
 */
#include "FormatCatalog.h"

#include <GraphicsDefs.h>

#include <cstring>
#include <strings.h>

namespace {

// Whether text holds part, without regard to ASCII case.
bool ContainsIgnoringCase(const char* text, const char* part)
{
	const size_t length = strlen(part);
	for (const char* start = text; *start != '\0'; start++) {
		if (strncasecmp(start, part, length) == 0)
			return true;
	}
	// The loop finds an empty part in any text but an empty one; this covers that last case.
	return length == 0;
}

}  // namespace

FormatCatalog::FormatCatalog()
{
	media_format raw = StartFormat();
	int32 cookie = 0;
	media_file_format format;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		if ((format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) == 0)
			continue;
		Format entry;
		entry.format = format;
		// Starts at 0 again for each format, so that each gets its full list of encoders.
		int32 codecCookie = 0;
		media_format encoded;
		media_codec_info info;
		while (get_next_encoder(&codecCookie, &format, &raw, &encoded, &info) == B_OK)
			entry.codecs.push_back(info);
		mFormats.push_back(entry);
	}
}

int32 FormatCatalog::FindFormat(const char* name) const
{
	for (size_t i = 0; i < mFormats.size(); i++) {
		if (strcasecmp(mFormats[i].format.pretty_name, name) == 0)
			return int32(i);
	}
	// Both ".mp4" and "mp4" are accepted; a lone "." leaves nothing to compare and matches no
	// format.
	const char* extension = name[0] == '.' ? name + 1 : name;
	for (size_t i = 0; i < mFormats.size(); i++) {
		if (extension[0] != '\0'
			&& strcasecmp(mFormats[i].format.file_extension, extension) == 0)
			return int32(i);
	}
	return -1;
}

int32 FormatCatalog::FindCodec(int32 format, const char* name) const
{
	// An empty name is refused here because the search by part below would find it in the first
	// label.
	if (format < 0 || format >= CountFormats() || name[0] == '\0')
		return -1;
	const std::vector<media_codec_info>& codecs = mFormats[size_t(format)].codecs;
	for (size_t i = 0; i < codecs.size(); i++) {
		if (strcasecmp(codecs[i].pretty_name, name) == 0)
			return int32(i);
	}
	for (size_t i = 0; i < codecs.size(); i++) {
		if (ContainsIgnoringCase(codecs[i].pretty_name, name))
			return int32(i);
	}
	return -1;
}

media_format FormatCatalog::StartFormat()
{
	// As the application sets it up before its menus are built: 320 x 240 frames of B_RGB32
	// at 25 a second.
	media_format format;
	memset(&format, 0, sizeof(format));
	format.type = B_MEDIA_RAW_VIDEO;
	media_raw_video_format& video = format.u.raw_video;
	video.display.line_width = 320;
	video.display.line_count = 240;
	// The last of the 240 lines, counted from 0.
	video.last_active = 239;
	video.display.format = B_RGB32;
	video.interlace = 1;
	video.field_rate = 25.0;
	video.pixel_width_aspect = 1;
	video.pixel_height_aspect = 1;
	return format;
}
