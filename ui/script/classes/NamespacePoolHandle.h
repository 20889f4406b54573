// NamespacePoolHandle: the counted holder of the namespace pool. Its owner (the VM's Namespace
// side) holds one reference and every pooled namespace one more, so the pool outlives its owner
// while namespaces remain; the owner clears the back link before it goes, so nothing reaches it
// through the pool afterwards. The last reference frees the table.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/classes/NamespacePool.h"

namespace Vantorium::Wqo {

class ScriptVM;

class NamespacePoolHandle : public RefCountBaseNTS<NamespacePoolHandle, 328> {
public:
    NamespacePoolHandle(ScriptVM* owner, MemoryHeap* heap) : Pool(*this, heap), pOwner(owner) {}

    NamespacePool& GetPool() { return Pool; }
    ScriptVM* GetOwner() const { return pOwner; }
    void ClearOwner() { pOwner = nullptr; }

private:
    NamespacePool Pool;
    ScriptVM* pOwner;
};

} // namespace Vantorium::Wqo
