// CoefficientStore: where libjpeg keeps a picture's DCT coefficients while it reads them, in
// memory of their own that goes back to the system with the picture, and for a large picture in
// half the memory of libjpeg's own arrays.
//
// libjpeg reads a JPEG's coefficients into "virtual block arrays" that it asks its memory manager
// for; a progressive picture needs all of them until its last scan. Its own arrays hold 64 16-bit
// coefficients a block (a 5640 x 3172 photo with colour at half width: 72 MB), from the heap, which
// keeps what a picture freed. Here the blocks are either kept so, in a mapping of their own (wide),
// or compact: a block is its DC coefficient in 16 bits, and its AC coefficients as a mask of those
// that are not zero and those in 8 bits each, one after the other (in photos most are zero and
// nearly all of the others small; the few that do not fit are kept aside, by row): about half the
// memory of 8 bits a coefficient, a quarter of libjpeg's. A row of compact blocks is kept in small
// chunks of a mapping of the array's, so that a later scan can make it longer without anything
// moving. libjpeg then sees a window of whole 16-bit blocks over the rows it works on, written back
// when it moves on, which costs a few percent of the reading.
#ifndef COEFFICIENT_STORE_H
#define COEFFICIENT_STORE_H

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
	// The memory its coefficients take (nothing for a window over another's).
	size_t Bytes() const;

	// The 64 coefficients (natural order) of one block; row and column inside the array. Safe
	// from several threads at once once libjpeg is done.
	void Load(JDIMENSION row, JDIMENSION column, int16* block) const;
	// The same for a whole row: BlocksPerRow() blocks of 64 coefficients into blocks.
	void LoadRow(JDIMENSION row, int16* blocks) const;

	// Lets go of the AC coefficients of the compact rows before row `before`, which no one reads
	// again (a picture decoded a band at a time into its drawing): their memory takes the next
	// rows. A row let go reads as its DC coefficients alone. Nothing for wide blocks or a window.
	void LetGo(JDIMENSION before);

private:
	friend class CoefficientStore;

	// An AC coefficient that does not fit in 8 bits (its byte says -128).
	struct Aside {
		uint32 column;
		uint8 index;
		int16 value;
	};

	// A compact row's AC coefficients: bytes of them (none yet while 0) in chunks of fData,
	// whose numbers are at fChunkOf[row * fChunksPerRow].
	struct Slot {
		uint32 bytes = 0;
		uint32 chunks = 0;
	};
	class Reader;

	bool Realize();
	std::vector<Aside>& AsideOf(JDIMENSION row);
	const std::vector<Aside>& AsideOf(JDIMENSION row) const;
	CompactBlocks& Store() { return fOwner != nullptr ? *fOwner : *this; }
	const CompactBlocks& Store() const { return fOwner != nullptr ? *fOwner : *this; }
	void Put(JDIMENSION row, const uint8* encoded, size_t bytes);
	bool Realized() const { return fRealized; }
	void Expand(JDIMENSION row, JBLOCK* out, bool onlyDc) const;
	void Compact(JDIMENSION row, const JBLOCK* in);
	void WriteBack();
	JBLOCKROW WindowRow(JDIMENSION k);

	JDIMENSION fBlocksPerRow;
	JDIMENSION fRows;
	JDIMENSION fMaxAccess;
	bool fCompact;
	// The AC coefficients whose values are kept (CoefficientStore::Install()); the owner's.
	uint64 fKeep = ~uint64(0);
	bool fRealized = false;
	// A window over another's blocks: their memory and their coefficients kept aside are the
	// owner's, and only AC coefficients are written back.
	CompactBlocks* fOwner = nullptr;
	// Wide: the blocks as libjpeg has them, 64 coefficients each, in a mapping of fWideBytes.
	JCOEF* fWide = nullptr;
	size_t fWideBytes = 0;
	// Compact: each block of a row as 8 bytes of mask (bit k: AC coefficient k, natural order, is
	// not zero; bit 0: one of them is kept aside) and a byte for each coefficient of the mask.
	// Rows are in chunks of fData (a mapping of fChunkCount chunks), taken from the freed ones
	// first, so that a row written again by a later scan takes the same memory back.
	uint8* fData = nullptr;
	size_t fChunkCount = 0;
	uint32 fNextChunk = 0;
	uint32 fChunksPerRow = 0;
	std::vector<uint32> fFreeChunks;
	std::vector<uint32> fChunkOf;
	std::vector<Slot> fSlots;
	int16* fDc = nullptr;
	std::vector<std::vector<Aside>> fAside;
	// The rows before this have been let go.
	JDIMENSION fLetGo = 0;
	// A row made compact before it is put in place (the writer's own).
	std::vector<uint8> fEncoded;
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
	// Compact arrays may keep the values of only some AC coefficients of each block: keeps,
	// one for each component (none: all), has bit k set for the coefficient of natural index k
	// that is kept. Any other reads as 0 where it is zero and as a placeholder where it is not,
	// which is all that libjpeg's decoding of later scans looks at; pixels made from such blocks
	// are right only where they need no other coefficient.
	void Install(jpeg_decompress_struct& info, bool compact, void (*realized)(void*) = nullptr,
		void* cookie = nullptr, std::vector<uint64> keeps = {});

	// The same for a libjpeg that reads one colour component's AC scans (JpegScans.h): its one
	// array is a window over main's array of component index.
	void Share(jpeg_decompress_struct& info, CoefficientStore& main, int component);

	// Once jpeg_read_coefficients has returned: writes back the windows libjpeg had last.
	void Finish();

	// The store behind one of the arrays jpeg_read_coefficients returned, or NULL.
	const CompactBlocks* Blocks(jvirt_barray_ptr array) const;
	// The store of a component's array, by index (libjpeg asks for them in the components'
	// order), once they exist; NULL otherwise.
	CompactBlocks* BlocksOf(int component) const;

	// About the memory compact arrays of blocks blocks in rows rows take when their kept
	// coefficients that are not zero take valueBytes: each block's mask and DC coefficient, the
	// values, and each row's last chunk half used.
	static size_t CompactBytes(uint64 blocks, uint64 rows, uint64 valueBytes);

private:
	static jvirt_barray_ptr Request(j_common_ptr info, int pool, boolean preZero,
		JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess);
	static void Realize(j_common_ptr info);
	static JBLOCKARRAY Access(j_common_ptr info, jvirt_barray_ptr array, JDIMENSION start,
		JDIMENSION count, boolean writable);

	std::vector<std::unique_ptr<CompactBlocks>> fArrays;
	void (*fRealizeOwn)(j_common_ptr) = nullptr;
	bool fCompact = true;
	std::vector<uint64> fKeeps;
	void (*fRealized)(void*) = nullptr;
	void* fCookie = nullptr;
	CoefficientStore* fMain = nullptr;
	int fComponent = 0;
};

}  // namespace BPrivate

#endif
