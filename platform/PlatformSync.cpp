#include "platform/PlatformSync.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <new>

namespace Platform {
namespace {

struct SyncSemaphore {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    int64_t count;
    int64_t maximum;
};

struct SyncEvent {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    bool set;
};

static_assert(sizeof(pthread_mutex_t) <= sizeof(MutexStorage));
static_assert(alignof(pthread_mutex_t) <= alignof(MutexStorage));
static_assert(sizeof(SyncSemaphore) <= sizeof(SemaphoreStorage));
static_assert(alignof(SyncSemaphore) <= alignof(SemaphoreStorage));
static_assert(sizeof(SyncEvent) <= sizeof(EventStorage));
static_assert(alignof(SyncEvent) <= alignof(EventStorage));

pthread_mutex_t* AsMutex(MutexStorage* m) { return std::launder(reinterpret_cast<pthread_mutex_t*>(m->bytes)); }
SyncSemaphore* AsSemaphore(SemaphoreStorage* s) { return std::launder(reinterpret_cast<SyncSemaphore*>(s->bytes)); }
SyncEvent* AsEvent(EventStorage* e) { return std::launder(reinterpret_cast<SyncEvent*>(e->bytes)); }

// Conditions wait on the monotonic clock, so timed waits ignore changes of the wall clock.
bool InitLockAndCondition(pthread_mutex_t* lock, pthread_cond_t* cond)
{
    if (pthread_mutex_init(lock, nullptr) != 0) return false;
    pthread_condattr_t attr;
    bool ok = pthread_condattr_init(&attr) == 0;
    if (ok) {
        ok = pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 && pthread_cond_init(cond, &attr) == 0;
        pthread_condattr_destroy(&attr);
    }
    if (!ok) {
        pthread_mutex_destroy(lock);
        return false;
    }
    return true;
}

} // namespace

bool MutexInit(MutexStorage* mutex)
{
    if (!mutex) return false;
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return false;
    bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0;
    if (ok) {
        auto* m = new (mutex->bytes) pthread_mutex_t;
        ok = pthread_mutex_init(m, &attr) == 0;
    }
    pthread_mutexattr_destroy(&attr);
    return ok;
}

void MutexDestroy(MutexStorage* mutex) { pthread_mutex_destroy(AsMutex(mutex)); }
void MutexLock(MutexStorage* mutex) { pthread_mutex_lock(AsMutex(mutex)); }
bool MutexTryLock(MutexStorage* mutex) { return pthread_mutex_trylock(AsMutex(mutex)) == 0; }
void MutexUnlock(MutexStorage* mutex) { pthread_mutex_unlock(AsMutex(mutex)); }

bool SemaphoreInit(SemaphoreStorage* semaphore, int64_t initialCount, int64_t maximumCount)
{
    if (!semaphore || maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) return false;
    auto* s = new (semaphore->bytes) SyncSemaphore;
    s->count = initialCount;
    s->maximum = maximumCount;
    return InitLockAndCondition(&s->lock, &s->changed);
}

void SemaphoreDestroy(SemaphoreStorage* semaphore)
{
    SyncSemaphore* s = AsSemaphore(semaphore);
    pthread_cond_destroy(&s->changed);
    pthread_mutex_destroy(&s->lock);
}

bool SemaphoreWait(SemaphoreStorage* semaphore)
{
    SyncSemaphore* s = AsSemaphore(semaphore);
    if (pthread_mutex_lock(&s->lock) != 0) return false;
    // The loop absorbs spurious wake-ups; condition waits are not cut short by signals.
    while (s->count == 0) {
        if (pthread_cond_wait(&s->changed, &s->lock) != 0) {
            pthread_mutex_unlock(&s->lock);
            return false;
        }
    }
    --s->count;
    pthread_mutex_unlock(&s->lock);
    return true;
}

bool SemaphoreTryWait(SemaphoreStorage* semaphore)
{
    SyncSemaphore* s = AsSemaphore(semaphore);
    if (pthread_mutex_lock(&s->lock) != 0) return false;
    const bool taken = s->count > 0;
    if (taken) --s->count;
    pthread_mutex_unlock(&s->lock);
    return taken;
}

bool SemaphoreRelease(SemaphoreStorage* semaphore, int64_t count)
{
    SyncSemaphore* s = AsSemaphore(semaphore);
    if (count <= 0) return false;
    if (pthread_mutex_lock(&s->lock) != 0) return false;
    const bool ok = count <= s->maximum - s->count;
    if (ok) {
        s->count += count;
        if (count == 1) pthread_cond_signal(&s->changed);
        else pthread_cond_broadcast(&s->changed);
    }
    pthread_mutex_unlock(&s->lock);
    return ok;
}

bool EventInit(EventStorage* event, bool initiallySet)
{
    if (!event) return false;
    auto* e = new (event->bytes) SyncEvent;
    e->set = initiallySet;
    return InitLockAndCondition(&e->lock, &e->changed);
}

void EventDestroy(EventStorage* event)
{
    SyncEvent* e = AsEvent(event);
    pthread_cond_destroy(&e->changed);
    pthread_mutex_destroy(&e->lock);
}

void EventSet(EventStorage* event)
{
    SyncEvent* e = AsEvent(event);
    pthread_mutex_lock(&e->lock);
    e->set = true;
    pthread_cond_broadcast(&e->changed);
    pthread_mutex_unlock(&e->lock);
}

void EventReset(EventStorage* event)
{
    SyncEvent* e = AsEvent(event);
    pthread_mutex_lock(&e->lock);
    e->set = false;
    pthread_mutex_unlock(&e->lock);
}

bool EventTryWait(EventStorage* event)
{
    SyncEvent* e = AsEvent(event);
    if (pthread_mutex_lock(&e->lock) != 0) return false;
    const bool set = e->set;
    pthread_mutex_unlock(&e->lock);
    return set;
}

bool EventWait(EventStorage* event)
{
    SyncEvent* e = AsEvent(event);
    if (pthread_mutex_lock(&e->lock) != 0) return false;
    while (!e->set) {
        if (pthread_cond_wait(&e->changed, &e->lock) != 0) {
            pthread_mutex_unlock(&e->lock);
            return false;
        }
    }
    pthread_mutex_unlock(&e->lock);
    return true;
}

bool EventWaitFor(EventStorage* event, uint32_t milliseconds)
{
    SyncEvent* e = AsEvent(event);
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += time_t(milliseconds / 1000);
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }
    if (pthread_mutex_lock(&e->lock) != 0) return false;
    while (!e->set) {
        const int rc = pthread_cond_timedwait(&e->changed, &e->lock, &deadline);
        if (rc == ETIMEDOUT || (rc != 0 && rc != EINTR)) break;
    }
    const bool set = e->set;
    pthread_mutex_unlock(&e->lock);
    return set;
}

} // namespace Platform
