// Semaphore: a counting waitable. Value counts the units taken (0 after construction), Limit the
// units that may be taken at once; it is signalled while a unit is free. Units are taken and
// given back through its AcquireInterface.
#pragma once

#include "ui/kernel/Mutex.h"
#include "ui/kernel/WaitCondition.h"

namespace Vantorium {

class Semaphore : public Waitable, public AcquireInterface {
public:
    explicit Semaphore(int32_t limit = 1, bool multiWait = false);
    ~Semaphore() override;

    int32_t GetValue() const { return Value; }
    int32_t GetLimit() const { return Limit; }

    bool IsSignaled() const override { return Value < Limit; }
    AcquireInterface* GetAcquireInterface() override { return this; }
    bool CanAcquire() override { return Value < Limit; }
    // Takes one unit; false when none is free.
    bool TryAcquire() override;
    bool TryAcquireCommit() override { return true; }
    // Gives one unit back (not below 0) and wakes one waiter.
    bool TryAcquireCancel() override;

private:
    int32_t Limit;
    int32_t Value = 0;
    Mutex StateMutex{true, false};
    WaitCondition StateWaitCondition;
};

} // namespace Vantorium
