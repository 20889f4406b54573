// Waitable: base of the kernel's waitable objects (Mutex, Event, Semaphore, Thread). Each is
// counted atomically, may carry a list of wait handlers that are called whenever its state may
// have changed, and offers an AcquireInterface that tests and takes it in two phases.
// Time-outs are milliseconds; 0xFFFFFFFF waits without limit and 0 does not wait.
#pragma once

#include "ui/kernel/RefCount.h"

#include <cstdint>

namespace Vantorium {

constexpr uint32_t WaitInfinite = 0xFFFFFFFFu;

class AcquireInterface {
public:
    virtual ~AcquireInterface();
    virtual bool CanAcquire();
    virtual bool TryAcquire();
    virtual bool TryAcquireCommit();
    virtual bool TryAcquireCancel();
};

// The process-wide interface of objects that have none of their own: everything succeeds.
class DefaultAcquireInterface : public AcquireInterface {
public:
    static DefaultAcquireInterface* GetDefaultAcquireInterface();
};

class Waitable : public RefCountBase<Waitable, 2> {
public:
    using WaitHandler = void (*)(void* userData);

    // With multiWait the object keeps a list of wait handlers (when it can be allocated).
    explicit Waitable(bool multiWait = false);
    ~Waitable() override;

    virtual bool IsSignaled() const;
    virtual AcquireInterface* GetAcquireInterface();

    // False when the object has no handler list.
    bool AddWaitHandler(WaitHandler handler, void* userData);
    // Removes the first entry equal in both members; false without a list or a match.
    bool RemoveWaitHandler(WaitHandler handler, void* userData);
    // Calls every handler in order, under the list's lock (re-entrant for the calling thread).
    void CallWaitHandlers() const;
    bool HasWaitHandlers() const { return pHandlers != nullptr; }

    // Waits until IsSignaled, through a wait handler; false after the delay, and at once when
    // the object keeps no handler list and is not signalled.
    bool Wait(uint32_t delay = WaitInfinite);

    struct HandlerArray;
    // A counted reference on the handler list, so its handlers may run while the object goes.
    HandlerArray* HoldHandlers() const;
    static void CallHandlers(HandlerArray* handlers);
    static void DropHandlers(HandlerArray* handlers);

protected:
    HandlerArray* pHandlers = nullptr;
};

} // namespace Vantorium
