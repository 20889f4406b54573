#include "ui/script/ScriptCycleCollector.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptByteHash.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptWeakProxy.h"

namespace Vantorium::Wqo {

uint64_t ScriptCycleCollector::AddressKey::Hash(const ScriptCollectable* key) { return ScriptByteHashOf(key); }

ScriptCycleCollector::ScriptCycleCollector(MemoryHeap* heap)
    : pHeap(heap ? heap : GlobalHeap), WeakProxies(heap ? heap : GlobalHeap)
{
}

ScriptCycleCollector::~ScriptCycleCollector()
{
    for (RootList& list : Roots) {
        while (list.pHead) RemoveRoot(list.pHead);
    }
    // Proxies that outlive their objects: the table's count goes, weak values keep theirs.
    WeakProxies.ForEachMutable([](ScriptCollectable*, ScriptWeakProxy*& proxy) {
        proxy->pObject = nullptr;
        proxy->Release();
    });
    WeakProxies.Clear();
}

size_t ScriptCycleCollector::GetRootCount() const
{
    size_t count = 0;
    for (const RootList& list : Roots) count += list.Count;
    return count;
}

void ScriptCycleCollector::AddRoot(ScriptCollectable* object)
{
    RootList& list = Roots[object->GetGeneration()];
    object->pPrev = nullptr;
    object->pNext = list.pHead;
    if (list.pHead) list.pHead->pPrev = object;
    list.pHead = object;
    ++list.Count;
    object->Header = (object->Header & 0x0FFFFFFF) | 0xB0000000;
}

void ScriptCycleCollector::RemoveRoot(ScriptCollectable* object)
{
    RootList& list = Roots[object->GetGeneration()];
    if (object->pPrev) object->pPrev->pNext = object->pNext;
    else if (list.pHead == object) list.pHead = object->pNext;
    if (object->pNext) object->pNext->pPrev = object->pPrev;
    object->pNext = object->pPrev = nullptr;
    --list.Count;
    object->Header &= ~ScriptCollectable::InRootList;
}

ScriptWeakProxy* ScriptCycleCollector::FindWeakProxy(ScriptCollectable* object)
{
    ScriptWeakProxy** found = WeakProxies.Find(object);
    return found ? *found : nullptr;
}

bool ScriptCycleCollector::AddWeakProxy(ScriptCollectable* object, ScriptWeakProxy* proxy)
{
    return WeakProxies.Insert(object, proxy);
}

void ScriptCycleCollector::ForgetWeakProxy(ScriptCollectable* object)
{
    object->Header &= ~ScriptCollectable::HasWeakProxy;
    ScriptWeakProxy** found = WeakProxies.Find(object);
    if (!found) return;
    ScriptWeakProxy* proxy = *found;
    WeakProxies.Remove(object);
    proxy->pObject = nullptr;
    proxy->Release();
}

void ScriptCycleCollector::Destroy(ScriptCollectable* object)
{
    // Weak values see the object dead from the moment its count went, not when its turn comes.
    if (object->Header & ScriptCollectable::HasWeakProxy) ForgetWeakProxy(object);
    if (Destroying) {
        object->pNext = pPendingFree;
        pPendingFree = object;
        return;
    }
    Destroying = true;
    delete object;
    while (pPendingFree) {
        ScriptCollectable* next = pPendingFree;
        pPendingFree = next->pNext;
        next->pNext = nullptr;
        delete next;
    }
    Destroying = false;
}

} // namespace Vantorium::Wqo
