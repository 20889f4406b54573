// System: start and stop of the UI kernel. The host hands in one system allocator, whose start
// hook builds the heap engine and the global heap "Global"; start also turns the timer system on.
// Stop waits for every kernel thread, destroys every heap still alive and turns the timer off.
// Start and stop are not locked: they run on one thread, before and after every other use. A
// second start is ignored whatever its descriptor; stopping a stopped kernel does nothing.
#pragma once

#include "ui/kernel/MemoryHeap.h"

namespace Vantorium {

class SysAllocBase;

class System {
public:
    // Starts over the process-wide SysAllocMalloc singleton with the default descriptor.
    System();
    explicit System(SysAllocBase* allocator);
    System(const MemoryHeap::HeapDesc& desc, SysAllocBase* allocator);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    static void Init(SysAllocBase* allocator);
    static void Init(const MemoryHeap::HeapDesc& desc, SysAllocBase* allocator);
    static void Destroy();

    // The installed system allocator, null while the kernel is stopped.
    static SysAllocBase* GetSysAlloc();
};

namespace Wqo {

// The player layer's start: forwards to the kernel's.
class System {
public:
    static void Init(SysAllocBase* allocator);
    static void Init(const MemoryHeap::HeapDesc& desc, SysAllocBase* allocator);
};

} // namespace Wqo

} // namespace Vantorium
