#include "ui/script/ScriptCycleCollector.h"

#include "ui/kernel/MemoryHeap.h"
#include "ui/script/ScriptByteHash.h"
#include "ui/script/ScriptWeakProxy.h"

namespace Vantorium::Wqo {

namespace {

using C = ScriptCollectable;

uint32_t CountOf(const ScriptCollectable* o) { return o->GetHeader() & C::CountMask; }

// The collector's lists mostly step through memory at a steady stride (objects made one after
// the other sit one after the other), and a walk waits for each node's cache miss before it knows
// the next. Guessing the node a few steps ahead from the last step lets those misses overlap; a
// wrong guess costs a wasted fetch, never a read.
void PrefetchAhead(const ScriptCollectable* node, const ScriptCollectable* previous)
{
    constexpr uintptr_t steps = 4;
    const uintptr_t at = reinterpret_cast<uintptr_t>(node);
    __builtin_prefetch(reinterpret_cast<const void*>(at + (at - reinterpret_cast<uintptr_t>(previous)) * steps));
}

} // namespace

uint64_t ScriptCycleCollector::AddressKey::Hash(const ScriptCollectable* key) { return ScriptByteHashOf(key); }

ScriptCycleCollector::ScriptCycleCollector(MemoryHeap* heap)
    : pHeap(heap ? heap : GlobalHeap), pScanCursor(&ScanSentinel), WeakProxies(heap ? heap : GlobalHeap)
{
    ScanSentinel.pNext = ScanSentinel.pPrev = &ScanSentinel;
}

ScriptCycleCollector::~ScriptCycleCollector()
{
    Flags |= Flag_NextFull;
    Collect(2, false, nullptr);
    ReleaseDeferred(nullptr);
    // Objects still alive belong to owners that outlive the movie's collector: unlink them.
    for (unsigned g = 0; g < GenerationCount; ++g) {
        while (ScriptCollectable* o = PopRoot(g)) o->SetState(C::StateInUse);
    }
    WeakProxies.ForEachMutable([](ScriptCollectable*, ScriptWeakProxy*& proxy) {
        proxy->pObject = nullptr;
        proxy->Release();
    });
    WeakProxies.Clear();
}

void ScriptCycleCollector::SetParams(int32_t collectInterval, int32_t rootThreshold, int32_t passPeriodA,
                                     int32_t passPeriodB, int32_t passPeriodC)
{
    auto pick = [](int32_t value, uint32_t fallback, uint32_t least) {
        const uint32_t v = value == -1 ? fallback : uint32_t(value < 0 ? 0 : value);
        return v < least ? least : v;
    };
    CollectInterval = pick(collectInterval, 0, 0);
    RootThreshold = InitialRootThreshold = pick(rootThreshold, 1000, 0);
    PassPeriodA = pick(passPeriodA, 5, 1);
    PassPeriodB = pick(passPeriodB, 5, 1);
    PassPeriodC = pick(passPeriodC, 10, 1);
}

uint32_t ScriptCycleCollector::GetRootCount(unsigned generation) const
{
    uint32_t count = Roots[0].Count;
    for (unsigned g = 1; g <= generation && g < GenerationCount; ++g) count += Roots[g].Count;
    return count;
}

// ---- lists ----

void ScriptCycleCollector::PushRoot(ScriptCollectable* object)
{
    RootList& list = Roots[object->GetGeneration()];
    object->pPrev = nullptr;
    object->pNext = list.pHead;
    if (list.pHead) list.pHead->pPrev = object;
    list.pHead = object;
    ++list.Count;
    object->Header = (object->Header & 0x0FFFFFFF) | 0xB0000000;
}

ScriptCollectable* ScriptCycleCollector::PopRoot(unsigned generation)
{
    RootList& list = Roots[generation];
    ScriptCollectable* object = list.pHead;
    if (!object) return nullptr;
    list.pHead = object->pNext;
    if (list.pHead) list.pHead->pPrev = nullptr;
    object->pNext = object->pPrev = nullptr;
    --list.Count;
    object->Header &= ~C::InRootList;
    return object;
}

void ScriptCycleCollector::RemoveRoot(ScriptCollectable* object)
{
    if (!(object->Header & C::InRootList) || (object->Header & C::InScanList)) return;
    if (object->Header & C::FinalisePending) {
        // Listed and waiting for its finaliser: it is on the finaliser list.
        if (pFinaliseList == object) pFinaliseList = object->pNext;
        if (object->pPrev) object->pPrev->pNext = object->pNext;
        if (object->pNext) object->pNext->pPrev = object->pPrev;
    } else {
        RootList& list = Roots[object->GetGeneration()];
        if (list.pHead == object) list.pHead = object->pNext;
        if (object->pPrev) object->pPrev->pNext = object->pNext;
        if (object->pNext) object->pNext->pPrev = object->pPrev;
        --list.Count;
    }
    object->pNext = object->pPrev = nullptr;
    object->Header &= ~C::InRootList;
}

void ScriptCycleCollector::InsertAfterCursor(ScriptCollectable* object)
{
    ScriptCollectable* cursor = pScanCursor;
    object->pPrev = cursor;
    object->pNext = cursor->pNext;
    cursor->pNext->pPrev = object;
    cursor->pNext = object;
}

void ScriptCycleCollector::UnlinkFromScan(ScriptCollectable* object)
{
    if (pScanCursor == object) pScanCursor = object->pPrev;
    object->pPrev->pNext = object->pNext;
    object->pNext->pPrev = object->pPrev;
    object->pNext = object->pPrev = nullptr;
    object->Header &= ~C::InScanList;
}

void ScriptCycleCollector::MoveAfterCursor(ScriptCollectable* object)
{
    if (object == pScanCursor || object == pScanCursor->pNext) return;
    object->pPrev->pNext = object->pNext;
    object->pNext->pPrev = object->pPrev;
    InsertAfterCursor(object);
}

void ScriptCycleCollector::AddToScanList(ScriptCollectable* object)
{
    RemoveRoot(object);
    if (object->Header & C::InScanList) return;
    InsertAfterCursor(object);
    pScanCursor = object;
    object->Header |= C::InScanList;
}

// ---- visitors ----

void ScriptCycleCollector::MarkChild(ScriptCycleCollector* collector, ScriptCollectable** child)
{
    ScriptCollectable* c = *child;
    --c->Header;
    collector->AddToScanList(c);
}

void ScriptCycleCollector::RestoreChild(ScriptCycleCollector* collector, ScriptCollectable** child)
{
    ScriptCollectable* c = *child;
    ++c->Header;
    if (c->GetState() != C::StateInUse) {
        c->SetState(C::StateInUse);
        if (c->Header & C::InScanList) collector->MoveAfterCursor(c);
    }
}

void ScriptCycleCollector::KeepChild(ScriptCycleCollector* collector, ScriptCollectable** child)
{
    ScriptCollectable* c = *child;
    ++c->Header;
    const uint32_t state = c->GetState();
    if (state != C::StateInUse && state != C::StateKept) {
        c->SetState(C::StateKept);
        if (c->Header & C::InScanList) collector->MoveAfterCursor(c);
    }
}

void ScriptCycleCollector::DisownChild(ScriptCycleCollector*, ScriptCollectable** child)
{
    *reinterpret_cast<uintptr_t*>(child) += 1;
}

// ---- collection ----

void ScriptCycleCollector::DestroyGarbage(ScriptCollectable* object)
{
    ForgetWeakProxy(object);
    object->ForEachChild(this, &DisownChild);
    Destroy(object);
}

uint32_t ScriptCycleCollector::RunIteration(bool promote, uint32_t& scanned, uint32_t& freed)
{
    ScriptCollectable* const sentinel = &ScanSentinel;
    // a. An empty scan list.
    Flags |= Flag_Collecting;
    pScanCursor = sentinel;
    sentinel->pNext = sentinel->pPrev = sentinel;
    sentinel->Header |= C::InScanList;
    Flags |= Flag_GatheringRoots;

    // b. Marking.
    uint32_t roots = 0;
    for (unsigned g = 0; g <= GenerationLimit; ++g) {
        ScriptCollectable* previousRoot = Roots[g].pHead;
        while (ScriptCollectable* root = PopRoot(g)) {
            ++roots;
            PrefetchAhead(root, previousRoot);
            previousRoot = root;
            if (root->GetState() != C::StatePossibleRoot) continue;
            if (root->GetGeneration() > GenerationLimit) {
                PushRoot(root);
                continue;
            }
            AddToScanList(root);
            for (ScriptCollectable* node = root; node != sentinel;) {
                ScriptCollectable* next = node->pNext;
                if (node->GetGeneration() <= GenerationLimit) {
                    if (node->GetState() != C::StateMarked) {
                        node->SetState(C::StateMarked);
                        node->ForEachChild(this, &MarkChild);
                        next = node->pNext;
                    }
                } else {
                    UnlinkFromScan(node);
                    if (node->Header & C::InRootList) node->SetState(C::StatePossibleRoot);
                    else PushRoot(node);
                }
                node = next;
            }
        }
    }
    // c.
    Flags &= ~Flag_GatheringRoots;
    if (roots == 0) {
        pScanCursor = sentinel;
        sentinel->Header &= ~C::InScanList;
        Flags &= ~Flag_Collecting;
        return 0;
    }

    // d. Scan: restore what is still referenced from outside.
    bool finaliserFound = false;
    ScriptCollectable* previous = sentinel->pNext;
    for (ScriptCollectable* node = previous; node != sentinel; previous = node, node = node->pNext) {
        ++scanned;
        PrefetchAhead(node, previous);
        if (CountOf(node) > 0) {
            node->SetState(C::StateInUse);
            pScanCursor = node;
            node->ForEachChild(this, &RestoreChild);
        } else {
            node->SetState(C::StateGarbage);
            if (node->Header & C::HasFinaliser) finaliserFound = true;
        }
    }

    // e. Keep everything a pending finaliser can still reach.
    if (finaliserFound) {
        pScanCursor = sentinel;
        for (ScriptCollectable* node = sentinel->pNext; node != sentinel; node = node->pNext) {
            const uint32_t state = node->GetState();
            if (state == C::StateGarbage && (node->Header & C::HasFinaliser)) {
                node->SetState(C::StateInUse);
                pScanCursor = node;
                node->ForEachChild(this, &KeepChild);
                node->Header |= C::FinalisePending;
            } else if (state == C::StateKept) {
                node->SetState(C::StateInUse);
                pScanCursor = node;
                node->ForEachChild(this, &KeepChild);
            }
        }
    }

    // f. Free the garbage, settle the rest.
    pScanCursor = sentinel;
    previous = sentinel->pNext;
    for (ScriptCollectable* node = previous; node != sentinel;) {
        ScriptCollectable* next = node->pNext;
        PrefetchAhead(node, previous);
        previous = node;
        if (node->GetState() == C::StateGarbage) {
            if (!(node->Header & C::FreeLast)) {
                UnlinkFromScan(node);
                DestroyGarbage(node);
                ++freed;
            }
            node = next;
            continue;
        }
        if (promote && node->GetGeneration() < 2) node->SetGeneration(node->GetGeneration() + 1);
        UnlinkFromScan(node);
        if (node->Header & C::ReleasedInScan) {
            node->Header &= ~C::ReleasedInScan;
            C::ReleaseInternal(node);
        } else if (node->Header & C::FinalisePending) {
            node->pPrev = nullptr;
            node->pNext = pFinaliseList;
            if (pFinaliseList) pFinaliseList->pPrev = node;
            pFinaliseList = node;
            node->Header |= C::InRootList;
        } else if (node->GetState() == C::StatePossibleRoot && !(node->Header & C::InRootList)) {
            node->SetState(C::StateInUse);
            if (!(Flags & Flag_GatheringRoots)) PushRoot(node);
        }
        node = next;
    }

    // g. The garbage destroyed last (traits after their instances).
    while (sentinel->pNext != sentinel) {
        ScriptCollectable* node = sentinel->pNext;
        UnlinkFromScan(node);
        DestroyGarbage(node);
        ++freed;
    }

    // h.
    pScanCursor = sentinel;
    sentinel->Header &= ~C::InScanList;
    Flags &= ~Flag_Collecting;

    // i. Finalisers, each with one extra count on its object.
    if (finaliserFound) {
        while (ScriptCollectable* object = pFinaliseList) {
            pFinaliseList = object->pNext;
            if (pFinaliseList) pFinaliseList->pPrev = nullptr;
            object->pNext = object->pPrev = nullptr;
            object->Header &= ~C::InRootList;
            if (!(object->Header & C::FinalisePending)) continue;
            object->Header &= ~(C::FinalisePending | C::HasFinaliser);
            ++object->Header;
            object->Finalize();
            --object->Header;
            if ((object->Header & C::InRootList) && !(object->Header & C::InScanList)) RemoveRoot(object);
            object->SetState(C::StateInUse);
            object->SetGeneration(0);
            if (!(Flags & Flag_GatheringRoots)) PushRoot(object);
        }
    }
    return roots;
}

bool ScriptCycleCollector::Collect(unsigned generationLimit, bool promote, ScriptCollectStats* stats)
{
    Flags &= ~Flag_DeferredMade;
    if (Flags & (Flag_InCollect | Flag_Suspended)) {
        if (stats) *stats = ScriptCollectStats{stats->Receiver};
        return false;
    }
    Flags |= Flag_InCollect;
    if (Flags & Flag_NextFull) {
        generationLimit = 2;
        promote = false;
    }
    GenerationLimit = generationLimit > 2 ? 2 : generationLimit;
    uint32_t roots = 0, scanned = 0, freed = 0;
    for (;;) {
        const uint32_t iterationRoots = RunIteration(promote, scanned, freed);
        roots += iterationRoots;
        if (iterationRoots == 0) break;
        promote = false;
        bool again = Roots[0].Count != 0;
        if (GenerationLimit == 2) again = again || Roots[2].Count != 0 || Roots[1].Count != 0;
        if (GenerationLimit == 1) again = again || Roots[1].Count != 0;
        if (!again) break;
    }
    Ptr<ScriptCollectStatsReceiver> receiver;
    if (stats) {
        stats->RootsProcessed = roots;
        stats->Freed = freed;
        stats->RootsOrFreed = roots < freed ? roots : freed;
        stats->Scanned = scanned;
        stats->Generations = GenerationLimit + 1;
        receiver = stats->Receiver;
        if (receiver) {
            receiver->OnRootsProcessed(stats->RootsProcessed);
            receiver->OnRootsOrFreed(stats->RootsOrFreed);
        }
    }
    Flags &= ~(Flag_InCollect | Flag_NextFull);
    ReleaseDeferred(receiver.Get());
    return true;
}

void ScriptCycleCollector::DeferRelease(ScriptDeferredRelease* record)
{
    record->pNext = pDeferred;
    pDeferred = record;
}

void ScriptCycleCollector::ReleaseDeferred(ScriptCollectStatsReceiver*)
{
    ScriptDeferredRelease* chain = pDeferred;
    pDeferred = nullptr;
    if (chain) Flags |= Flag_DeferredMade;
    // The chain was pushed at its head: reverse it so records go first to last.
    ScriptDeferredRelease* ordered = nullptr;
    while (chain) {
        ScriptDeferredRelease* next = chain->pNext;
        chain->pNext = ordered;
        ordered = chain;
        chain = next;
    }
    while (ordered) {
        ScriptDeferredRelease* next = ordered->pNext;
        ordered->Release();
        ordered = next;
    }
}

void ScriptCycleCollector::ChoosePass(unsigned& generation, bool& promote) const
{
    generation = 0;
    promote = false;
    if (CollectCount == 0) return;
    if (CollectCount % PassPeriodC == 0) generation = 2;
    else if (CollectCount % PassPeriodB == 0) generation = 1;
    promote = CollectCount % PassPeriodA == 0;
}

void ScriptCycleCollector::AdvanceFrame(uint32_t& frameCounter, uint32_t& mark, ScriptCollectStatsReceiver* receiver)
{
    if (mark != CollectMark) {
        mark = CollectMark;
        frameCounter = 1;
        return;
    }
    if (frameCounter < FramesSinceCollect) {
        ++frameCounter;
        return;
    }
    unsigned generation;
    bool promote;
    ChoosePass(generation, promote);
    const uint32_t roots = GetRootCount(generation);
    ++AdvanceCount;
    ++FramesSinceCollect;
    if (roots > PeakRoots) PeakRoots = roots;
    const bool due = (InitialRootThreshold != 0 && roots > RootThreshold) ||
                     (CollectInterval != 0 && FramesSinceCollect >= CollectInterval && roots > InitialRootThreshold);
    if (!Disabled && due) {
        ScriptCollectStats stats;
        stats.Receiver = receiver;
        Collect(generation, promote, &stats);
        ++CollectCount;
        const uint32_t kept = stats.RootsOrFreed;
        if (kept > InitialRootThreshold) {
            PeakRoots = roots;
            RootThreshold = InitialRootThreshold;
        }
        if (roots > kept && roots - kept > RootThreshold) RootThreshold = roots - kept;
        const uint32_t decayed = uint32_t(double(RootThreshold) * 0.7);
        if (PeakRoots < decayed) RootThreshold = decayed;
        PeakAtCollect = PeakRoots;
        CollectMark = AdvanceCount;
        FramesSinceCollect = 0;
        LastFreed = kept;
    }
    LastRoots = roots;
    frameCounter = FramesSinceCollect;
    mark = CollectMark;
}

void ScriptCycleCollector::CollectForHeap()
{
    if (Disabled) {
        PendingRequest = 10;
        return;
    }
    ForceCollect(nullptr, 2);
    PeakRoots = 0;
    RootThreshold = InitialRootThreshold;
}

void ScriptCycleCollector::ForceCollect(ScriptCollectStatsReceiver* receiver, uint32_t request)
{
    if (Disabled) return;
    unsigned generation;
    bool promote;
    ChoosePass(generation, promote);
    const bool full = (request & 0x03) != 0;
    if (full) {
        Flags |= Flag_NextFull;
        generation = 2;
    } else if (request & 0x20) {
        generation = 2;
    } else if (request & 0x10) {
        generation = 1;
    } else if (request & 0x08) {
        generation = 0;
    }
    promote = false;
    const uint32_t roots = GetRootCount(generation);
    ScriptCollectStats stats;
    stats.Receiver = receiver;
    Collect(generation, promote, &stats);
    if (full) ++CollectCount;
    FramesSinceCollect = 0;
    LastRoots = roots;
    if (roots > PeakRoots) PeakRoots = roots;
    if (Flags & Flag_DeferredMade) PendingRequest = (request & ~uint32_t(7)) | 8;
}

// ---- weak proxies and frees ----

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
    if (!(object->Header & C::HasWeakProxy)) return;
    object->Header &= ~C::HasWeakProxy;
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
    ForgetWeakProxy(object);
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
