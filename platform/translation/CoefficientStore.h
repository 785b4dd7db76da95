// CoefficientStore: where libjpeg keeps a picture's DCT coefficients while it reads them, in
// memory of their own that goes back to the system with the picture, and for a large picture in
// half the memory of libjpeg's own arrays.
//
// libjpeg reads a JPEG's coefficients into "virtual block arrays" that it asks its memory manager
// for; a progressive picture needs all of them until its last scan. Its own arrays hold 64
// 16-bit coefficients a block (a 5640 x 3172 photo with colour at half width: 72 MB), from the
// heap, which keeps what a picture freed. Here the blocks are either kept so, in a mapping of
// their own (wide), or compact: a block is its DC coefficient in 16 bits and its 63 AC
// coefficients in 8 bits each (in photos nearly all of them are small, and the few that are not
// are kept aside, by row); libjpeg then sees a window of whole 16-bit blocks over the rows it
// works on, written back when it moves on, which costs a few percent of the reading.
#ifndef _BE_COEFFICIENT_STORE_H
#define _BE_COEFFICIENT_STORE_H

#include <SupportDefs.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace BPrivate {

// The coefficients of one component.
class CompactBlocks {
public:
	CompactBlocks(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess, bool compact);
	// A window of its own over owner's blocks, for a second libjpeg that decodes only AC
	// coefficients into them (JpegScans.h) while the owner's decodes only DC ones.
	CompactBlocks(CompactBlocks& owner, JDIMENSION maxAccess);
	~CompactBlocks();

	CompactBlocks(const CompactBlocks&) = delete;
	CompactBlocks& operator=(const CompactBlocks&) = delete;

	JDIMENSION BlocksPerRow() const { return fBlocksPerRow; }
	JDIMENSION Rows() const { return fRows; }

	// The 64 coefficients (natural order) of one block; row and column inside the array. Safe
	// from several threads at once once libjpeg is done.
	void Load(JDIMENSION row, JDIMENSION column, int16* block) const;

private:
	friend class CoefficientStore;

	// An AC coefficient that does not fit in 8 bits (its byte says -128).
	struct Aside {
		uint32 column;
		uint8 index;
		int16 value;
	};

	bool Realize();
	std::vector<Aside>& AsideOf(JDIMENSION row);
	const std::vector<Aside>& AsideOf(JDIMENSION row) const;
	void Expand(JDIMENSION row, JBLOCK* out, bool onlyDc) const;
	void Compact(JDIMENSION row, const JBLOCK* in);
	void WriteBack();
	JBLOCKROW WindowRow(JDIMENSION k);

	JDIMENSION fBlocksPerRow;
	JDIMENSION fRows;
	JDIMENSION fMaxAccess;
	bool fCompact;
	// A window over another's blocks: their memory and their coefficients kept aside are the
	// owner's, and only AC coefficients are written back.
	CompactBlocks* fOwner = nullptr;
	// Wide: the blocks as libjpeg has them, 64 coefficients each, in a mapping of fWideBytes.
	JCOEF* fWide = nullptr;
	size_t fWideBytes = 0;
	// Compact: 64 bytes a block: byte 0 says whether any of its coefficients is kept aside, bytes 1 to 63
	// hold the AC coefficients (natural order).
	int8* fAc = nullptr;
	int16* fDc = nullptr;
	std::vector<std::vector<Aside>> fAside;
	// Whether libjpeg has written a row yet (one it has not is all zeros).
	std::vector<uint8> fRowWritten;
	// What libjpeg works on: whole blocks (64 coefficients each) of rows [fWindowStart,
	// + fWindowRows).
	std::vector<JCOEF> fWindow;
	std::vector<JBLOCKROW> fWindowPointers;
	JDIMENSION fWindowStart = 0;
	JDIMENSION fWindowRows = 0;
	bool fWindowWritten = false;
	// The window holds only the rows' DC coefficients.
	bool fWindowOnlyDc = false;
};

class CoefficientStore {
public:
	CoefficientStore() = default;
	CoefficientStore(const CoefficientStore&) = delete;
	CoefficientStore& operator=(const CoefficientStore&) = delete;

	// Takes the place of libjpeg's block arrays for info, between jpeg_create_decompress and
	// the reading (info's client data then points here), keeping the blocks compact or wide.
	// Failures inside are reported through info's error manager. realized, when given, is
	// called once the arrays exist, before any coefficient is read into them.
	void Install(jpeg_decompress_struct& info, bool compact, void (*realized)(void*) = nullptr,
		void* cookie = nullptr);

	// The same for a libjpeg that reads one colour component's AC scans (JpegScans.h): its one
	// array is a window over main's array of component index.
	void Share(jpeg_decompress_struct& info, CoefficientStore& main, int component);

	// Once jpeg_read_coefficients has returned: writes back the windows libjpeg had last.
	void Finish();

	// The store behind one of the arrays jpeg_read_coefficients returned, or NULL.
	const CompactBlocks* Blocks(jvirt_barray_ptr array) const;

private:
	static jvirt_barray_ptr Request(j_common_ptr info, int pool, boolean preZero,
		JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess);
	static void Realize(j_common_ptr info);
	static JBLOCKARRAY Access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start,
		JDIMENSION count, boolean writable);

	std::vector<std::unique_ptr<CompactBlocks>> fArrays;
	void (*fRealizeOwn)(j_common_ptr) = nullptr;
	bool fCompact = true;
	void (*fRealized)(void*) = nullptr;
	void* fCookie = nullptr;
	CoefficientStore* fMain = nullptr;
	int fComponent = 0;
};

}  // namespace BPrivate

#endif
