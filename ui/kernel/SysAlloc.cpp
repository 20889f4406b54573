#include "ui/kernel/SysAlloc.h"

#include "ui/kernel/MemoryHeapMH.h"

namespace Vantorium {

bool SysAlloc::StartHeapEngine(const MemoryHeap::HeapDesc& desc)
{
    if (!MemoryHeapMH::HasRoot() && !MemoryHeapMH::CreateRoot(this)) return false;
    if (GlobalHeap) return false;
    MemoryHeap::HeapDesc global = desc;
    global.HeapId = 1;
    GlobalHeap = MemoryHeapMH::CreateRootHeap("Global", global);
    return GlobalHeap != nullptr;
}

bool SysAlloc::StopHeapEngine()
{
    bool ok = true;
    if (GlobalHeap) {
        ok = !GlobalHeap->PreDestroyCheck();
        GlobalHeap->DestroyWithChildren();
        GlobalHeap = nullptr;
    }
    MemoryHeapMH::DestroyRoot();
    return ok;
}

} // namespace Vantorium
