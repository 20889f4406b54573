#include "ui/render/core/RenderQueue.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/MeshCache.h"

namespace Vantorium::Render {

HALBeginDisplayItem HALBeginDisplayItem::Instance;
HALEndDisplayItem HALEndDisplayItem::Instance;

void HALBeginDisplayItem::EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor)
{
    processor.GetHAL()->beginDisplay(reinterpret_cast<DisplayRecord*>(item.Data));
}

void HALEndDisplayItem::EmitToHAL(RenderQueueItem&, RenderQueueProcessor& processor)
{
    processor.GetHAL()->endDisplay();
}

RenderQueueItem* RenderQueue::Reserve()
{
    if (IsFull()) return nullptr;
    Reserved = true;
    return &pEntries[Tail];
}

void RenderQueue::Commit(const RenderQueueItem& item)
{
    pEntries[Tail] = item;
    Tail = Next(Tail);
    Reserved = false;
}

void RenderQueueProcessor::BeginFrame()
{
    MeshCache* cache = pHAL->GetMeshCache();
    DeferredEmission = cache ? cache->DefersEmission() : 0;
    if (cache) cache->Register(&Buffers);
    pQueueCopy = pQueue;
    if (pQueue) PreparePos = pQueue->Head;
}

void RenderQueueProcessor::UnmapCaches()
{
    for (unsigned i = 0; i < 2; ++i)
        if ((Buffers.Mask & (1u << i)) && Buffers.pCaches[i]) Buffers.pCaches[i]->UnmapBuffers();
    Buffers.Mask = 0;
}

void RenderQueueProcessor::ProcessQueue(int mode)
{
    if (!pQueue) return;
    bool wait = false;
    if (mode != Mode_Added) {
        if (DeferredEmission == 0) wait = true;
        else if (Buffers.Mask) UnmapCaches();
    }
    while (PreparePos != pQueue->Tail) {
        RenderQueueItem& entry = pQueue->pEntries[PreparePos];
        int r = entry.pInterface->Prepare(entry, *this, wait);
        uint32_t stalled = 0;
        MeshBatch* lastStop = Emit.pBatch;
        while (r != 0) {
            const bool waited = wait;
            if (r == 1) wait = true;
            EmitProcessed();
            // An item that drew more of itself since the last try is getting on.
            if (Emit.pBatch != lastStop) stalled = 0;
            lastStop = Emit.pBatch;
            // Answering 1 again with waiting allowed, nothing before it left to emit and nothing
            // more of it drawn: the cache can never hold what the item asks for. It is told to give
            // that up, and an item that still cannot go on is passed over, so the queue cannot spin.
            if (r == 1 && waited && pQueue->Head == PreparePos && ++stalled >= MaxStalledTries) {
                State.GiveUp = true;
                r = entry.pInterface->Prepare(entry, *this, wait);
                State.GiveUp = false;
                if (r != 0) r = 0;
                break;
            }
            r = entry.pInterface->Prepare(entry, *this, wait);
        }
        if (mode == Mode_Full) wait = false;
        PreparePos = pQueue->Next(PreparePos);
    }
    if (DeferredEmission != 1 || Buffers.Mask == 0) EmitProcessed();
}

void RenderQueueProcessor::EmitProcessed()
{
    if (!pQueue) return;
    UnmapCaches();
    while (pQueue->Head != PreparePos) {
        RenderQueueItem& entry = pQueue->pEntries[pQueue->Head];
        entry.pInterface->EmitToHAL(entry, *this);
        entry = RenderQueueItem();
        pQueue->Head = pQueue->Next(pQueue->Head);
    }
    bool keepRecord = false;
    if (PreparePos != pQueue->Tail) {
        // The head item is partly prepared: it draws what is ready and stays for the rest. Its
        // emit record is kept, so its next emission goes on from where this one stopped instead
        // of drawing those batches a second time.
        RenderQueueItem& entry = pQueue->pEntries[pQueue->Head];
        entry.pInterface->EmitToHAL(entry, *this);
        keepRecord = Emit.Item == entry;
    }
    State.Item = RenderQueueItem();
    if (!keepRecord) {
        Emit.Item = RenderQueueItem();
        Emit.pBatch = nullptr;
    }
}

void RenderQueueProcessor::Flush()
{
    ProcessQueue(Mode_Flush);
    ResetItemStates();
}

} // namespace Vantorium::Render
