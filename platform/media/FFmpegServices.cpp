/*
 * Lists the file formats and encoders a program can choose from and makes the writer for a chosen
 * format. A caller steps through each list with a cookie, starting at 0, until B_BAD_INDEX ends
 * it. The muxer name stored in a format record's short_name is the link between the calls: encoder
 * listing and writer creation look the catalog entry up again by it.
 */
#include "FFmpegServices.h"

#include "FFmpegCatalog.h"
#include "FFmpegFileWriter.h"
#include "FFmpegSupport.h"

#include <cstring>
#include <new>

namespace BPrivate::media {

namespace {

// N comes from the array itself; longer text is cut to N - 1 characters, and strncpy fills the
// rest of the field with zeros.
template<size_t N>
void CopyName(char (&field)[N], const char* text)
{
	strncpy(field, text, N - 1);
	field[N - 1] = '\0';
}

// The format a record from get_next_file_format() names, by its muxer.
const FormatEntry* FormatFor(const media_file_format& format)
{
	// One byte longer than the field, so a name that fills short_name without a terminator still
	// ends in a zero.
	char muxer[sizeof(format.short_name) + 1] = {};
	memcpy(muxer, format.short_name, sizeof(format.short_name));
	return find_format(muxer);
}

}  // namespace

FFmpegServices::FFmpegServices()
{
	silence_ffmpeg_log();
}

status_t FFmpegServices::GetNextFileFormat(int32* cookie, media_file_format* format)
{
	auto formats = available_formats();
	// A negative cookie turns into a huge size_t and ends the list too.
	if (size_t(*cookie) >= formats.size())
		return B_BAD_INDEX;
	const FormatEntry& entry = *formats[size_t(*cookie)];
	*format = media_file_format{};
	format->capabilities = entry.capabilities;
	format->id.internal_id = uint32(*cookie + 1);
	format->family = entry.family;
	format->version = 100;
	CopyName(format->mime_type, entry.mimeType);
	CopyName(format->pretty_name, entry.prettyName);
	CopyName(format->short_name, entry.muxer);
	CopyName(format->file_extension, entry.extension);
	(*cookie)++;
	return B_OK;
}

status_t FFmpegServices::GetNextEncoder(int32* cookie, const media_file_format* fileFormat,
	const media_format* in, media_format* out, media_codec_info* info)
{
	const FormatEntry* format = FormatFor(*fileFormat);
	if (format == nullptr)
		return B_BAD_VALUE;
	// Every encoder here takes B_RGB32 raw video, and only that.
	if (in != nullptr && (in->type != B_MEDIA_RAW_VIDEO
		|| (in->u.raw_video.display.format != B_RGB32
			&& in->u.raw_video.display.format != B_NO_COLOR_SPACE)))
		return B_BAD_INDEX;
	auto encoders = available_encoders(*format);
	if (size_t(*cookie) >= encoders.size())
		return B_BAD_INDEX;
	const EncoderEntry& entry = *encoders[size_t(*cookie)];
	*info = media_codec_info{};
	CopyName(info->pretty_name, entry.prettyName);
	CopyName(info->short_name, entry.name);
	info->id = entry.id;
	if (out != nullptr) {
		*out = media_format{};
		out->type = B_MEDIA_ENCODED_VIDEO;
		if (in != nullptr)
			out->u.encoded_video.output = in->u.raw_video;
		const AVCodec* codec = avcodec_find_encoder_by_name(entry.name);
		// Stays 0 when FFmpeg has no encoder of that name; the entry is listed all the same.
		out->u.encoded_video.encoding = codec != nullptr ? uint32(codec->id) : 0;
	}
	(*cookie)++;
	return B_OK;
}

std::unique_ptr<FileWriter> FFmpegServices::CreateFileWriter(const entry_ref* ref,
	const media_file_format* format, int32)
{
	const FormatEntry* entry = FormatFor(*format);
	// An unknown format still yields a writer, one made with B_BAD_VALUE; a null result means that
	// memory ran out.
	if (entry == nullptr)
		return std::unique_ptr<FileWriter>(new(std::nothrow) RefusedFileWriter(B_BAD_VALUE));
	return std::unique_ptr<FileWriter>(new(std::nothrow) FFmpegFileWriter(*ref, *entry));
}

}  // namespace BPrivate::media
