// ContextImpl::ContextLock: the counted lock of a render context. It outlives its context while
// render-thread handles hold it; at shut-down it forgets the context, so a late handle sees none.
#pragma once

#include "ui/render/core/ContextImpl.h"

namespace Vantorium::Render {

class ContextImpl::ContextLock : public RefCountBase<ContextLock, 2> {
public:
    explicit ContextLock(ContextImpl* context) : pContext(context) {}

    // Holds the lock for the extent of one block.
    class Locker {
    public:
        explicit Locker(ContextLock* lock) : pLock(&lock->LockObject) { pLock->Enter(); }
        ~Locker() { pLock->Leave(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        Lock* pLock;
    };

    Lock LockObject{0};
    ContextImpl* pContext;
};

} // namespace Vantorium::Render
