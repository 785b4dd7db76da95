// JPEG files written with libjpeg itself, coded as a test asks (sampling, progression, grey), for
// the tests that compare the kit's reading of JPEGs with libjpeg's.
#ifndef JPEG_WRITER_H
#define JPEG_WRITER_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace test_pictures {

struct JpegCoding {
	const char* name;
	int horizontal;  // the luma's sampling factors; colour is sampled once per luma unit
	int vertical;
	bool progressive;
	bool grey;
};

// Writes rgb (width x height pixels of three bytes) as a JPEG. Fails the calling test when the
// file cannot be made.
void WriteJpeg(const std::string& path, const std::vector<uint8>& rgb, int width, int height,
	const JpegCoding& coding, int quality = 90);

}  // namespace test_pictures

#endif
