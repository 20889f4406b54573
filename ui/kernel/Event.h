// Event: a manual-reset event with a one-shot pulse. SetEvent signals it until ResetEvent;
// PulseEvent signals it until one successful wait (or acquire commit) consumes the signal. Both
// wake every waiter and then call the wait handlers.
#pragma once

#include "ui/kernel/Mutex.h"
#include "ui/kernel/WaitCondition.h"

namespace Vantorium {

class Event : public Waitable, public AcquireInterface {
public:
    explicit Event(bool signalled = false, bool multiWait = false);
    ~Event() override;

    bool SetEvent();
    bool ResetEvent();
    bool PulseEvent();
    // True when signalled within the delay; a pulse is consumed by the waiter that sees it.
    bool Wait(uint32_t delay = WaitInfinite);

    bool IsSignaled() const override { return State; }
    AcquireInterface* GetAcquireInterface() override { return this; }
    bool CanAcquire() override { return IsSignaled(); }
    bool TryAcquire() override { return IsSignaled(); }
    bool TryAcquireCommit() override;
    bool TryAcquireCancel() override { return true; }

private:
    void Signal(bool temporary);

    bool State;
    bool Temporary = false;
    Mutex StateMutex{true, false};
    WaitCondition StateWaitCondition;
};

} // namespace Vantorium
