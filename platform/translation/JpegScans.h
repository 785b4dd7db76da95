// JpegScans: a progressive JPEG file taken apart by its scans, so that the colour components'
// scans can be decoded beside the rest, each by a libjpeg of its own.
//
// A progressive JPEG sends its picture in scans: a few of the DC coefficients of every component,
// then, one component at a time, bands and refinements of the AC coefficients. The AC scans of
// one component depend only on each other. So the file splits into streams that decode side by
// side: the main one (everything but the AC scans of the two colour components) and one for each
// colour component, made of the file's tables, a frame header of that component alone (the size
// it is sampled at, one block a unit) and its AC scans. Each stream is a list of pieces: bytes
// made here, or stretches of the file read where they are.
#ifndef JPEG_SCANS_H
#define JPEG_SCANS_H

#include <SupportDefs.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace BPrivate {

struct JpegPiece {
	// Bytes of the file from offset, or, when bytes is not empty, those.
	uint64 offset = 0;
	uint64 length = 0;
	std::vector<uint8> bytes;
};

using JpegStream = std::vector<JpegPiece>;

struct JpegSplit {
	JpegStream main;
	JpegStream colour[2];
};

// Splits the file of size bytes open as fd. False (split unchanged) unless it is a progressive,
// Huffman-coded JPEG of three components whose markers are all whole and known, that has AC scans
// of each colour component and ends with its end marker.
bool SplitColourScans(int fd, uint64 size, JpegSplit* split);

// Makes info read the stream from fd (pread: several may read one file at once). The stream and
// fd must outlive the reading. Past its end it reports the file's end as libjpeg's own file
// source does.
void ReadStream(jpeg_decompress_struct& info, int fd, const JpegStream& stream);

}  // namespace BPrivate

#endif
