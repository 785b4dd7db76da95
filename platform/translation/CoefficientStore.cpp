#include <CoefficientStore.h>

#include <algorithm>
#include <cstdlib>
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
	return memory == MAP_FAILED ? nullptr : static_cast<T*>(memory);
}

template<typename T>
void Unmap(T* memory, size_t count)
{
	if (memory != nullptr)
		munmap(memory, count * sizeof(T));
}

}  // namespace

CompactBlocks::CompactBlocks(JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess)
	:
	fBlocksPerRow(blocksPerRow),
	fRows(rows),
	fMaxAccess(maxAccess)
{
}

CompactBlocks::~CompactBlocks()
{
	const size_t blocks = size_t(fBlocksPerRow) * size_t(fRows);
	Unmap(fAc, blocks * kBlock);
	Unmap(fDc, blocks);
}

bool CompactBlocks::Realize()
{
	const size_t blocks = size_t(fBlocksPerRow) * size_t(fRows);
	if (blocks == 0 || fMaxAccess == 0)
		return false;
	fAc = MapZeroed<int8>(blocks * kBlock);
	fDc = MapZeroed<int16>(blocks);
	if (fAc == nullptr || fDc == nullptr)
		return false;
	fAside.resize(fRows);
	fWindow.resize(size_t(fMaxAccess) * size_t(fBlocksPerRow) * kBlock);
	fWindowPointers.resize(fMaxAccess);
	for (JDIMENSION k = 0; k < fMaxAccess; k++)
		fWindowPointers[k] = WindowRow(k);
	return true;
}

void CompactBlocks::Load(JDIMENSION row, JDIMENSION column, int16* block) const
{
	const size_t index = size_t(row) * size_t(fBlocksPerRow) + size_t(column);
	const int8* ac = fAc + index * kBlock;
	block[0] = fDc[index];
	for (int k = 1; k < kBlock; k++)
		block[k] = ac[k];
	if (ac[0] == 0)
		return;
	const std::vector<Aside>& aside = fAside[row];
	auto it = std::lower_bound(aside.begin(), aside.end(), column,
		[](const Aside& entry, JDIMENSION c) { return entry.column < c; });
	for (; it != aside.end() && it->column == column; ++it)
		block[it->index] = it->value;
}

void CompactBlocks::Expand(JDIMENSION row, JBLOCK* out) const
{
	const size_t first = size_t(row) * size_t(fBlocksPerRow);
	for (JDIMENSION column = 0; column < fBlocksPerRow; column++) {
		const int8* ac = fAc + (first + column) * kBlock;
		JCOEF* block = out[column];
		block[0] = fDc[first + column];
		for (int k = 1; k < kBlock; k++)
			block[k] = ac[k];
	}
	for (const Aside& entry : fAside[row])
		out[entry.column][entry.index] = entry.value;
}

void CompactBlocks::Compact(JDIMENSION row, const JBLOCK* in)
{
	std::vector<Aside>& aside = fAside[row];
	aside.clear();
	const size_t first = size_t(row) * size_t(fBlocksPerRow);
	for (JDIMENSION column = 0; column < fBlocksPerRow; column++) {
		const JCOEF* block = in[column];
		int8* ac = fAc + (first + column) * kBlock;
		fDc[first + column] = block[0];
		int over = 0;
		for (int k = 1; k < kBlock; k++) {
			const int value = block[k];
			const bool fits = value >= -127 && value <= 127;
			ac[k] = fits ? int8(value) : kAside;
			over |= !fits;
		}
		ac[0] = int8(over);
		if (over == 0)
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
	for (JDIMENSION k = 0; k < fWindowRows; k++)
		Compact(fWindowStart + k, WindowRow(k));
	fWindowWritten = false;
}

void CoefficientStore::Install(jpeg_decompress_struct& info)
{
	info.client_data = this;
	fRealizeOwn = info.mem->realize_virt_arrays;
	info.mem->request_virt_barray = Request;
	info.mem->realize_virt_arrays = Realize;
	info.mem->access_virt_barray = Access;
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
	CompactBlocks* made = nullptr;
	try {
		store->fArrays.push_back(std::make_unique<CompactBlocks>(blocksPerRow, rows, maxAccess));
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
			if (blocks->fAc == nullptr && !blocks->Realize())
				realized = false;
		}
	} catch (const std::bad_alloc&) {
		realized = false;
	}
	if (!realized)
		Raise(info, JERR_OUT_OF_MEMORY);
}

JBLOCKARRAY CoefficientStore::Access(j_common_ptr info, jvirt_barray_ptr array,
	JDIMENSION start, JDIMENSION count, boolean writable)
{
	CompactBlocks* blocks = reinterpret_cast<CompactBlocks*>(array);
	if (blocks->fAc == nullptr || count == 0 || count > blocks->fMaxAccess
		|| start > blocks->fRows || count > blocks->fRows - start)
		Raise(info, JERR_BAD_VIRTUAL_ACCESS);
	bool done = false;
	try {
		if (blocks->fWindowStart != start || blocks->fWindowRows != count) {
			blocks->WriteBack();
			for (JDIMENSION k = 0; k < count; k++)
				blocks->Expand(start + k, blocks->WindowRow(k));
			blocks->fWindowStart = start;
			blocks->fWindowRows = count;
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
