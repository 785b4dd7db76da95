// Reads a movie back the way a player would, with a libavformat and libavcodec of its own
// (nothing of the media kit): what the container says, every packet, every decoded frame as
// B_RGB32 pixels converted with the colour matrix and range the decoder reports for it, as a
// player converts them.
#ifndef MOVIE_READER_H
#define MOVIE_READER_H

#include <cstdint>
#include <string>
#include <vector>

// What a stream says of its colours, as FFmpeg's enums (AVColorSpace, AVColorRange,
// AVColorPrimaries, AVColorTransferCharacteristic); "unspecified" where it says nothing.
struct ColorTags {
	int space = 2;
	int range = 0;
	int primaries = 2;
	int transfer = 2;
};

// The matrix for pictures whose stream names none: players guess, so a test tries both.
enum class UntaggedMatrix {
	kBt601,
	kBt709,
};

struct ReadMovie {
	bool opened = false;
	std::string error;
	std::string codec;
	int width = 0;        // of the decoded frames
	int height = 0;
	double rate = 0;      // frames a second, as the container gives it
	int packets = 0;
	int keyPackets = 0;
	int frames = 0;       // decoded
	int colorSpace = 0;   // AVColorSpace of the stream
	int colorRange = 0;   // AVColorRange of the stream
	// What the container's own header says (before any frame is decoded), and what the decoder
	// says of the first frame, which is what a player goes by.
	ColorTags container;
	ColorTags frame;
	// Each decoded frame, blue green red unused, width * 4 bytes a row.
	std::vector<std::vector<uint8_t>> pixels;

	// Mean red, green and blue of one decoded frame.
	void MeanColor(int frame, double* red, double* green, double* blue) const;
};

// demuxer: FFmpeg's name of the demuxer to use, or NULL to recognise the format by probing.
// untagged: the matrix for frames whose decoder names none.
ReadMovie read_movie(const std::string& path, const char* demuxer = nullptr,
	UntaggedMatrix untagged = UntaggedMatrix::kBt601);

#endif
