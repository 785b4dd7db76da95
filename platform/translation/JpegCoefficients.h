// JpegCoefficients: a JPEG file read by libjpeg-turbo as far as its DCT coefficients: all of its
// entropy-coded data decoded, nothing yet turned into pixels (which takes a picture-sized
// transform, and can be done later at the size the picture is needed; see JpegPixels.h). They
// are kept in a store of their own (CoefficientStore.h), those of a large picture in about half
// the memory of libjpeg's own arrays.
//
// A large progressive picture's colour components are decoded on the worker pool beside the
// rest of it, from streams of their own scans (JpegScans.h); should that fail in any way, the
// file is read again the plain way, whose verdict counts.
//
// The file is read to its end, so a picture that is cut short, or whose data libjpeg cannot
// decode (an error anywhere in it, also after the last scan), fails here, as it fails when it is
// decoded whole; only one read to be decoded as it is drawn (Read()'s streams) fails later, when
// its reader reads it to its end. Damage that libjpeg decodes past with a warning (corrupt data,
// a bad Huffman code, stray bytes before a marker: it carries on at the next marker) reads, as it
// does there.
#ifndef JPEG_COEFFICIENTS_H
#define JPEG_COEFFICIENTS_H

#include <CoefficientStore.h>
#include <JpegHeader.h>
#include <JpegScans.h>
#include <SupportDefs.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace BPrivate {

class JpegCoefficients {
public:
	struct Component {
		// Sampling factors, as the frame header gives them.
		int32 horizontal = 1;
		int32 vertical = 1;
		int32 widthInBlocks = 0;
		int32 heightInBlocks = 0;
		// Quantisation steps, natural order.
		uint16 quant[64] = {};
		// Its coefficients: at least heightInBlocks rows of widthInBlocks blocks.
		const CompactBlocks* blocks = nullptr;

		// The 64 coefficients (natural order) of a block inside the component.
		void Load(int32 row, int32 column, int16* block) const
		{
			blocks->Load(JDIMENSION(row), JDIMENSION(column), block);
		}

		// A whole row of the component's blocks (blocks->BlocksPerRow() of them, 64
		// coefficients each) into out.
		void LoadRow(int32 row, int16* out) const { blocks->LoadRow(JDIMENSION(row), out); }
	};

	// Above this (a photo of about a third of a megapixel with colour at half width), the
	// picture reader keeps a JPEG's coefficients compact: a quarter of the memory or less, for a
	// few percent more time to read them. Pictures are read side by side (PictureReadAhead.h),
	// so every photo's coefficients add to the peak, not only the largest one's.
	static constexpr size_t kCompactAbove = size_t(1) << 20;

	~JpegCoefficients();

	JpegCoefficients(const JpegCoefficients&) = delete;
	JpegCoefficients& operator=(const JpegCoefficients&) = delete;

	// Reads the JPEG file at path. B_OK: *coefficients holds them. B_ILLEGAL_DATA: not a
	// readable JPEG picture (damaged, truncated, not a JPEG). B_UNSUPPORTED: libjpeg's arrays for
	// the coefficients would take more than maxBytes (these take about half), so they are not
	// read. B_NO_MEMORY, or the file's status.
	// With libjpeg's arrays for them larger than compactAbove bytes they are kept compact, and
	// then, given a finestScale of 2, 4 or 8, only as many of each block's coefficients as
	// pixels at that fraction of the picture's size, or a smaller one, need (FinestScale()).
	// Given streams, a picture of one sequential scan kept compact is read only as far as its
	// first rows: the rest is decoded as its pixels are made (Decode()), and the rows made let
	// go (LetGo()). It is known to be readable only once Decode() has read it to its end; only a
	// reader that makes its pixels a band at a time, in order, and then reads it to its end asks
	// for this. Any other picture is read whole, as without it (Streams() false).
	static status_t Read(const char* path, size_t maxBytes, size_t compactAbove,
		std::unique_ptr<JpegCoefficients>* coefficients, int32 finestScale = 1,
		bool streams = false);

	// About the most memory Read() takes for the coefficients of the JPEG with this header and
	// file size, read with kCompactAbove and so (a guess from the header alone: what its AC
	// coefficients take depends on the picture), for a reader that must say how much it will
	// hold before it reads.
	static size_t ExpectedBytes(const JpegHeader& header, uint64 fileBytes, int32 finestScale = 1,
		bool streams = false);

	// Whether its coefficients are decoded as they are needed (Read()'s streams).
	bool Streams() const { return fStreams; }
	// Its rows of MCUs, and how many of them its store holds now (all once read to its end).
	int32 Units() const;
	int32 DecodedUnits() const;
	// Whether its file has been read to its end, and found sound: always for one read whole.
	bool ReadToEnd() const { return !fStreams || (fDecoded && fStreamStatus == B_OK); }
	// Decodes its coefficients until at least `units` rows of MCUs are in its store, or (for
	// Units() or more) to the end of its file, letting go of the rows LetGo() named as they
	// come: B_OK, or why it cannot be read, for good. Nothing for a picture read whole.
	status_t Decode(int32 units);
	// Lets go of the AC coefficients of its rows of MCUs before `units`, now and as they are
	// decoded; the first not let go.
	void LetGo(int32 units);
	int32 LetGoUnits() const { return fLetGoUnits; }

	// The stored (not yet upright) size of the picture.
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 MaxHorizontal() const { return fMaxHorizontal; }
	int32 MaxVertical() const { return fMaxVertical; }
	// One component (grey) or three (Y, Cb, Cr); others only when !MakesPixels().
	const std::vector<Component>& Components() const { return fComponents; }

	// Whether JpegPixels makes this picture's pixels as libjpeg would: 8-bit grey, or 8-bit
	// YCbCr with the colour sampled at full, half width, or half width and height (4:4:4,
	// 4:2:2, 4:2:0), and for a progressive file every coefficient that block smoothing looks at
	// fully refined. Other pictures are decoded whole by libjpeg.
	bool MakesPixels() const { return fMakesPixels; }

	// The finest fraction of its size (1, 2, 4 or 8) the picture's pixels can be made at from
	// the coefficients kept.
	int32 FinestScale() const { return fFinestScale; }

private:
	struct Decoder;
	struct Colour;

	JpegCoefficients();
	status_t ReadFrom(std::FILE* file, size_t maxBytes, size_t compactAbove, bool split,
		int32 finestScale, bool streams);
	void EndStream();
	void LetGoBefore();
	bool CheckPixelSupport() const;
	static void StartColours(void* coefficients);
	// Waits for the colours' readings (reading them here if no worker has begun them), or
	// drops those not begun and waits for the others.
	void JoinColours();
	void CancelColours();

	std::unique_ptr<Decoder> fDecoder;
	// A large progressive picture's colour scans, decoded beside the rest (JpegScans.h).
	std::unique_ptr<JpegSplit> fSplit;
	std::unique_ptr<Colour> fColours[2];
	int fFile = -1;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fMaxHorizontal = 1;
	int32 fMaxVertical = 1;
	std::vector<Component> fComponents;
	bool fMakesPixels = false;
	int32 fFinestScale = 1;
	bool fStreams = false;
	bool fDecoded = false;
	status_t fStreamStatus = B_OK;
	int32 fLetGoUnits = 0;
};

}  // namespace BPrivate

#endif
