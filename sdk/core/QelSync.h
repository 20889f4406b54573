// The SDK's locks and wait objects. QelSpinLock and QelSpinLockStack are for short sections: a
// spinning waiter yields between attempts, there is no fairness and the lock is not recursive.
// QelCriticalSection is recursive. QelSemaphore (count 0, ceiling 0x7fffffff) and QelEvent
// (manual reset, initially clear) wait without time limit. The blocking objects keep their system
// state in a block from QelMalloc; when it cannot be made, every call on the object fails.
#pragma once

#include "platform/PlatformAtomic.h"
#include "platform/PlatformClock.h"

#include <cstdint>

namespace Platform {
struct MutexStorage;
struct SemaphoreStorage;
struct EventStorage;
} // namespace Platform

class QelSpinLock {
public:
    QelSpinLock() = default;
    QelSpinLock(const QelSpinLock&) = delete;
    QelSpinLock& operator=(const QelSpinLock&) = delete;

    void Acquire()
    {
        while (Platform::AtomicExchange(&mWord, 1) != 0) Platform::SleepMilliseconds(0);
    }
    void Release() { Platform::AtomicStore(&mWord, 0); }

private:
    int64_t mWord = 0; // 0 free, 1 held
};

// A locked last-in-first-out list of free items, linked through each item's first 8 bytes while
// it is on the stack (so an item is at least 8 bytes long).
class QelSpinLockStack {
public:
    QelSpinLockStack() = default;
    QelSpinLockStack(const QelSpinLockStack&) = delete;
    QelSpinLockStack& operator=(const QelSpinLockStack&) = delete;

    void Push(void* item);
    // Null when the stack is empty.
    void* Pop();

private:
    QelSpinLock mLock;
    void* mHead = nullptr;
};

class QelCriticalSection {
public:
    explicit QelCriticalSection(bool initiallyLocked = false);
    virtual ~QelCriticalSection();
    QelCriticalSection(const QelCriticalSection&) = delete;
    QelCriticalSection& operator=(const QelCriticalSection&) = delete;

    void Enter();
    void Leave();
    // Retries the non-blocking enter until it succeeds; false only without system state.
    bool SpinEnter();

private:
    Platform::MutexStorage* mSection = nullptr;
};

class QelSemaphore {
public:
    QelSemaphore();
    virtual ~QelSemaphore();
    QelSemaphore(const QelSemaphore&) = delete;
    QelSemaphore& operator=(const QelSemaphore&) = delete;

    // Takes the semaphore count times; true after the last one, true at once for 0, false for a
    // negative count or a failed wait.
    bool Wait(int count);
    // Raises the count; false for a count below 1 or one that would pass the ceiling.
    bool Signal(int count);

private:
    Platform::SemaphoreStorage* mSemaphore = nullptr;
};

// The manual-reset event; the object model's notifications are QelEventBase / QelTypedEvent<T>.
class QelEvent {
public:
    QelEvent();
    virtual ~QelEvent();
    QelEvent(const QelEvent&) = delete;
    QelEvent& operator=(const QelEvent&) = delete;

    bool Set();
    bool Reset();
    bool IsSet();
    // True once the event is set; false on failure.
    bool Wait();

private:
    Platform::EventStorage* mEvent = nullptr;
};
