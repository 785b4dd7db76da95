#include <JpegCoefficients.h>

#include <CoefficientStore.h>
#include <Errors.h>
#include <WorkerPool.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// libjpeg's own allocations beside the coefficients (tables, buffers): its memory limit is the
// coefficients' size and this, so that nothing larger than announced is ever taken.
constexpr size_t kDecoderSlack = size_t(16) << 20;
// Bytes a row of the file is read in; libjpeg asks for a few kilobytes at a time.
constexpr size_t kFileBuffer = size_t(64) << 10;
// The same for a picture decoded as it is drawn, which stops only when it needs more of the
// file: the rows it decodes past the drawing's are held until the next band.
constexpr size_t kStreamBuffer = size_t(16) << 10;
// Such a picture is decoded so many rows of MCUs at a time, the rows no one reads again let go
// between.
constexpr int32 kUnitsAtATime = 8;
// The coefficients block smoothing of a progressive picture looks at (libjpeg-turbo smooths
// with the first ten): when any of them is not fully refined, libjpeg's pixels are smoothed.
constexpr int kSmoothedCoefficients = 10;
// Pictures whose coefficients take less than this are read in one go: their colour is quick.
constexpr uint64 kSplitAbove = uint64(8) << 20;
// The verdict of a split reading that failed in any way: the file is read again, plainly.
constexpr status_t kReadPlainly = B_BUSY;

struct ErrorManager {
	jpeg_error_mgr pub;  // first: libjpeg hands back a pointer to it
	std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info)
{
	std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Of the warnings (level -1), the end of the file before the end of the picture fails it: libjpeg
// would make up the rest. Trace messages (0 and up) are of no interest.
void Message(j_common_ptr info, int level)
{
	if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
		Fail(info);
}

void Quiet(j_common_ptr)
{
}

uint64 RoundUp(uint64 value, uint64 step)
{
	return (value + step - 1) / step * step;
}

// One libjpeg decompressor with its error manager and its coefficient store.
struct Reading {
	jpeg_decompress_struct info{};
	ErrorManager errors{};
	CoefficientStore store;
	bool created = false;

	Reading()
	{
		info.err = jpeg_std_error(&errors.pub);
		errors.pub.error_exit = Fail;
		errors.pub.emit_message = Message;
		errors.pub.output_message = Quiet;
	}

	~Reading()
	{
		if (created)
			jpeg_destroy_decompress(&info);
	}

	Reading(const Reading&) = delete;
	Reading& operator=(const Reading&) = delete;
};

// Whether every coefficient block smoothing looks at, from first to last, is fully refined in
// component c of info.
bool Refined(const jpeg_decompress_struct& info, int c, int first, int last)
{
	if (info.coef_bits == nullptr)
		return false;
	for (int k = first; k <= last; k++) {
		if (info.coef_bits[c][k] != 0)
			return false;
	}
	return true;
}

// A file read through a descriptor of its own, in pieces as libjpeg's own file source reads it,
// that stops libjpeg's decoding once `until` rows of MCUs are decoded: libjpeg then keeps its
// place (the bytes it has not taken stay where they are) and goes on from there when asked again.
struct StreamSource {
	jpeg_source_mgr pub{};  // first: libjpeg hands back a pointer to it
	int fd = -1;
	uint64 offset = 0;
	bool started = false;
	JDIMENSION until = ~JDIMENSION(0);
	std::vector<JOCTET> buffer;

	~StreamSource()
	{
		Close();
	}

	void Close()
	{
		if (fd >= 0)
			close(fd);
		fd = -1;
	}
};

StreamSource& SourceOf(j_decompress_ptr info)
{
	return *reinterpret_cast<StreamSource*>(info->src);
}

void StreamStart(j_decompress_ptr info)
{
	SourceOf(info).started = false;
}

boolean StreamFill(j_decompress_ptr info)
{
	StreamSource& source = SourceOf(info);
	if (info->input_iMCU_row >= source.until)
		return FALSE;
	ssize_t got;
	do {
		got = pread(source.fd, source.buffer.data(), source.buffer.size(), off_t(source.offset));
	} while (got < 0 && errno == EINTR);
	if (got <= 0) {
		// As libjpeg's file source: the end of the file where more was expected.
		if (!source.started)
			ERREXIT(info, JERR_INPUT_EMPTY);
		WARNMS(info, JWRN_JPEG_EOF);
		source.buffer[0] = JOCTET(0xFF);
		source.buffer[1] = JOCTET(JPEG_EOI);
		got = 2;
	} else {
		source.offset += uint64(got);
	}
	source.started = true;
	source.pub.next_input_byte = source.buffer.data();
	source.pub.bytes_in_buffer = size_t(got);
	return TRUE;
}

void StreamSkip(j_decompress_ptr info, long count)
{
	StreamSource& source = SourceOf(info);
	if (count <= 0)
		return;
	while (size_t(count) > source.pub.bytes_in_buffer) {
		count -= long(source.pub.bytes_in_buffer);
		// Skipping a marker's data is not decoding: it goes on whatever `until` says.
		const JDIMENSION until = source.until;
		source.until = ~JDIMENSION(0);
		StreamFill(info);
		source.until = until;
	}
	source.pub.next_input_byte += count;
	source.pub.bytes_in_buffer -= size_t(count);
}

void StreamEnd(j_decompress_ptr)
{
}

// How many of a block's lowest frequencies each way a component keeps for pixels made no finer
// than 1/finestScale of the picture's size (2, 4 or 8; any other: all of them): as many as the
// samples a block is made into across or down, the larger of the two (a picture turned a quarter
// makes one into the other).
int KeptFrequencies(int finestScale, int maxHorizontal, int maxVertical, int horizontal,
	int vertical)
{
	if (finestScale != 2 && finestScale != 4 && finestScale != 8)
		return DCTSIZE;
	const int across
		= DCTSIZE / finestScale * std::max(maxHorizontal / std::max(horizontal, 1), 1);
	const int down = DCTSIZE / finestScale * std::max(maxVertical / std::max(vertical, 1), 1);
	return std::min(std::max(across, down), DCTSIZE);
}

}  // namespace

struct JpegCoefficients::Decoder : Reading {
	StreamSource source;
};

// One colour component's AC scans, read on a worker into the main store (or, when no worker
// took them while the rest was read, by the reader after it).
struct JpegCoefficients::Colour {
	Reading reading;
	WorkerPool::Task task;
	status_t status = B_ERROR;
	bool refined = false;
};

JpegCoefficients::JpegCoefficients() = default;

JpegCoefficients::~JpegCoefficients()
{
	CancelColours();
}

size_t JpegCoefficients::ExpectedBytes(const JpegHeader& header, uint64 fileBytes,
	int32 finestScale, bool streams)
{
	if (header.width <= 0 || header.height <= 0 || header.components <= 0)
		return 0;
	int32 maxHorizontal = 1, maxVertical = 1;
	for (int32 c = 0; c < header.components; c++) {
		maxHorizontal = std::max(maxHorizontal, header.horizontal[c]);
		maxVertical = std::max(maxVertical, header.vertical[c]);
	}
	const uint64 unitWidth = uint64(DCTSIZE * maxHorizontal);
	const uint64 unitHeight = uint64(DCTSIZE * maxVertical);
	const uint64 unitsAcross = (uint64(header.width) + unitWidth - 1) / unitWidth;
	const uint64 unitsDown = (uint64(header.height) + unitHeight - 1) / unitHeight;
	// Blocks as libjpeg's arrays have them (whole units), and the AC coefficients kept of each
	// (as ReadFrom() chooses them), over all components.
	uint64 blocks = 0, blockRows = 0;
	double keptCoefficients = 0;
	for (int32 c = 0; c < header.components; c++) {
		const int32 h = std::max(header.horizontal[c], 1), v = std::max(header.vertical[c], 1);
		const uint64 componentBlocks = unitsAcross * uint64(h) * unitsDown * uint64(v);
		blocks += componentBlocks;
		blockRows += unitsDown * uint64(v);
		const int kept = KeptFrequencies(finestScale, maxHorizontal, maxVertical, h, v);
		keptCoefficients += double(componentBlocks) * double(kept * kept - 1) / 63.0;
	}
	const uint64 wide = blocks * sizeof(JBLOCK);
	if (wide <= kCompactAbove)
		return size_t(wide);
	// Compact. What the coefficients kept that are not zero take only the picture knows: in
	// photos, about as many bytes as the share of the file that codes them (within a third, from
	// a quarter of the coefficients to all of them).
	const double keptShare = blocks > 0 ? keptCoefficients / double(blocks) : 1;
	const uint64 values = uint64(double(fileBytes) * keptShare);
	const uint64 compact = CoefficientStore::CompactBytes(blocks, blockRows, values);
	if (!streams || header.progressive)
		return size_t(compact);
	// Decoded as it is drawn: only the rows of units between the band drawn and the decoding.
	const uint64 heldUnits = std::min<uint64>(unitsDown, 2 * kUnitsAtATime);
	return size_t(compact * heldUnits / std::max<uint64>(unitsDown, 1) + kStreamBuffer
		+ blocks * 2);
}

status_t JpegCoefficients::Read(const char* path, size_t maxBytes, size_t compactAbove,
	std::unique_ptr<JpegCoefficients>* coefficients, int32 finestScale, bool streams)
{
	if (path == nullptr || coefficients == nullptr)
		return B_BAD_VALUE;
	coefficients->reset();
	std::FILE* file = std::fopen(path, "rbe");
	if (file == nullptr)
		return status_for_errno(errno);
	std::setvbuf(file, nullptr, _IOFBF, kFileBuffer);
	status_t status = B_NO_MEMORY;
	std::unique_ptr<JpegCoefficients> read;
	for (bool split : {true, false}) {
		read.reset(new (std::nothrow) JpegCoefficients);
		if (read == nullptr || std::fseek(file, 0, SEEK_SET) != 0) {
			status = B_NO_MEMORY;
			break;
		}
		try {
			status = read->ReadFrom(file, maxBytes, compactAbove, split, finestScale, streams);
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
		if (status != kReadPlainly)
			break;
	}
	if (status == B_OK)
		read->JoinColours();
	std::fclose(file);
	if (status == kReadPlainly)
		status = B_ILLEGAL_DATA;
	if (status == B_OK)
		*coefficients = std::move(read);
	return status;
}

// libjpeg reports failures by a long jump back here: only plain values live in this function
// between the jump's target and libjpeg's calls, and everything kept is a member.
status_t JpegCoefficients::ReadFrom(std::FILE* file, size_t maxBytes, size_t compactAbove,
	bool split, int32 finestScale, bool streams)
{
	fDecoder = std::make_unique<Decoder>();
	Decoder& decoder = *fDecoder;
	jpeg_decompress_struct& info = decoder.info;
	fFile = fileno(file);
	if (split) {
		// Only a large progressive picture is worth it; anything else is read plainly at once.
		struct stat status;
		fSplit = std::make_unique<JpegSplit>();
		if (fstat(fileno(file), &status) != 0 || uint64(status.st_size) < kSplitAbove / 16
			|| !SplitColourScans(fileno(file), uint64(status.st_size), fSplit.get()))
			fSplit.reset();
		if (!fSplit)
			return kReadPlainly;
	}
	if (setjmp(decoder.errors.jump) != 0) {
		CancelColours();
		if (fSplit)
			return kReadPlainly;
		return decoder.errors.pub.msg_code == JERR_OUT_OF_MEMORY ? B_NO_MEMORY : B_ILLEGAL_DATA;
	}

	jpeg_create_decompress(&info);
	decoder.created = true;
	StreamSource& source = decoder.source;
	if (fSplit) {
		ReadStream(info, fileno(file), fSplit->main);
	} else if (streams) {
		// Read through a descriptor of its own, which outlives the file: the same bytes as
		// libjpeg's own source reads, until it is asked to stop.
		source.fd = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
		if (source.fd < 0)
			return status_for_errno(errno);
		source.buffer.resize(kStreamBuffer);
		source.pub.init_source = StreamStart;
		source.pub.fill_input_buffer = StreamFill;
		source.pub.skip_input_data = StreamSkip;
		source.pub.resync_to_restart = jpeg_resync_to_restart;
		source.pub.term_source = StreamEnd;
		info.src = &source.pub;
	} else {
		jpeg_stdio_src(&info, file);
	}
	jpeg_read_header(&info, TRUE);

	// The coefficients take a block of 64 of them for every 8 x 8 samples of every component,
	// rounded up to whole units of the component's sampling.
	uint64 bytes = 0;
	for (int c = 0; c < info.num_components; c++) {
		const jpeg_component_info& component = info.comp_info[c];
		bytes += RoundUp(component.width_in_blocks, uint64(component.h_samp_factor))
			* RoundUp(component.height_in_blocks, uint64(component.v_samp_factor))
			* sizeof(JBLOCK);
	}
	if (bytes > maxBytes)
		return B_UNSUPPORTED;
	if (fSplit && (bytes < kSplitAbove || info.num_components != 3))
		return kReadPlainly;
	info.mem->max_memory_to_use = long(bytes + kDecoderSlack);
	// Pixels made at finestScale or coarser need only each component's lowest frequencies.
	const bool compact = bytes > compactAbove;
	std::vector<uint64> keeps;
	fFinestScale = 1;
	if (compact && (finestScale == 2 || finestScale == 4 || finestScale == 8)) {
		fFinestScale = finestScale;
		for (int c = 0; c < info.num_components; c++) {
			const jpeg_component_info& component = info.comp_info[c];
			const int kept = KeptFrequencies(finestScale, info.max_h_samp_factor,
				info.max_v_samp_factor, component.h_samp_factor, component.v_samp_factor);
			uint64 keep = 0;
			for (int v = 0; v < kept; v++) {
				for (int u = 0; u < kept; u++)
					keep |= uint64(1) << (v * DCTSIZE + u);
			}
			keeps.push_back(keep);
		}
	}
	// The colour threads start once the main arrays exist.
	decoder.store.Install(info, compact, fSplit ? StartColours : nullptr, this,
		std::move(keeps));

	// One sequential scan: its rows of MCUs come in order, each whole before the next, so its
	// reading may stop after the first few and go on as they are needed.
	fStreams = streams && !fSplit && compact && !info.progressive_mode
		&& !jpeg_has_multiple_scans(&info);
	if (fStreams)
		source.until = 0;
	jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
	if (arrays == nullptr && !fStreams)
		return fSplit ? kReadPlainly : B_ILLEGAL_DATA;
	if (arrays != nullptr) {
		decoder.store.Finish();
		fDecoded = true;
		source.Close();
	}
	if (fSplit) {
		JoinColours();
		for (const std::unique_ptr<Colour>& colour : fColours) {
			if (colour == nullptr || colour->status != B_OK)
				return kReadPlainly;
		}
	}

	fWidth = int32(info.image_width);
	fHeight = int32(info.image_height);
	fMaxHorizontal = info.max_h_samp_factor;
	fMaxVertical = info.max_v_samp_factor;
	fComponents.resize(size_t(info.num_components));
	for (int c = 0; c < info.num_components; c++) {
		const jpeg_component_info& from = info.comp_info[c];
		Component& to = fComponents[size_t(c)];
		to.horizontal = from.h_samp_factor;
		to.vertical = from.v_samp_factor;
		to.widthInBlocks = int32(from.width_in_blocks);
		to.heightInBlocks = int32(from.height_in_blocks);
		if (from.quant_table != nullptr) {
			for (int k = 0; k < DCTSIZE2; k++)
				to.quant[k] = from.quant_table->quantval[k];
		}
		to.blocks = arrays != nullptr ? decoder.store.Blocks(arrays[c])
			: decoder.store.BlocksOf(c);
		if (to.blocks == nullptr || to.blocks->BlocksPerRow() < from.width_in_blocks
			|| to.blocks->Rows() < from.height_in_blocks)
			return B_ILLEGAL_DATA;
	}
	fMakesPixels = CheckPixelSupport();
	return B_OK;
}

int32 JpegCoefficients::Units() const
{
	return fDecoder ? int32(fDecoder->info.total_iMCU_rows) : 0;
}

int32 JpegCoefficients::DecodedUnits() const
{
	if (!fStreams || (fDecoded && fStreamStatus == B_OK))
		return Units();
	// Stopped by a fault: the rows before it are all there are.
	return std::min(int32(fDecoder->info.input_iMCU_row), Units());
}

// libjpeg reports failures by a long jump back here: only plain values live in this function
// between the jump's target and libjpeg's calls.
status_t JpegCoefficients::Decode(int32 units)
{
	if (!fStreams || fDecoded)
		return fStreamStatus;
	Decoder& decoder = *fDecoder;
	jpeg_decompress_struct& info = decoder.info;
	if (setjmp(decoder.errors.jump) != 0) {
		fStreamStatus = decoder.errors.pub.msg_code == JERR_OUT_OF_MEMORY
			? B_NO_MEMORY : B_ILLEGAL_DATA;
		EndStream();
		return fStreamStatus;
	}
	// A few rows of MCUs at a time, those before LetGo()'s going as they come.
	while (!fDecoded && (units >= Units() || int32(info.input_iMCU_row) < units)) {
		const int32 step = int32(info.input_iMCU_row) + kUnitsAtATime;
		const int32 until = std::min(step, units);
		decoder.source.until = until < Units() ? JDIMENSION(until) : ~JDIMENSION(0);
		if (jpeg_read_coefficients(&info) != nullptr) {
			decoder.store.Finish();
			EndStream();
		}
		LetGoBefore();
	}
	return B_OK;
}

void JpegCoefficients::EndStream()
{
	fDecoded = true;
	fDecoder->source.Close();
}

void JpegCoefficients::LetGo(int32 units)
{
	if (!fStreams)
		return;
	// Rows not decoded yet go once they are (Decode()).
	fLetGoUnits = std::max(fLetGoUnits, units);
	LetGoBefore();
}

void JpegCoefficients::LetGoBefore()
{
	const jpeg_decompress_struct& info = fDecoder->info;
	for (int c = 0; c < info.num_components; c++) {
		if (CompactBlocks* blocks = fDecoder->store.BlocksOf(c)) {
			blocks->LetGo(
				JDIMENSION(fLetGoUnits) * JDIMENSION(info.comp_info[c].v_samp_factor));
		}
	}
}

namespace {

// One colour component's reading, on its thread: the component's AC scans into a window over
// the main array of component index. Only plain values live here between the jump's target and
// libjpeg's calls.
void ReadColour(Reading* reading, int fd, const JpegStream* stream, CoefficientStore* main,
	int index, JDIMENSION widthInBlocks, JDIMENSION heightInBlocks, status_t* status,
	bool* refined)
{
	jpeg_decompress_struct& info = reading->info;
	*status = B_ILLEGAL_DATA;
	if (setjmp(reading->errors.jump) != 0)
		return;
	jpeg_create_decompress(&info);
	reading->created = true;
	ReadStream(info, fd, *stream);
	reading->store.Share(info, *main, index);
	jpeg_read_header(&info, TRUE);
	if (info.num_components != 1 || info.comp_info[0].width_in_blocks != widthInBlocks
		|| info.comp_info[0].height_in_blocks != heightInBlocks)
		return;
	info.mem->max_memory_to_use = long(kDecoderSlack);
	if (jpeg_read_coefficients(&info) == nullptr)
		return;
	reading->store.Finish();
	*refined = Refined(info, 0, 1, kSmoothedCoefficients - 1);
	*status = B_OK;
}

}  // namespace

// Called by the main store once its arrays exist, inside libjpeg's reading: hands the colours'
// readings to the worker pool. Memory that cannot be had leaves a colour unread, which fails the
// split reading.
void JpegCoefficients::StartColours(void* cookie)
{
	JpegCoefficients& self = *static_cast<JpegCoefficients*>(cookie);
	const jpeg_decompress_struct& info = self.fDecoder->info;
	for (int c = 1; c < 3; c++) {
		try {
			std::unique_ptr<Colour> colour = std::make_unique<Colour>();
			Colour* raw = colour.get();
			const JpegStream* stream = &self.fSplit->colour[c - 1];
			CoefficientStore* main = &self.fDecoder->store;
			const JDIMENSION width = info.comp_info[c].width_in_blocks;
			const JDIMENSION height = info.comp_info[c].height_in_blocks;
			const int file = self.fFile;
			self.fColours[c - 1] = std::move(colour);
			raw->task.Start([raw, file, stream, main, c, width, height] {
				ReadColour(&raw->reading, file, stream, main, c, width, height, &raw->status,
					&raw->refined);
			});
		} catch (const std::bad_alloc&) {
		}
	}
}

void JpegCoefficients::JoinColours()
{
	for (std::unique_ptr<Colour>& colour : fColours) {
		if (colour != nullptr)
			colour->task.Wait();
	}
}

void JpegCoefficients::CancelColours()
{
	for (std::unique_ptr<Colour>& colour : fColours) {
		if (colour != nullptr)
			colour->task.Cancel();
	}
}

bool JpegCoefficients::CheckPixelSupport() const
{
	const jpeg_decompress_struct& info = fDecoder->info;
	if (info.data_precision != 8 || fWidth <= 0 || fHeight <= 0)
		return false;
	const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE
		&& info.out_color_space == JCS_GRAYSCALE;
	const bool colour = info.num_components == 3 && info.jpeg_color_space == JCS_YCbCr
		&& info.out_color_space == JCS_RGB;
	if (!grey && !colour)
		return false;
	for (int c = 0; c < info.num_components; c++) {
		if (info.comp_info[c].quant_table == nullptr)
			return false;
	}
	if (colour) {
		const Component& luma = fComponents[0];
		if (luma.horizontal != fMaxHorizontal || luma.vertical != fMaxVertical)
			return false;
		const bool sampling = (fMaxHorizontal == 1 && fMaxVertical == 1)
			|| (fMaxHorizontal == 2 && fMaxVertical <= 2);
		if (!sampling)
			return false;
		for (size_t c = 1; c < 3; c++) {
			if (fComponents[c].horizontal != 1 || fComponents[c].vertical != 1)
				return false;
		}
		// Colour only one or two samples wide is stretched by libjpeg, not interpolated.
		if (fMaxHorizontal == 2 && (fWidth + 1) / 2 <= 2)
			return false;
	}
	if (info.progressive_mode) {
		for (int c = 0; c < info.num_components; c++) {
			// A colour component read on its own has its AC coefficients refined there.
			const bool apart = fSplit && c > 0;
			if (!Refined(info, c, 0, apart ? 0 : kSmoothedCoefficients - 1))
				return false;
			if (apart && !fColours[c - 1]->refined)
				return false;
		}
	}
	return true;
}

}  // namespace BPrivate
