#include "ui/kernel/Lock.h"

#include <atomic>
#include <cstdint>
#include <new>

namespace Vantorium {

namespace {

// The lock lives in the section's storage as a critical section does: the holder's mark, its
// entry count and a state word. Entering a free lock is one compare-and-swap and entering it
// again one count, leaving one exchange; only a thread that finds the lock held sleeps, on the
// state word, so the heaps' locks cost no system call while one thread uses them.
struct CriticalSection {
    enum : uint32_t { Free = 0, Held = 1, Contended = 2 };
    std::atomic<uint32_t> State{Free};
    uint32_t Depth = 0;
    std::atomic<uintptr_t> Owner{0};
};

static_assert(sizeof(CriticalSection) <= sizeof(Platform::MutexStorage));
static_assert(alignof(CriticalSection) <= alignof(Platform::MutexStorage));

CriticalSection* AsSection(Platform::MutexStorage* storage)
{
    return std::launder(reinterpret_cast<CriticalSection*>(storage->bytes));
}

// A value no other living thread has: the address of a thread-local byte.
uintptr_t ThreadMark()
{
    static thread_local char mark;
    return reinterpret_cast<uintptr_t>(&mark);
}

[[gnu::noinline]] void WaitForSection(CriticalSection& s, uint32_t seen)
{
    // Marking the lock contended before sleeping tells the holder's leave to wake a sleeper.
    if (seen != CriticalSection::Contended)
        seen = s.State.exchange(CriticalSection::Contended, std::memory_order_acquire);
    while (seen != CriticalSection::Free) {
        s.State.wait(CriticalSection::Contended, std::memory_order_relaxed);
        seen = s.State.exchange(CriticalSection::Contended, std::memory_order_acquire);
    }
}

} // namespace

Lock::Lock(unsigned spinCount)
{
    (void)spinCount;
    new (Section.bytes) CriticalSection();
}

Lock::~Lock() { AsSection(&Section)->~CriticalSection(); }

void Lock::Enter()
{
    CriticalSection& s = *AsSection(&Section);
    const uintptr_t self = ThreadMark();
    // Only this thread can have stored its own mark.
    if (s.Owner.load(std::memory_order_relaxed) == self) {
        ++s.Depth;
        return;
    }
    uint32_t seen = CriticalSection::Free;
    if (!s.State.compare_exchange_strong(seen, CriticalSection::Held, std::memory_order_acquire,
                                         std::memory_order_relaxed))
        WaitForSection(s, seen);
    s.Owner.store(self, std::memory_order_relaxed);
    s.Depth = 1;
}

void Lock::Leave()
{
    CriticalSection& s = *AsSection(&Section);
    if (--s.Depth) return;
    s.Owner.store(0, std::memory_order_relaxed);
    if (s.State.exchange(CriticalSection::Free, std::memory_order_release) == CriticalSection::Contended)
        s.State.notify_one();
}

} // namespace Vantorium
