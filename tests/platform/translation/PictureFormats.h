// Every picture format the linked libvips reads (and the ImageMagick raster formats the kit lets
// through), each with a way to write a small picture in it at test time: the left half one
// colour, the right half another. The reading tests check the colours that come back; the fuzz
// targets start from these files.
#ifndef PICTURE_FORMATS_H
#define PICTURE_FORMATS_H

#include "TestPictures.h"

#include <functional>
#include <string>
#include <vector>

namespace test_pictures {

struct PictureFormat {
	const char* name;
	// Writes a width x height picture into folder (a name of its own per format) and gives its
	// path. Fails the calling test when the encoder cannot.
	std::function<std::string(const TempFolder& folder, int width, int height)> write;
	// The colours of the two halves once read back, and by how much a reader may miss them.
	Rgb left;
	Rgb right;
	int tolerance;
};

const std::vector<PictureFormat>& PictureFormats();

}  // namespace test_pictures

#endif
