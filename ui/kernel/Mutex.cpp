#include "ui/kernel/Mutex.h"

namespace Vantorium {

bool Mutex_AreadyLockedAcquireInterface::TryAcquire() { return pMutex->TryAcquire(); }
bool Mutex_AreadyLockedAcquireInterface::TryAcquireCommit() { return pMutex->TryAcquireCommit(); }
bool Mutex_AreadyLockedAcquireInterface::TryAcquireCancel() { return pMutex->TryAcquireCancel(); }

Mutex::Mutex(bool recursive, bool multiWait) : Waitable(multiWait), Recursive(recursive)
{
    SystemReady = recursive ? Platform::MutexInit(&RecursiveLock) : Platform::SemaphoreInit(&PlainLock, 1, 1);
}

Mutex::~Mutex()
{
    if (!SystemReady) return;
    if (Recursive) Platform::MutexDestroy(&RecursiveLock);
    else Platform::SemaphoreDestroy(&PlainLock);
}

bool Mutex::TryLockSystem()
{
    if (!SystemReady) return false;
    return Recursive ? Platform::MutexTryLock(&RecursiveLock) : Platform::SemaphoreTryWait(&PlainLock);
}

void Mutex::LockSystem()
{
    if (!SystemReady) return;
    if (Recursive) Platform::MutexLock(&RecursiveLock);
    else Platform::SemaphoreWait(&PlainLock);
}

bool Mutex::UnlockSystem()
{
    if (!SystemReady) return false;
    if (Recursive) {
        Platform::MutexUnlock(&RecursiveLock);
        return true;
    }
    return Platform::SemaphoreRelease(&PlainLock, 1);
}

void Mutex::DoLock()
{
    LockSystem();
    ++LockCount;
}

void Mutex::Unlock()
{
    // Releasing a mutex nobody took would drive the count below zero.
    if (LockCount == 0) return;
    const uint32_t old = LockCount;
    LockCount = old - 1;
    HandlerArray* handlers = HoldHandlers();
    if (UnlockSystem() && old == 1) CallHandlers(handlers);
    DropHandlers(handlers);
}

bool Mutex::ProbeTake()
{
    if (!TryLockSystem()) return false;
    ++LockCount;
    Unlock();
    return true;
}

AcquireInterface* Mutex::GetAcquireInterface()
{
    if (LockCount == 0) return this;
    return ProbeTake() ? static_cast<AcquireInterface*>(&AlreadyLocked) : this;
}

bool Mutex::CanAcquire()
{
    if (LockCount == 0) return true;
    return ProbeTake();
}

bool Mutex::TryAcquire()
{
    if (!TryLockSystem()) return false;
    ++LockCount;
    return true;
}

bool Mutex::TryAcquireCancel()
{
    Unlock();
    return true;
}

} // namespace Vantorium
