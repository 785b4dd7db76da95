// The media kit's basic records: what kind of data a stream carries and how raw video is laid out.
// The records have fixed sizes and offsets (checked below) because the application copies them
// whole and carries them in messages.
#ifndef MEDIA_DEFS_H
#define MEDIA_DEFS_H

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <cstddef>

enum media_type : int32 {
	B_MEDIA_NO_TYPE = -1,
	B_MEDIA_UNKNOWN_TYPE = 0,
	B_MEDIA_RAW_AUDIO = 1,
	B_MEDIA_RAW_VIDEO = 2,
	B_MEDIA_VBL = 3,
	B_MEDIA_TIMECODE = 4,
	B_MEDIA_MIDI = 5,
	B_MEDIA_TEXT = 6,
	B_MEDIA_HTML = 7,
	B_MEDIA_MULTISTREAM = 8,
	B_MEDIA_PARAMETERS = 9,
	B_MEDIA_ENCODED_AUDIO = 10,
	B_MEDIA_ENCODED_VIDEO = 11,
};

// Flags of BMediaTrack::WriteFrames().
enum {
	B_MEDIA_KEY_FRAME = 0x1,
};

enum {
	B_VIDEO_TOP_LEFT_RIGHT = 1,
	B_VIDEO_BOTTOM_LEFT_RIGHT = 2,
};

struct media_video_display_info {
	color_space format;
	uint32 line_width;
	uint32 line_count;
	uint32 bytes_per_row;
	uint32 pixel_offset;
	uint32 line_offset;
	uint32 flags;
};

struct media_raw_video_format {
	float field_rate;
	uint32 interlace;
	uint32 first_active;
	uint32 last_active;
	uint32 orientation;
	uint16 pixel_width_aspect;
	uint16 pixel_height_aspect;
	media_video_display_info display;
};

struct media_encoded_video_format {
	media_raw_video_format output;
	float avg_bit_rate;
	float max_bit_rate;
	// On this platform: the encoder's codec as FFmpeg numbers it (its AVCodecID).
	uint32 encoding;
	uint32 frame_size;
	int16 forward_history;
	int16 backward_history;
};

// One stream's format. `type` says which member of `u` is meaningful.
struct media_format {
	media_type type;
	type_code user_data_type;
	uint8 user_data[48];
	uint32 _reserved_[3];
	uint16 require_flags;
	uint16 deny_flags;
	union {
		media_raw_video_format raw_video;
		media_encoded_video_format encoded_video;
		uint8 _reserved_u_[96];
	} u;
	uint8 _reserved_tail_[24];
};

static_assert(sizeof(media_video_display_info) == 28);
static_assert(sizeof(media_raw_video_format) == 52);
static_assert(offsetof(media_raw_video_format, display) == 24);
static_assert(sizeof(media_encoded_video_format) == 72);
static_assert(sizeof(media_format) == 192);
static_assert(offsetof(media_format, type) == 0);
static_assert(offsetof(media_format, u) == 72);
static_assert(sizeof(media_type) == 4 && sizeof(color_space) == 4);

#endif
