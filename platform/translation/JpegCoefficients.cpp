#include <JpegCoefficients.h>

#include <CoefficientStore.h>
#include <Errors.h>

#include <cerrno>
#include <csetjmp>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace BPrivate {

namespace {

// libjpeg's own allocations beside the coefficients (tables, buffers): its memory limit is the
// coefficients' size and this, so that nothing larger than announced is ever taken.
constexpr size_t kDecoderSlack = size_t(16) << 20;
// Bytes a row of the file is read in; libjpeg asks for a few kilobytes at a time.
constexpr size_t kFileBuffer = size_t(64) << 10;
// The coefficients block smoothing of a progressive picture looks at (libjpeg-turbo smooths
// with the first ten): when any of them is not fully refined, libjpeg's pixels are smoothed.
constexpr int kSmoothedCoefficients = 10;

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

}  // namespace

struct JpegCoefficients::Decoder {
	jpeg_decompress_struct info{};
	ErrorManager errors{};
	CoefficientStore store;
	bool created = false;

	~Decoder()
	{
		if (created)
			jpeg_destroy_decompress(&info);
	}
};

JpegCoefficients::JpegCoefficients() = default;

JpegCoefficients::~JpegCoefficients() = default;

status_t JpegCoefficients::Read(const char* path, size_t maxBytes, size_t compactAbove,
	std::unique_ptr<JpegCoefficients>* coefficients)
{
	if (path == nullptr || coefficients == nullptr)
		return B_BAD_VALUE;
	coefficients->reset();
	std::FILE* file = std::fopen(path, "rbe");
	if (file == nullptr)
		return status_for_errno(errno);
	std::setvbuf(file, nullptr, _IOFBF, kFileBuffer);
	status_t status = B_NO_MEMORY;
	std::unique_ptr<JpegCoefficients> read(new (std::nothrow) JpegCoefficients);
	if (read != nullptr) {
		try {
			status = read->ReadFrom(file, maxBytes, compactAbove);
		} catch (const std::bad_alloc&) {
			status = B_NO_MEMORY;
		}
	}
	std::fclose(file);
	if (status == B_OK)
		*coefficients = std::move(read);
	return status;
}

// libjpeg reports failures by a long jump back here: only plain values live in this function
// between the jump's target and libjpeg's calls, and everything kept is a member.
status_t JpegCoefficients::ReadFrom(std::FILE* file, size_t maxBytes, size_t compactAbove)
{
	fDecoder = std::make_unique<Decoder>();
	Decoder& decoder = *fDecoder;
	jpeg_decompress_struct& info = decoder.info;
	info.err = jpeg_std_error(&decoder.errors.pub);
	decoder.errors.pub.error_exit = Fail;
	decoder.errors.pub.emit_message = Message;
	decoder.errors.pub.output_message = Quiet;
	if (setjmp(decoder.errors.jump) != 0)
		return decoder.errors.pub.msg_code == JERR_OUT_OF_MEMORY ? B_NO_MEMORY : B_ILLEGAL_DATA;

	jpeg_create_decompress(&info);
	decoder.created = true;
	jpeg_stdio_src(&info, file);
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
	info.mem->max_memory_to_use = long(bytes + kDecoderSlack);
	decoder.store.Install(info, bytes > compactAbove);

	jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
	if (arrays == nullptr)
		return B_ILLEGAL_DATA;
	decoder.store.Finish();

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
		to.blocks = decoder.store.Blocks(arrays[c]);
		if (to.blocks == nullptr || to.blocks->BlocksPerRow() < from.width_in_blocks
			|| to.blocks->Rows() < from.height_in_blocks)
			return B_ILLEGAL_DATA;
	}
	fMakesPixels = CheckPixelSupport();
	return B_OK;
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
		if (info.coef_bits == nullptr)
			return false;
		for (int c = 0; c < info.num_components; c++) {
			for (int k = 0; k < kSmoothedCoefficients; k++) {
				if (info.coef_bits[c][k] != 0)
					return false;
			}
		}
	}
	return true;
}

}  // namespace BPrivate
