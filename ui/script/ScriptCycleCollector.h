// ScriptCycleCollector: one per movie. It keeps the possible cycle roots its objects record (one
// intrusive list per generation 0-2), the weak-proxy table, and reclaims unreachable cycles by
// trial deletion: the counts of everything reachable from the roots are decremented, the counts of
// what is still referenced from outside are restored, and the rest is freed with its child
// pointers disowned so that no destructor touches another garbage object's count. All lists are
// intrusive and walked iteratively, so a cycle or a chain of any length is collected on a small
// native stack. A schedule run after every frame decides when to collect and which generations.
// Frees outside a collection never recurse either: an object freed while another is being
// destroyed waits on a work list.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/script/ScriptCollectStats.h"
#include "ui/script/ScriptCollectable.h"
#include "ui/script/ScriptHashTable.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium {
class MemoryHeap;
}

namespace Vantorium::Wqo {

struct ScriptWeakProxy;
class ScriptVM;

// A record that holds one counted script object until the running collection ends.
class ScriptDeferredRelease : public RefCountBaseNTS<ScriptDeferredRelease, 2> {
public:
    explicit ScriptDeferredRelease(ScriptCollectable* object) : pObject(object) {}
    ~ScriptDeferredRelease() override
    {
        if (pObject) pObject->Release();
    }
    ScriptDeferredRelease* pNext = nullptr;

private:
    ScriptCollectable* pObject;
};

class alignas(8) ScriptCycleCollector {
public:
    enum : uint8_t {
        Flag_Collecting = 0x01,
        Flag_Suspended = 0x02,
        Flag_InCollect = 0x04,
        Flag_GatheringRoots = 0x08,
        Flag_DeferredMade = 0x10,
        Flag_NextFull = 0x20,
    };
    static constexpr unsigned GenerationCount = 3;

    // Null heap: the global heap. The heap holds the objects of this collector.
    explicit ScriptCycleCollector(MemoryHeap* heap = nullptr);
    // A full collection first; the weak-proxy table goes last.
    ~ScriptCycleCollector();
    ScriptCycleCollector(const ScriptCycleCollector&) = delete;
    ScriptCycleCollector& operator=(const ScriptCycleCollector&) = delete;

    // One collection over generations 0..generationLimit; false (statistics zeroed) when one is
    // running or collection is suspended.
    bool Collect(unsigned generationLimit, bool promote, ScriptCollectStats* stats);
    // The per-frame schedule; frameCounter and mark are the caller's.
    void AdvanceFrame(uint32_t& frameCounter, uint32_t& mark, ScriptCollectStatsReceiver* receiver);
    // An immediate collection: request 0x01/0x02 full, 0x20, 0x10, 0x08 generation 2, 1, 0.
    void ForceCollect(ScriptCollectStatsReceiver* receiver, uint32_t request);
    // The collection the movie heap's limit handler runs when the heap needs room: a full one,
    // the root threshold back to its first value; while collection is disabled only a request
    // for the next frame is recorded.
    void CollectForHeap();
    uint32_t GetPeakRoots() const { return PeakRoots; }
    // -1 keeps the default (0, 1000, 5, 5, 10); periods below 1 are taken as 1.
    void SetParams(int32_t collectInterval, int32_t rootThreshold, int32_t passPeriodA, int32_t passPeriodB,
                   int32_t passPeriodC);
    // Possible roots of generations 0..generation.
    uint32_t GetRootCount(unsigned generation) const;
    ScriptCollectable* GetFirstRoot(unsigned generation) const { return Roots[generation].pHead; }

    void AddToScanList(ScriptCollectable* object);
    // Unlinks a listed object (in a root list and not in the scan list) and clears InRootList.
    void RemoveRoot(ScriptCollectable* object);
    // Takes over a reference to release when the running collection ends.
    void DeferRelease(ScriptDeferredRelease* record);
    void ReleaseDeferred(ScriptCollectStatsReceiver* receiver);
    // The object dies: its proxy forgets it and leaves the table.
    void ForgetWeakProxy(ScriptCollectable* object);

    MemoryHeap* GetHeap() const { return pHeap; }
    // The movie's VM while it lives (objects reach it through their collector).
    ScriptVM* GetVM() const { return pVM; }
    void SetVM(ScriptVM* vm) { pVM = vm; }
    uint8_t GetFlags() const { return Flags; }
    void SetFlags(uint8_t flags) { Flags = flags; }
    void SetDisabled(bool disabled) { Disabled = disabled; }
    bool IsDisabled() const { return Disabled; }
    uint32_t GetPendingRequest() const { return PendingRequest; }
    // A collection the next frame step runs (the request bits of ForceCollect).
    void SetPendingRequest(uint32_t request) { PendingRequest = request; }
    void ClearPendingRequest() { PendingRequest = 0; }
    uint32_t GetCollectCount() const { return CollectCount; }
    uint32_t GetRootThreshold() const { return RootThreshold; }
    uint32_t GetCollectInterval() const { return CollectInterval; }
    // The full-pass periods of generations 0 to 2 (0 past them).
    uint32_t GetPassPeriod(unsigned generation) const
    {
        return generation == 0 ? PassPeriodA : generation == 1 ? PassPeriodB : generation == 2 ? PassPeriodC : 0;
    }
    // Collectables alive (constructed and not yet destroyed).
    size_t GetObjectCount() const { return ObjectCount; }
    size_t GetWeakProxyCount() const { return WeakProxies.GetSize(); }

    // The visitors of the collection's passes.
    static void MarkChild(ScriptCycleCollector* collector, ScriptCollectable** child);
    static void RestoreChild(ScriptCycleCollector* collector, ScriptCollectable** child);
    static void KeepChild(ScriptCycleCollector* collector, ScriptCollectable** child);
    static void DisownChild(ScriptCycleCollector* collector, ScriptCollectable** child);

private:
    friend class ScriptCollectable;

    struct RootList {
        ScriptCollectable* pHead = nullptr;
        uint32_t Count = 0;
    };
    struct AddressKey {
        static uint64_t Hash(const ScriptCollectable* key);
        static bool Equal(const ScriptCollectable* a, const ScriptCollectable* b) { return a == b; }
    };
    // Closes the circular scan list.
    class Sentinel : public ScriptCollectable {
    public:
        Sentinel() : ScriptCollectable() {}
        void ForEachChild(ScriptCycleCollector*, Visitor) override {}
    };

    void PushRoot(ScriptCollectable* object);
    ScriptCollectable* PopRoot(unsigned generation);
    void InsertAfterCursor(ScriptCollectable* object);
    void UnlinkFromScan(ScriptCollectable* object);
    void MoveAfterCursor(ScriptCollectable* object);
    // One mark-scan-free pass; returns the roots it processed.
    uint32_t RunIteration(bool promote, uint32_t& scanned, uint32_t& freed);
    void DestroyGarbage(ScriptCollectable* object);
    // Chooses the schedule's generation and promotion for the next pass.
    void ChoosePass(unsigned& generation, bool& promote) const;

    ScriptWeakProxy* FindWeakProxy(ScriptCollectable* object);
    bool AddWeakProxy(ScriptCollectable* object, ScriptWeakProxy* proxy);
    // Destroys the object now, or queues it when a destruction is running.
    void Destroy(ScriptCollectable* object);

    MemoryHeap* pHeap;
    ScriptVM* pVM = nullptr;
    RootList Roots[GenerationCount];
    ScriptCollectable* pFinaliseList = nullptr;
    Sentinel ScanSentinel;
    ScriptCollectable* pScanCursor;
    ScriptHashTable<ScriptCollectable*, ScriptWeakProxy*, AddressKey> WeakProxies;
    unsigned GenerationLimit = 2;
    uint8_t Flags = 0;
    ScriptDeferredRelease* pDeferred = nullptr;

    uint32_t FramesSinceCollect = 0;
    uint32_t RootThreshold = 1000;
    uint32_t PeakRoots = 0;
    uint32_t LastRoots = 0;
    uint32_t LastFreed = 0;
    uint32_t PeakAtCollect = 0;
    uint32_t AdvanceCount = 0;
    uint32_t CollectMark = 0;
    uint32_t InitialRootThreshold = 1000;
    uint32_t CollectInterval = 0;
    uint32_t CollectCount = 0;
    uint32_t PassPeriodA = 5;
    uint32_t PassPeriodB = 5;
    uint32_t PassPeriodC = 10;
    uint32_t PendingRequest = 0;
    bool Disabled = false;

    ScriptCollectable* pPendingFree = nullptr;
    bool Destroying = false;
    size_t ObjectCount = 0;
};

} // namespace Vantorium::Wqo
