#include "ui/kernel/Timer.h"

#include "platform/PlatformClock.h"
#include "ui/kernel/Lock.h"

#include <new>

namespace Vantorium {
namespace {

struct TimerState {
    alignas(Lock) unsigned char LockStorage[sizeof(Lock)];
    Lock* pLock = nullptr;
    uint32_t LastReading = 0;
    uint32_t WrapCount = 0;
};

TimerState sTimer;

} // namespace

void Timer::InitializeTimerSystem()
{
    if (!sTimer.pLock) sTimer.pLock = new (sTimer.LockStorage) Lock(0);
}

void Timer::ShutdownTimerSystem()
{
    if (!sTimer.pLock) return;
    sTimer.pLock->~Lock();
    sTimer.pLock = nullptr;
}

uint64_t Timer::UpdateTicks(uint32_t reading)
{
    // Outside the timer system's life there is no lock; the update then runs unguarded.
    Lock* lock = sTimer.pLock;
    if (lock) lock->Enter();
    if (reading < sTimer.LastReading) ++sTimer.WrapCount;
    sTimer.LastReading = reading;
    const uint64_t ms = (uint64_t(sTimer.WrapCount) << 32) + reading;
    if (lock) lock->Leave();
    return ms * 1000;
}

uint64_t Timer::GetTicks() { return UpdateTicks(GetTicksMs()); }

uint32_t Timer::GetTicksMs() { return uint32_t(uint64_t(Platform::MonotonicNanoseconds()) / 1000000); }

uint64_t Timer::GetRawTicks() { return uint64_t(Platform::MonotonicNanoseconds()) / 1000; }

} // namespace Vantorium
