#include "ui/kernel/SysAllocMalloc.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace Vantorium {

SysAllocMalloc::SysAllocMalloc()
{
    // Scripts that build a text by appending free one large block and take a slightly larger one at
    // every step. Under the C library's default thresholds each of those came from fresh pages (a
    // new mapping, or the heap grown and trimmed again), and faulting the pages in cost more than
    // copying the text. Blocks up to 32 MB come from the heap, and up to 64 MB freed at its top stay.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

void* SysAllocMalloc::Alloc(uint64_t size, uint64_t alignment)
{
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    if (size == 0) size = alignment;
    // The C library asks for a size that is a multiple of the alignment.
    const uint64_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded < size) return nullptr;
    return std::aligned_alloc(size_t(alignment), size_t(rounded));
}

void SysAllocMalloc::Free(void* block, uint64_t size, uint64_t alignment) { std::free(block); }

void* SysAllocMalloc::Realloc(void* block, uint64_t oldSize, uint64_t newSize, uint64_t alignment)
{
    if (oldSize == newSize) return block;
    // The C library grows a block in place or remaps its pages instead of copying them, which is
    // what keeps a growing large array linear; its blocks only promise max_align_t alignment.
    if (block && newSize != 0 && alignment <= alignof(std::max_align_t))
        return std::realloc(block, size_t(newSize));
    void* moved = Alloc(newSize, alignment);
    if (!moved) return nullptr;
    if (block) std::memcpy(moved, block, size_t(oldSize < newSize ? oldSize : newSize));
    Free(block, oldSize, alignment);
    return moved;
}

} // namespace Vantorium
