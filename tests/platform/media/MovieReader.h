// Reads a movie back the way a player would, with a libavformat and libavcodec of its own
// (nothing of the media kit): what the container says, every packet, every decoded frame as
// B_RGB32 pixels converted with the colour matrix and range the stream is tagged with.
#ifndef MOVIE_READER_H
#define MOVIE_READER_H

#include <cstdint>
#include <string>
#include <vector>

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
	// Each decoded frame, blue green red unused, width * 4 bytes a row.
	std::vector<std::vector<uint8_t>> pixels;

	// Mean red, green and blue of one decoded frame.
	void MeanColor(int frame, double* red, double* green, double* blue) const;
};

// demuxer: FFmpeg's name of the demuxer to use, or NULL to recognise the format by probing.
ReadMovie read_movie(const std::string& path, const char* demuxer = nullptr);

#endif
