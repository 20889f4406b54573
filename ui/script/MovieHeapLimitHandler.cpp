#include "ui/script/MovieHeapLimitHandler.h"

#include "ui/script/MovieHeapContext.h"
#include "ui/script/ScriptCycleCollector.h"

#include <algorithm>

namespace Vantorium::Wqo {

uint64_t MovieHeapLimitHandler::HeapRoom() const
{
    if (UserLimit == 0) return 0;
    const uint64_t kept = (pOutside ? pOutside->Get() : 0) + (ReserveOpen ? 0 : GetReserve());
    return kept < UserLimit ? UserLimit - kept : 1;
}

void MovieHeapLimitHandler::Collect(MemoryHeap* heap)
{
    if (pContext) pContext->CollectForHeap();
    FootprintAtCollect = heap->GetFootprint();
    // The reserve closes once the heap is out of it again: a collection run while the error is
    // raised, that frees nothing, leaves it to the error.
    const uint64_t held = FootprintAtCollect + (pOutside ? pOutside->Get() : 0);
    ReserveOpen = ReserveOpen && UserLimit != 0 && held + GetReserve() > UserLimit;
}

MovieHeapLimitHandler::Step MovieHeapLimitHandler::Decide(uint64_t footprint, uint64_t limit, uint64_t requested) const
{
    const uint64_t room = HeapRoom();
    Step step;
    const uint64_t growth = Growth(footprint);
    const uint64_t next = limit + growth + requested;
    const uint64_t added = footprint > FootprintAtCollect ? footprint - FootprintAtCollect : 0;
    if (added < growth && (room == 0 || next <= room)) {
        step.SetLimit = true;
        step.NewLimit = next;
    } else if (added < growth && limit + requested <= room) {
        // Short of a step below the caller's limit: the limit goes to it, and the next collection
        // waits for the step's allocations or the limit, rather than running for each request.
        step.SetLimit = true;
        step.NewLimit = room;
    } else if (ReallocDepth != 0) {
        // No collection can run now, but the caller's limit still holds for what is asked: what
        // is asked for is what the footprint would pass the limit by.
        if (room != 0 && limit + requested > room) step.Refuse = true;
        else step.Postpone = true;
    } else {
        step.Collect = true;
    }
    return step;
}

MovieHeapLimitHandler::Step MovieHeapLimitHandler::Settle(uint64_t footprintBefore, uint64_t limit, uint64_t requested,
                                                          uint64_t footprintAfter) const
{
    const uint64_t room = HeapRoom();
    Step step;
    const uint64_t next = limit + Growth(footprintBefore) + requested;
    if (room == 0 || next <= room) return step; // the limit stays
    step.SetLimit = true;
    // Near the caller's limit the limit goes to it when what the collection gave back (the
    // footprint falls by it) leaves room for the request: the next collection then waits until
    // the heap fills that room again. A limit raised by the request alone would collect again on
    // the next request, each time over the whole heap.
    // A collection that leaves less than a thirty-second of the room to fill before the next one
    // is as good as none: with the live set that close to the limit each would go over the whole
    // heap for what little it gave back, so the heap counts as full.
    const uint64_t freed = footprintBefore > footprintAfter ? footprintBefore - footprintAfter : 0;
    const uint64_t left = room > footprintAfter ? room - footprintAfter : 0;
    if (limit + requested > room + freed || left < room / 32) {
        step.SetLimit = false;
        step.Refuse = true;
        return step;
    }
    step.NewLimit = room;
    return step;
}

bool MovieHeapLimitHandler::OnLimitExceeded(MemoryHeap* heap, uint64_t requested)
{
    const uint64_t footprint = heap->GetFootprint();
    const uint64_t limit = heap->GetDesc().FootprintLimit;
    Step step = Decide(footprint, limit, requested);
    if (step.Refuse) return Refuse();
    if (step.Postpone) {
        if (ScriptCycleCollector* collector = pContext ? pContext->GetCollector() : nullptr)
            collector->SetPendingRequest(10);
        return true;
    }
    if (step.Collect) {
        Collect(heap);
        step = Settle(footprint, limit, requested, FootprintAtCollect);
        if (step.Refuse) return Refuse();
    }
    if (step.SetLimit) {
        heap->SetLimit(step.NewLimit);
        CurrentLimit = heap->GetDesc().FootprintLimit;
    }
    return true;
}

bool MovieHeapLimitHandler::ChargeOutside(MemoryHeap* heap, uint64_t bytes)
{
    if (!pOutside || !heap) return false;
    // Memory outside stops short of the limit by the reserve, open or not: it is the heap's.
    const uint64_t reserve = GetReserve();
    const auto fits = [&] {
        if (UserLimit == 0) return true;
        const uint64_t used = heap->GetFootprint() + pOutside->Get() + reserve;
        return used <= UserLimit && bytes <= UserLimit - used;
    };
    if (!fits()) {
        // Objects the script has let go of may hold images: a collection gives their bytes back.
        if (ReallocDepth != 0 || !pContext) return Refuse();
        Collect(heap);
        if (!fits()) return Refuse();
    }
    pOutside->Add(bytes);
    return true;
}

void MovieHeapLimitHandler::OnSegmentFreed(MemoryHeap* heap, uint64_t bytes)
{
    if (CurrentLimit > UserLimit && CurrentLimit > bytes) {
        CurrentLimit -= bytes;
        heap->SetLimit(CurrentLimit);
    }
}

} // namespace Vantorium::Wqo
