#include <PlainPng.h>

#include <Bitmap.h>
#include <PixelRows.h>

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace BPrivate {

namespace {

constexpr uint8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Files larger than this are left to libvips, which streams them.
constexpr off_t kMostFileBytes = off_t(256) << 20;
// Deflate expands its data at most 1032 times: pixel data claiming more is damaged, and is left
// to libvips, which fails on it before it takes the memory.
constexpr uint64 kMostInflation = 1032;

uint32 BigEndian(const uint8* p)
{
	return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | uint32(p[3]);
}

bool IsLetter(uint8 c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct DecompressorFree {
	void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The whole file, or empty when it cannot be read whole.
std::vector<uint8> ReadWhole(const char* path, off_t size)
{
	std::vector<uint8> bytes;
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return bytes;
	bytes.resize(size_t(size));
	size_t done = 0;
	while (done < bytes.size()) {
		const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
		if (got <= 0)
			break;
		done += size_t(got);
	}
	close(fd);
	if (done != bytes.size())
		bytes.clear();
	return bytes;
}

struct Header {
	uint32 width = 0;
	uint32 height = 0;
	int bands = 0;
};

// One chunk of the file: its type, its data, and whether its checksum holds.
struct Chunk {
	std::string_view type;
	const uint8* data;
	uint32 length;
};

// Walks the chunks, checking each one's frame; false at anything libpng would not take as it is.
class Chunks {
public:
	Chunks(const std::vector<uint8>& file) : fFile(file), fAt(sizeof(kSignature)) {}

	// The next chunk, false at the end of the file or at a chunk that does not fit in it.
	bool Next(Chunk* chunk)
	{
		if (fFile.size() - fAt < 12)
			return false;
		const uint8* at = fFile.data() + fAt;
		const uint32 length = BigEndian(at);
		if (length > 0x7fffffffu || fFile.size() - fAt - 12 < length)
			return false;
		for (int i = 4; i < 8; i++) {
			if (!IsLetter(at[i]))
				return false;
		}
		chunk->type = std::string_view(reinterpret_cast<const char*>(at + 4), 4);
		chunk->data = at + 8;
		chunk->length = length;
		fAt += 12 + size_t(length);
		return true;
	}

	static bool ChecksumHolds(const Chunk& chunk)
	{
		const uint8* type = chunk.data - 4;
		const uint32 crc = libdeflate_crc32(0, type, size_t(chunk.length) + 4);
		return crc == BigEndian(chunk.data + chunk.length);
	}

private:
	const std::vector<uint8>& fFile;
	size_t fAt;
};

bool ReadHeader(const Chunk& chunk, Header* header)
{
	if (chunk.type != "IHDR" || chunk.length != 13 || !Chunks::ChecksumHolds(chunk))
		return false;
	const uint8* d = chunk.data;
	header->width = BigEndian(d);
	header->height = BigEndian(d + 4);
	const uint8 depth = d[8], colour = d[9], compression = d[10], filter = d[11],
		interlace = d[12];
	if (depth != 8 || compression != 0 || filter != 0 || interlace != 0)
		return false;
	switch (colour) {
		case 0:
			header->bands = 1;
			break;
		case 4:
			header->bands = 2;
			break;
		case 2:
			header->bands = 3;
			break;
		case 6:
			header->bands = 4;
			break;
		default:
			return false;
	}
	return header->width > 0 && header->height > 0 && header->width <= uint32(kMaxBitmapDimension)
		&& header->height <= uint32(kMaxBitmapDimension)
		&& uint64(header->width) * header->height * 4 <= kMaxBitmapBytes;
}

inline uint8 Paeth(uint8 a, uint8 b, uint8 c)
{
	const int p = int(a) + int(b) - int(c);
	const int pa = p > a ? p - a : a - p;
	const int pb = p > b ? p - b : b - p;
	const int pc = p > c ? p - c : c - p;
	if (pa <= pb && pa <= pc)
		return a;
	return pb <= pc ? b : c;
}

// Undoes a row's filter in place; prior is the row above, unfiltered (zeros for the first).
bool Unfilter(uint8 type, uint8* row, const uint8* prior, size_t length, size_t bpp)
{
	switch (type) {
		case 0:
			return true;
		case 1:
			for (size_t i = bpp; i < length; i++)
				row[i] = uint8(row[i] + row[i - bpp]);
			return true;
		case 2:
			for (size_t i = 0; i < length; i++)
				row[i] = uint8(row[i] + prior[i]);
			return true;
		case 3:
			for (size_t i = 0; i < bpp; i++)
				row[i] = uint8(row[i] + (prior[i] >> 1));
			for (size_t i = bpp; i < length; i++)
				row[i] = uint8(row[i] + ((unsigned(row[i - bpp]) + prior[i]) >> 1));
			return true;
		case 4:
			for (size_t i = 0; i < bpp; i++)
				row[i] = uint8(row[i] + prior[i]);
			for (size_t i = bpp; i < length; i++)
				row[i] = uint8(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
			return true;
		default:
			return false;
	}
}

status_t ReadPlain(const char* path, off_t fileSize, BBitmap** bitmap)
{
	if (fileSize < off_t(sizeof(kSignature)) + 12 * 3 || fileSize > kMostFileBytes)
		return B_UNSUPPORTED;
	const std::vector<uint8> file = ReadWhole(path, fileSize);
	if (file.empty() || std::memcmp(file.data(), kSignature, sizeof(kSignature)) != 0)
		return B_UNSUPPORTED;

	Chunks chunks(file);
	Chunk chunk;
	Header header;
	if (!chunks.Next(&chunk) || !ReadHeader(chunk, &header))
		return B_UNSUPPORTED;
	// Up to the pixel data: anything that changes how the pixels are read (a profile, an EXIF
	// orientation, a palette, transparency) or that libpng refuses (an unknown critical chunk,
	// a second header) sends the file to libvips. Other ancillary chunks are not read.
	for (;;) {
		if (!chunks.Next(&chunk))
			return B_UNSUPPORTED;
		if (chunk.type == "IDAT")
			break;
		if (chunk.type == "iCCP" || chunk.type == "eXIf" || chunk.type == "tRNS"
			|| chunk.type == "PLTE" || (chunk.type[0] & 0x20) == 0)
			return B_UNSUPPORTED;
	}
	// The pixel data: the IDAT chunks in a row, each with its checksum, as one stream.
	std::vector<uint8> stream;
	for (;;) {
		if (!Chunks::ChecksumHolds(chunk))
			return B_UNSUPPORTED;
		stream.insert(stream.end(), chunk.data, chunk.data + chunk.length);
		if (!chunks.Next(&chunk) || chunk.type != "IDAT")
			break;
	}

	const size_t width = header.width;
	const size_t height = header.height;
	const size_t bpp = size_t(header.bands);
	const size_t rowBytes = width * bpp;
	const size_t filtered = height * (rowBytes + 1);
	if (uint64(filtered) > uint64(stream.size()) * kMostInflation)
		return B_UNSUPPORTED;

	// Every row is written below: its memory need not be cleared first.
	std::unique_ptr<BBitmap> picture(new_bitmap_to_fill(
		BRect(0, 0, float(width) - 1, float(height) - 1), B_RGB32));
	if (!picture || picture->InitCheck() != B_OK)
		return B_UNSUPPORTED;
	uint8* const bits = static_cast<uint8*>(picture->Bits());
	const size_t bytesPerRow = size_t(picture->BytesPerRow());
	const size_t bitsLength = bytesPerRow * height;

	// The filtered rows go to the end of the bitmap's memory when they fit there: row y of the
	// bitmap, written after filtered row y has been taken out, then never reaches filtered row
	// y + 1 (four bytes a pixel against at most three, plus a filter byte). RGBA rows are longer
	// than the bitmap's and go to memory of their own.
	std::vector<uint8> own;
	uint8* inflated;
	if (filtered <= bitsLength && bpp < 4) {
		inflated = bits + (bitsLength - filtered);
	} else {
		own.resize(filtered);
		inflated = own.data();
	}
	std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
		libdeflate_alloc_decompressor());
	if (!decompressor)
		return B_UNSUPPORTED;
	// Exactly the rows of the picture, or libvips decides.
	if (libdeflate_zlib_decompress(decompressor.get(), stream.data(), stream.size(), inflated,
			filtered, nullptr)
		!= LIBDEFLATE_SUCCESS)
		return B_UNSUPPORTED;

	std::vector<uint8> rows(2 * rowBytes, 0);
	uint8* row = rows.data();
	uint8* prior = rows.data() + rowBytes;
	for (size_t y = 0; y < height; y++) {
		const uint8* in = inflated + y * (rowBytes + 1);
		std::memcpy(row, in + 1, rowBytes);
		if (!Unfilter(in[0], row, prior, rowBytes, bpp))
			return B_UNSUPPORTED;
		WriteRGB32Row(row, header.bands, int(width), reinterpret_cast<uint32*>(bits
			+ y * bytesPerRow), 1);
		std::swap(row, prior);
	}
	*bitmap = picture.release();
	return B_OK;
}

}  // namespace

status_t PlainPng::Read(const char* path, off_t fileSize, BBitmap** bitmap)
{
	try {
		return ReadPlain(path, fileSize, bitmap);
	} catch (const std::bad_alloc&) {
		return B_UNSUPPORTED;
	}
}

}  // namespace BPrivate
