// MovieHeapContext: the memory of one script movie: a child heap of the global heap that starts
// small and grows through its limit handler, the movie's script-string manager and cycle
// collector built on it, and the text allocator the movie root makes on first need. The movie
// root keeps it; whatever lives in the heap must be gone before the last reference is.
#pragma once

#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RefCount.h"
#include "ui/script/MovieHeapLimitHandler.h"

#include <cstdint>
#include <memory>

namespace Vantorium::Render::Text {
class Allocator;
}

namespace Vantorium::Wqo {

class ASStringManager;
class ScriptCycleCollector;

class MovieHeapContext : public RefCountBase<MovieHeapContext, 2> {
public:
    // What the host passes for a movie's heap; -1 selects the default of a field.
    struct HeapParams {
        MemoryHeap::HeapDesc Desc;  // FootprintLimit: the caller's limit (0: none)
        float GrowthFactor = 0.25f;
        int32_t RootThreshold = -1;
        int32_t CollectInterval = -1;
        int32_t InitialHeapLimit = -1; // the first limit (0x20000 by default)
        int32_t PassPeriodA = -1, PassPeriodB = -1, PassPeriodC = -1;
    };
    static constexpr uint64_t DefaultInitialLimit = 0x20000;

    // The heap, string manager and collector; null when the heap or its parts cannot be made.
    static MovieHeapContext* Create(const char* heapName, const HeapParams& params, bool debugHeap);
    ~MovieHeapContext() override;

    MemoryHeap* GetHeap() const { return pHeap; }
    ASStringManager* GetStrings() const { return pStrings.get(); }
    ScriptCycleCollector* GetCollector() const { return pCollector.get(); }
    MovieHeapLimitHandler& GetLimitHandler() { return LimitHandler; }
    // Memory the movie keeps outside its heap, charged to the heap's limit before it is made.
    bool ChargeOutsideHeap(uint64_t bytes) { return LimitHandler.ChargeOutside(pHeap, bytes); }
    // As above, with the account the holder gives the bytes back to.
    bool ChargeOutsideHeap(uint64_t bytes, HeldBytes*& account)
    {
        account = ChargeOutsideHeap(bytes) ? LimitHandler.GetOutside() : nullptr;
        return account != nullptr;
    }
    Render::Text::Allocator* GetTextAllocator() const { return pTextAllocator.Get(); }
    void SetTextAllocator(Render::Text::Allocator* allocator);

    // The collection the limit handler runs when the heap needs room (only a request for the
    // next frame while collection is off). The text allocator keeps no cache to give back.
    void CollectForHeap();

private:
    MovieHeapContext(MemoryHeap* heap, const HeapParams& params);

    MemoryHeap* pHeap; // counted: the context's own reference
    std::unique_ptr<ASStringManager> pStrings;
    std::unique_ptr<ScriptCycleCollector> pCollector;
    Ptr<Render::Text::Allocator> pTextAllocator;
    MovieHeapLimitHandler LimitHandler;
};

} // namespace Vantorium::Wqo
