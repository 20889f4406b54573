// Batch preparation of a primitive's queue item: changed (type 3) batches are split into merged,
// instanced and single batches under the mesh cache's limits, neighbours are merged, and every
// batch gets its GPU data from the cache's batch table or from PrepareBatch. Emission draws the
// batches prepared so far and records where it stopped.
#include "ui/render/core/HAL.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/Primitive.h"
#include "ui/render/core/PrimitiveFill.h"

#include <algorithm>

namespace Vantorium::Render {

namespace {

// The meshes of a batch as a flat array; batches are at most the mesh limit long once split, but
// a back end may be given larger limits, so longer runs go to the heap.
class BatchMeshes {
public:
    BatchMeshes(const Primitive& p, const MeshBatch& b)
    {
        Count = b.BatchType == MeshBatch::Instanced ? std::min(b.MeshCount, 1u) : b.MeshCount;
        if (b.StartIndex >= p.GetMeshCount()) Count = 0;
        else Count = std::min(Count, p.GetMeshCount() - b.StartIndex);
        if (Count > Inline) {
            Heap = static_cast<MeshBase**>(GlobalHeap->Alloc(sizeof(MeshBase*) * Count));
            if (!Heap) Count = 0;
        }
        MeshBase** out = Get();
        for (uint32_t i = 0; i < Count; ++i) out[i] = p.GetMesh(b.StartIndex + i);
    }
    ~BatchMeshes()
    {
        if (Heap) GlobalHeap->Free(Heap);
    }
    MeshBase** Get() { return Heap ? Heap : Local; }
    uint32_t Count = 0;

private:
    static constexpr uint32_t Inline = 64;
    MeshBase* Local[Inline];
    MeshBase** Heap = nullptr;
};

class Splitter {
public:
    Splitter(PrimitivePrepareState& s, Primitive& p) : S(s), P(p), Params(s.pCache->GetParams()) {}

    void Split();

private:
    bool TryMerge(MeshBatch* keep, MeshBatch* other);
    void Redirect(MeshBatch* from, MeshBatch* to)
    {
        if (S.pEmit && S.pEmit->pBatch == from) S.pEmit->pBatch = to;
        if (S.pCursor == from) S.pCursor = to;
        if (S.pDecidedEnd == from) S.pDecidedEnd = to;
        if (S.pScan == from) S.pScan = to;
    }
    uint32_t BatchVertexSize() const { return S.pBatchFormat ? S.pBatchFormat->Size : 0; }

    PrimitivePrepareState& S;
    Primitive& P;
    const MeshCacheParams& Params;
};

bool Splitter::TryMerge(MeshBatch* keep, MeshBatch* other)
{
    if (!keep || !other || other->Fallback || keep->Fallback || other->BatchType >= 2 || keep->BatchType >= 2 ||
        !S.pBatchFormat)
        return false;
    if (keep->MeshCount + other->MeshCount > Params.BatchMeshLimit) return false;
    uint32_t v0, i0, v1, i1;
    P.GetBatchCounts(keep, &v0, &i0);
    P.GetBatchCounts(other, &v1, &i1);
    if (uint64_t(v0 + v1) * BatchVertexSize() > Params.BatchVertexByteLimit) return false;
    if (uint64_t(i0) + i1 > Params.BatchIndexLimit) return false;
    keep->MeshCount += other->MeshCount;
    keep->StartIndex = std::min(keep->StartIndex, other->StartIndex);
    keep->BatchType = MeshBatch::Merged;
    CacheItem::UnlinkBatch(keep);
    Redirect(other, keep);
    P.FreeBatch(other);
    S.Splitting = false;
    return true;
}

void Splitter::Split()
{
    MeshBatch* b = S.pScan;
    P.UpdateStartIndices();
    const uint32_t L = Params.BatchMeshLimit ? Params.BatchMeshLimit : 1;
    uint32_t T = Params.InstancingThreshold;
    const bool instancing = S.pInstancedFormat != nullptr;
    const uint32_t v = BatchVertexSize();
    const uint32_t start = b->StartIndex, count = b->MeshCount;
    MeshCache* cache = S.pCache;

    uint32_t i = 0, run = 0;
    uint64_t vertexTotal = 0, indexTotal = 0;
    Mesh* prev = nullptr;
    bool fallback = false, failedRun = false, unbatchable = false, alone = false;
    while (i < count) {
        Mesh* m = P.GetMesh(start + i);
        if (m && m == prev) {
            if (!instancing) {
                ++run;
            } else {
                if (run == L) break;
                if (++run == L) {
                    ++i;
                    break;
                }
            }
        } else {
            if (instancing && run >= T) break;
            run = 1;
        }
        bool meshFailed = false, meshUnbatchable = !m;
        if (m && m->StagingSize == 0 && !m->HasCacheItem) {
            MeshVertexOutput out(cache, m, S.pSourceFormat, S.pSingleFormat, S.pBatchFormat, false);
            MeshProvider* provider = m->GetProvider();
            if (provider) provider->BuildLayerMesh(m, &out, m->GetMeshGenFlags());
            const uint32_t status = out.GetStatus();
            if (status == 5) meshFailed = true;
            else if (status != 0 && status != 1 && status != 3 && status != 7) meshUnbatchable = true;
        }
        if (meshFailed || meshUnbatchable || m->HasCacheItem || !S.pBatchFormat) {
            failedRun |= meshFailed;
            unbatchable |= meshUnbatchable;
            ++i;
            prev = m;
            fallback = true;
            T = 1;
            break;
        }
        vertexTotal += uint64_t(m->VertexCount) * v;
        indexTotal += m->IndexCount;
        if (vertexTotal > Params.BatchVertexByteLimit || indexTotal > Params.BatchIndexLimit || i >= L) {
            if (i == 0) {
                // A mesh that alone breaks a limit is drawn on its own; the split always takes one.
                ++i;
                prev = m;
                fallback = true;
                alone = true;
                T = 1;
                run = 1;
                break;
            }
            if (m == prev) --run;
            break;
        }
        cache->Pin(m);
        ++i;
        prev = m;
    }

    uint32_t j = i;
    if (instancing && !alone) {
        while (j < count && P.GetMesh(start + j) == prev && run < L) ++j, ++run;
    } else if (run > 1) {
        run = 0;
    }
    if (run < T) {
        if (!(j == run && run > 1)) {
            run = 0;
            j = i;
        }
    } else {
        i = j;
    }
    for (uint32_t k = 0; k < i && k < count; ++k)
        if (Mesh* m = P.GetMesh(start + k)) cache->Unpin(m);

    const uint32_t merged = i - run;
    if (merged > 0) {
        if (i == count && run == 0) {
            // The whole batch merges; then its neighbours may join it.
            b->BatchType = MeshBatch::Merged;
            b->pFormat = S.pBatchFormat;
            b->Fallback = fallback;
            MeshBatch* kept = b;
            // A batch already drawn by a partial emission of this item is not grown again.
            const bool partlyEmitted = S.pEmit && S.pEmit->Item == S.Item;
            // A merge frees b, so its neighbour is taken first.
            MeshBatch* prev = b->pPrev;
            if (prev && !partlyEmitted && TryMerge(prev, b)) kept = prev;
            TryMerge(kept, kept->pNext);
            if (kept->MeshCount == 1) {
                kept->BatchType = MeshBatch::Single;
                kept->pFormat = S.pSingleFormat;
            } else {
                kept->pFormat = S.pBatchFormat;
            }
            S.pDecidedEnd = kept;
            S.pScan = kept;
            S.Splitting = false;
            return;
        }
        MeshBatch* n = P.NewBatch(merged == 1 ? MeshBatch::Single : MeshBatch::Merged, merged, start);
        if (!n) return;
        n->pFormat = merged == 1 ? S.pSingleFormat : S.pBatchFormat;
        P.LinkBefore(n, b);
        b->StartIndex += merged;
        b->MeshCount -= merged;
        if (S.pEmit && S.pEmit->pBatch == b) S.pEmit->pBatch = n;
        if (S.pCursor == b) S.pCursor = n;
        S.pDecidedEnd = b;
    }
    if (run > 0) {
        uint32_t type;
        const VertexFormat* format;
        if (run > 1 && !unbatchable) {
            type = MeshBatch::Instanced;
            format = S.pInstancedFormat;
        } else {
            type = failedRun ? MeshBatch::Failed : MeshBatch::Single;
            format = S.pSingleFormat;
        }
        MeshBatch* n = P.NewBatch(type, run, b->StartIndex);
        if (!n) return;
        n->pFormat = format;
        n->Fallback = fallback;
        P.LinkBefore(n, b);
        b->StartIndex += run;
        b->MeshCount -= run;
        if (S.pEmit && S.pEmit->pBatch == b) S.pEmit->pBatch = n;
        if (S.pCursor == b) S.pCursor = n;
        S.pDecidedEnd = n;
        if (b->MeshCount == 0) {
            P.FreeBatch(b);
            S.pScan = n;
            S.Splitting = false;
            return;
        }
    }
    if (i >= count) S.Splitting = false;
}

} // namespace

int Primitive::Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait)
{
    if (processor.SkipPrepare) return 0;
    PrimitivePrepareState& s = processor.State;
    if (!(s.Item == item)) {
        s.Item = item;
        s.pEmit = &processor.Emit;
        s.pHAL = pHAL;
        s.pCache = pHAL->GetMeshCache();
        s.pPrimitive = this;
        s.pSourceFormat = pFill ? pFill->GetFormat() : nullptr;
        s.pSingleFormat = s.pBatchFormat = s.pInstancedFormat = nullptr;
        if (s.pSourceFormat)
            pHAL->mapVertexFormat(pFill->GetType(), s.pSourceFormat, &s.pSingleFormat, &s.pBatchFormat,
                                  &s.pInstancedFormat);
        s.Retry = 0;
        s.pCursor = s.pDecidedEnd = s.pScan = pFirstBatch;
        s.Splitting = false;
    }
    if (!s.pCache) return 0;
    Splitter splitter(s, *this);
    while (s.pCursor) {
        while (s.pCursor != s.pDecidedEnd) {
            MeshBatch* b = s.pCursor;
            if (!b->pItem && b->BatchType != MeshBatch::Failed) {
                UpdateStartIndices();
                BatchMeshes meshes(*this, *b);
                const uint32_t hash = MeshSetHash(meshes.Get(), meshes.Count);
                CacheItem* found = nullptr;
                if (!s.Retry && s.pCache->HasBatchTable() && b->BatchType != MeshBatch::Instanced)
                    found = s.pCache->FindBatchItem(meshes.Get(), meshes.Count, hash);
                if (found) {
                    found->LinkBatch(b);
                } else if (meshes.Count == 0 || !s.pCache->PrepareBatch(b, meshes.Get(), wait)) {
                    if (s.GiveUp || meshes.Count == 0) {
                        // The cache cannot hold this batch even with everything before it drawn.
                        b->BatchType = MeshBatch::Failed;
                    } else {
                        s.Retry = 1;
                        return 1;
                    }
                }
                s.Retry = 0;
                wait = false;
            }
            if (b->pItem) s.pCache->MoveToList(b->pItem, 1);
            s.pCursor = b->pNext;
        }
        if (!s.pCursor) break;
        if (!s.Splitting) {
            while (s.pDecidedEnd && s.pDecidedEnd->BatchType != MeshBatch::Changed) s.pDecidedEnd = s.pDecidedEnd->pNext;
            s.pScan = s.pDecidedEnd;
            if (!s.pScan) continue;
            UpdateStartIndices();
            if (s.pScan->MeshCount == 0) {
                MeshBatch* empty = s.pScan;
                MeshBatch* next = empty->pNext;
                if (s.pCursor == empty) s.pCursor = next;
                if (s.pEmit->pBatch == empty) s.pEmit->pBatch = next;
                s.pDecidedEnd = s.pScan = next;
                FreeBatch(empty);
                continue;
            }
            s.Splitting = true;
        }
        splitter.Split();
    }
    return 0;
}

void Primitive::EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor)
{
    if (processor.SkipEmit) return;
    MeshBatch* first;
    if (processor.Emit.Item == item) {
        first = processor.Emit.pBatch;
    } else {
        first = pFirstBatch;
        processor.Emit.Item = item;
    }
    MeshBatch* end = processor.State.Item == item ? processor.State.pCursor : nullptr;
    processor.Emit.pBatch = end;
    if (first == end) return;
    UpdateStartIndices();
    pHAL->DrawProcessedPrimitive(this, first, end);
}

} // namespace Vantorium::Render
