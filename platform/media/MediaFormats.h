// The file formats and encoders the media services offer, and the calls that walk them.
#ifndef MEDIA_FORMATS_H
#define MEDIA_FORMATS_H

#include <MediaDefs.h>

#include <cstddef>

// Families of file formats. The program chooses a format by its family, so every format listed
// here has a family of its own; BeOS's values where BeOS has one.
enum media_format_family : int32 {
	B_ANY_FORMAT_FAMILY = 0,
	B_BEOS_FORMAT_FAMILY = 1,
	B_QUICKTIME_FORMAT_FAMILY = 2,
	B_AVI_FORMAT_FAMILY = 3,
	B_ASF_FORMAT_FAMILY = 4,
	B_MPEG_FORMAT_FAMILY = 5,
	B_WAV_FORMAT_FAMILY = 6,
	B_AIFF_FORMAT_FAMILY = 7,
	B_AVR_FORMAT_FAMILY = 8,
	B_MISC_FORMAT_FAMILY = 99999,

	// This platform's own families.
	B_MPEG4_FORMAT_FAMILY = 100001,
	B_MATROSKA_FORMAT_FAMILY,
	B_WEBM_FORMAT_FAMILY,
	B_OGG_FORMAT_FAMILY,
	B_MPEG_TS_FORMAT_FAMILY,
	B_FLV_FORMAT_FAMILY,
	B_3GP_FORMAT_FAMILY,
	B_GIF_FORMAT_FAMILY,
	B_APNG_FORMAT_FAMILY,
	B_FLAC_FORMAT_FAMILY,
	B_MP3_FORMAT_FAMILY,
};

struct media_file_format_id {
	uint32 node_device;
	uint32 node_node;
	uint32 internal_id;
};

struct media_file_format {
	enum {
		B_READABLE = 0x1,
		B_WRITABLE = 0x2,
		B_PERFECTLY_SEEKABLE = 0x4,
		B_IMPERFECTLY_SEEKABLE = 0x8,
		B_KNOWS_RAW_VIDEO = 0x10,
		B_KNOWS_RAW_AUDIO = 0x20,
		B_KNOWS_MIDI = 0x40,
		B_KNOWS_ENCODED_VIDEO = 0x80,
		B_KNOWS_ENCODED_AUDIO = 0x100,
		B_KNOWS_OTHER = 0x1000000,
		B_KNOWS_ANYTHING = 0x2000000,
	};

	uint32 capabilities;
	media_file_format_id id;
	media_format_family family;
	int32 version;
	uint32 _reserved_[25];
	char mime_type[64];
	char pretty_name[64];
	// On this platform: FFmpeg's name of the muxer ("avi", "matroska").
	char short_name[32];
	// Without the dot.
	char file_extension[8];
	char _reserved_tail_[88];
};

struct media_codec_info {
	char pretty_name[96];
	// On this platform: FFmpeg's name of the encoder ("libx264").
	char short_name[32];
	// Identifies the encoder (not its codec), the same in every file format that offers it.
	int32 id;
	int32 sub_id;
	int32 _reserved_[63];
};

static_assert(offsetof(media_file_format, capabilities) == 0);
static_assert(offsetof(media_file_format, family) == 16);
static_assert(offsetof(media_file_format, pretty_name) == 188);
static_assert(sizeof(media_file_format) == 380);
static_assert(sizeof(media_format_family) == 4);
static_assert(offsetof(media_codec_info, pretty_name) == 0);
static_assert(offsetof(media_codec_info, short_name) == 96);
static_assert(offsetof(media_codec_info, id) == 128);
static_assert(sizeof(media_codec_info) == 388);

// Walks the file formats: *cookie starts at 0 and is advanced by each call. B_OK with a filled
// record while formats remain, B_BAD_INDEX after the last, B_BAD_VALUE for NULL arguments or a
// negative cookie.
status_t get_next_file_format(int32* cookie, media_file_format* format);

// Walks the encoders that can write frames of `in` (raw video; NULL for any) into `fileFormat`,
// best first. `out` (may be NULL) receives the encoded format. Same statuses as above.
status_t get_next_encoder(int32* cookie, const media_file_format* fileFormat,
	const media_format* in, media_format* out, media_codec_info* info);

#endif
