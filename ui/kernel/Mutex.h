// Mutex: a waitable lock, recursive (the holder may take it again) or not (a binary semaphore any
// thread may release). LockCount counts the takes not yet released; the wait handlers run when
// the last level is released. As an AcquireInterface it is tried without waiting.
#pragma once

#include "platform/PlatformSync.h"
#include "ui/kernel/Waitable.h"

namespace Vantorium {

class Mutex;

// The acquire interface handed out to a thread that already holds a recursive mutex.
class Mutex_AreadyLockedAcquireInterface : public AcquireInterface {
public:
    explicit Mutex_AreadyLockedAcquireInterface(Mutex* mutex) : pMutex(mutex) {}
    bool CanAcquire() override { return true; }
    bool TryAcquire() override;
    bool TryAcquireCommit() override;
    bool TryAcquireCancel() override;

private:
    Mutex* pMutex;
};

class Mutex : public Waitable, public AcquireInterface {
public:
    explicit Mutex(bool recursive = true, bool multiWait = false);
    ~Mutex() override;

    // Waits without time-out.
    void DoLock();
    // Releases one level; nothing when the mutex is not taken.
    void Unlock();
    uint32_t GetLockCount() const { return LockCount; }
    bool IsRecursive() const { return Recursive; }

    bool IsSignaled() const override { return LockCount == 0; }
    AcquireInterface* GetAcquireInterface() override;
    bool CanAcquire() override;
    bool TryAcquire() override;
    bool TryAcquireCommit() override { return true; }
    bool TryAcquireCancel() override;

    class Locker {
    public:
        explicit Locker(Mutex* mutex) : pMutex(mutex) { pMutex->DoLock(); }
        ~Locker() { pMutex->Unlock(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        Mutex* pMutex;
    };

private:
    friend class WaitCondition;

    bool TryLockSystem();
    void LockSystem();
    bool UnlockSystem();
    // True when the calling thread could take the mutex now (a zero-time probe, undone).
    bool ProbeTake();

    // The system object: a recursive mutex, or a semaphore of count 1 and limit 1.
    Platform::MutexStorage RecursiveLock;
    Platform::SemaphoreStorage PlainLock;
    bool Recursive;
    bool SystemReady = false;
    uint32_t LockCount = 0;
    Mutex_AreadyLockedAcquireInterface AlreadyLocked{this};
};

} // namespace Vantorium
