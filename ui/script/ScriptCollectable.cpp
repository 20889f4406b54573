#include "ui/script/ScriptCollectable.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptCycleCollector.h"
#include "ui/script/ScriptWeakProxy.h"

#include <new>

namespace Vantorium::Wqo {

namespace {
constexpr uint32_t WeakProxyStatId = 328;
constexpr uint32_t ObjectStatId = 337;
} // namespace

void ScriptWeakProxy::Release()
{
    if (--RefCount == 0) GlobalHeap->Free(this);
}

ScriptCollectable::ScriptCollectable(ScriptCycleCollector* collector) : CollectorLink(reinterpret_cast<uintptr_t>(collector))
{
    ++collector->ObjectCount;
}

ScriptCollectable::~ScriptCollectable()
{
    ScriptCycleCollector* collector = GetCollector();
    if (!collector) return;
    if (Header & HasWeakProxy) collector->ForgetWeakProxy(this);
    --collector->ObjectCount;
}

void ScriptCollectable::operator delete(void* block) noexcept
{
    if (GlobalHeap) GlobalHeap->Free(block);
}

thread_local size_t ScriptCollectable::MinimumObjectSize = 0;

void* ScriptCollectable::AllocObject(ScriptCycleCollector* collector, size_t size)
{
    if (size < MinimumObjectSize) size = MinimumObjectSize;
    const AllocLabel label(ObjectStatId);
    MemoryHeap* heap = collector->GetHeap();
    return heap ? heap->Alloc(size, &label) : nullptr;
}

void ScriptCollectable::ReleaseInternal(ScriptCollectable* object)
{
    uint32_t header = object->Header;
    if ((header & CountMask) != 0) {
        if (((header & StateMask) >> StateShift) == StatePossibleRoot) return;
        if (header & (InScanList | InRootList)) {
            object->Header = (header & ~StateMask) | (StatePossibleRoot << StateShift);
            return;
        }
        ScriptCycleCollector* collector = object->GetCollector();
        if (collector->GetFlags() & ScriptCycleCollector::Flag_GatheringRoots) return;
        collector->PushRoot(object);
        return;
    }
    if (header & HasFinaliser) object->Finalize();
    if (object->Header & InScanList) {
        object->Header |= ReleasedInScan;
        return;
    }
    Free(object);
}

void ScriptCollectable::Free(ScriptCollectable* object)
{
    object->Header &= ~StateMask;
    ScriptCycleCollector* collector = object->GetCollector();
    if (object->Header & InScanList) {
        collector->UnlinkFromScan(object);
    } else if (object->Header & InRootList) {
        collector->RemoveRoot(object);
    }
    collector->Destroy(object);
}

ScriptWeakProxy* ScriptCollectable::GetWeakProxy(ScriptCollectable* object)
{
    ScriptCycleCollector* collector = object->GetCollector();
    if (ScriptWeakProxy* proxy = collector->FindWeakProxy(object)) {
        proxy->AddRef();
        return proxy;
    }
    const AllocLabel label(WeakProxyStatId);
    void* block = GlobalHeap->AllocInOwnerHeap(object, sizeof(ScriptWeakProxy), &label);
    if (!block) return nullptr;
    auto* proxy = new (block) ScriptWeakProxy{1, object};
    if (!collector->AddWeakProxy(object, proxy)) {
        GlobalHeap->Free(block);
        return nullptr;
    }
    object->Header |= HasWeakProxy;
    proxy->AddRef();
    return proxy;
}

} // namespace Vantorium::Wqo
