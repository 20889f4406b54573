#include "ui/script/MovieHeapLimitHandler.h"

#include "ui/script/MovieHeapContext.h"
#include "ui/script/ScriptCycleCollector.h"

namespace Vantorium::Wqo {

MovieHeapLimitHandler::Step MovieHeapLimitHandler::Decide(uint64_t footprint, uint64_t limit, uint64_t requested) const
{
    Step step;
    const uint64_t growth = Growth(footprint);
    const uint64_t next = limit + growth + requested;
    const uint64_t added = footprint > FootprintAtCollect ? footprint - FootprintAtCollect : 0;
    if (added < growth && (UserLimit == 0 || next <= UserLimit)) {
        step.SetLimit = true;
        step.NewLimit = next;
    } else if (ReallocDepth != 0) {
        // No collection can run now, but the caller's limit still holds for what is asked.
        if (UserLimit != 0 && footprint + requested > UserLimit) step.Refuse = true;
        else step.Postpone = true;
    } else {
        step.Collect = true;
    }
    return step;
}

MovieHeapLimitHandler::Step MovieHeapLimitHandler::Settle(uint64_t footprintBefore, uint64_t limit, uint64_t requested,
                                                          uint64_t footprintAfter) const
{
    Step step;
    const uint64_t next = limit + Growth(footprintBefore) + requested;
    if (UserLimit == 0 || next <= UserLimit) return step; // the limit stays
    step.SetLimit = true;
    // What the collection gave back (the footprint falls by it) covers the request, or not.
    const uint64_t freed = footprintBefore > footprintAfter ? footprintBefore - footprintAfter : 0;
    if (requested <= freed) {
        step.NewLimit = CurrentLimit;
        return step;
    }
    const uint64_t raised = limit + requested + footprintAfter;
    step.NewLimit = raised > footprintBefore ? raised - footprintBefore : 0;
    if (step.NewLimit > UserLimit) {
        step.SetLimit = false;
        step.Refuse = true;
    }
    return step;
}

bool MovieHeapLimitHandler::OnLimitExceeded(MemoryHeap* heap, uint64_t requested)
{
    const uint64_t footprint = heap->GetFootprint();
    const uint64_t limit = heap->GetDesc().FootprintLimit;
    Step step = Decide(footprint, limit, requested);
    if (step.Refuse) return false;
    if (step.Postpone) {
        if (ScriptCycleCollector* collector = pContext ? pContext->GetCollector() : nullptr)
            collector->SetPendingRequest(10);
        return true;
    }
    if (step.Collect) {
        if (pContext) pContext->CollectForHeap();
        FootprintAtCollect = heap->GetFootprint();
        step = Settle(footprint, limit, requested, FootprintAtCollect);
        if (step.Refuse) return false;
    }
    if (step.SetLimit) {
        heap->SetLimit(step.NewLimit);
        CurrentLimit = heap->GetDesc().FootprintLimit;
    }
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
