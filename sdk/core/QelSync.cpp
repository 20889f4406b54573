#include "sdk/core/QelSync.h"

#include "platform/PlatformSync.h"
#include "sdk/core/QelMemory.h"

#include <cstring>

namespace {

// Items are linked through their first 8 bytes, which may not be aligned for a pointer.
void* ReadStackLink(const void* item)
{
    void* next;
    std::memcpy(&next, item, sizeof next);
    return next;
}

void WriteStackLink(void* item, void* next) { std::memcpy(item, &next, sizeof next); }

} // namespace

void QelSpinLockStack::Push(void* item)
{
    if (!item) return;
    mLock.Acquire();
    WriteStackLink(item, mHead);
    Platform::AtomicStorePointer(&mHead, item);
    mLock.Release();
}

void* QelSpinLockStack::Pop()
{
    // The unlocked look spares the lock on an empty stack; the locked read below decides.
    if (!Platform::AtomicLoadPointer(&mHead)) return nullptr;
    mLock.Acquire();
    void* item = mHead;
    if (item) Platform::AtomicStorePointer(&mHead, ReadStackLink(item));
    mLock.Release();
    return item;
}

QelCriticalSection::QelCriticalSection(bool initiallyLocked)
{
    auto* storage = static_cast<Platform::MutexStorage*>(QelMalloc(sizeof(Platform::MutexStorage)));
    if (!storage) return;
    if (!Platform::MutexInit(storage)) {
        QelFree(storage);
        return;
    }
    mSection = storage;
    if (initiallyLocked) Enter();
}

QelCriticalSection::~QelCriticalSection()
{
    if (!mSection) return;
    Platform::MutexDestroy(mSection);
    QelFreeAndClear(mSection);
}

void QelCriticalSection::Enter()
{
    if (mSection) Platform::MutexLock(mSection);
}

void QelCriticalSection::Leave()
{
    if (mSection) Platform::MutexUnlock(mSection);
}

bool QelCriticalSection::SpinEnter()
{
    if (!mSection) return false;
    while (!Platform::MutexTryLock(mSection)) Platform::SleepMilliseconds(0);
    return true;
}

QelSemaphore::QelSemaphore()
{
    auto* storage = static_cast<Platform::SemaphoreStorage*>(QelMalloc(sizeof(Platform::SemaphoreStorage)));
    if (!storage) return;
    if (!Platform::SemaphoreInit(storage, 0, 0x7fffffff)) {
        QelFree(storage);
        return;
    }
    mSemaphore = storage;
}

QelSemaphore::~QelSemaphore()
{
    if (!mSemaphore) return;
    Platform::SemaphoreDestroy(mSemaphore);
    QelFreeAndClear(mSemaphore);
}

bool QelSemaphore::Wait(int count)
{
    if (!mSemaphore || count < 0) return false;
    for (int i = 0; i < count; ++i)
        if (!Platform::SemaphoreWait(mSemaphore)) return false;
    return true;
}

bool QelSemaphore::Signal(int count)
{
    return mSemaphore && Platform::SemaphoreRelease(mSemaphore, count);
}

QelEvent::QelEvent()
{
    auto* storage = static_cast<Platform::EventStorage*>(QelMalloc(sizeof(Platform::EventStorage)));
    if (!storage) return;
    if (!Platform::EventInit(storage, false)) {
        QelFree(storage);
        return;
    }
    mEvent = storage;
}

QelEvent::~QelEvent()
{
    if (!mEvent) return;
    Platform::EventDestroy(mEvent);
    QelFreeAndClear(mEvent);
}

bool QelEvent::Set()
{
    if (!mEvent) return false;
    Platform::EventSet(mEvent);
    return true;
}

bool QelEvent::Reset()
{
    if (!mEvent) return false;
    Platform::EventReset(mEvent);
    return true;
}

bool QelEvent::IsSet() { return mEvent && Platform::EventTryWait(mEvent); }

bool QelEvent::Wait() { return mEvent && Platform::EventWait(mEvent); }
