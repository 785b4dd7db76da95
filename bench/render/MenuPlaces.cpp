// Where a movie format and one of its encoders stand in Frameloom's two pop-up menus, for the
// render benchmark, which picks them with the keyboard as a person would: the format's place
// among the formats that carry video, and the encoder's among that format's encoders.
//
//   render_menu_places MUXER ENCODER    prints "FORMAT_PLACE ENCODER_PLACE", counted from 0
//
// Exit status 1 when the media services offer no such pair.
#include <BenchMedia.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s MUXER ENCODER\n", argv[0]);
		return 1;
	}
	int32 cookie = 0;
	int formatPlace = 0;
	media_file_format format;
	bool found = false;
	while (get_next_file_format(&cookie, &format) == B_OK) {
		if ((format.capabilities & media_file_format::B_KNOWS_ENCODED_VIDEO) == 0)
			continue;
		if (strcmp(format.short_name, argv[1]) == 0) {
			found = true;
			break;
		}
		formatPlace++;
	}
	if (!found) {
		fprintf(stderr, "%s: no movie format \"%s\"\n", argv[0], argv[1]);
		return 1;
	}

	// The program asks with its own raw format; the encoders on offer do not depend on the size.
	const media_format raw = bench_raw_video(320, 240);
	media_format encoded;
	media_codec_info codec;
	cookie = 0;
	for (int place = 0; get_next_encoder(&cookie, &format, &raw, &encoded, &codec) == B_OK;
		place++) {
		if (strcmp(codec.short_name, argv[2]) == 0) {
			printf("%d %d\n", formatPlace, place);
			return 0;
		}
	}
	fprintf(stderr, "%s: \"%s\" offers no encoder \"%s\"\n", argv[0], argv[1], argv[2]);
	return 1;
}
