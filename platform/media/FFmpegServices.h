// The media services as the program uses them: FFmpeg's muxers and encoders.
#ifndef F_FMPEG_SERVICES_H
#define F_FMPEG_SERVICES_H

#include "MediaServices.h"

namespace BPrivate::media {

class FFmpegServices final : public Services {
public:
	FFmpegServices();

	status_t GetNextFileFormat(int32* cookie, media_file_format* format) override;
	status_t GetNextEncoder(int32* cookie, const media_file_format* fileFormat,
		const media_format* in, media_format* out, media_codec_info* info) override;
	std::unique_ptr<FileWriter> CreateFileWriter(const entry_ref* ref,
		const media_file_format* format, int32 flags) override;
};

}  // namespace BPrivate::media

#endif
