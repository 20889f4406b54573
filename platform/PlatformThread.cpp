#include "platform/PlatformThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace Platform {

enum class ThreadStage { Held, Running, Ended, Cancelled };

struct Thread {
    pthread_t id{};
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    ThreadProc procedure = nullptr;
    void* argument = nullptr;
    int holds = 0;
    ThreadStage stage = ThreadStage::Held;
    int priority = 4;
    pid_t tid = 0;
    // One reference for the handle, one for the running thread; the last one frees the block.
    std::atomic<int> references{2};
};

namespace {

constexpr int kThreadNiceByLevel[8] = {0, 19, 10, 5, 0, -5, -10, -20};

void ReleaseThreadBlock(Thread* t)
{
    if (t->references.fetch_sub(1) == 1) {
        pthread_cond_destroy(&t->changed);
        pthread_mutex_destroy(&t->lock);
        delete t;
    }
}

// Called with the lock held and the thread past its gate and not ended, so the kernel id is live.
void ApplyThreadNice(Thread* t)
{
    if (t->tid != 0) setpriority(PRIO_PROCESS, id_t(t->tid), kThreadNiceByLevel[t->priority]);
}

// Marks the thread ended however its procedure leaves: by returning, or by ExitCurrentThread,
// whose unwinding runs this destructor.
struct ThreadEndMark {
    Thread* t;
    ~ThreadEndMark()
    {
        pthread_mutex_lock(&t->lock);
        t->stage = ThreadStage::Ended;
        pthread_cond_broadcast(&t->changed);
        pthread_mutex_unlock(&t->lock);
        ReleaseThreadBlock(t);
    }
};

void* ThreadMain(void* raw)
{
    auto* t = static_cast<Thread*>(raw);
    pthread_mutex_lock(&t->lock);
    while (t->holds > 0 && t->stage == ThreadStage::Held) pthread_cond_wait(&t->changed, &t->lock);
    if (t->stage == ThreadStage::Cancelled) {
        pthread_mutex_unlock(&t->lock);
        ReleaseThreadBlock(t);
        return nullptr;
    }
    t->stage = ThreadStage::Running;
    t->tid = gettid();
    if (t->priority != 4) ApplyThreadNice(t);
    ThreadProc procedure = t->procedure;
    void* argument = t->argument;
    pthread_mutex_unlock(&t->lock);

    ThreadEndMark endMark{t};
    procedure(argument);
    return nullptr;
}

} // namespace

Thread* ThreadCreate(ThreadProc procedure, void* argument, bool suspended)
{
    return ThreadCreate(procedure, argument, suspended, 0);
}

Thread* ThreadCreate(ThreadProc procedure, void* argument, bool suspended, size_t stackSize)
{
    if (!procedure) return nullptr;
    auto* t = new (std::nothrow) Thread;
    if (!t) return nullptr;
    t->procedure = procedure;
    t->argument = argument;
    t->holds = suspended ? 1 : 0;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        t->references.store(1);
        ReleaseThreadBlock(t);
        return nullptr;
    }
    if (stackSize != 0) {
        const size_t minimum = size_t(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, stackSize < minimum ? minimum : stackSize);
    }
    const int created = pthread_create(&t->id, &attr, &ThreadMain, t);
    pthread_attr_destroy(&attr);
    if (created != 0) {
        t->references.store(1);
        ReleaseThreadBlock(t);
        return nullptr;
    }
    return t;
}

bool ThreadSuspend(Thread* thread)
{
    if (!thread) return false;
    pthread_mutex_lock(&thread->lock);
    const bool held = thread->stage == ThreadStage::Held;
    if (held) ++thread->holds;
    pthread_mutex_unlock(&thread->lock);
    return held;
}

bool ThreadResume(Thread* thread)
{
    if (!thread) return false;
    pthread_mutex_lock(&thread->lock);
    if (thread->stage == ThreadStage::Held && thread->holds > 0 && --thread->holds == 0)
        pthread_cond_broadcast(&thread->changed);
    pthread_mutex_unlock(&thread->lock);
    return true;
}

void ThreadJoin(Thread* thread)
{
    if (!thread) return;
    pthread_mutex_lock(&thread->lock);
    while (thread->stage != ThreadStage::Ended && thread->stage != ThreadStage::Cancelled)
        pthread_cond_wait(&thread->changed, &thread->lock);
    pthread_mutex_unlock(&thread->lock);
}

bool ThreadHasEnded(Thread* thread)
{
    if (!thread) return false;
    pthread_mutex_lock(&thread->lock);
    const bool ended = thread->stage == ThreadStage::Ended || thread->stage == ThreadStage::Cancelled;
    pthread_mutex_unlock(&thread->lock);
    return ended;
}

bool ThreadSetPriority(Thread* thread, int level)
{
    if (!thread || level < 1 || level > 7) return false;
    pthread_mutex_lock(&thread->lock);
    thread->priority = level;
    // Best effort: lowering the nice value needs privileges, and the level is kept either way.
    if (thread->stage == ThreadStage::Running) ApplyThreadNice(thread);
    pthread_mutex_unlock(&thread->lock);
    return true;
}

int ThreadGetPriority(Thread* thread)
{
    if (!thread) return 0;
    pthread_mutex_lock(&thread->lock);
    const int level = thread->priority;
    pthread_mutex_unlock(&thread->lock);
    return level;
}

bool ThreadClose(Thread* thread)
{
    if (!thread) return false;
    pthread_mutex_lock(&thread->lock);
    bool stopped = true;
    switch (thread->stage) {
    case ThreadStage::Held:
        thread->stage = ThreadStage::Cancelled;
        pthread_cond_broadcast(&thread->changed);
        break;
    case ThreadStage::Running:
        stopped = false;
        break;
    case ThreadStage::Ended:
    case ThreadStage::Cancelled:
        break;
    }
    const pthread_t id = thread->id;
    pthread_mutex_unlock(&thread->lock);
    // A cancelled or ended thread is about to return from its start routine; a running one is
    // left to finish on its own and frees the block when it does.
    if (stopped) pthread_join(id, nullptr);
    else pthread_detach(id);
    ReleaseThreadBlock(thread);
    return stopped;
}

uint64_t CurrentThreadId() { return uint64_t(gettid()); }

bool SetCurrentThreadAffinity(uint64_t mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 64; ++cpu)
        if (mask & (uint64_t(1) << cpu)) CPU_SET(cpu, &set);
    if (CPU_COUNT(&set) == 0) return false;
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

void ExitCurrentThread() { pthread_exit(nullptr); }

} // namespace Platform
