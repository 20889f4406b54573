#include "ui/kernel/Event.h"

namespace Vantorium {

Event::Event(bool signalled, bool multiWait) : Waitable(multiWait), State(signalled) {}

Event::~Event() = default;

void Event::Signal(bool temporary)
{
    StateMutex.DoLock();
    State = true;
    Temporary = temporary;
    StateWaitCondition.NotifyAll();
    HandlerArray* handlers = HoldHandlers();
    StateMutex.Unlock();
    CallHandlers(handlers);
    DropHandlers(handlers);
}

bool Event::SetEvent()
{
    Signal(false);
    return true;
}

bool Event::PulseEvent()
{
    Signal(true);
    return true;
}

bool Event::ResetEvent()
{
    Mutex::Locker guard(&StateMutex);
    State = false;
    Temporary = false;
    return true;
}

bool Event::Wait(uint32_t delay)
{
    Mutex::Locker guard(&StateMutex);
    if (delay == WaitInfinite) {
        while (!State) StateWaitCondition.Wait(&StateMutex, WaitInfinite);
    } else if (delay != 0 && !State) {
        StateWaitCondition.Wait(&StateMutex, delay);
    }
    const bool result = State;
    if (Temporary) {
        Temporary = false;
        State = false;
    }
    return result;
}

bool Event::TryAcquireCommit()
{
    Mutex::Locker guard(&StateMutex);
    if (Temporary) {
        Temporary = false;
        State = false;
    }
    return true;
}

} // namespace Vantorium
