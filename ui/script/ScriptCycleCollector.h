// ScriptCycleCollector: the per-movie bookkeeping of script objects. It keeps a root list per
// generation (objects whose count was decremented and stayed above 0: possible cycle roots), the
// weak-proxy table (object address to its one ScriptWeakProxy) and the work list of objects whose
// destruction waits for the one running, so that frees never recurse. The collection of cycles
// builds on these lists.
#pragma once

#include "ui/script/ScriptHashTable.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

class ScriptCollectable;
struct ScriptWeakProxy;

class alignas(8) ScriptCycleCollector {
public:
    enum : uint32_t { Flag_GatheringRoots = 0x08 };
    static constexpr unsigned GenerationCount = 3;

    // Null heap: the global heap. The heap holds the objects of this collector.
    explicit ScriptCycleCollector(MemoryHeap* heap = nullptr);
    // Objects must be gone; the lists are only unlinked.
    ~ScriptCycleCollector();
    ScriptCycleCollector(const ScriptCycleCollector&) = delete;
    ScriptCycleCollector& operator=(const ScriptCycleCollector&) = delete;

    MemoryHeap* GetHeap() const { return pHeap; }
    uint32_t GetFlags() const { return Flags; }
    void SetFlags(uint32_t flags) { Flags = flags; }

    // Possible roots of all generations.
    size_t GetRootCount() const;
    size_t GetRootCount(unsigned generation) const { return Roots[generation].Count; }
    ScriptCollectable* GetFirstRoot(unsigned generation) const { return Roots[generation].pHead; }
    // Collectables alive (constructed and not yet destroyed).
    size_t GetObjectCount() const { return ObjectCount; }
    size_t GetWeakProxyCount() const { return WeakProxies.GetSize(); }

    // Pushes an object at the head of its generation's root list.
    void AddRoot(ScriptCollectable* object);
    // Unlinks an object from its root list and clears InRootList.
    void RemoveRoot(ScriptCollectable* object);
    // The object dies: its proxy forgets it and leaves the table.
    void ForgetWeakProxy(ScriptCollectable* object);

private:
    friend class ScriptCollectable;

    struct RootList {
        ScriptCollectable* pHead = nullptr;
        size_t Count = 0;
    };
    struct AddressKey {
        static uint64_t Hash(const ScriptCollectable* key);
        static bool Equal(const ScriptCollectable* a, const ScriptCollectable* b) { return a == b; }
    };

    ScriptWeakProxy* FindWeakProxy(ScriptCollectable* object);
    bool AddWeakProxy(ScriptCollectable* object, ScriptWeakProxy* proxy);
    // Destroys the object now, or queues it when a destruction is running.
    void Destroy(ScriptCollectable* object);

    MemoryHeap* pHeap;
    uint32_t Flags = 0;
    RootList Roots[GenerationCount];
    ScriptHashTable<ScriptCollectable*, ScriptWeakProxy*, AddressKey> WeakProxies;
    ScriptCollectable* pPendingFree = nullptr;
    bool Destroying = false;
    size_t ObjectCount = 0;
};

} // namespace Vantorium::Wqo
