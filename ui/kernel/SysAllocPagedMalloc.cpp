#include "ui/kernel/SysAllocPagedMalloc.h"

#include <cstdlib>

namespace Vantorium {

void SysAllocPagedMalloc::GetInfo(SysAllocInfo* info) const
{
    info->MinAlignment = 1;
    info->LargestAlignment = 1;
    info->Granularity = Granularity;
    info->SysDirectThreshold = 0x8000;
    info->HeapGranularityCap = 8192;
    info->CanReallocInPlace = false;
}

void* SysAllocPagedMalloc::Alloc(uint64_t size, uint64_t alignment)
{
    void* block = std::malloc(size_t(size ? size : 1));
    if (!block) return nullptr;
    Footprint += size;
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    if (at < LowestAddress) LowestAddress = at;
    return block;
}

bool SysAllocPagedMalloc::Free(void* block, uint64_t size, uint64_t alignment)
{
    std::free(block);
    Footprint -= size;
    return true;
}

} // namespace Vantorium
