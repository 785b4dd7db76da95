#include <CoefficientStore.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <jerror.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <immintrin.h>

namespace BPrivate {

namespace {

constexpr int kBlock = DCTSIZE2;
// The byte of an AC coefficient that is kept aside.
constexpr int8 kAside = -128;

// Raises a libjpeg error: the error manager does not return.
[[noreturn]] void Raise(j_common_ptr info, int code)
{
	info->err->msg_code = code;
	info->err->error_exit(info);
	std::abort();
}

// Zeroed memory of its own mapping: fresh pages that cost nothing until written, and that go back
// to the system when the picture goes (from the heap, they would stay with the process).
template<typename T>
T* MapZeroed(size_t count)
{
	void* memory = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (memory == MAP_FAILED)
		return nullptr;
	return static_cast<T*>(memory);
}

template<typename T>
void Unmap(T* memory, size_t count)
{
	if (memory != nullptr)
		munmap(memory, count * sizeof(T));
}

// Wide blocks of pictures that are not large come and go with every picture: fresh mappings
// would cost the kernel's zeroing and faulting on each (twice libjpeg's own reading for a
// four-megapixel photo). So a few freed ones, up to kSpareBytes in all, are kept for the next
// picture, which clears what it takes, as libjpeg clears its own arrays. A picture that needs
// more than they hold lets them go first, and those it does not take go once its arrays are
// there, so that they never add to the peak.
constexpr size_t kSpareBytes = size_t(24) << 20;
constexpr size_t kSpareCount = 4;

struct Spare {
	void* memory;
	size_t bytes;
};

std::mutex sSpareLock;
std::vector<Spare> sSpares;

// A kept mapping of at least bytes, cleared as far as bytes; its whole size in *mapped.
void* TakeSpare(size_t bytes, size_t* mapped)
{
	std::lock_guard<std::mutex> lock(sSpareLock);
	auto best = sSpares.end();
	for (auto it = sSpares.begin(); it != sSpares.end(); ++it) {
		if (it->bytes >= bytes && (best == sSpares.end() || it->bytes < best->bytes))
			best = it;
	}
	if (best == sSpares.end())
		return nullptr;
	void* memory = best->memory;
	*mapped = best->bytes;
	sSpares.erase(best);
	std::memset(memory, 0, bytes);
	// What the picture does not need of a larger one goes back to the system (it reads as
	// zeros if a later picture needs it).
	const size_t page = size_t(sysconf(_SC_PAGESIZE));
	const size_t needed = (bytes + page - 1) / page * page;
	if (needed < *mapped)
		madvise(static_cast<uint8*>(memory) + needed, *mapped - needed, MADV_DONTNEED);
	return memory;
}

// Keeps a mapping of bytes for later, or gives it back.
void KeepSpare(void* memory, size_t bytes)
{
	std::lock_guard<std::mutex> lock(sSpareLock);
	size_t kept = 0;
	for (const Spare& spare : sSpares)
		kept += spare.bytes;
	if (sSpares.size() < kSpareCount && kept + bytes <= kSpareBytes) {
		try {
			sSpares.push_back(Spare{memory, bytes});
			return;
		} catch (const std::bad_alloc&) {
		}
	}
	munmap(memory, bytes);
}

void ReleaseSpares()
{
	std::lock_guard<std::mutex> lock(sSpareLock);
	for (const Spare& spare : sSpares)
		munmap(spare.memory, spare.bytes);
	sSpares.clear();
}

// Coefficients of at least this many bytes (as libjpeg would hold them) are worth a trim of the
// heap before they are taken.
constexpr size_t kTrimAbove = size_t(24) << 20;

// Bytes of a chunk of compact rows: small, so that a row wastes little of its last one.
constexpr size_t kChunk = 1024;
// The most bytes a compact block takes: its mask, 63 nibbles and 63 bytes.
constexpr size_t kMostBlockBytes = 8 + 32 + 63;
// Bytes after the last chunk, which the vector decoding may read past a block's nibbles.
constexpr size_t kChunkSlack = 32;
// The nibble of a coefficient that is in a byte of its own.
constexpr uint8 kEscape = 8;
// What a coefficient that is not zero but not kept reads as (Keep()): libjpeg's refinement scans
// look only at whether a coefficient is zero, and refine what they find by a bit or two.
constexpr JCOEF kPlaceholder = 1;

// A block's AC coefficients, compact, at out: its mask, a nibble for each coefficient that is
// not zero (those from -7 to 7 as they are, the others kEscape), then a byte for each of the
// others (kAside for one that does not fit in 8 bits); returns the bytes written.
inline size_t Encode(const JCOEF* __restrict in, uint8* __restrict out, uint64 keep,
	bool* aside)
{
	int8 narrow[kBlock];
	for (int k = 0; k < kBlock; k++) {
		const int value = in[k];
		narrow[k] = int8(value < -127 || value > 127 ? kAside : value);
	}
	narrow[0] = 0;
	uint64 mask = 0;
	int8 any = 0;
	for (int k = 0; k < kBlock; k++) {
		mask |= uint64(narrow[k] != 0) << k;
		any |= int8(narrow[k] == kAside && ((keep >> k) & 1) != 0);
	}
	const uint64 stored = mask & keep;
	const int count = std::popcount(stored);
	uint8* nibbles = out + 8;
	uint8* bytes = nibbles + (count + 1) / 2;
	size_t escaped = 0;
	int n = 0;
	uint8 pair = 0;
	for (uint64 rest = stored; rest != 0; rest &= rest - 1) {
		const int8 value = narrow[std::countr_zero(rest)];
		uint8 nibble = uint8(value) & 0xf;
		if (value < -7 || value > 7) {
			nibble = kEscape;
			bytes[escaped++] = uint8(value);
		}
		if ((n & 1) == 0) {
			pair = nibble;
		} else {
			nibbles[n / 2] = uint8(pair | nibble << 4);
		}
		n++;
	}
	if ((n & 1) != 0)
		nibbles[n / 2] = pair;
	mask |= uint64(any != 0);
	std::memcpy(out, &mask, 8);
	*aside = any != 0;
	return 8 + size_t(count + 1) / 2 + escaped;
}

// The coefficients a block's nibbles say are in bytes of their own.
inline size_t Escaped(const uint8* nibbles, size_t pairs)
{
	size_t count = 0;
	for (size_t i = 0; i < pairs; i++)
		count += size_t((nibbles[i] & 0xf) == kEscape) + size_t((nibbles[i] >> 4) == kEscape);
	return count;
}

// The AC coefficients of a block from its mask, nibbles and bytes into out, whose DC
// coefficient is left alone; returns whether any is kept aside.
inline bool Decode(uint64 mask, uint64 keep, const uint8* nibbles, const uint8* bytes,
	JCOEF* __restrict out)
{
	for (int k = 1; k < kBlock; k++)
		out[k] = 0;
	for (uint64 rest = mask & ~keep & ~uint64(1); rest != 0; rest &= rest - 1)
		out[std::countr_zero(rest)] = kPlaceholder;
	int n = 0;
	for (uint64 rest = mask & keep & ~uint64(1); rest != 0; rest &= rest - 1) {
		const uint8 nibble = (nibbles[n / 2] >> ((n & 1) * 4)) & 0xf;
		n++;
		JCOEF value;
		if (nibble == kEscape)
			value = int8(*bytes++);
		else
			value = JCOEF(int8(uint8(nibble << 4)) >> 4);
		out[std::countr_zero(rest)] = value;
	}
	return (mask & 1) != 0;
}

// The same coding with vector instructions, where the processor has them: the coefficients
// narrowed, compressed by their mask and packed into nibbles sixteen at a time, through tables
// of byte shuffles for each mask byte (the bytes of a group of eight that are not zero, moved
// together, and back).
struct ShuffleTables {
	uint8 compress[256][8];
	uint8 expand[256][8];

	constexpr ShuffleTables() : compress{}, expand{}
	{
		for (int m = 0; m < 256; m++) {
			int n = 0;
			for (int bit = 0; bit < 8; bit++) {
				compress[m][bit] = 0x80;
				expand[m][bit] = 0x80;
			}
			for (int bit = 0; bit < 8; bit++) {
				if ((m >> bit & 1) != 0) {
					compress[m][n] = uint8(bit);
					expand[m][bit] = uint8(n);
					n++;
				}
			}
		}
	}
};
constexpr ShuffleTables kShuffles;

const bool kHasVectors = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");

__attribute__((target("avx2,popcnt"))) size_t EncodeAvx2(const JCOEF* __restrict in,
	uint8* __restrict out, uint64 keep, bool* aside)
{
	const __m256i high = _mm256_set1_epi16(127);
	const __m256i low = _mm256_set1_epi16(-127);
	__m256i words[4];
	__m256i wide[4];
	for (int i = 0; i < 4; i++) {
		words[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 16 * i));
		wide[i] = _mm256_or_si256(_mm256_cmpgt_epi16(words[i], high),
			_mm256_cmpgt_epi16(low, words[i]));
	}
	// Bytes in coefficient order (the packs interleave the lanes).
	__m256i narrow0 = _mm256_permute4x64_epi64(_mm256_packs_epi16(words[0], words[1]), 0xd8);
	__m256i narrow1 = _mm256_permute4x64_epi64(_mm256_packs_epi16(words[2], words[3]), 0xd8);
	__m256i wide0 = _mm256_permute4x64_epi64(_mm256_packs_epi16(wide[0], wide[1]), 0xd8);
	const __m256i wide1 = _mm256_permute4x64_epi64(_mm256_packs_epi16(wide[2], wide[3]), 0xd8);
	// The DC coefficient is not among them.
	const __m256i notDc = _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
		-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
	wide0 = _mm256_and_si256(wide0, notDc);
	narrow0 = _mm256_and_si256(narrow0, notDc);
	const __m256i asideByte = _mm256_set1_epi8(kAside);
	narrow0 = _mm256_blendv_epi8(narrow0, asideByte, wide0);
	narrow1 = _mm256_blendv_epi8(narrow1, asideByte, wide1);
	const uint64 wideMask = uint64(uint32(_mm256_movemask_epi8(wide0)))
		| uint64(uint32(_mm256_movemask_epi8(wide1))) << 32;
	const bool any = (wideMask & keep) != 0;
	const __m256i zero = _mm256_setzero_si256();
	const uint64 mask = ~(uint64(uint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(narrow0, zero))))
		| uint64(uint32(_mm256_movemask_epi8(_mm256_cmpeq_epi8(narrow1, zero)))) << 32);
	const uint64 stored = mask & keep;
	alignas(32) int8 bytes[64];
	_mm256_store_si256(reinterpret_cast<__m256i*>(bytes), narrow0);
	_mm256_store_si256(reinterpret_cast<__m256i*>(bytes + 32), narrow1);
	// The values that are not zero, in order, followed by zeros.
	alignas(16) int8 values[64 + 16];
	size_t count = 0;
	for (int group = 0; group < 8; group++) {
		const unsigned bits = unsigned(stored >> (8 * group)) & 0xff;
		const __m128i from = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + 8 * group));
		const __m128i order =
			_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kShuffles.compress[bits]));
		_mm_storel_epi64(reinterpret_cast<__m128i*>(values + count), _mm_shuffle_epi8(from, order));
		count += size_t(__builtin_popcount(bits));
	}
	_mm_storeu_si128(reinterpret_cast<__m128i*>(values + count), _mm_setzero_si128());
	uint8* nibbles = out + 8;
	uint8* escapes = nibbles + (count + 1) / 2;
	const __m128i seven = _mm_set1_epi8(7);
	const __m128i minusSeven = _mm_set1_epi8(-7);
	const __m128i escape = _mm_set1_epi8(int8(kEscape));
	const __m128i pairs = _mm_set1_epi16(0x1001);
	uint32 escapedMasks[4] = {};
	for (size_t at = 0; at < count; at += 16) {
		const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at));
		const __m128i large =
			_mm_or_si128(_mm_cmpgt_epi8(v, seven), _mm_cmpgt_epi8(minusSeven, v));
		const __m128i nibble =
			_mm_blendv_epi8(_mm_and_si128(v, _mm_set1_epi8(0x0f)), escape, large);
		const __m128i packed = _mm_maddubs_epi16(nibble, pairs);
		_mm_storel_epi64(reinterpret_cast<__m128i*>(nibbles + at / 2),
			_mm_packus_epi16(packed, packed));
		escapedMasks[at / 16] = uint32(_mm_movemask_epi8(large));
	}
	size_t escaped = 0;
	for (size_t chunk = 0; chunk < 4; chunk++) {
		for (uint32 rest = escapedMasks[chunk]; rest != 0; rest &= rest - 1)
			escapes[escaped++] = uint8(values[16 * chunk + size_t(__builtin_ctz(rest))]);
	}
	const uint64 head = mask | uint64(any);
	std::memcpy(out, &head, 8);
	*aside = any;
	return 8 + (count + 1) / 2 + escaped;
}

// The bytes of nibbles a block of this mask has: one nibble for each value kept.
__attribute__((target("popcnt"))) size_t NibblePairs(uint64 mask, uint64 keep)
{
	return size_t(__builtin_popcountll(mask & keep & ~uint64(1)) + 1) / 2;
}

// A block's AC coefficients from its mask, its nibbles (at least 32 bytes may be read) and its
// bytes into out, whose DC coefficient is left alone; returns whether any is kept aside.
__attribute__((target("avx2,popcnt"))) bool DecodeAvx2(uint64 mask, uint64 keep,
	const uint8* nibbles, const uint8* bytes, JCOEF* __restrict out)
{
	const uint64 present = mask & keep & ~uint64(1);
	const size_t count = size_t(__builtin_popcountll(present));
	const __m128i low = _mm_set1_epi8(0x0f);
	const __m128i escape = _mm_set1_epi8(int8(kEscape));
	alignas(16) int8 values[64 + 16];
	size_t used = 0;
	for (size_t at = 0; at < count; at += 32) {
		const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles + at / 2));
		const __m128i even = _mm_and_si128(packed, low);
		const __m128i odd = _mm_and_si128(_mm_srli_epi16(packed, 4), low);
		for (int half = 0; half < 2; half++) {
			const __m128i nibble =
				half == 0 ? _mm_unpacklo_epi8(even, odd) : _mm_unpackhi_epi8(even, odd);
			// Four bits with their sign: (n ^ 8) - 8.
			const __m128i v = _mm_sub_epi8(_mm_xor_si128(nibble, escape), escape);
			_mm_store_si128(reinterpret_cast<__m128i*>(values + at + 16 * size_t(half)), v);
			uint32 escapes = uint32(_mm_movemask_epi8(_mm_cmpeq_epi8(nibble, escape)));
			const size_t first = at + 16 * size_t(half);
			if (first + 16 > count)
				escapes &= first >= count ? 0 : (uint32(1) << (count - first)) - 1;
			for (; escapes != 0; escapes &= escapes - 1)
				values[first + size_t(__builtin_ctz(escapes))] = int8(bytes[used++]);
		}
	}
	const JCOEF dc = out[0];
	size_t at = 0;
	for (int group = 0; group < 8; group++) {
		const unsigned bits = unsigned(present >> (8 * group)) & 0xff;
		const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + at));
		const __m128i order =
			_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kShuffles.expand[bits]));
		_mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * group),
			_mm_cvtepi8_epi16(_mm_shuffle_epi8(from, order)));
		at += size_t(__builtin_popcount(bits));
	}
	for (uint64 rest = mask & ~keep & ~uint64(1); rest != 0; rest &= rest - 1)
		out[__builtin_ctzll(rest)] = kPlaceholder;
	out[0] = dc;
	return (mask & 1) != 0;
}

// The coefficients a block's pairs of nibbles say are in bytes of their own (at least 32 bytes
// may be read).
__attribute__((target("avx2,popcnt"))) size_t EscapedAvx2(const uint8* nibbles, size_t pairs)
{
	const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(nibbles));
	const __m256i low = _mm256_set1_epi8(0x0f);
	const __m256i escape = _mm256_set1_epi8(int8(kEscape));
	const uint32 even = uint32(
		_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(packed, low), escape)));
	const uint32 odd = uint32(_mm256_movemask_epi8(
		_mm256_cmpeq_epi8(_mm256_and_si256(_mm256_srli_epi16(packed, 4), low), escape)));
	const uint32 whole = pairs >= 32 ? ~uint32(0) : (uint32(1) << pairs) - 1;
	return size_t(__builtin_popcount(even & whole) + __builtin_popcount(odd & whole));
}

}  // namespace

CompactBlocks::CompactBlocks(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess,
	bool compact)
	:
	fBlocksPerRow(blocksPerRow),
	fRows(rows),
	fMaxAccess(maxAccess),
	fCompact(compact)
{
}

CompactBlocks::CompactBlocks(CompactBlocks& owner, JDIMENSION maxAccess)
	:
	fBlocksPerRow(owner.fBlocksPerRow),
	fRows(owner.fRows),
	fMaxAccess(maxAccess),
	fCompact(owner.fCompact),
	fOwner(&owner)
{
}

std::vector<CompactBlocks::Aside>& CompactBlocks::AsideOf(JDIMENSION row)
{
	return fOwner != nullptr ? fOwner->fAside[row] : fAside[row];
}

const std::vector<CompactBlocks::Aside>& CompactBlocks::AsideOf(JDIMENSION row) const
{
	return fOwner != nullptr ? fOwner->fAside[row] : fAside[row];
}

// Reads a compact row's bytes from its chunks, a block at a time.
class CompactBlocks::Reader {
public:
	Reader(const CompactBlocks& store, JDIMENSION row)
		:
		fStore(store),
		fChunks(&store.fChunkOf[size_t(row) * store.fChunksPerRow])
	{
		Advance();
	}

	// The next block's coefficients into out (its DC coefficient left alone); returns whether
	// any of them is kept aside.
	bool Next(JCOEF* out)
	{
		uint64 mask;
		std::memcpy(&mask, Take(8, fHead), 8);
		const uint64 keep = fStore.fKeep;
		if (kHasVectors) {
			// The instruction, not libgcc's loop: this runs for every block of every scan.
			const size_t pairs = NibblePairs(mask, keep);
			const uint8* nibbles = Take(pairs, fNibbles);
			const uint8* bytes = Take(EscapedAvx2(nibbles, pairs), fBytes);
			return DecodeAvx2(mask, keep, nibbles, bytes, out);
		}
		const size_t pairs = size_t(std::popcount(mask & keep & ~uint64(1)) + 1) / 2;
		const uint8* nibbles = Take(pairs, fNibbles);
		const uint8* bytes = Take(Escaped(nibbles, pairs), fBytes);
		return Decode(mask, keep, nibbles, bytes, out);
	}

	// Passes over the next block.
	void Skip()
	{
		JCOEF block[kBlock];
		Next(block);
	}

private:
	void Advance()
	{
		fAt = fStore.fData + size_t(*fChunks++) * kChunk;
		fInChunk = kChunk;
	}

	const uint8* Take(size_t bytes, uint8* spill)
	{
		if (bytes <= fInChunk) {
			const uint8* at = fAt;
			fAt += bytes;
			fInChunk -= bytes;
			return at;
		}
		// Across the end of a chunk: copied together.
		size_t done = 0;
		while (done < bytes) {
			if (fInChunk == 0)
				Advance();
			const size_t part = std::min(bytes - done, fInChunk);
			std::memcpy(spill + done, fAt, part);
			fAt += part;
			fInChunk -= part;
			done += part;
		}
		return spill;
	}

	const CompactBlocks& fStore;
	const uint32* fChunks;
	const uint8* fAt = nullptr;
	size_t fInChunk = 0;
	uint8 fHead[8];
	uint8 fNibbles[32];  // as many as the vector decoding reads
	uint8 fBytes[63];
};

CompactBlocks::~CompactBlocks()
{
	if (fOwner != nullptr)
		return;
	const size_t blocks = size_t(fBlocksPerRow) * size_t(fRows);
	if (fWide != nullptr)
		KeepSpare(fWide, fWideBytes);
	Unmap(fData, fChunkCount * kChunk + kChunkSlack);
	Unmap(fDc, blocks);
}

size_t CompactBlocks::Bytes() const
{
	if (fOwner != nullptr)
		return 0;
	if (fWide != nullptr)
		return fWideBytes;
	return size_t(fNextChunk) * kChunk + size_t(fBlocksPerRow) * size_t(fRows) * sizeof(int16);
}

bool CompactBlocks::Realize()
{
	const size_t blocks = size_t(fBlocksPerRow) * size_t(fRows);
	if (blocks == 0 || fMaxAccess == 0)
		return false;
	fWindowPointers.resize(fMaxAccess);
	if (fOwner != nullptr) {
		// The owner's memory, realized before this one's libjpeg started.
		fWide = fOwner->fWide;
		fDc = fOwner->fDc;
		if (fWide == nullptr && fOwner->fData == nullptr)
			return false;
		if (fWide == nullptr)
			fEncoded.resize(size_t(fBlocksPerRow) * kMostBlockBytes);
		fRealized = true;
		return true;
	}
	if (!fCompact) {
		fWideBytes = blocks * kBlock * sizeof(JCOEF);
		fWide = static_cast<JCOEF*>(TakeSpare(fWideBytes, &fWideBytes));
		if (fWide == nullptr) {
			// Larger than what is kept: what is kept would only add to the peak.
			ReleaseSpares();
			fWide = MapZeroed<JCOEF>(blocks * kBlock);
		}
		fRealized = fWide != nullptr;
		return fRealized;
	}
	ReleaseSpares();
	// What the heap holds free (others' pictures and buffers freed before this one) goes back
	// to the system first: with a large picture's coefficients it would set the peak. Not for a
	// small one: the trim walks every thread's heap, while other pictures are read beside it.
	if (blocks * kBlock * sizeof(JCOEF) >= kTrimAbove)
		malloc_trim(0);
	// Every row at its longest fits: chunks are never short.
	const size_t rowBytes = size_t(fBlocksPerRow) * kMostBlockBytes;
	fChunksPerRow = uint32((rowBytes + kChunk - 1) / kChunk);
	fChunkCount = size_t(fChunksPerRow) * size_t(fRows);
	if (fChunkCount > UINT32_MAX)
		return false;
	fData = MapZeroed<uint8>(fChunkCount * kChunk + kChunkSlack);
	fDc = MapZeroed<int16>(blocks);
	if (fData == nullptr || fDc == nullptr)
		return false;
	fChunkOf.resize(fChunkCount);
	fFreeChunks.reserve(fChunkCount);
	fSlots.resize(fRows);
	fAside.resize(fRows);
	fEncoded.resize(rowBytes);
	fRealized = true;
	return true;
}

void CompactBlocks::Load(JDIMENSION row, JDIMENSION column, int16* block) const
{
	const size_t index = size_t(row) * size_t(fBlocksPerRow) + size_t(column);
	if (fWide != nullptr) {
		std::copy_n(fWide + index * kBlock, kBlock, block);
		return;
	}
	block[0] = fDc[index];
	if (fSlots[row].bytes == 0) {
		std::fill_n(block + 1, kBlock - 1, int16(0));
		return;
	}
	Reader reader(*this, row);
	for (JDIMENSION c = 0; c < column; c++)
		reader.Skip();
	if (!reader.Next(block))
		return;
	const std::vector<Aside>& aside = AsideOf(row);
	auto it = std::lower_bound(aside.begin(), aside.end(), column,
		[](const Aside& entry, JDIMENSION c) { return entry.column < c; });
	for (; it != aside.end() && it->column == column; ++it)
		block[it->index] = it->value;
}

void CompactBlocks::LoadRow(JDIMENSION row, int16* blocks) const
{
	if (fWide != nullptr) {
		std::copy_n(fWide + size_t(row) * size_t(fBlocksPerRow) * kBlock,
			size_t(fBlocksPerRow) * kBlock, blocks);
		return;
	}
	Expand(row, reinterpret_cast<JBLOCK*>(blocks), false);
}

void CompactBlocks::Expand(JDIMENSION row, JBLOCK* out, bool onlyDc) const
{
	const CompactBlocks& store = Store();
	// A window over another's blocks never looks at their DC coefficients, which the owner's
	// libjpeg may be writing meanwhile.
	const int16* rowDc = fDc + size_t(row) * size_t(fBlocksPerRow);
	if (onlyDc) {
		for (JDIMENSION column = 0; column < fBlocksPerRow; column++)
			out[column][0] = rowDc[column];
		return;
	}
	const int16* dc = fOwner == nullptr ? rowDc : nullptr;
	if (store.fSlots[row].bytes == 0) {
		// Never written: zeros, as libjpeg expects of a block it has not decoded into yet.
		std::fill_n(&out[0][0], size_t(fBlocksPerRow) * kBlock, JCOEF(0));
		if (dc != nullptr) {
			for (JDIMENSION column = 0; column < fBlocksPerRow; column++)
				out[column][0] = dc[column];
		}
		return;
	}
	Reader reader(store, row);
	for (JDIMENSION column = 0; column < fBlocksPerRow; column++) {
		reader.Next(out[column]);
		out[column][0] = dc != nullptr ? dc[column] : 0;
	}
	for (const Aside& entry : AsideOf(row))
		out[entry.column][entry.index] = entry.value;
}

void CompactBlocks::LetGo(JDIMENSION before)
{
	if (fOwner != nullptr || fWide != nullptr || !fRealized)
		return;
	before = std::min(before, fRows);
	// The rows libjpeg still works on stay.
	if (fWindowRows != 0)
		before = std::min(before, fWindowStart);
	for (; fLetGo < before; fLetGo++) {
		Slot& slot = fSlots[fLetGo];
		const uint32* chunks = &fChunkOf[size_t(fLetGo) * fChunksPerRow];
		for (uint32 k = 0; k < slot.chunks; k++)
			fFreeChunks.push_back(chunks[k]);
		slot = Slot{};
		std::vector<Aside>().swap(fAside[fLetGo]);
	}
}

// Puts a row's compact bytes in place of what it had, in chunks: its own first, given back and
// taken again.
void CompactBlocks::Put(JDIMENSION row, const uint8* encoded, size_t bytes)
{
	CompactBlocks& store = Store();
	Slot& slot = store.fSlots[row];
	uint32* chunks = &store.fChunkOf[size_t(row) * store.fChunksPerRow];
	const uint32 needed = uint32((bytes + kChunk - 1) / kChunk);
	for (uint32 k = slot.chunks; k > needed; k--)
		store.fFreeChunks.push_back(chunks[k - 1]);
	for (uint32 k = slot.chunks; k < needed; k++) {
		if (!store.fFreeChunks.empty()) {
			chunks[k] = store.fFreeChunks.back();
			store.fFreeChunks.pop_back();
		} else {
			chunks[k] = store.fNextChunk++;
		}
	}
	slot.chunks = needed;
	slot.bytes = uint32(bytes);
	for (uint32 k = 0; k < needed; k++) {
		const size_t part = std::min(kChunk, bytes - size_t(k) * kChunk);
		std::memcpy(store.fData + size_t(chunks[k]) * kChunk, encoded + size_t(k) * kChunk, part);
	}
}

void CompactBlocks::Compact(JDIMENSION row, const JBLOCK* in)
{
	const uint64 keep = Store().fKeep;
	std::vector<Aside>& aside = AsideOf(row);
	aside.clear();
	const size_t first = size_t(row) * size_t(fBlocksPerRow);
	uint8* out = fEncoded.data();
	size_t bytes = 0;
	for (JDIMENSION column = 0; column < fBlocksPerRow; column++) {
		const JCOEF* block = in[column];
		// A window over another's blocks has no say over their DC coefficients.
		if (fOwner == nullptr)
			fDc[first + column] = block[0];
		bool any = false;
		bytes += kHasVectors ? EncodeAvx2(block, out + bytes, keep, &any)
							 : Encode(block, out + bytes, keep, &any);
		if (!any)
			continue;
		for (int k = 1; k < kBlock; k++) {
			if ((block[k] < -127 || block[k] > 127) && ((keep >> k) & 1) != 0)
				aside.push_back(Aside{column, uint8(k), block[k]});
		}
	}
	Put(row, out, bytes);
}

JBLOCKROW CompactBlocks::WindowRow(JDIMENSION k)
{
	return reinterpret_cast<JBLOCKROW>(&fWindow[size_t(k) * size_t(fBlocksPerRow) * kBlock]);
}

void CompactBlocks::WriteBack()
{
	if (!fWindowWritten)
		return;
	fWindowWritten = false;
	if (fWindowOnlyDc) {
		for (JDIMENSION k = 0; k < fWindowRows; k++) {
			const JBLOCK* in = WindowRow(k);
			int16* dc = fDc + (size_t(fWindowStart) + k) * size_t(fBlocksPerRow);
			for (JDIMENSION column = 0; column < fBlocksPerRow; column++)
				dc[column] = in[column][0];
		}
		return;
	}
	for (JDIMENSION k = 0; k < fWindowRows; k++)
		Compact(fWindowStart + k, WindowRow(k));
}

void CoefficientStore::Install(jpeg_decompress_struct& info, bool compact,
	void (*realized)(void*), void* cookie, std::vector<uint64> keeps)
{
	info.client_data = this;
	fCompact = compact;
	fKeeps = std::move(keeps);
	fRealized = realized;
	fCookie = cookie;
	fRealizeOwn = info.mem->realize_virt_arrays;
	info.mem->request_virt_barray = Request;
	info.mem->realize_virt_arrays = Realize;
	info.mem->access_virt_barray = Access;
}

void CoefficientStore::Share(jpeg_decompress_struct& info, CoefficientStore& main, int component)
{
	Install(info, main.fCompact);
	fMain = &main;
	fComponent = component;
}

void CoefficientStore::Finish()
{
	for (const std::unique_ptr<CompactBlocks>& blocks : fArrays)
		blocks->WriteBack();
}

CompactBlocks* CoefficientStore::BlocksOf(int component) const
{
	if (component < 0 || size_t(component) >= fArrays.size()
		|| !fArrays[size_t(component)]->Realized())
		return nullptr;
	return fArrays[size_t(component)].get();
}

size_t CoefficientStore::CompactBytes(uint64 blocks, uint64 rows, uint64 valueBytes)
{
	return size_t(blocks * (sizeof(uint64) + sizeof(int16)) + valueBytes + rows * (kChunk / 2));
}

const CompactBlocks* CoefficientStore::Blocks(jvirt_barray_ptr array) const
{
	for (const std::unique_ptr<CompactBlocks>& blocks : fArrays) {
		if (reinterpret_cast<jvirt_barray_ptr>(blocks.get()) == array)
			return blocks.get();
	}
	return nullptr;
}

// libjpeg's calls. A failure is raised only once nothing of C++ is left to unwind in them.
jvirt_barray_ptr CoefficientStore::Request(j_common_ptr info, int, boolean, JDIMENSION blocksPerRow,
	JDIMENSION rows, JDIMENSION maxAccess)
{
	CoefficientStore* store = static_cast<CoefficientStore*>(info->client_data);
	CompactBlocks* owner = nullptr;
	if (store->fMain != nullptr) {
		// One array, over the main one of the component, which must be of its size.
		if (!store->fArrays.empty() || store->fComponent < 0
			|| size_t(store->fComponent) >= store->fMain->fArrays.size())
			Raise(info, JERR_BAD_VIRTUAL_ACCESS);
		owner = store->fMain->fArrays[size_t(store->fComponent)].get();
		if (owner->fBlocksPerRow != blocksPerRow || owner->fRows != rows)
			Raise(info, JERR_BAD_VIRTUAL_ACCESS);
	}
	CompactBlocks* made = nullptr;
	try {
		if (owner != nullptr) {
			store->fArrays.push_back(std::make_unique<CompactBlocks>(*owner, maxAccess));
		} else {
			store->fArrays.push_back(
				std::make_unique<CompactBlocks>(blocksPerRow, rows, maxAccess, store->fCompact));
			// Libjpeg asks for the components' arrays in their order.
			const size_t component = store->fArrays.size() - 1;
			if (store->fCompact && component < store->fKeeps.size())
				store->fArrays.back()->fKeep = store->fKeeps[component];
		}
		made = store->fArrays.back().get();
	} catch (const std::bad_alloc&) {
	}
	if (made == nullptr)
		Raise(info, JERR_OUT_OF_MEMORY);
	return reinterpret_cast<jvirt_barray_ptr>(made);
}

void CoefficientStore::Realize(j_common_ptr info)
{
	CoefficientStore* store = static_cast<CoefficientStore*>(info->client_data);
	store->fRealizeOwn(info);
	bool realized = true;
	try {
		for (const std::unique_ptr<CompactBlocks>& blocks : store->fArrays) {
			if (!blocks->Realized() && !blocks->Realize())
				realized = false;
		}
	} catch (const std::bad_alloc&) {
		realized = false;
	}
	if (!realized)
		Raise(info, JERR_OUT_OF_MEMORY);
	// Kept mappings this picture did not take would only add to its peak.
	if (store->fMain == nullptr)
		ReleaseSpares();
	if (store->fRealized != nullptr)
		store->fRealized(store->fCookie);
}

JBLOCKARRAY CoefficientStore::Access(j_common_ptr info, jvirt_barray_ptr array,
	JDIMENSION start, JDIMENSION count, boolean writable)
{
	CompactBlocks* blocks = reinterpret_cast<CompactBlocks*>(array);
	if (!blocks->Realized() || count == 0
		|| count > blocks->fMaxAccess || start > blocks->fRows || count > blocks->fRows - start)
		Raise(info, JERR_BAD_VIRTUAL_ACCESS);
	if (blocks->fWide != nullptr) {
		// Wide blocks are worked on where they are.
		for (JDIMENSION k = 0; k < count; k++) {
			blocks->fWindowPointers[k] = reinterpret_cast<JBLOCKROW>(
				blocks->fWide + (size_t(start) + k) * size_t(blocks->fBlocksPerRow) * kBlock);
		}
		return blocks->fWindowPointers.data();
	}
	bool done = false;
	try {
		// A progressive scan of DC coefficients touches nothing else of a block: only they
		// need to go into the window and back.
		const bool onlyDc = info->is_decompressor
			&& reinterpret_cast<j_decompress_ptr>(info)->progressive_mode
			&& reinterpret_cast<j_decompress_ptr>(info)->Se == 0;
		if (blocks->fWindowStart != start || blocks->fWindowRows != count
			|| blocks->fWindowOnlyDc != onlyDc) {
			blocks->WriteBack();
			// The window grows to the most rows libjpeg asks for at once (it may announce
			// more than it ever asks for).
			const size_t needed = size_t(count) * size_t(blocks->fBlocksPerRow) * kBlock;
			if (blocks->fWindow.size() < needed) {
				blocks->fWindow.resize(needed);
				for (JDIMENSION k = 0; k < count; k++)
					blocks->fWindowPointers[k] = blocks->WindowRow(k);
			}
			for (JDIMENSION k = 0; k < count; k++)
				blocks->Expand(start + k, blocks->WindowRow(k), onlyDc);
			blocks->fWindowStart = start;
			blocks->fWindowRows = count;
			blocks->fWindowOnlyDc = onlyDc;
		}
		blocks->fWindowWritten = blocks->fWindowWritten || writable;
		done = true;
	} catch (const std::bad_alloc&) {
	}
	if (!done)
		Raise(info, JERR_OUT_OF_MEMORY);
	return blocks->fWindowPointers.data();
}

}  // namespace BPrivate
