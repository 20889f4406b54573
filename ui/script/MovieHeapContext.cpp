#include "ui/script/MovieHeapContext.h"

#include "ui/player/ASStringManager.h"
#include "ui/render/text/Allocator.h"
#include "ui/script/ScriptCycleCollector.h"

#include <new>

namespace Vantorium::Wqo {

MovieHeapContext* MovieHeapContext::Create(const char* heapName, const HeapParams& params, bool debugHeap)
{
    if (!GlobalHeap) return nullptr;
    MemoryHeap::HeapDesc desc = params.Desc;
    desc.Flags |= MemoryHeap::HeapFlag_NoLocks | MemoryHeap::HeapFlag_TinyBins;
    if (debugHeap) desc.Flags |= MemoryHeap::HeapFlag_ReportApart;
    desc.FootprintLimit = params.InitialHeapLimit == -1 ? DefaultInitialLimit : uint64_t(uint32_t(params.InitialHeapLimit));
    desc.HeapId = 3;
    MemoryHeap* heap = GlobalHeap->CreateHeap(heapName ? heapName : "Movie", desc);
    if (!heap) return nullptr;
    heap->AssignToCurrentThread();
    MovieHeapContext* context = new (GlobalHeap) MovieHeapContext(heap, params);
    if (!context) {
        heap->Release();
        return nullptr;
    }
    if (!context->pStrings || !context->pCollector) {
        context->Release();
        return nullptr;
    }
    heap->SetLimitHandler(&context->LimitHandler);
    return context;
}

MovieHeapContext::MovieHeapContext(MemoryHeap* heap, const HeapParams& params)
    : pHeap(heap), LimitHandler(this, params.Desc.FootprintLimit, params.GrowthFactor)
{
    pCollector.reset(new (std::nothrow) ScriptCycleCollector(heap));
    if (pCollector)
        pCollector->SetParams(params.CollectInterval, params.RootThreshold, params.PassPeriodA, params.PassPeriodB,
                              params.PassPeriodC);
    pStrings.reset(new (std::nothrow) ASStringManager(heap));
}

MovieHeapContext::~MovieHeapContext()
{
    pHeap->SetLimitHandler(nullptr);
    pTextAllocator = nullptr;
    pCollector.reset();
    pStrings.reset();
    pHeap->Release();
}

void MovieHeapContext::SetTextAllocator(Render::Text::Allocator* allocator) { pTextAllocator = allocator; }

void MovieHeapContext::CollectForHeap()
{
    if (pCollector) pCollector->CollectForHeap();
}

} // namespace Vantorium::Wqo
