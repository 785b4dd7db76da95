#include <CoefficientStore.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <jerror.h>
#include <sys/mman.h>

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
// more than they hold lets them go first, so that they never add to the peak.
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

// The 64 bytes of a block as 16-bit coefficients (its first one is not a coefficient; the
// caller puts the DC there). Plain loops over whole blocks that the compiler makes vector code.
inline void Widen(const int8* __restrict in, JCOEF* __restrict out)
{
	for (int k = 0; k < kBlock; k++)
		out[k] = in[k];
}

// A block's AC coefficients into its 64 bytes, those that do not fit as kAside, and byte 0
// saying whether there were any; returns that.
inline bool Narrow(const JCOEF* __restrict in, int8* __restrict out)
{
	for (int k = 0; k < kBlock; k++) {
		const int value = in[k];
		out[k] = int8(value < -127 || value > 127 ? kAside : value);
	}
	out[0] = 0;
	int8 any = 0;
	for (int k = 0; k < kBlock; k++)
		any |= int8(out[k] == kAside);
	out[0] = any;
	return any != 0;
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

CompactBlocks::~CompactBlocks()
{
	if (fOwner != nullptr)
		return;
	const size_t blocks = size_t(fBlocksPerRow) * size_t(fRows);
	if (fWide != nullptr)
		KeepSpare(fWide, fWideBytes);
	Unmap(fAc, blocks * kBlock);
	Unmap(fDc, blocks);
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
		fAc = fOwner->fAc;
		fDc = fOwner->fDc;
		if (fWide == nullptr && fAc == nullptr)
			return false;
		fRowWritten.assign(fRows, 0);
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
		return fWide != nullptr;
	}
	ReleaseSpares();
	fAc = MapZeroed<int8>(blocks * kBlock);
	fDc = MapZeroed<int16>(blocks);
	if (fAc == nullptr || fDc == nullptr)
		return false;
	fAside.resize(fRows);
	fRowWritten.assign(fRows, 0);

	return true;
}

void CompactBlocks::Load(JDIMENSION row, JDIMENSION column, int16* block) const
{
	const size_t index = size_t(row) * size_t(fBlocksPerRow) + size_t(column);
	if (fWide != nullptr) {
		std::copy_n(fWide + index * kBlock, kBlock, block);
		return;
	}
	if (!fRowWritten[row]) {
		std::fill_n(block, kBlock, int16(0));
		return;
	}
	const int8* ac = fAc + index * kBlock;
	Widen(ac, block);
	block[0] = fDc[index];
	if (ac[0] == 0)
		return;
	const std::vector<Aside>& aside = AsideOf(row);
	auto it = std::lower_bound(aside.begin(), aside.end(), column,
		[](const Aside& entry, JDIMENSION c) { return entry.column < c; });
	for (; it != aside.end() && it->column == column; ++it)
		block[it->index] = it->value;
}

void CompactBlocks::Expand(JDIMENSION row, JBLOCK* out, bool onlyDc) const
{
	if (onlyDc) {
		const int16* dc = fDc + size_t(row) * size_t(fBlocksPerRow);
		for (JDIMENSION column = 0; column < fBlocksPerRow; column++)
			out[column][0] = dc[column];
		return;
	}
	if (!fRowWritten[row]) {
		// Never written: zeros, as libjpeg expects of a block it has not decoded into yet.
		std::fill_n(&out[0][0], size_t(fBlocksPerRow) * kBlock, JCOEF(0));
		return;
	}
	const size_t first = size_t(row) * size_t(fBlocksPerRow);
	for (JDIMENSION column = 0; column < fBlocksPerRow; column++) {
		Widen(fAc + (first + column) * kBlock, out[column]);
		// A window over another's blocks never looks at their DC coefficients, which the
		// owner's libjpeg may be writing meanwhile.
		out[column][0] = fOwner == nullptr ? fDc[first + column] : 0;
	}
	for (const Aside& entry : AsideOf(row))
		out[entry.column][entry.index] = entry.value;
}

void CompactBlocks::Compact(JDIMENSION row, const JBLOCK* in)
{
	std::vector<Aside>& aside = AsideOf(row);
	aside.clear();
	fRowWritten[row] = 1;
	const size_t first = size_t(row) * size_t(fBlocksPerRow);
	for (JDIMENSION column = 0; column < fBlocksPerRow; column++) {
		const JCOEF* block = in[column];
		int8* ac = fAc + (first + column) * kBlock;
		// A window over another's blocks has no say over their DC coefficients.
		if (fOwner == nullptr)
			fDc[first + column] = block[0];
		if (!Narrow(block, ac))
			continue;
		for (int k = 1; k < kBlock; k++) {
			if (ac[k] == kAside)
				aside.push_back(Aside{column, uint8(k), block[k]});
		}
	}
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
			// The rest of a row never written before is zeros, as the store starts.
			fRowWritten[fWindowStart + k] = 1;
		}
		return;
	}
	for (JDIMENSION k = 0; k < fWindowRows; k++)
		Compact(fWindowStart + k, WindowRow(k));
	fWindowWritten = false;
}

void CoefficientStore::Install(jpeg_decompress_struct& info, bool compact,
	void (*realized)(void*), void* cookie)
{
	info.client_data = this;
	fCompact = compact;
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
			if (blocks->fAc == nullptr && blocks->fWide == nullptr && !blocks->Realize())
				realized = false;
		}
	} catch (const std::bad_alloc&) {
		realized = false;
	}
	if (!realized)
		Raise(info, JERR_OUT_OF_MEMORY);
	if (store->fRealized != nullptr)
		store->fRealized(store->fCookie);
}

JBLOCKARRAY CoefficientStore::Access(j_common_ptr info, jvirt_barray_ptr array,
	JDIMENSION start, JDIMENSION count, boolean writable)
{
	CompactBlocks* blocks = reinterpret_cast<CompactBlocks*>(array);
	if ((blocks->fAc == nullptr && blocks->fWide == nullptr) || count == 0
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
