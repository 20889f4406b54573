#include "ui/kernel/Semaphore.h"

namespace Vantorium {

Semaphore::Semaphore(int32_t limit, bool multiWait) : Waitable(multiWait), Limit(limit) {}

Semaphore::~Semaphore() = default;

bool Semaphore::TryAcquire()
{
    if (Limit <= 0) return false;
    Mutex::Locker guard(&StateMutex);
    if (Value >= Limit) return false;
    ++Value;
    return true;
}

bool Semaphore::TryAcquireCancel()
{
    StateMutex.DoLock();
    if (Value > 0) --Value;
    StateWaitCondition.Notify();
    HandlerArray* handlers = HoldHandlers();
    StateMutex.Unlock();
    CallHandlers(handlers);
    DropHandlers(handlers);
    return true;
}

} // namespace Vantorium
