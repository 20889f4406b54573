// Lock: the kernel's bare re-entrant lock for short sections that never wait for another thread
// (heap and root locks, the timer, wait-handler lists and wait queues). The thread that holds it
// may enter again and must leave as often as it entered. Not counted, no wait handlers.
#pragma once

#include "platform/PlatformSync.h"

namespace Vantorium {

class Lock {
public:
    // The spin count is kept for callers that pass one; every lock here is made with 0.
    explicit Lock(unsigned spinCount = 0);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Enter();
    void Leave();

    // Holds the lock for the extent of one block.
    class Locker {
    public:
        explicit Locker(Lock* lock) : pLock(lock) { pLock->Enter(); }
        ~Locker() { pLock->Leave(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        Lock* pLock;
    };

private:
    Platform::MutexStorage Section;
};

} // namespace Vantorium
