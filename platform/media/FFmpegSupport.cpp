/*
 * Frees output contexts together with their custom I/O, finds muxers by name, turns FFmpeg's error
 * codes into statuses and mutes its log.
 */
#include "FFmpegSupport.h"

#include <cerrno>
#include <cstring>

namespace BPrivate::media {

void OutputContextFree::operator()(AVFormatContext* context) const
{
	if (context == nullptr)
		return;
	// Neither avio_context_free() nor avformat_free_context() frees this buffer. It is reached
	// through pb because FFmpeg may have replaced the one first given.
	if (context->pb != nullptr) {
		av_freep(&context->pb->buffer);
		avio_context_free(&context->pb);
	}
	avformat_free_context(context);
}

const AVOutputFormat* muxer_named(const char* name)
{
	void* opaque = nullptr;
	while (const AVOutputFormat* muxer = av_muxer_iterate(&opaque)) {
		if (strcmp(muxer->name, name) == 0)
			return muxer;
	}
	return nullptr;
}

status_t status_for_av_error(int error)
{
	if (error >= 0)
		return B_OK;
	switch (error) {
		case AVERROR(ENOMEM):
			return B_NO_MEMORY;
		case AVERROR(EINVAL):
			return B_BAD_VALUE;
		case AVERROR(ENOSYS):
		case AVERROR_PATCHWELCOME:
		case AVERROR_ENCODER_NOT_FOUND:
		case AVERROR_MUXER_NOT_FOUND:
			return B_UNSUPPORTED;
		case AVERROR_EXPERIMENTAL:
			return B_NOT_ALLOWED;
		// ENOSPC, -28 on Linux, goes on to status_for_errno(28); a tag such as AVERROR_INVALIDDATA
		// ends as B_ERROR.
		default:
			break;
	}
	// FFmpeg's own codes are four-character tags far below any errno.
	if (error > -4096)
		return status_for_errno(-error);
	return B_ERROR;
}

namespace {

void DropLogLine(void*, int, const char*, va_list)
{
}

}  // namespace

void silence_ffmpeg_log()
{
	av_log_set_level(AV_LOG_QUIET);
	av_log_set_callback(DropLogLine);
}

}  // namespace BPrivate::media
