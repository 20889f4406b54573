// The render queue ring and its processor. Items wait in a fixed ring (one entry always stays
// empty); each added item is prepared at once (its GPU data written into mapped cache buffers)
// and emitted later, in queue order, whenever the ring is full, an item cannot go on, the mesh
// cache does not defer emission, or the queue is flushed. The processor also carries the batching
// state of the primitive being prepared and the record of what was emitted last.
#pragma once

#include "ui/render/core/RenderQueueItem.h"

#include <cstdint>

namespace Vantorium::Render {

class HAL;
class CacheBase;
class MeshCache;
class Primitive;
struct MeshBatch;
struct VertexFormat;

struct RenderQueue {
    uint32_t EntryCount = 0;
    RenderQueueItem* pEntries = nullptr;
    uint32_t Tail = 0;
    uint32_t Head = 0;
    bool Reserved = false;

    bool IsFull() const { return EntryCount == 0 || (Tail + 1) % EntryCount == Head; }
    uint32_t Next(uint32_t i) const { return i + 1 == EntryCount ? 0 : i + 1; }
    uint32_t GetItemCount() const { return EntryCount ? (Tail + EntryCount - Head) % EntryCount : 0; }
    // The entry at the tail, marked reserved; null when the ring is full.
    RenderQueueItem* Reserve();
    void Commit(const RenderQueueItem& item);
};

// The record of what was emitted last: the item and, for a primitive, the batch its next emission
// continues from.
struct EmitRecord {
    RenderQueueItem Item;
    MeshBatch* pBatch = nullptr;
};

struct PrimitivePrepareState {
    RenderQueueItem Item; // null when reset
    EmitRecord* pEmit = nullptr;
    HAL* pHAL = nullptr;
    MeshCache* pCache = nullptr;
    Primitive* pPrimitive = nullptr;
    const VertexFormat* pSourceFormat = nullptr;
    const VertexFormat* pSingleFormat = nullptr;
    const VertexFormat* pBatchFormat = nullptr;
    const VertexFormat* pInstancedFormat = nullptr;
    uint32_t Retry = 0;
    MeshBatch* pCursor = nullptr;
    MeshBatch* pDecidedEnd = nullptr;
    MeshBatch* pScan = nullptr;
    bool Splitting = false;
    // Set by the processor when the item kept answering 1 with waiting allowed and nothing left
    // before it to emit: the batch that cannot be had is given up instead of asked for again.
    bool GiveUp = false;
};

// The caches whose buffers may be mapped while items are prepared; bit i of Mask says cache i has
// mapped buffers. The mesh cache registers itself in slot 0 at each frame start.
struct PrepareBuffers {
    CacheBase* pCaches[2] = {nullptr, nullptr};
    uint32_t Mask = 0;
};

class RenderQueueProcessor {
public:
    enum Mode : int { Mode_Added = 0, Mode_Full = 1, Mode_Flush = 2 };
    // Tries with waiting allowed after which an item that still answers 1 is given up.
    static constexpr uint32_t MaxStalledTries = 2;

    explicit RenderQueueProcessor(HAL* hal) : pHAL(hal) { State.pEmit = &Emit; }

    HAL* GetHAL() const { return pHAL; }
    void BeginFrame();
    void ProcessQueue(int mode);
    void EmitProcessed();
    void Flush();
    void AttachQueue(RenderQueue* queue)
    {
        pQueue = queue;
        pQueueCopy = queue;
        PreparePos = queue ? queue->Head : 0;
    }
    void UnmapCaches();
    void ResetItemStates()
    {
        State.Item = RenderQueueItem();
        Emit.Item = RenderQueueItem();
        Emit.pBatch = nullptr;
    }

    PrepareBuffers Buffers;
    uint32_t DeferredEmission = 0;
    uint32_t SkipPrepare = 0;
    uint32_t SkipEmit = 0;
    uint32_t PreparePos = 0;
    PrimitivePrepareState State;
    EmitRecord Emit;

private:
    HAL* pHAL;
    RenderQueue* pQueue = nullptr;
    RenderQueue* pQueueCopy = nullptr;
};

// The queue items that begin and end a display; their data word is the display record.
class HALBeginDisplayItem : public RenderQueueItem::Interface {
public:
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;
    static HALBeginDisplayItem Instance;
};

class HALEndDisplayItem : public RenderQueueItem::Interface {
public:
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;
    static HALEndDisplayItem Instance;
};

} // namespace Vantorium::Render
