#include <VipsPictureReader.h>

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <Errors.h>
#include <ExifOrientation.h>
#include <JpegCoefficients.h>
#include <JpegHeader.h>
#include <JpegPixels.h>
#include <MagickFormats.h>
#include <NetpbmHeader.h>
#include <PdfPageSize.h>
#include <PdfTrailer.h>
#include <PixelRows.h>
#include <PlainPng.h>
#include <ReadScale.h>
#include <VipsRuntime.h>

#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

struct ImageUnref {
	void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageUnref>;

// Loaders that libvips picks by a file's name alone and that read text tables of numbers, not
// pictures: a notes file called "data.csv" is not a picture.
constexpr std::string_view kTableLoaders[] = {"csvload", "matrixload"};

// Formats whose files cannot hold the size their header claims in fewer bytes than this: a
// smaller file is damaged or a decompression bomb, and its decoder would still decode it to the
// claimed end, slowly, making up what is missing.
// - A JPEG spends at least about a bit on every 8 x 8 block of pixels; more than 4096 pixels a
//   byte is eight times that floor. libjpeg fills the missing part with grey before libvips
//   reports it as truncated.
// - The netpbm formats (PBM, PGM, PPM, PFM) store every pixel uncompressed, at least a bit each
//   (raw PBM). libvips reads a short text one (P1 to P3) to its claimed size at some 400,000
//   pixels a second: a 225-byte file claiming 720 x 4065 took 7.5 s.
struct DataFloor {
	std::string_view loader;
	uint64 maxPixelsPerByte;
};
constexpr DataFloor kDataFloors[] = {{"jpegload", 4096}, {"ppmload", 8}};

bool TooLittleData(std::string_view loader, int width, int height, off_t fileSize)
{
	for (const DataFloor& floor : kDataFloors) {
		if (floor.loader == loader)
			return uint64(width) * uint64(height) > uint64(fileSize) * floor.maxPixelsPerByte;
	}
	return false;
}

// The most memory a JPEG's coefficients may take to be read whole before its pixels (a
// 42-megapixel photo with full colour, 85 with colour at half width and height), and the most
// per byte of the file: a file far smaller than that (a damaged one claiming a large size) is
// decoded row by row instead, where it fails before it takes the memory.
constexpr size_t kMaxJpegCoefficientBytes = size_t(256) << 20;
constexpr size_t kMaxJpegCoefficientBytesPerByte = 512;

status_t CheckPath(const char* path, off_t* size)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (std::strlen(path) >= PATH_MAX)
		return B_NAME_TOO_LONG;
	// libvips and the decoders under it take names as UTF-8.
	if (!g_utf8_validate(path, -1, nullptr))
		return B_BAD_VALUE;
	struct stat info;
	if (stat(path, &info) != 0)
		return status_for_errno(errno);
	if (S_ISDIR(info.st_mode))
		return B_IS_A_DIRECTORY;
	if (!S_ISREG(info.st_mode))
		return B_BAD_VALUE;
	if (info.st_size == 0)
		return B_NO_TRANSLATOR;
	*size = info.st_size;
	return B_OK;
}

bool IsTableLoader(std::string_view nickname)
{
	for (std::string_view table : kTableLoaders) {
		if (table == nickname)
			return true;
	}
	return false;
}

// The first bytes of a file, for the loaders that cannot be asked about it directly.
struct FileStart {
	uint8 bytes[4096];
	size_t length = 0;

	explicit FileStart(const char* path)
	{
		const int fd = open(path, O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return;
		const ssize_t got = read(fd, bytes, sizeof(bytes));
		close(fd);
		length = got > 0 ? size_t(got) : 0;
	}

	// The signatures libvips's own loaders know JPEG and PNG files by.
	bool IsJpeg() const { return length >= 2 && bytes[0] == 0xff && bytes[1] == 0xd8; }
	bool IsPng() const
	{
		static constexpr uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
		return length >= sizeof(kSignature)
			&& std::memcmp(bytes, kSignature, sizeof(kSignature)) == 0;
	}
};

// Whether a loader's own test of whether a file is its kind may be run on the file. Two of those
// tests read far more than a header of a file that is not theirs: Radiance's reads the whole of
// the first line, which in a file without a newline is the whole file (4 GB of zeros take a
// quarter of a minute), and ImageMagick's pings the whole file; ImageMagick also reads formats
// that are not pictures (see MagickFormats.h). FITS's (cfitsio's) unpacks a file that starts
// as a gzip or zip archive into memory to look at it, taking at once the size the archive
// claims (3 GB from a 963-byte file). They are asked only when the start of the file is
// theirs: Radiance's "#?" and a first line within the bytes read here, a raster signature,
// the first card of a FITS file.
bool MayTest(std::string_view nickname, const FileStart& start)
{
	if (nickname == "magickload")
		return IsMagickRaster(start.bytes, start.length);
	if (nickname == "fitsload") {
		constexpr std::string_view kFitsStart = "SIMPLE  =";
		return start.length >= kFitsStart.size()
			&& std::memcmp(start.bytes, kFitsStart.data(), kFitsStart.size()) == 0;
	}
	if (nickname == "radload") {
		return start.length > 2 && start.bytes[0] == '#' && start.bytes[1] == '?'
			&& std::memchr(start.bytes, '\n', start.length) != nullptr;
	}
	return true;
}

struct LoaderSearch {
	const char* path;
	const FileStart* start;
};

// As libvips chooses a loader for a file, loader by loader in its order: the file loaders only,
// each by its test of the file where it has one, else by the name's suffix.
void* MatchLoader(void* loaderClass, void* searchData, void*)
{
	auto* load = static_cast<VipsForeignLoadClass*>(loaderClass);
	const auto* search = static_cast<const LoaderSearch*>(searchData);
	const std::string_view nickname = VIPS_OBJECT_CLASS(load)->nickname;
	if (nickname.ends_with("_source") || nickname.ends_with("_buffer"))
		return nullptr;
	if (load->is_a != nullptr) {
		if (MayTest(nickname, *search->start) && load->is_a(search->path))
			return load;
		return nullptr;
	}
	const char** suffixes = VIPS_FOREIGN_CLASS(load)->suffs;
	if (suffixes != nullptr && vips_filename_suffix_match(search->path, suffixes))
		return load;
	return nullptr;
}

// The nickname of the loader for the file at path, whose first bytes are start, or NULL when no
// loader takes it.
const char* FindLoader(const char* path, const FileStart& start)
{
	LoaderSearch search{path, &start};
	auto* load = static_cast<VipsForeignLoadClass*>(
		vips_foreign_map("VipsForeignLoad", MatchLoader, &search, nullptr));
	return load != nullptr ? VIPS_OBJECT_CLASS(load)->nickname : nullptr;
}

// Whether a netpbm file's header claims a side of 0 (see NetpbmHeader.h).
bool NetpbmSideIsEmpty(const FileStart& start)
{
	return start.length > 0
		&& NetpbmHasEmptySide(start.bytes, std::min(start.length, kNetpbmHeaderLength));
}

// Whether a PDF's trailer sends its reader past the end of the file (see PdfTrailer.h).
bool PdfTrailerPointsPastEnd(const char* path, off_t fileSize)
{
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	std::unique_ptr<uint8[]> tail(new uint8[kPdfTailLength]);
	const off_t from = std::max<off_t>(0, fileSize - off_t(kPdfTailLength));
	const ssize_t length = pread(fd, tail.get(), kPdfTailLength, from);
	close(fd);
	return length > 0
		&& PdfCrossReferenceIsPastEnd(tail.get(), size_t(length), uint64(fileSize));
}

bool FitsBitmap(int width, int height)
{
	return width > 0 && height > 0 && width <= kMaxBitmapDimension
		&& height <= kMaxBitmapDimension
		&& size_t(width) * size_t(height) * 4 <= kMaxBitmapBytes;
}

// The most bytes one pixel of a decoded picture may take before its conversion to 8-bit sRGB:
// four bands of complex doubles, or sixteen floats, or sixty-four 8-bit samples, far more than
// any picture has (CMYK and alpha in floats take twenty). Every strip of the picture is made
// with all of its bands, although only the first four are kept, so a header claiming more (a
// VIPS file may claim up to ten million bands: 10 GB for a row of a thousand pixels) would
// take memory without bound on the first strip.
constexpr uint64 kMaxDecodedPixelBytes = 64;

bool FitsDecodedPixel(VipsImage* image)
{
	const int bands = vips_image_get_bands(image);
	const uint64 sampleBytes = uint64(vips_format_sizeof(vips_image_get_format(image)));
	return bands > 0 && sampleBytes > 0 && uint64(bands) * sampleBytes <= kMaxDecodedPixelBytes;
}

// A picture on its way to 8-bit sRGB: the last step so far, and whether there was any step
// after the decoder.
struct Pipeline {
	Image image;
	bool converted = false;

	// Replaces image by what op made of it; false (and image unchanged) when op failed.
	template<typename Op>
	bool Apply(Op op)
	{
		VipsImage* out = nullptr;
		if (op(image.get(), &out) != 0)
			return false;
		image.reset(out);
		converted = true;
		return true;
	}
};

// Turns any decoded picture into 8-bit sRGB with one to four bands: grey, grey and alpha, colour,
// colour and alpha. These steps only describe the work; the pixels are made while the bitmap is
// filled.
status_t ToEightBitSRGB(Pipeline& pipeline)
{
	Image& image = pipeline.image;
	const VipsInterpretation interpretation = vips_image_get_interpretation(image.get());
	const bool hasProfile = vips_image_get_typeof(image.get(), VIPS_META_ICC_NAME) != 0;
	if (hasProfile || interpretation == VIPS_INTERPRETATION_CMYK) {
		const char* fallback =
			interpretation == VIPS_INTERPRETATION_CMYK ? "cmyk" : "srgb";
		// A profile that lcms cannot use leaves the pixels as they are, read as sRGB: a
		// picture with a broken profile is still the picture.
		if (!pipeline.Apply([&](VipsImage* in, VipsImage** out) {
				return vips_icc_transform(in, out, "srgb", "embedded", TRUE, "input_profile",
					fallback, "intent", VIPS_INTENT_RELATIVE, "depth", 8, nullptr);
			}))
			VipsRuntime::ClearErrors();
	}

	if (vips_image_get_interpretation(image.get()) != VIPS_INTERPRETATION_sRGB
		|| vips_image_get_format(image.get()) != VIPS_FORMAT_UCHAR) {
		// Pictures whose bands libvips cannot name (plain multi-band data) are taken band by
		// band below.
		if (!pipeline.Apply([](VipsImage* in, VipsImage** out) {
				return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
			}))
			VipsRuntime::ClearErrors();
	}

	const VipsBandFormat format = vips_image_get_format(image.get());
	if (format == VIPS_FORMAT_USHORT) {
		if (!pipeline.Apply([](VipsImage* in, VipsImage** out) {
				return vips_rshift_const1(in, out, 8, nullptr);
			}))
			return B_ILLEGAL_DATA;
	}
	if (format != VIPS_FORMAT_UCHAR) {
		if (!pipeline.Apply([](VipsImage* in, VipsImage** out) {
				return vips_cast_uchar(in, out, nullptr);
			}))
			return B_ILLEGAL_DATA;
	}

	const int bands = vips_image_get_bands(image.get());
	if (bands > 4) {
		const int keep = vips_image_hasalpha(image.get()) ? 4 : 3;
		if (!pipeline.Apply([keep](VipsImage* in, VipsImage** out) {
				return vips_extract_band(in, out, 0, "n", keep, nullptr);
			}))
			return B_ILLEGAL_DATA;
	}
	return B_OK;
}

// A new B_RGB32 bitmap of the upright size of a stored width x height picture; NULL with
// *status set when it cannot be had.
std::unique_ptr<BBitmap> UprightBitmap(int32 orientation, int width, int height,
	status_t* status)
{
	const bool swap = SwapsAxes(orientation);
	std::unique_ptr<BBitmap> bitmap(new (std::nothrow) BBitmap(
		BRect(0, 0, (swap ? height : width) - 1, (swap ? width : height) - 1), B_RGB32));
	*status = bitmap == nullptr ? B_NO_MEMORY : bitmap->InitCheck();
	if (*status != B_OK)
		bitmap.reset();
	return bitmap;
}

// The bitmap being filled. It is made when the first strip of pixels has been decoded, so that
// a file whose header claims a large size but whose data is missing or broken fails before the
// memory is taken.
struct Filling {
	int32 orientation;
	int width;
	int height;
	int bands;
	std::unique_ptr<BBitmap> bitmap;
	status_t status = B_OK;

	bool MakeBitmap()
	{
		bitmap = UprightBitmap(orientation, width, height, &status);
		return status == B_OK;
	}
};

// Writes the decoded rows of area (full rows) into the bitmap; -1 when there is no bitmap.
int FillStrip(VipsRegion* region, VipsRect* area, void* data)
{
	Filling& fill = *static_cast<Filling*>(data);
	if (!fill.bitmap && !fill.MakeBitmap())
		return -1;
	uint32* const pixels = static_cast<uint32*>(fill.bitmap->Bits());
	const ptrdiff_t rowPixels = fill.bitmap->BytesPerRow() / 4;
	for (int y = area->top; y < area->top + area->height; y++) {
		const VipsPel* in = VIPS_REGION_ADDR(region, area->left, y);
		const RowPlacement place =
			PlaceStoredRow(fill.orientation, fill.width, fill.height, y, rowPixels);
		uint32* out = pixels + place.start + area->left * place.step;
		WriteRGB32Row(in, fill.bands, area->width, out, place.step);
	}
	return 0;
}

// libvips 8.14's thread pool may report a run as done although a worker failed to compute its
// strip (it reads the workers' error before they have all finished; later releases wait), and
// the strip then reaches the bitmap unfilled: a cut JPEG XL file read as a black picture about
// one time in twenty. So failures are noted here, by a last step that only passes on the
// regions of the step before it; the run has waited for every worker when it returns.
int PassOnRegion(VipsRegion* out, void* sequence, void*, void* failed, gboolean*)
{
	VipsRegion* in = static_cast<VipsRegion*>(sequence);
	if (vips_region_prepare(in, &out->valid) != 0) {
		static_cast<std::atomic<bool>*>(failed)->store(true);
		return -1;
	}
	return vips_region_region(out, in, &out->valid, out->valid.left, out->valid.top);
}

// in, watched; NULL when libvips cannot set that up.
Image WatchedForFailure(VipsImage* in, std::atomic<bool>* failed)
{
	Image out(vips_image_new());
	if (vips_image_pipelinev(out.get(), VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) != 0
		|| vips_image_generate(out.get(), vips_start_one, PassOnRegion, vips_stop_one, in,
			   failed)
			!= 0)
		return nullptr;
	return out;
}

struct RegionUnref {
	void operator()(VipsRegion* region) const { g_object_unref(region); }
};

// Rows of a picture that needs nothing but decoding: decoders work one row after the other, so
// they are pulled here, strip by strip, on the calling thread; a thread pool would only add
// hand-overs (a third of the time of a plain JPEG).
constexpr int kStripRows = 64;

status_t PullRows(VipsImage* image, Filling& fill)
{
	std::unique_ptr<VipsRegion, RegionUnref> region(vips_region_new(image));
	if (!region)
		return B_NO_MEMORY;
	for (int top = 0; top < fill.height; top += kStripRows) {
		VipsRect strip{0, top, fill.width, std::min(kStripRows, fill.height - top)};
		if (vips_region_prepare(region.get(), &strip) != 0)
			return B_ILLEGAL_DATA;
		if (FillStrip(region.get(), &strip, &fill) != 0)
			return fill.status;
	}
	return B_OK;
}

// A JPEG without a colour profile, of width x height pixels stored in orientation, is read as
// far as its coefficients, to its end (JpegCoefficients.h): one that is cut short or that libjpeg
// cannot decode fails here, whatever happens to it next. When libjpeg alone turns it into pixels
// (8-bit grey or YCbCr, no CMYK to convert) with a common sampling, they are made from the
// coefficients when needed, at the size they are drawn at if that is much smaller
// (JpegPixels.h); *bitmap is then set. Otherwise *bitmap stays NULL and the picture is decoded
// whole as every other one.
status_t ReadJpeg(const char* path, off_t fileSize, int32 width, int32 height,
	int32 orientation, BBitmap** bitmap)
{
	const size_t maxBytes = size_t(std::min<uint64>(kMaxJpegCoefficientBytes,
		uint64(fileSize) * kMaxJpegCoefficientBytesPerByte));
	// Read for pixels no finer than a fraction of its size: only what they need is kept.
	const bool turned = SwapsAxes(orientation);
	const int32 finestScale = ReadScale::For(turned ? height : width, turned ? width : height);
	// Upright as stored, it can be made a band of rows at a time as it is decoded.
	const bool streams = ReadScale::Streams() && orientation == 1;
	std::unique_ptr<JpegCoefficients> coefficients;
	const status_t status = JpegCoefficients::Read(path, maxBytes, JpegCoefficients::kCompactAbove,
		&coefficients, finestScale, streams);
	if (status == B_UNSUPPORTED)
		return B_OK;
	if (status != B_OK)
		return status;
	// The file read twice must be the same picture.
	if (coefficients->Width() != width || coefficients->Height() != height)
		return B_ILLEGAL_DATA;
	// A sampling libjpeg interpolates otherwise, or a progressive picture it smooths: decoded
	// whole (it has been read to its end once already, so it is sound).
	if (!coefficients->MakesPixels())
		return B_OK;

	status_t made;
	std::unique_ptr<BBitmap> picture =
		UprightBitmap(orientation, coefficients->Width(), coefficients->Height(), &made);
	if (!picture)
		return made;
	std::shared_ptr<JpegPixels> pixels =
		std::make_shared<JpegPixels>(std::move(coefficients), orientation);
	made = DeferredPixels::Defer(picture.get(), std::move(pixels));
	if (made != B_OK)
		return made;
	*bitmap = picture.release();
	return B_OK;
}

// Whether libvips's reading of a JPEG's header says it is 8-bit sRGB or grey without a colour
// profile: what ReadJpeg() may take.
bool IsPlainJpeg(VipsImage* header)
{
	const VipsInterpretation interpretation = vips_image_get_interpretation(header);
	return vips_image_get_typeof(header, VIPS_META_ICC_NAME) == 0
		&& vips_image_get_format(header) == VIPS_FORMAT_UCHAR
		&& ((interpretation == VIPS_INTERPRETATION_sRGB && vips_image_get_bands(header) == 3)
			|| (interpretation == VIPS_INTERPRETATION_B_W && vips_image_get_bands(header) == 1));
}

// The common kinds of JPEG and PNG, read without libvips, which is then not started at all for
// a render of photos (starting it takes 5 MB, most of it the libraries of its decoders paged
// in). Only what libvips would read the same way: a JPEG whose markers say it has no colour
// profile, with a size a bitmap can take (its EXIF orientation read as libvips reads it), and a
// PNG that PlainPng reads. B_OK with *bitmap set when it is read; B_OK with *bitmap NULL when
// libvips reads it instead (*triedJpeg then says whether ReadJpeg() has had it already); or why
// it cannot be read.
status_t ReadWithoutVips(const char* path, off_t fileSize, const FileStart& start,
	bool* triedJpeg, BBitmap** bitmap)
{
	*triedJpeg = false;
	if (start.IsPng()) {
		if (PlainPng::Read(path, fileSize, bitmap) != B_OK)
			*bitmap = nullptr;
		return B_OK;
	}
	if (!start.IsJpeg())
		return B_OK;
	JpegHeader header;
	if (header.Read(path) != B_OK || header.colourProfile
		|| !FitsBitmap(header.width, header.height)
		|| TooLittleData("jpegload", header.width, header.height, fileSize))
		return B_OK;
	*triedJpeg = true;
	return ReadJpeg(path, fileSize, header.width, header.height,
		ValidOrientation(header.orientation), bitmap);
}

int32 StoredOrientation(VipsImage* image)
{
	int orientation = 1;
	if (vips_image_get_typeof(image, VIPS_META_ORIENTATION) != 0
		&& vips_image_get_int(image, VIPS_META_ORIENTATION, &orientation) != 0) {
		VipsRuntime::ClearErrors();
		orientation = 1;
	}
	return ValidOrientation(orientation);
}

status_t ReadPicture(const char* path, BBitmap** bitmap)
{
	off_t fileSize = 0;
	status_t status = CheckPath(path, &fileSize);
	if (status != B_OK)
		return status;
	const FileStart start(path);
	bool triedJpeg = false;
	status = ReadWithoutVips(path, fileSize, start, &triedJpeg, bitmap);
	if (status != B_OK || *bitmap != nullptr)
		return status;
	if (!VipsRuntime::Start())
		return B_NO_TRANSLATOR;

	const char* loader = FindLoader(path, start);
	if (loader == nullptr || IsTableLoader(loader))
		return B_NO_TRANSLATOR;
	if (std::string_view(loader) == "ppmload" && NetpbmSideIsEmpty(start))
		return B_ILLEGAL_DATA;
	if (std::string_view(loader) == "pdfload"
		&& (PdfTrailerPointsPastEnd(path, fileSize) || PdfFirstPageIsEmpty(path)))
		return B_ILLEGAL_DATA;

	// The loader is called with the name as it is (no option parsing), and only the header is
	// read here. Sequential access lets the decoders stream, and failing on errors makes a
	// truncated or damaged picture a failure instead of a grey remainder.
	VipsImage* loaded = nullptr;
	if (vips_call(loader, path, &loaded, "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
			VIPS_FAIL_ON_ERROR, nullptr)
		!= 0)
		return B_ILLEGAL_DATA;
	Pipeline pipeline{Image(loaded)};
	const Image& image = pipeline.image;
	const int width = vips_image_get_width(image.get());
	const int height = vips_image_get_height(image.get());
	if (!FitsBitmap(width, height))
		return B_BAD_VALUE;
	if (!FitsDecodedPixel(image.get()))
		return B_ILLEGAL_DATA;
	if (TooLittleData(loader, width, height, fileSize))
		return B_ILLEGAL_DATA;
	const int32 orientation = StoredOrientation(image.get());
	if (std::string_view(loader) == "jpegload" && !triedJpeg && IsPlainJpeg(image.get())) {
		status = ReadJpeg(path, fileSize, width, height, orientation, bitmap);
		if (status != B_OK || *bitmap != nullptr)
			return status;
	}

	status = ToEightBitSRGB(pipeline);
	if (status != B_OK)
		return status;
	// Conversions keep the size; a picture whose bands cannot be read is refused.
	const int bands = vips_image_get_bands(image.get());
	if (vips_image_get_width(image.get()) != width
		|| vips_image_get_height(image.get()) != height || bands < 1 || bands > 4)
		return B_ILLEGAL_DATA;

	Filling fill{orientation, width, height, bands, nullptr};
	if (!pipeline.converted) {
		status = PullRows(image.get(), fill);
		if (status != B_OK)
			return status;
	} else {
		// Colour conversion is worth sharing out: libvips computes strips on its worker
		// threads and hands them, in order, to one writer.
		std::atomic<bool> failed = false;
		const Image watched = WatchedForFailure(image.get(), &failed);
		if (!watched)
			return B_NO_MEMORY;
		if (vips_sink_disc(watched.get(), FillStrip, &fill) != 0 || failed)
			return fill.status != B_OK ? fill.status : B_ILLEGAL_DATA;
	}
	if (!fill.bitmap)
		return B_ILLEGAL_DATA;
	*bitmap = fill.bitmap.release();
	return B_OK;
}

}  // namespace

status_t VipsPictureReader::Read(const char* path, BBitmap** bitmap)
{
	if (bitmap == nullptr)
		return B_BAD_VALUE;
	*bitmap = nullptr;
	status_t status;
	try {
		status = ReadPicture(path, bitmap);
	} catch (const std::bad_alloc&) {
		status = B_NO_MEMORY;
	}
	// The texts of a failure (and of conversions that fell back) are of no further use, and
	// libvips would keep collecting them.
	VipsRuntime::ClearErrors();
	return status;
}

}  // namespace BPrivate
