#include <LargeMemory.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace BPrivate {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kSmallPage = size_t(4) << 10;
// Enough for the pictures a render frees between two reads of the same size, not so much that
// an idle program holds a lot.
constexpr size_t kMostKept = 4;
constexpr size_t kMostKeptBytes = size_t(64) << 20;

struct Kept {
	void* memory;
	size_t length;
};

std::mutex sLock;
std::vector<Kept> sKept;
size_t sKeptBytes = 0;

// Huge pages need huge-page alignment: map one more, then give back the ends.
void* MapAligned(size_t rounded)
{
	void* mapped = mmap(nullptr, rounded + kHugePage, PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (mapped == MAP_FAILED)
		return nullptr;
	uint8_t* start = static_cast<uint8_t*>(mapped);
	uint8_t* aligned = reinterpret_cast<uint8_t*>(
		(reinterpret_cast<uintptr_t>(start) + kHugePage - 1) / kHugePage * kHugePage);
	if (aligned != start)
		munmap(start, size_t(aligned - start));
	if (const size_t tail = size_t(start + rounded + kHugePage - (aligned + rounded)); tail != 0)
		munmap(aligned + rounded, tail);
	madvise(aligned, rounded, MADV_HUGEPAGE);  // only advice: without it, small pages
	return aligned;
}

// Less than a huge page is mapped in small pages, of about its own size: rounded up to a huge
// page, the first touch would take 2 MB for a preview's few hundred kilobytes.
void* MapSmall(size_t rounded)
{
	void* mapped = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
		-1, 0);
	return mapped != MAP_FAILED ? mapped : nullptr;
}

}  // namespace

void* allocate_large(size_t length, bool cleared, size_t* mapped)
{
	const size_t page = length < kHugePage ? kSmallPage : kHugePage;
	const size_t rounded = (std::max<size_t>(length, 1) + page - 1) / page * page;
	void* memory = nullptr;
	if (!cleared) {
		std::lock_guard<std::mutex> lock(sLock);
		for (size_t i = 0; i < sKept.size(); i++) {
			if (sKept[i].length == rounded) {
				memory = sKept[i].memory;
				sKeptBytes -= rounded;
				sKept.erase(sKept.begin() + std::ptrdiff_t(i));
				break;
			}
		}
	}
	if (memory == nullptr)  // zero as the kernel hands it out
		memory = rounded < kHugePage ? MapSmall(rounded) : MapAligned(rounded);
	if (memory != nullptr)
		*mapped = rounded;
	return memory;
}

void free_large(void* memory, size_t mapped, bool cleared)
{
	if (memory == nullptr)
		return;
	// Memory asked for cleared may never have been touched: kept, it would hold nothing for the
	// asks it serves, or, once touched, memory no one asks for.
	if (!cleared) {
		std::lock_guard<std::mutex> lock(sLock);
		if (sKeptBytes + mapped <= kMostKeptBytes) {
			if (sKept.size() == kMostKept) {
				// The oldest goes: sizes change from one render to the next.
				munmap(sKept.front().memory, sKept.front().length);
				sKeptBytes -= sKept.front().length;
				sKept.erase(sKept.begin());
			}
			sKept.push_back(Kept{memory, mapped});
			sKeptBytes += mapped;
			return;
		}
	}
	munmap(memory, mapped);
}

void release_kept_large()
{
	std::vector<Kept> kept;
	{
		std::lock_guard<std::mutex> lock(sLock);
		kept.swap(sKept);
		sKeptBytes = 0;
	}
	for (const Kept& one : kept)
		munmap(one.memory, one.length);
}

}  // namespace BPrivate
