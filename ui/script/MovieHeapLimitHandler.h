// MovieHeapLimitHandler: lets a movie's heap grow in steps. The heap starts small; while the
// memory added since the last collection stays below the growth step (footprint times the growth
// factor) the limit moves up by that step and the request, or to the caller's limit when the step
// would pass it, so that near it collections stay spaced by what was allocated. Otherwise a
// collection runs (only asked for the next frame while the heap reallocates and holds its locks:
// stores that grow tell the heap before they reallocate, so that their growth gets one too),
// and the limit rises at most to the caller's limit: a request the collection cannot make room for under it, or a
// reallocation that would take the footprint past it, is refused (the allocation fails) rather
// than taking the heap past the caller's limit; so is a request after a collection that left less
// than a thirty-second of that limit free, since collections would follow each other as closely. Memory the movie keeps outside the heap (its
// images' pixels) is charged here too, before it is allocated: the heap and it share that limit.
// Both stop short of the caller's limit by a reserve: a refusal opens it to the heap, so that the
// script can still raise the MemoryError and catch it, and the next collection closes it again.
#pragma once

#include "ui/kernel/HeldBytes.h"
#include "ui/kernel/MemoryHeap.h"

#include <algorithm>
#include <cstdint>

namespace Vantorium::Wqo {

class MovieHeapContext;

class MovieHeapLimitHandler : public MemoryHeap::LimitHandler {
public:
    // What one call decides, from the heap's figures.
    struct Step {
        bool SetLimit = false;  // the heap's limit becomes NewLimit
        bool Collect = false;   // a collection runs now
        bool Postpone = false;  // a full collection is asked for the next frame step
        bool Refuse = false;    // no room within the caller's limit: the allocation fails
        uint64_t NewLimit = 0;
    };

    MovieHeapLimitHandler(MovieHeapContext* context, uint64_t userLimit, float growthFactor)
        : pContext(context), UserLimit(userLimit), GrowthFactor(growthFactor), pOutside(Ptr<HeldBytes>::Adopt(new HeldBytes))
    {
    }

    bool OnLimitExceeded(MemoryHeap* heap, uint64_t requested) override;
    void OnSegmentFreed(MemoryHeap* heap, uint64_t bytes) override;

    // The first decision (footprint, limit, request), before any collection; when it asks for a
    // collection, Settle gives the limit from the footprint after it.
    Step Decide(uint64_t footprint, uint64_t limit, uint64_t requested) const;
    Step Settle(uint64_t footprintBefore, uint64_t limit, uint64_t requested, uint64_t footprintAfter) const;

    // Counts bytes the movie is about to allocate outside the heap when they fit the caller's limit
    // beside the heap's footprint, what is held outside already and the reserve (after a collection if they
    // did not); false otherwise. The holder gives them back to GetOutside().
    bool ChargeOutside(MemoryHeap* heap, uint64_t bytes);
    // What the heap and outside charges leave of the caller's limit at most (a sixteenth of it
    // when less) until a refusal opens it.
    static constexpr uint64_t kReserve = 256 << 10;
    uint64_t GetReserve() const { return std::min<uint64_t>(UserLimit / 16, kReserve); }
    bool IsReserveOpen() const { return ReserveOpen; }
    HeldBytes* GetOutside() const { return pOutside.Get(); }
    // How many requests the caller's limit turned down so far: native code that cannot pass an
    // allocation failure up compares it before and after its work.
    uint64_t GetRefusals() const { return Refusals; }

    uint64_t GetUserLimit() const { return UserLimit; }
    float GetGrowthFactor() const { return GrowthFactor; }
    uint64_t GetCurrentLimit() const { return CurrentLimit; }
    uint64_t GetFootprintAtCollect() const { return FootprintAtCollect; }
    void SetFootprintAtCollect(uint64_t bytes) { FootprintAtCollect = bytes; }
    void SetCurrentLimit(uint64_t bytes) { CurrentLimit = bytes; }

private:
    uint64_t Growth(uint64_t footprint) const { return uint64_t(double(footprint) * double(GrowthFactor)); }
    // The caller's limit less what is held outside the heap and the reserve while it is closed
    // (0: none; at least 1 otherwise).
    uint64_t HeapRoom() const;
    bool Refuse()
    {
        ++Refusals;
        ReserveOpen = true;
        return false;
    }
    // A collection for the heap; the reserve closes after it when the heap is out of it.
    void Collect(MemoryHeap* heap);

    MovieHeapContext* pContext;
    uint64_t UserLimit;
    uint64_t FootprintAtCollect = 0;
    uint64_t CurrentLimit = 0;
    float GrowthFactor;
    uint64_t Refusals = 0;
    bool ReserveOpen = false;
    Ptr<HeldBytes> pOutside;
};

} // namespace Vantorium::Wqo
