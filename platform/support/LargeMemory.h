// LargeMemory: memory of a photo's size for pixels, as anonymous mappings of their own advised
// into huge pages (the kernel maps one in a few dozen faults instead of tens of thousands), with
// the last few let go kept for the next ask of the same size by a caller that writes all of it.
// A render frees a picture's pixels and reads the next picture of the same size at once; a fresh
// mapping is cleared by the kernel page by page as it is first touched, which on a virtual
// machine whose host takes back memory the guest left idle costs up to 2 ms a megabyte (14 % of a
// render of HD pictures on two cores). Memory asked for cleared is always a fresh mapping: it
// takes no memory until it is touched, which a picture whose pixels are made later (or never)
// relies on.
#ifndef LARGE_MEMORY_H
#define LARGE_MEMORY_H

#include <cstddef>

namespace BPrivate {

// Memory of at least length bytes, aligned to a huge page (less than a huge page: to a page, in
// small pages); the length of what was mapped (length rounded up to those pages) in *mapped,
// which frees it. Cleared: all zero, a fresh mapping; not:
// what it holds is undefined (the caller writes all it reads), and it may be memory let go
// before. NULL when there is no memory for it.
void* allocate_large(size_t length, bool cleared, size_t* mapped);

// Lets go of memory from allocate_large(). Memory that was asked for not cleared (and so was all
// written) is kept for a later such ask while few are kept; the rest goes back to the system.
void free_large(void* memory, size_t mapped, bool cleared);

// Gives back to the system all that is kept (a render calls it when it is over).
void release_kept_large();

// Memory of that length is worth a mapping of its own.
constexpr size_t kLargeMemory = size_t(2) << 20;

}  // namespace BPrivate

#endif
