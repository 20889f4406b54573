#include "ui/kernel/System.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/Thread.h"
#include "ui/kernel/Timer.h"

namespace Vantorium {
namespace {

SysAllocBase* sInstalledAlloc = nullptr;

} // namespace

System::System() { Init(MemoryHeap::HeapDesc{}, SysAllocMalloc::GetSystemSingleton()); }

System::System(SysAllocBase* allocator) { Init(MemoryHeap::HeapDesc{}, allocator); }

System::System(const MemoryHeap::HeapDesc& desc, SysAllocBase* allocator) { Init(desc, allocator); }

System::~System() { Destroy(); }

void System::Init(SysAllocBase* allocator) { Init(MemoryHeap::HeapDesc{}, allocator); }

void System::Init(const MemoryHeap::HeapDesc& desc, SysAllocBase* allocator)
{
    if (sInstalledAlloc || !allocator) return;
    Timer::InitializeTimerSystem();
    allocator->StartHeapEngine(desc);
    sInstalledAlloc = allocator;
}

void System::Destroy()
{
    if (!sInstalledAlloc) return;
    Thread::FinishAllThreads();
    SysAllocBase* allocator = sInstalledAlloc;
    allocator->StopHeapEngine();
    sInstalledAlloc = nullptr;
    Timer::ShutdownTimerSystem();
}

SysAllocBase* System::GetSysAlloc() { return sInstalledAlloc; }

void Wqo::System::Init(SysAllocBase* allocator) { Vantorium::System::Init(MemoryHeap::HeapDesc{}, allocator); }

void Wqo::System::Init(const MemoryHeap::HeapDesc& desc, SysAllocBase* allocator)
{
    Vantorium::System::Init(desc, allocator);
}

} // namespace Vantorium
