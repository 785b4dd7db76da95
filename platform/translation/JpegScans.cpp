/*
 * Walks a JPEG file's markers once, noting where each segment begins and ends, then shares the
 * segments out among three streams that libjpeg can decode separately. SplitColourScans drives
 * this: Reader supplies the bytes, SkipScanData finds where a scan's data stops, and ParseFrame
 * and ColourFrame read the frame header and derive the one-component headers. The streams hold
 * offsets into the file rather than copies, apart from the few bytes made here. ReadStream later
 * installs a libjpeg source whose callbacks fetch those pieces in order, so the file must still be
 * open and unchanged when decoding runs.
 */
#include <JpegScans.h>

#include <algorithm>
#include <cstring>
#include <new>

#include <jerror.h>
#include <unistd.h>

namespace BPrivate {

namespace {

constexpr uint8 kMarker = 0xff;
constexpr uint8 kStartOfImage = 0xd8;
constexpr uint8 kEndOfImage = 0xd9;
constexpr uint8 kStartOfScan = 0xda;
constexpr uint8 kProgressiveFrame = 0xc2;
constexpr size_t kBufferBytes = size_t(64) << 10;

// The file read forwards in large pieces.
class Reader {
public:
	Reader(int fd, uint64 size) : fFd(fd), fSize(size), fBuffer(kBufferBytes) {}

	uint64 Position() const { return fPosition; }
	// Moves the position only. The buffer stays, so stepping back a few bytes costs no new read
	// unless they lie before fStart.
	void Seek(uint64 position) { fPosition = position; }

	// The next byte, or -1 at the end of the file (or when it cannot be read).
	int Next()
	{
		if (fPosition >= fSize)
			return -1;
		if (fPosition < fStart || fPosition >= fStart + fFilled) {
			const ssize_t got = pread(fFd, fBuffer.data(), fBuffer.size(), off_t(fPosition));
			if (got <= 0)
				return -1;
			fStart = fPosition;
			fFilled = uint64(got);
		}
		return fBuffer[size_t(fPosition++ - fStart)];
	}

	bool Read(uint8* out, size_t count)
	{
		for (size_t i = 0; i < count; i++) {
			const int byte = Next();
			if (byte < 0)
				return false;
			out[i] = uint8(byte);
		}
		return true;
	}

private:
	int fFd;
	uint64 fSize;
	// The buffer holds fFilled bytes of the file starting at fStart. With fFilled at 0 the first
	// Next() always reads.
	uint64 fPosition = 0;
	uint64 fStart = 0;
	uint64 fFilled = 0;
	std::vector<uint8> fBuffer;
};

// A stretch of the file from its 0xff byte on. For a scan, length also covers the entropy-coded
// data after the header, so one piece carries both.
struct Segment {
	uint64 offset;
	uint64 length;
	uint8 marker;
	// Of a scan: its components' ids and its first coefficient.
	std::vector<uint8> components;
	int spectralStart = 0;
};

struct Frame {
	int width = 0;
	int height = 0;
	uint8 id[3] = {};
	int horizontal[3] = {};
	int vertical[3] = {};
	uint8 table[3] = {};
};

// Reads entropy-coded data up to the marker that ends it; the reader is left on that marker.
bool SkipScanData(Reader& reader)
{
	for (;;) {
		int byte = reader.Next();
		if (byte < 0)
			return false;
		if (byte != kMarker)
			continue;
		// The place of the first 0xff is kept, so that fill bytes (a run of 0xff) go to the
		// following segment and the segments join without a gap.
		const uint64 marker = reader.Position() - 1;
		do {
			byte = reader.Next();
		} while (byte == kMarker);
		if (byte < 0)
			return false;
		// A stuffed zero, or a restart marker inside the scan.
		if (byte == 0 || (byte >= 0xd0 && byte <= 0xd7))
			continue;
		reader.Seek(marker);
		return true;
	}
}

JpegPiece FilePiece(uint64 offset, uint64 length)
{
	JpegPiece piece;
	piece.offset = offset;
	piece.length = length;
	return piece;
}

JpegPiece BytePiece(std::vector<uint8> bytes)
{
	JpegPiece piece;
	piece.length = bytes.size();
	piece.bytes = std::move(bytes);
	return piece;
}

bool ParseFrame(const std::vector<uint8>& content, Frame* frame)
{
	// One byte of precision, two each of height and width, one for the count, then three per
	// component: 15 bytes. The sampling factors must be 1 to 4, which also keeps ColourFrame from
	// dividing by zero.
	if (content.size() != 6 + 3 * 3 || content[0] != 8 || content[5] != 3)
		return false;
	frame->height = content[1] << 8 | content[2];
	frame->width = content[3] << 8 | content[4];
	for (int c = 0; c < 3; c++) {
		frame->id[c] = content[size_t(6 + 3 * c)];
		frame->horizontal[c] = content[size_t(7 + 3 * c)] >> 4;
		frame->vertical[c] = content[size_t(7 + 3 * c)] & 15;
		frame->table[c] = content[size_t(8 + 3 * c)];
		if (frame->horizontal[c] < 1 || frame->horizontal[c] > 4 || frame->vertical[c] < 1
			|| frame->vertical[c] > 4)
			return false;
	}
	return frame->width > 0 && frame->height > 0;
}

// A frame of one component c of frame, at the size it is sampled at.
std::vector<uint8> ColourFrame(const Frame& frame, int c)
{
	const int maxHorizontal = std::max({frame.horizontal[0], frame.horizontal[1], frame.horizontal[2]});
	const int maxVertical = std::max({frame.vertical[0], frame.vertical[1], frame.vertical[2]});
	// Rounded up, as a partly covered sample still counts: a width of 101 sampled at 1 of 2 gives
	// (101 + 1) / 2 = 51.
	const int width = (frame.width * frame.horizontal[c] + maxHorizontal - 1) / maxHorizontal;
	const int height = (frame.height * frame.vertical[c] + maxVertical - 1) / maxVertical;
	// The length of 11 counts itself (2), precision (1), height and width (4), the count (1) and
	// one component (3). The id and quantization table number stay the file's, so its scans and
	// tables still match.
	return {kMarker, kProgressiveFrame, 0, 11, 8, uint8(height >> 8), uint8(height),
		uint8(width >> 8), uint8(width), 1, frame.id[c], 0x11, frame.table[c]};
}

}  // namespace

// Works in two passes: the first checks the whole file and collects segments, the second routes
// them. Results gather in a local JpegSplit, so any failure on the way leaves the caller's
// untouched.
bool SplitColourScans(int fd, uint64 size, JpegSplit* split)
{
	try {
		Reader reader(fd, size);
		if (reader.Next() != kMarker || reader.Next() != kStartOfImage)
			return false;
		std::vector<Segment> segments;
		Frame frame;
		bool haveFrame = false;
		uint64 end = 0;
		for (;;) {
			const uint64 start = reader.Position();
			if (reader.Next() != kMarker)
				return false;
			int marker;
			do {
				marker = reader.Next();
			} while (marker == kMarker);
			if (marker < 0)
				return false;
			if (marker == kEndOfImage) {
				end = start;
				break;
			}
			// Markers without a length, or one that changes the frame's height (DNL).
			if (marker == kStartOfImage || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01
				|| marker == 0xdc)
				return false;
			uint8 lengthBytes[2];
			if (!reader.Read(lengthBytes, 2))
				return false;
			const size_t length = size_t(lengthBytes[0] << 8 | lengthBytes[1]);
			if (length < 2)
				return false;
			Segment segment{start, 0, uint8(marker), {}, 0};
			if ((marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8
					&& marker != 0xcc)
				|| marker == kStartOfScan) {
				std::vector<uint8> content(length - 2);
				if (!reader.Read(content.data(), content.size()))
					return false;
				if (marker == kStartOfScan) {
					// A scan needs the frame before it. Its header must be exactly as long as its
					// component count says: 6 bytes for one component, 10 for three.
					if (!haveFrame || content.empty() || content[0] < 1 || content[0] > 3
						|| content.size() != size_t(1 + 2 * content[0] + 3))
						return false;
					for (int k = 0; k < content[0]; k++)
						segment.components.push_back(content[size_t(1 + 2 * k)]);
					segment.spectralStart = content[size_t(1 + 2 * content[0])];
					if (!SkipScanData(reader))
						return false;
				} else {
					// Only a progressive Huffman frame, once.
					if (marker != kProgressiveFrame || haveFrame || !ParseFrame(content, &frame))
						return false;
					haveFrame = true;
				}
			} else {
				// The length counts its own two bytes, already read. Seek does not check the end,
				// so the position is compared with the file's size here.
				reader.Seek(reader.Position() + length - 2);
				if (reader.Position() > size)
					return false;
			}
			segment.length = reader.Position() - start;
			segments.push_back(std::move(segment));
		}

		JpegSplit made;
		const std::vector<uint8> startOfImage = {kMarker, kStartOfImage};
		made.main.push_back(BytePiece(startOfImage));
		for (JpegStream& colour : made.colour)
			colour.push_back(BytePiece(startOfImage));
		int scans[2] = {0, 0};
		for (const Segment& segment : segments) {
			const JpegPiece piece = FilePiece(segment.offset, segment.length);
			if (segment.marker == kStartOfScan) {
				int colour = -1;
				// A scan of one component starting past coefficient 0 holds AC data alone. DC
				// scans, and the AC scans of the first component, stay in the main stream.
				if (segment.components.size() == 1 && segment.spectralStart > 0) {
					for (int c = 1; c < 3; c++) {
						if (segment.components[0] == frame.id[c])
							colour = c - 1;
					}
				}
				if (colour < 0) {
					made.main.push_back(piece);
				} else {
					made.colour[colour].push_back(piece);
					scans[colour]++;
				}
			} else if (segment.marker == kProgressiveFrame) {
				made.main.push_back(piece);
				for (int c = 1; c < 3; c++)
					made.colour[c - 1].push_back(BytePiece(ColourFrame(frame, c)));
			} else {
				// Tables may be redefined between scans, so every stream gets them in file order
				// and each scan meets the ones in force at its place.
				made.main.push_back(piece);
				for (JpegStream& colour : made.colour)
					colour.push_back(piece);
			}
		}
		// With two equal ids a scan could not be assigned to one component.
		if (scans[0] == 0 || scans[1] == 0 || frame.id[0] == frame.id[1]
			|| frame.id[0] == frame.id[2] || frame.id[1] == frame.id[2])
			return false;
		made.main.push_back(FilePiece(end, 2));
		for (JpegStream& colour : made.colour)
			colour.push_back(BytePiece({kMarker, kEndOfImage}));
		*split = std::move(made);
		return true;
	} catch (const std::bad_alloc&) {
		return false;
	}
}

namespace {

struct StreamSource {
	jpeg_source_mgr pub;  // first: libjpeg hands back a pointer to it
	int fd;
	const JpegStream* stream;
	size_t piece;
	uint64 done;
	JOCTET buffer[kBufferBytes];
};

void StartStream(j_decompress_ptr)
{
}

boolean FillStream(j_decompress_ptr info)
{
	StreamSource& source = *reinterpret_cast<StreamSource*>(info->src);
	// Finished and empty pieces are passed over. A piece of 150000 bytes takes three calls: 65536,
	// 65536 and 18928.
	while (source.piece < source.stream->size()) {
		const JpegPiece& piece = (*source.stream)[source.piece];
		const uint64 left = piece.length - source.done;
		if (left == 0) {
			source.piece++;
			source.done = 0;
			continue;
		}
		size_t count = size_t(std::min<uint64>(left, kBufferBytes));
		if (!piece.bytes.empty()) {
			std::memcpy(source.buffer, piece.bytes.data() + source.done, count);
		} else {
			// A file cut short since it was split gives fewer bytes: only those are data.
			const ssize_t got = pread(source.fd, source.buffer, count,
				off_t(piece.offset + source.done));
			if (got <= 0)
				break;
			count = size_t(got);
		}
		source.done += count;
		source.pub.next_input_byte = source.buffer;
		source.pub.bytes_in_buffer = count;
		return TRUE;
	}
	// As libjpeg's file source: the end, with a warning.
	WARNMS(info, JWRN_JPEG_EOF);
	source.buffer[0] = kMarker;
	source.buffer[1] = JPEG_EOI;
	source.pub.next_input_byte = source.buffer;
	source.pub.bytes_in_buffer = 2;
	// Also after a failed read in the middle of a piece, later calls go straight to the made end
	// marker instead of trying the file again.
	source.piece = source.stream->size();
	return TRUE;
}

void SkipStream(j_decompress_ptr info, long count)
{
	jpeg_source_mgr& source = *info->src;
	// A skip may run over several buffers: 100 bytes with 30 left refills and goes on with 70.
	// Past the end each refill still gives two bytes, so the loop finishes. A count of zero or
	// less does nothing.
	while (count > long(source.bytes_in_buffer)) {
		count -= long(source.bytes_in_buffer);
		FillStream(info);
	}
	if (count > 0) {
		source.next_input_byte += count;
		source.bytes_in_buffer -= size_t(count);
	}
}

void EndStream(j_decompress_ptr)
{
}

}  // namespace

// Call it after the decompressor is created, since the memory comes from its pool. That memory is
// not initialised, so each field but the buffer is set by hand.
void ReadStream(jpeg_decompress_struct& info, int fd, const JpegStream& stream)
{
	// In libjpeg's permanent pool, as its own sources are: freed with the decompressor.
	StreamSource* source = static_cast<StreamSource*>(info.mem->alloc_small(
		reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(StreamSource)));
	source->pub.init_source = StartStream;
	source->pub.fill_input_buffer = FillStream;
	source->pub.skip_input_data = SkipStream;
	source->pub.resync_to_restart = jpeg_resync_to_restart;
	source->pub.term_source = EndStream;
	// An empty buffer makes libjpeg call FillStream for its first byte.
	source->pub.bytes_in_buffer = 0;
	source->pub.next_input_byte = nullptr;
	source->fd = fd;
	source->stream = &stream;
	source->piece = 0;
	source->done = 0;
	info.src = &source->pub;
}

}  // namespace BPrivate
