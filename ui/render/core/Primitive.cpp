#include "ui/render/core/Primitive.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/StateObjects.h"

#include <algorithm>
#include <new>

namespace Vantorium::Render {

uint32_t Primitive::CreatedCount = 0;
uint32_t Primitive::AliveCount = 0;
uint32_t Primitive::InsertCount = 0;

Primitive::Primitive(HAL* hal, PrimitiveFill* fill) : pHAL(hal), pFill(fill), Meshes(nullptr, 68)
{
    if (pFill) pFill->AddRef();
    const uint32_t type = pFill ? pFill->GetType() : 0;
    MatricesPerMesh = (type >= 5 && type <= 8) ? 2 : (type == 9 || type == 10) ? 3 : 1;
    ++CreatedCount;
    ++AliveCount;
}

Primitive::~Primitive()
{
    while (pFirstBatch) FreeBatch(pFirstBatch);
    for (size_t i = 0; i < Meshes.GetSize(); ++i)
        if (Meshes[i].pMesh) Meshes[i].pMesh->Release();
    Meshes.Clear();
    if (pFill) pFill->Release();
    --AliveCount;
}

MeshBatch* Primitive::NewBatch(uint32_t type, uint32_t meshCount, uint32_t startIndex)
{
    const AllocLabel label(67);
    void* block = GlobalHeap->AllocInOwnerHeap(this, sizeof(MeshBatch), &label);
    if (!block) return nullptr;
    auto* b = new (block) MeshBatch();
    b->BatchType = type;
    b->MeshCount = meshCount;
    b->StartIndex = startIndex;
    b->pPrimitive = this;
    return b;
}

void Primitive::LinkBefore(MeshBatch* b, MeshBatch* before)
{
    b->pNext = before;
    b->pPrev = before ? before->pPrev : pLastBatch;
    if (b->pPrev) b->pPrev->pNext = b;
    else pFirstBatch = b;
    if (before) before->pPrev = b;
    else pLastBatch = b;
}

void Primitive::FreeBatch(MeshBatch* b)
{
    CacheItem::UnlinkBatch(b);
    if (b->pPrev) b->pPrev->pNext = b->pNext;
    else pFirstBatch = b->pNext;
    if (b->pNext) b->pNext->pPrev = b->pPrev;
    else pLastBatch = b->pPrev;
    b->~MeshBatch();
    GlobalHeap->Free(b);
}

void Primitive::MarkChanged(MeshBatch* b)
{
    b->BatchType = MeshBatch::Changed;
    CacheItem::UnlinkBatch(b);
}

bool Primitive::Insert(uint32_t index, Mesh* mesh, const HMatrix& matrix)
{
    if (index > Meshes.GetSize()) index = uint32_t(Meshes.GetSize());
    MeshCache* cache = pHAL ? pHAL->GetMeshCache() : nullptr;
    const uint32_t limit = cache ? cache->GetParams().BatchMeshLimit : 24;
    ++InsertCount;
    uint32_t start = 0;
    MeshBatch* prev = nullptr;
    bool placed = false;
    for (MeshBatch* b = pFirstBatch; b && !placed; prev = b, start += b->MeshCount, b = b->pNext) {
        if (start == index) {
            if (prev && prev->BatchType == MeshBatch::Changed) {
                ++prev->MeshCount;
            } else if (b->BatchType == MeshBatch::Changed) {
                ++b->MeshCount;
            } else if (MeshBatch* n = NewBatch(MeshBatch::Changed, 1, index)) {
                LinkBefore(n, b);
            }
            placed = true;
        } else if (index > start && index < start + b->MeshCount) {
            ++b->MeshCount;
            const bool staysInstanced = b->BatchType == MeshBatch::Instanced && Meshes[start].pMesh == mesh &&
                                        b->MeshCount <= limit;
            if (!staysInstanced) MarkChanged(b);
            placed = true;
        }
    }
    if (!placed) {
        // Past the last batch: a changed last batch takes the mesh, else a new one does.
        if (pLastBatch && pLastBatch->BatchType == MeshBatch::Changed) ++pLastBatch->MeshCount;
        else if (MeshBatch* n = NewBatch(MeshBatch::Changed, 1, index)) LinkBefore(n, nullptr);
    }
    MeshRecord record;
    record.Matrix = matrix;
    record.pMesh = mesh;
    if (!Meshes.InsertAt(index, record)) return true;
    if (mesh) mesh->AddRef();
    FirstDirtyIndex = std::min(FirstDirtyIndex, index);
    return true;
}

void Primitive::Remove(uint32_t index, uint32_t count)
{
    const uint32_t total = uint32_t(Meshes.GetSize());
    if (index >= total || count == 0) return;
    count = std::min(count, total - index);
    uint32_t start = 0, pos = index, remaining = count;
    for (MeshBatch* b = pFirstBatch; b && remaining;) {
        MeshBatch* next = b->pNext;
        const uint32_t end = start + b->MeshCount;
        if (pos < end) {
            const uint32_t overlap = std::min(end, pos + remaining) - pos;
            if (pos == start && overlap == b->MeshCount) {
                FreeBatch(b);
            } else {
                b->MeshCount -= overlap;
                if (b->BatchType != MeshBatch::Instanced) MarkChanged(b);
            }
            remaining -= overlap;
            pos += overlap;
        }
        start = end;
        b = next;
    }
    for (uint32_t i = index; i < index + count; ++i)
        if (Meshes[i].pMesh) Meshes[i].pMesh->Release();
    Meshes.RemoveMultipleAt(index, count);
    FirstDirtyIndex = std::min(FirstDirtyIndex, index);
}

void Primitive::SetMesh(uint32_t index, Mesh* mesh)
{
    if (index >= Meshes.GetSize()) return;
    if (mesh) mesh->AddRef();
    if (Meshes[index].pMesh) Meshes[index].pMesh->Release();
    Meshes[index].pMesh = mesh;
    UpdateStartIndices();
    for (MeshBatch* b = pFirstBatch; b; b = b->pNext)
        if (index >= b->StartIndex && index < b->StartIndex + b->MeshCount) {
            MarkChanged(b);
            break;
        }
}

void Primitive::UpdateStartIndices()
{
    const uint32_t total = uint32_t(Meshes.GetSize());
    if (FirstDirtyIndex >= total) {
        FirstDirtyIndex = total;
        return;
    }
    uint32_t running = total;
    for (MeshBatch* b = pLastBatch; b; b = b->pPrev) {
        running -= std::min(running, b->MeshCount);
        b->StartIndex = running;
        if (running < FirstDirtyIndex) break;
    }
    FirstDirtyIndex = total;
}

void Primitive::GetBatchCounts(MeshBatch* b, uint32_t* vertexCount, uint32_t* indexCount)
{
    UpdateStartIndices();
    *vertexCount = *indexCount = 0;
    const uint32_t n = b->BatchType == MeshBatch::Instanced ? std::min(b->MeshCount, 1u) : b->MeshCount;
    for (uint32_t i = 0; i < n && b->StartIndex + i < Meshes.GetSize(); ++i) {
        const Mesh* m = Meshes[b->StartIndex + i].pMesh;
        if (!m) continue;
        *vertexCount += m->VertexCount;
        *indexCount += m->IndexCount;
    }
}

// Special primitives.

void MaskPrimitive::EmitToHAL(RenderQueueItem&, RenderQueueProcessor& processor)
{
    if (!processor.SkipEmit) processor.GetHAL()->PushMask_BeginSubmit(this);
}

void MaskPrimitive::InsertArea(uint32_t index, const HMatrix& matrix)
{
    if (index > Areas.GetSize()) index = uint32_t(Areas.GetSize());
    Areas.InsertAt(index, matrix);
}

void MaskPrimitive::RemoveAreas(uint32_t index, uint32_t count) { Areas.RemoveMultipleAt(index, count); }

UserDataPrimitive::UserDataPrimitive(UserDataState::Data* data) : pData(data)
{
    if (pData) pData->AddRef();
}

UserDataPrimitive::~UserDataPrimitive()
{
    if (pData) pData->Release();
}

void UserDataPrimitive::EmitToHAL(RenderQueueItem&, RenderQueueProcessor& processor)
{
    if (pData) processor.GetHAL()->PushUserData(pData);
    else processor.GetHAL()->PopUserData();
}

void ViewMatrix3DPrimitive::EmitToHAL(RenderQueueItem&, RenderQueueProcessor& processor)
{
    if (HasMatrix) processor.GetHAL()->PushViewMatrix3D(Matrix);
    else processor.GetHAL()->PopViewMatrix3D();
}

void ProjectionMatrix3DPrimitive::EmitToHAL(RenderQueueItem&, RenderQueueProcessor& processor)
{
    if (HasMatrix) processor.GetHAL()->PushProjectionMatrix3D(Matrix);
    else processor.GetHAL()->PopProjectionMatrix3D();
}

} // namespace Vantorium::Render
