/*
 * Encodes RGB bytes as a JPEG by driving libjpeg step by step: defaults first, then the colour
 * space, quality, sampling and scan script that change them, and last the scanlines from top to
 * bottom.
 */
#include "JpegWriter.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

namespace test_pictures {

void WriteJpeg(const std::string& path, const std::vector<uint8>& rgb, int width, int height,
	const JpegCoding& coding, int quality)
{
	std::FILE* file = std::fopen(path.c_str(), "wb");
	ASSERT_NE(file, nullptr) << path;
	jpeg_compress_struct info;
	jpeg_error_mgr errors;
	info.err = jpeg_std_error(&errors);
	jpeg_create_compress(&info);
	jpeg_stdio_dest(&info, file);
	info.image_width = JDIMENSION(width);
	info.image_height = JDIMENSION(height);
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	jpeg_set_defaults(&info);
	if (coding.grey)
		jpeg_set_colorspace(&info, JCS_GRAYSCALE);
	jpeg_set_quality(&info, quality, TRUE);
	// Factors count relative to the largest: 2 and 2 here against 1 and 1 for the others halve the
	// colour both ways (4:2:0).
	info.comp_info[0].h_samp_factor = coding.horizontal;
	info.comp_info[0].v_samp_factor = coding.vertical;
	for (int c = 1; c < info.num_components; c++)
		info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
	if (coding.progressive)
		jpeg_simple_progression(&info);
	jpeg_start_compress(&info, TRUE);
	const size_t row = size_t(width) * 3;
	// jpeg_write_scanlines itself moves next_scanline on, which picks the next row and ends the
	// loop.
	while (info.next_scanline < info.image_height) {
		JSAMPROW rows[1] = {const_cast<JSAMPLE*>(rgb.data() + row * info.next_scanline)};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	std::fclose(file);
}

}  // namespace test_pictures
