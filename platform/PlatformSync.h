// Locks and wait objects built in storage the caller provides (the SDK allocates it through its own
// hooks). Every object must be initialised once before use and destroyed once after its last use.
// Waits never give up on a signal interruption: they resume, so callers see only success or failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

// Room for the POSIX objects; each .cpp checks its layout fits.
struct alignas(8) MutexStorage { unsigned char bytes[64]; };
struct alignas(8) SemaphoreStorage { unsigned char bytes[128]; };
struct alignas(8) EventStorage { unsigned char bytes[128]; };

// A recursive mutex: the owning thread may lock it again and must unlock as often.
bool MutexInit(MutexStorage* mutex);
void MutexDestroy(MutexStorage* mutex);
void MutexLock(MutexStorage* mutex);
bool MutexTryLock(MutexStorage* mutex);
void MutexUnlock(MutexStorage* mutex);

// A counting semaphore with a ceiling.
bool SemaphoreInit(SemaphoreStorage* semaphore, int64_t initialCount, int64_t maximumCount);
void SemaphoreDestroy(SemaphoreStorage* semaphore);
// Waits without time limit until the count is above 0, then takes one.
bool SemaphoreWait(SemaphoreStorage* semaphore);
// Takes one when the count is above 0, without waiting.
bool SemaphoreTryWait(SemaphoreStorage* semaphore);
// Adds count; false, and nothing changes, when count <= 0 or the ceiling would be passed.
bool SemaphoreRelease(SemaphoreStorage* semaphore, int64_t count);

// A manual-reset event: once set it releases every waiter until it is reset.
bool EventInit(EventStorage* event, bool initiallySet);
void EventDestroy(EventStorage* event);
void EventSet(EventStorage* event);
void EventReset(EventStorage* event);
// Zero-time-out wait: true when set.
bool EventTryWait(EventStorage* event);
// Waits without time limit until set.
bool EventWait(EventStorage* event);
// Waits at most this many milliseconds (on the monotonic clock) until set: true when set.
bool EventWaitFor(EventStorage* event, uint32_t milliseconds);

} // namespace Platform
