#include "ui/kernel/Waitable.h"

#include "ui/kernel/Event.h"
#include "ui/kernel/Lock.h"
#include "ui/kernel/Timer.h"

#include <atomic>
#include <cstring>
#include <new>

namespace Vantorium {

struct Waitable::HandlerArray {
    struct Handler {
        WaitHandler Callback;
        void* pUserData;
    };

    std::atomic<int32_t> RefCount{1};
    Handler* Handlers = nullptr;
    size_t Size = 0;
    size_t Capacity = 0;
    Lock HandlersLock{0};
};

AcquireInterface::~AcquireInterface() = default;
bool AcquireInterface::CanAcquire() { return true; }
bool AcquireInterface::TryAcquire() { return true; }
bool AcquireInterface::TryAcquireCommit() { return true; }
bool AcquireInterface::TryAcquireCancel() { return true; }

DefaultAcquireInterface* DefaultAcquireInterface::GetDefaultAcquireInterface()
{
    static DefaultAcquireInterface instance;
    return &instance;
}

Waitable::Waitable(bool multiWait)
{
    if (!multiWait || !GlobalHeap) return;
    const AllocLabel label(2);
    void* block = GlobalHeap->Alloc(sizeof(HandlerArray), &label);
    if (block) pHandlers = new (block) HandlerArray();
}

Waitable::~Waitable()
{
    if (pHandlers) DropHandlers(pHandlers);
}

bool Waitable::IsSignaled() const { return true; }

AcquireInterface* Waitable::GetAcquireInterface() { return DefaultAcquireInterface::GetDefaultAcquireInterface(); }

bool Waitable::AddWaitHandler(WaitHandler handler, void* userData)
{
    if (!pHandlers) return false;
    Lock::Locker guard(&pHandlers->HandlersLock);
    HandlerArray& a = *pHandlers;
    if (a.Size == a.Capacity) {
        // Grows to n + n/4 entries rounded up to 16; the storage never shrinks.
        const size_t n = a.Size + 1;
        const size_t capacity = (n + n / 4 + 15) & ~size_t(15);
        const AllocLabel label(2);
        void* block = a.Handlers ? GlobalHeap->Realloc(a.Handlers, capacity * sizeof(HandlerArray::Handler))
                                 : GlobalHeap->Alloc(capacity * sizeof(HandlerArray::Handler), &label);
        if (!block) return false;
        a.Handlers = static_cast<HandlerArray::Handler*>(block);
        a.Capacity = capacity;
    }
    a.Handlers[a.Size++] = {handler, userData};
    return true;
}

bool Waitable::RemoveWaitHandler(WaitHandler handler, void* userData)
{
    if (!pHandlers) return false;
    Lock::Locker guard(&pHandlers->HandlersLock);
    HandlerArray& a = *pHandlers;
    for (size_t i = 0; i < a.Size; ++i) {
        if (a.Handlers[i].Callback != handler || a.Handlers[i].pUserData != userData) continue;
        std::memmove(&a.Handlers[i], &a.Handlers[i + 1], (a.Size - i - 1) * sizeof(HandlerArray::Handler));
        --a.Size;
        return true;
    }
    return false;
}

Waitable::HandlerArray* Waitable::HoldHandlers() const
{
    if (pHandlers) pHandlers->RefCount.fetch_add(1, std::memory_order_relaxed);
    return pHandlers;
}

void Waitable::DropHandlers(HandlerArray* handlers)
{
    if (!handlers || handlers->RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (handlers->Handlers) GlobalHeap->Free(handlers->Handlers);
    handlers->~HandlerArray();
    GlobalHeap->Free(handlers);
}

void Waitable::CallHandlers(HandlerArray* handlers)
{
    if (!handlers) return;
    Lock::Locker guard(&handlers->HandlersLock);
    HandlerArray& a = *handlers;
    if (a.Size == 0) return;
    if (a.Size == 1) {
        a.Handlers[0].Callback(a.Handlers[0].pUserData);
        return;
    }
    // Several handlers run from a copy, so a handler may add or remove handlers meanwhile.
    const size_t count = a.Size;
    const AllocLabel label(2);
    auto* copy = static_cast<HandlerArray::Handler*>(GlobalHeap->Alloc(count * sizeof(HandlerArray::Handler), &label));
    if (copy) {
        std::memcpy(copy, a.Handlers, count * sizeof(HandlerArray::Handler));
        for (size_t i = 0; i < count; ++i) copy[i].Callback(copy[i].pUserData);
        GlobalHeap->Free(copy);
        return;
    }
    // Without memory for a copy: by index, re-reading the list after each call.
    for (size_t i = 0; i < a.Size; ++i) {
        const HandlerArray::Handler h = a.Handlers[i];
        h.Callback(h.pUserData);
    }
}

void Waitable::CallWaitHandlers() const { CallHandlers(pHandlers); }

namespace {

struct GenericWait {
    Waitable* pObject;
    Event* pSignal;
};

void PulseWhenSignaled(void* data)
{
    auto* w = static_cast<GenericWait*>(data);
    if (w->pObject->IsSignaled()) w->pSignal->PulseEvent();
}

} // namespace

bool Waitable::Wait(uint32_t delay)
{
    if (IsSignaled()) return true;
    if (delay == 0) return false;
    Event signal(false, false);
    GenericWait context{this, &signal};
    if (!AddWaitHandler(&PulseWhenSignaled, &context)) return false;
    bool result = true;
    if (!IsSignaled()) {
        const uint32_t start = delay == WaitInfinite ? 0 : Timer::GetTicksMs();
        uint32_t remaining = delay;
        for (;;) {
            if (!signal.Wait(remaining)) {
                result = false;
                break;
            }
            if (IsSignaled()) break;
            if (delay == WaitInfinite) continue;
            const uint32_t elapsed = Timer::GetTicksMs() - start;
            if (elapsed >= delay) {
                result = false;
                break;
            }
            remaining = delay - elapsed;
        }
    }
    RemoveWaitHandler(&PulseWhenSignaled, &context);
    return result;
}

} // namespace Vantorium
