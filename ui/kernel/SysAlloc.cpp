#include "ui/kernel/SysAlloc.h"

#include "ui/kernel/MemoryHeapMH.h"

namespace Vantorium {

bool SysAllocBase::StartGlobalHeap(const MemoryHeap::HeapDesc& desc,
                                   MemoryHeap* (*build)(const char*, const MemoryHeap::HeapDesc&))
{
    if (GlobalHeap) return false;
    MemoryHeap::HeapDesc global = desc;
    global.HeapId = 1;
    GlobalHeap = build("Global", global);
    return GlobalHeap != nullptr;
}

bool SysAllocBase::StopGlobalHeap(void (*destroyRoot)())
{
    bool ok = true;
    if (GlobalHeap) {
        ok = !GlobalHeap->PreDestroyCheck();
        GlobalHeap->DestroyWithChildren();
        GlobalHeap = nullptr;
    }
    destroyRoot();
    return ok;
}

bool SysAlloc::StartHeapEngine(const MemoryHeap::HeapDesc& desc)
{
    if (!MemoryHeapMH::HasRoot() && !MemoryHeapMH::CreateRoot(this)) return false;
    return StartGlobalHeap(desc, [](const char* name, const MemoryHeap::HeapDesc& d) -> MemoryHeap* {
        return MemoryHeapMH::CreateRootHeap(name, d);
    });
}

bool SysAlloc::StopHeapEngine() { return StopGlobalHeap(&MemoryHeapMH::DestroyRoot); }

} // namespace Vantorium
