// Scaling a large real photo into the frame: Frameloom's DrawBitmap beside libswscale's bicubic
// scaler on the same pixels (BGRA in, BGRA out), and cairo's own filters, with the time each
// takes and its quality (PSNR against two careful references computed in double precision:
// the exact area average, and libvips' Lanczos 3 reduction).
//
// scale_bench [photo.jpg [output folder]]
#include <Bitmap.h>
#include <Painter.h>

#include "Scaler.h"

#include <cairo.h>
#include <vips/vips.h>
extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The size of each result whose quality is measured. AreaAverage(), Lanczos(), Psnr() and
// SavePng() index by these two and take no size, so a buffer given to them must hold at least this
// many pixels.
constexpr int kWidth = 768;
constexpr int kHeight = 576;
constexpr int kRuns = 15;

// A view of BGRA pixels that belong to someone else, who must keep them alive. The stride is in
// bytes, and rows are found by it rather than by width * 4.
struct Image {
	int width = 0;
	int height = 0;
	int stride = 0;
	const uint8* bgra = nullptr;
};

// RGB reference, double precision, kWidth x kHeight.
using Reference = std::vector<double>;

// Averages in two passes per output row: the input rows it covers are first blended into one row
// of full width, then that row is averaged across. Nothing is rounded to whole colour values, so
// the result can serve as a reference.
Reference AreaAverage(const Image& in)
{
	const double sx = double(in.width) / kWidth;
	const double sy = double(in.height) / kHeight;
	Reference out(size_t(kWidth) * kHeight * 3);
	std::vector<double> row(size_t(in.width) * 3);
	for (int y = 0; y < kHeight; y++) {
		std::fill(row.begin(), row.end(), 0.0);
		const double y0 = y * sy, y1 = (y + 1) * sy;
		for (int j = int(std::floor(y0)); j < int(std::ceil(y1)) && j < in.height; j++) {
			// The weight is the share of the output row that input row j covers. With 1440 input
			// rows sy is 2.5, so output row 1 spans 2.5 to 5.0 and takes rows 2, 3 and 4 with
			// weights 0.2, 0.4 and 0.4, which add up to 1.
			const double w = (std::min(y1, j + 1.0) - std::max(y0, double(j))) / sy;
			const uint8* p = in.bgra + size_t(j) * size_t(in.stride);
			for (int x = 0; x < in.width; x++) {
				// The input has blue first and the reference has red first, so bytes 2, 1 and 0 go
				// to places 0, 1 and 2.
				row[size_t(x) * 3 + 0] += w * p[x * 4 + 2];
				row[size_t(x) * 3 + 1] += w * p[x * 4 + 1];
				row[size_t(x) * 3 + 2] += w * p[x * 4 + 0];
			}
		}
		for (int x = 0; x < kWidth; x++) {
			const double x0 = x * sx, x1 = (x + 1) * sx;
			double sum[3] = {0, 0, 0};
			for (int i = int(std::floor(x0)); i < int(std::ceil(x1)) && i < in.width; i++) {
				const double w = (std::min(x1, i + 1.0) - std::max(x0, double(i))) / sx;
				for (int c = 0; c < 3; c++)
					sum[c] += w * row[size_t(i) * 3 + size_t(c)];
			}
			for (int c = 0; c < 3; c++)
				out[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] = sum[c];
		}
	}
	return out;
}

// Fills out with the Lanczos 3 reduction of an RGB image, or returns false when libvips fails or
// gives too small a picture. The cast to double comes first so that the reduction neither rounds
// nor clips its results to bytes.
bool Lanczos(VipsImage* photo, Reference& out)
{
	VipsImage* asDouble = nullptr;
	VipsImage* reduced = nullptr;
	if (vips_cast(photo, &asDouble, VIPS_FORMAT_DOUBLE, nullptr) != 0)
		return false;
	const int ok = vips_reduce(asDouble, &reduced, double(photo->Xsize) / kWidth,
		double(photo->Ysize) / kHeight, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
	g_object_unref(asDouble);
	if (ok != 0)
		return false;
	size_t size = 0;
	// libvips works lazily: the cast and the reduction are computed here, when the pixels are
	// asked for. The block returned is the caller's to free with g_free().
	double* data = static_cast<double*>(vips_image_write_to_memory(reduced, &size));
	const int w = reduced->Xsize, h = reduced->Ysize, bands = reduced->Bands;
	g_object_unref(reduced);
	// The reduced size comes from libvips' own rounding. A larger picture is accepted and the copy
	// below takes its top left kWidth x kHeight pixels, stepping by the real w and bands; a
	// smaller one would be read past its end.
	if (data == nullptr || w < kWidth || h < kHeight || bands < 3) {
		std::fprintf(stderr, "lanczos reference: %d x %d x %d\n", w, h, bands);
		g_free(data);
		return false;
	}
	out.assign(size_t(kWidth) * kHeight * 3, 0);
	for (int y = 0; y < kHeight; y++)
		for (int x = 0; x < kWidth; x++)
			for (int c = 0; c < 3; c++)
				out[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)]
					= data[(size_t(y) * size_t(w) + size_t(x)) * size_t(bands) + size_t(c)];
	g_free(data);
	return true;
}

// PSNR of a BGRA result against an RGB reference, over the three colours.
double Psnr(const uint8* bgra, int stride, const Reference& reference)
{
	double sum = 0;
	for (int y = 0; y < kHeight; y++) {
		const uint8* p = bgra + size_t(y) * size_t(stride);
		for (int x = 0; x < kWidth; x++) {
			const double* r = &reference[(size_t(y) * kWidth + size_t(x)) * 3];
			const double d[3] = {p[x * 4 + 2] - r[0], p[x * 4 + 1] - r[1], p[x * 4] - r[2]};
			sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
		}
	}
	// The mean is taken over every colour value, three to a pixel. A mean squared error of 1 gives
	// about 48.13 dB, and a smaller error gives a higher figure.
	const double mse = sum / (double(kWidth) * kHeight * 3);
	return 10 * std::log10(255.0 * 255.0 / mse);
}

// The median of kRuns timings, in milliseconds.
double Time(const std::function<void()>& run, int runs = kRuns)
{
	run();  // warm up: page the memory in, start the threads' stacks
	std::vector<double> times;
	for (int i = 0; i < runs; i++) {
		const auto start = std::chrono::steady_clock::now();
		run();
		times.push_back(std::chrono::duration<double, std::milli>(
			std::chrono::steady_clock::now() - start).count());
	}
	// Sorting puts the median in the middle: of 15 runs the eighth is returned, of 3 the second,
	// so a single slow run does not move the figure much.
	std::sort(times.begin(), times.end());
	return times[times.size() / 2];
}

void SavePng(const uint8* bgra, int stride, const std::string& path)
{
	std::vector<uint8> rgb(size_t(kWidth) * kHeight * 3);
	for (int y = 0; y < kHeight; y++) {
		for (int x = 0; x < kWidth; x++) {
			const uint8* p = bgra + size_t(y) * size_t(stride) + size_t(x) * 4;
			uint8* o = &rgb[(size_t(y) * kWidth + size_t(x)) * 3];
			o[0] = p[2];
			o[1] = p[1];
			o[2] = p[0];
		}
	}
	// libvips does not copy this memory, so rgb has to outlive image; the pixels are read during
	// vips_pngsave(). A failure is only printed, and the benchmark goes on.
	VipsImage* image = vips_image_new_from_memory(rgb.data(), rgb.size(), kWidth, kHeight, 3,
		VIPS_FORMAT_UCHAR);
	if (image == nullptr || vips_pngsave(image, path.c_str(), nullptr) != 0)
		std::fprintf(stderr, "could not write %s\n", path.c_str());
	if (image != nullptr)
		g_object_unref(image);
}

// One swscale context with the frames it reads and writes. The constructor leaves context null
// when swscale refuses the setup, and the caller must check that before Scale(). The scaled pixels
// are in result after a Scale() and go away with the object.
struct Swscale {
	SwsContext* context = nullptr;
	bool threaded = false;

	Swscale(const Image& in, unsigned threads)
	{
		context = sws_alloc_context();
		av_opt_set_int(context, "srcw", in.width, 0);
		av_opt_set_int(context, "srch", in.height, 0);
		av_opt_set_int(context, "src_format", AV_PIX_FMT_BGRA, 0);
		av_opt_set_int(context, "dstw", kWidth, 0);
		av_opt_set_int(context, "dsth", kHeight, 0);
		av_opt_set_int(context, "dst_format", AV_PIX_FMT_BGRA, 0);
		av_opt_set_int(context, "sws_flags", SWS_BICUBIC, 0);
		// Setting an option the library does not have returns a negative value. It is remembered
		// rather than treated as an error, so that the printed line can say the thread count was
		// not taken.
		threaded = av_opt_set_int(context, "threads", threads, 0) >= 0;
		if (sws_init_context(context, nullptr, nullptr) < 0) {
			sws_freeContext(context);
			context = nullptr;
		}
	}
	~Swscale()
	{
		sws_freeContext(context);
		av_frame_free(&source);
		av_frame_free(&result);
	}

	// Through sws_scale_frame, the call that runs swscale's slice threads, into a frame of its
	// own memory (swscale allocates where a frame has none).
	void Scale(const Image& in)
	{
		// The frames are made on the first call, which under Time() is the untimed warm-up, so
		// making them is not in the figures. Later calls reuse them and do not look at in again:
		// one Swscale serves one Image.
		if (source == nullptr) {
			source = av_frame_alloc();
			source->format = AV_PIX_FMT_BGRA;
			source->width = in.width;
			source->height = in.height;
			// The frame only points at the picture's pixels and has no buffer reference for them,
			// so av_frame_free() leaves them alone.
			source->data[0] = const_cast<uint8*>(in.bgra);
			source->linesize[0] = in.stride;
			result = av_frame_alloc();
			result->format = AV_PIX_FMT_BGRA;
			result->width = kWidth;
			result->height = kHeight;
			av_frame_get_buffer(result, 64);
		}
		if (sws_scale_frame(context, result, source) < 0)
			std::fprintf(stderr, "sws_scale_frame failed\n");
	}

	AVFrame* source = nullptr;
	AVFrame* result = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
	if (VIPS_INIT(argv[0]) != 0)
		return 1;
	const char* path = argc > 1 ? argv[1]
		: "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
	const std::string folder = argc > 2 ? argv[2] : "/tmp/frameloom-scale-bench";
	g_mkdir_with_parents(folder.c_str(), 0755);

	// Sequential access allows one pass from top to bottom, which vips_image_write_to_memory()
	// makes below. After that only the photo's dimensions are used, and the Lanczos reference
	// starts from the bitmap's pixels.
	VipsImage* loaded = vips_image_new_from_file(path, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
	if (loaded == nullptr) {
		std::fprintf(stderr, "cannot read %s (run bench/setup.sh)\n", path);
		return 1;
	}
	VipsImage* photo = nullptr;
	// Brings grey or CMYK photos, among others, to sRGB, so that the first three bands are red,
	// green and blue.
	if (vips_colourspace(loaded, &photo, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
		g_object_unref(loaded);
		return 1;
	}
	g_object_unref(loaded);
	size_t size = 0;
	uint8* rgb = static_cast<uint8*>(vips_image_write_to_memory(photo, &size));
	const int width = photo->Xsize, height = photo->Ysize, bands = photo->Bands;

	// The picture as the translation kit gives it: a B_RGB32 bitmap.
	BBitmap picture(BRect(0, 0, width - 1, height - 1), B_RGB32);
	// The copy below reads three bands of each pixel, so a picture with fewer is turned away here.
	// A fourth band, such as alpha, is stepped over.
	if (!picture.IsValid() || rgb == nullptr || bands < 3)
		return 1;
	for (int y = 0; y < height; y++) {
		// The two sides step differently: the bitmap's rows lie BytesPerRow() apart, while libvips
		// packs its rows with no padding.
		uint8* o = static_cast<uint8*>(picture.Bits()) + size_t(y) * size_t(picture.BytesPerRow());
		const uint8* p = rgb + size_t(y) * size_t(width) * size_t(bands);
		for (int x = 0; x < width; x++) {
			o[x * 4 + 0] = p[x * bands + 2];
			o[x * 4 + 1] = p[x * bands + 1];
			o[x * 4 + 2] = p[x * bands + 0];
			o[x * 4 + 3] = 255;
		}
	}
	g_free(rgb);
	// Borrows the bitmap's pixels, so picture must stay alive and unchanged while the scalers are
	// measured against the references made from it.
	const Image in{width, height, picture.BytesPerRow(), static_cast<const uint8*>(picture.Bits())};
	std::printf("photo %s: %d x %d into %d x %d, %u hardware threads\n", path, width, height,
		kWidth, kHeight, std::thread::hardware_concurrency());

	const Reference area = AreaAverage(in);
	Reference lanczos;
	VipsImage* reopened = vips_image_new_from_memory(picture.Bits(), size_t(picture.BitsLength()),
		width, height, 4, VIPS_FORMAT_UCHAR);
	VipsImage* rgbView = nullptr;
	// Bands 2, 1, 0 of BGRA are red, green, blue.
	const bool haveLanczos = reopened != nullptr
		&& vips_recomb(reopened, &rgbView, vips_image_new_matrixv(4, 3,
			0.0, 0.0, 1.0, 0.0,
			0.0, 1.0, 0.0, 0.0,
			1.0, 0.0, 0.0, 0.0), nullptr) == 0
		&& Lanczos(rgbView, lanczos);
	if (rgbView != nullptr)
		g_object_unref(rgbView);
	if (reopened != nullptr)
		g_object_unref(reopened);
	g_object_unref(photo);

	BBitmap frame(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
	const uint8* frameBits = static_cast<const uint8*>(frame.Bits());
	const int frameStride = frame.BytesPerRow();
	// Formats the two PSNR columns for a finished picture. Without a Lanczos reference the second
	// column is a dash, and the benchmark still runs.
	auto quality = [&](const uint8* bits, int stride) {
		char text[64];
		if (haveLanczos)
			std::snprintf(text, sizeof text, "%6.2f dB %6.2f dB", Psnr(bits, stride, area),
				Psnr(bits, stride, lanczos));
		else
			std::snprintf(text, sizeof text, "%6.2f dB      -", Psnr(bits, stride, area));
		return std::string(text);
	};

	std::printf("\n%-34s %9s  %-10s %-10s\n", "", "time", "PSNR/area", "PSNR/lanczos3");

	// Frameloom: DrawBitmap into the frame, as the rendering loop does.
	Painter painter;
	painter.Attach(&frame);
	double ours[2] = {0, 0};
	// One thread, then as many as the machine has, up to eight: 4 hardware threads give 1 and 4,
	// while 16 give 1 and 8. The swscale loop uses the same counts, so equal indexes of ours and
	// theirs can be compared.
	const unsigned threadCounts[2] = {1, std::min(8u, std::thread::hardware_concurrency())};
	for (int i = 0; i < 2; i++) {
		set_scale_threads(threadCounts[i]);
		ours[i] = Time([&] { painter.DrawBitmap(&picture, picture.Bounds(), frame.Bounds()); });
		std::printf("%-34s %7.2f ms  %s\n",
			(std::string("Frameloom DrawBitmap, ") + std::to_string(threadCounts[i])
				+ (threadCounts[i] == 1 ? " thread" : " threads")).c_str(),
			ours[i], quality(frameBits, frameStride).c_str());
	}
	SavePng(frameBits, frameStride, folder + "/frameloom.png");

	// The render loop's common shrinks, with the threads the scaler picks itself (run under
	// taskset to see what two cores give): a 1080p picture into a 720p frame, and the frame into
	// the window's preview. Their pictures are the photo scaled by the same scaler.
	set_scale_threads(8);
	{
		BBitmap hd(BRect(0, 0, 1919, 1079), B_RGB32);
		Painter hdPainter;
		hdPainter.Attach(&hd);
		// Drawn once and outside Time(), so making the 1080p picture is not part of the shrink's
		// figure.
		hdPainter.DrawBitmap(&picture, picture.Bounds(), hd.Bounds());
		BBitmap frame720(BRect(0, 0, 1279, 719), B_RGB32);
		BBitmap preview(BRect(0, 0, 319, 239), B_RGB32);
		Painter framePainter, previewPainter;
		framePainter.Attach(&frame720);
		previewPainter.Attach(&preview);
		const double toFrame = Time([&] {
			framePainter.DrawBitmap(&hd, hd.Bounds(), frame720.Bounds()); }, 41);
		const double toPreview = Time([&] {
			// Here frame is the source: it still holds the photo as the loop above last scaled it,
			// so nothing may draw into it in between.
			previewPainter.DrawBitmap(&frame, frame.Bounds(), preview.Bounds()); }, 41);
		std::printf("%-34s %7.2f ms\n", "Frameloom 1920x1080 -> 1280x720", toFrame);
		std::printf("%-34s %7.2f ms\n", "Frameloom 768x576 -> 320x240", toPreview);
		// The same shrink as the window's preview draws it: the area filter, on one thread and
		// on the threads the scaler picks.
		previewPainter.SetScaleFilter(ScaleFilter::kArea);
		for (const unsigned threads : {1u, 8u}) {
			set_scale_threads(threads);
			const double toWindow = Time([&] {
				previewPainter.DrawBitmap(&frame, frame.Bounds(), preview.Bounds()); }, 41);
			std::printf("%-34s %7.2f ms\n", (std::string("  as the window draws it, ")
				+ std::to_string(threads) + (threads == 1 ? " thread" : " threads")).c_str(),
				toWindow);
		}
	}

	// libswscale, bicubic.
	double theirs[2] = {0, 0};
	// Each pass has its own Swscale, and bits points into that object's result frame, so the
	// quality and the PNG have to be taken before the pass ends.
	for (int i = 0; i < 2; i++) {
		Swscale sws(in, threadCounts[i]);
		if (sws.context == nullptr) {
			std::printf("swscale: cannot make the context\n");
			return 1;
		}
		theirs[i] = Time([&] { sws.Scale(in); });
		const uint8* bits = sws.result->data[0];
		const int stride = sws.result->linesize[0];
		std::printf("%-34s %7.2f ms  %s%s\n",
			(std::string("libswscale bicubic, ") + std::to_string(threadCounts[i])
				+ (threadCounts[i] == 1 ? " thread" : " threads")).c_str(),
			theirs[i], quality(bits, stride).c_str(),
			sws.threaded ? "" : "  (no threads option)");
		if (i == 0)
			SavePng(bits, stride, folder + "/swscale.png");
	}

	// cairo's own filters, for comparison.
	cairo_surface_t* source = cairo_image_surface_create_for_data(
		const_cast<uint8*>(in.bgra), CAIRO_FORMAT_RGB24, width, height, in.stride);
	// RGB24 has four bytes to a pixel with the top one unused, which on a little-endian machine is
	// the bitmap's own order of blue, green and red. Psnr() and SavePng() can therefore read it as
	// they read the others.
	cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
	const struct {
		cairo_filter_t filter;
		const char* name;
	} filters[] = {{CAIRO_FILTER_BILINEAR, "bilinear"}, {CAIRO_FILTER_GOOD, "good"},
		{CAIRO_FILTER_BEST, "best"}};
	for (const auto& f : filters) {
		auto draw = [&] {
			cairo_t* cr = cairo_create(target);
			// The scale is set before the source, so the source is placed in photo pixels and
			// shrinks with them: a photo 1536 wide is scaled by 0.5 across.
			cairo_scale(cr, double(kWidth) / width, double(kHeight) / height);
			cairo_set_source_surface(cr, source, 0, 0);
			cairo_pattern_set_filter(cairo_get_source(cr), f.filter);
			// The SOURCE operator replaces the target's pixels instead of blending over them, so
			// no run depends on what the one before left.
			cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
			cairo_paint(cr);
			cairo_destroy(cr);
			// cairo requires a flush before a surface's memory is read directly, as is done after
			// the timing. It is inside the timed work, so any drawing still pending is counted.
			cairo_surface_flush(target);
		};
		const double ms = Time(draw, 3);
		const uint8* bits = cairo_image_surface_get_data(target);
		const int stride = cairo_image_surface_get_stride(target);
		std::printf("%-34s %7.2f ms  %s\n", (std::string("cairo ") + cairo_version_string()
			+ " filter " + f.name).c_str(), ms, quality(bits, stride).c_str());
		SavePng(bits, stride, folder + "/cairo-" + f.name + ".png");
	}
	cairo_surface_destroy(target);
	cairo_surface_destroy(source);

	// Each ratio is Frameloom's time over swscale's, so below 1 Frameloom is faster: 6 ms against
	// 8 ms prints 0.75. The last one sets Frameloom's threaded time against swscale on one thread.
	std::printf("\nratio Frameloom / swscale: %.2f (1 thread each), %.2f (%u threads each), "
		"%.2f (Frameloom's %u threads against swscale's default of 1)\n",
		ours[0] / theirs[0], ours[1] / theirs[1], threadCounts[1], ours[1] / theirs[0],
		threadCounts[1]);
	std::printf("pictures in %s\n", folder.c_str());
	vips_shutdown();
	return 0;
}
