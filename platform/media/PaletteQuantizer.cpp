#include "PaletteQuantizer.h"

#include <libimagequant.h>
#include <omp.h>

#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace BPrivate::media {

namespace {

// libimagequant's speed 1 (slowest) to 10: on photos 8 comes within 1.5 dB of 3 in a fifth of
// its time (about 45 ms for a 480 x 360 frame on one core).
constexpr int kSpeed = 8;
// Dithering from 0 (none) to 1 (libimagequant's full error diffusion). Measured on 40 photos
// at 480 x 360: none bands skies visibly (40.4 dB, 4.53 MB); 0.3 still shows streaks in them
// (40.2 dB, 4.73 MB); 0.35 hides them (40.1 dB, 4.78 MB); full dithering makes grain and a
// bigger file for less fidelity (38.8 dB, 5.04 MB). FFmpeg's best recipe gave 4.92 MB.
constexpr float kDithering = 0.35f;

struct AttrFree {
	void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct ImageFree {
	void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct ResultFree {
	void operator()(liq_result* result) const { liq_result_destroy(result); }
};

status_t StatusFor(liq_error error)
{
	return error == LIQ_OUT_OF_MEMORY ? B_NO_MEMORY : B_ERROR;
}

}  // namespace

void copy_to_rgba(const uint8* source, uint32 bytesPerRow, int32 width, int32 height,
	uint8* rgba)
{
	static_assert(std::endian::native == std::endian::little, "B_RGB32 read as 0xXXRRGGBB");
	for (int32 y = 0; y < height; y++) {
		const uint8* in = source + size_t(y) * bytesPerRow;
		uint8* out = rgba + size_t(y) * size_t(width) * 4;
		for (int32 x = 0; x < width; x++) {
			uint32 pixel;
			memcpy(&pixel, in + size_t(x) * 4, 4);
			// Blue and red trade places; the unused byte becomes full opacity.
			pixel = 0xff000000u | (pixel & 0xff) << 16 | (pixel & 0xff00) | (pixel >> 16 & 0xff);
			memcpy(out + size_t(x) * 4, &pixel, 4);
		}
	}
}

status_t quantize_to_palette(const uint8* rgba, int32 width, int32 height, AVFrame* frame)
{
	std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
	if (!attr)
		return B_NO_MEMORY;
	liq_error error = liq_set_speed(attr.get(), kSpeed);
	if (error != LIQ_OK)
		return StatusFor(error);
	std::unique_ptr<liq_image, ImageFree> image(liq_image_create_rgba(attr.get(), rgba, width,
		height, 0));
	if (!image)
		return B_NO_MEMORY;
	liq_result* made = nullptr;
	error = liq_image_quantize(image.get(), attr.get(), &made);
	std::unique_ptr<liq_result, ResultFree> result(made);
	if (error != LIQ_OK || !result)
		return StatusFor(error);
	error = liq_set_dithering_level(result.get(), kDithering);
	if (error != LIQ_OK)
		return StatusFor(error);

	std::vector<unsigned char*> rows;
	try {
		rows.resize(size_t(height));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (int32 y = 0; y < height; y++)
		rows[size_t(y)] = frame->data[0] + size_t(y) * size_t(frame->linesize[0]);
	error = liq_write_remapped_image_rows(result.get(), image.get(), rows.data());
	if (error != LIQ_OK)
		return StatusFor(error);

	// The encoder treats a palette entry under half opacity as transparent: every entry is
	// opaque, those the picture does not use too.
	const liq_palette* palette = liq_get_palette(result.get());
	uint32 entries[256];
	for (uint32& entry : entries)
		entry = 0xff000000u;
	for (unsigned int i = 0; i < palette->count && i < 256; i++) {
		const liq_color& c = palette->entries[i];
		entries[i] = 0xff000000u | uint32(c.r) << 16 | uint32(c.g) << 8 | uint32(c.b);
	}
	memcpy(frame->data[1], entries, sizeof(entries));
	return B_OK;
}

void quantize_on_calling_thread_only()
{
	omp_set_num_threads(1);
}

}  // namespace BPrivate::media
