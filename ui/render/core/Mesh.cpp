#include "ui/render/core/Mesh.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/image/GradientImage.h"

namespace Vantorium::Render {

Mesh::~Mesh()
{
    // Each item is told that the mesh is gone: the back end frees it, keeping this mesh alone.
    while (CacheItems.GetSize()) {
        CacheItem* item = CacheItems[0];
        MeshCache* cache = item->pSet->pOwner;
        cache->Evict(item, nullptr, this);
        if (CacheItems.GetSize() && CacheItems[0] == item) cache->DestroyItem(item, this, true);
    }
    if (StagingSize && pStagingOwner) pStagingOwner->Unstage(this);
}

void Mesh::OnStagingEvicted()
{
    StagingSize = 0;
    if (CacheItems.GetSize() == 0 && !HasCacheItem)
        if (MeshProvider* p = GetProvider()) p->ForgetMesh(this);
}

uint32_t Mesh::GetUseStatus() const
{
    uint32_t best = 0;
    for (uint64_t i = 0; i < CacheItems.GetSize(); ++i) {
        const CacheItem* item = CacheItems[i];
        const uint32_t s = item->pSet->pOwner->GetMeshUseStatus(item);
        if (s > best) best = s;
    }
    return best;
}

ComplexMesh::ComplexMesh(Renderer2DImpl* renderer, MeshProvider* provider, const Matrix2x4& viewMatrix,
                         float morphRatio, uint32_t layer, uint32_t meshGenFlags, PrimitiveFillManager* fillManager)
    : MeshBase(renderer, provider, viewMatrix, morphRatio, layer, meshGenFlags), pFillManager(fillManager),
      FillRecords(nullptr, 68), FillMatrices(nullptr, 68), Images(nullptr, 68)
{
}

ComplexMesh::~ComplexMesh()
{
    // A renderer going first takes its meshes off the list, so only a listed mesh calls it.
    if (IsOnImageUpdateList()) GetRenderer()->RemoveFromImageUpdateList(this);
    if (CacheItem* item = pCacheItem) {
        // The back end frees or parks the item; either way it lets go of this mesh.
        pCacheItem = nullptr;
        item->pSet->pOwner->Evict(item, nullptr, this);
    }
    if (StagingSize && pStagingOwner) pStagingOwner->Unstage(this);
    for (size_t i = 0; i < Images.GetSize(); ++i)
        if (Images[i]) Images[i]->Release();
    for (size_t i = 0; i < FillRecords.GetSize(); ++i) ReleaseRecord(FillRecords[i]);
}

void ComplexMesh::ReleaseRecord(FillRecord& r)
{
    if (r.pFill) r.pFill->Release();
    r = FillRecord();
}

bool ComplexMesh::InitFills(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& base, HAL* hal,
                            uint64_t* vertexBytes, uint32_t* vertexCount, uint32_t* indexCount)
{
    for (size_t i = 0; i < FillRecords.GetSize(); ++i) ReleaseRecord(FillRecords[i]);
    if (!FillRecords.Resize(fillCount)) return false;
    TextureManager* textures = hal ? hal->GetTextureManager() : nullptr;
    // A renderer going first takes its meshes off the list, so only a listed mesh calls it.
    if (IsOnImageUpdateList()) GetRenderer()->RemoveFromImageUpdateList(this);
    OnImageList = false;
    *vertexBytes = 0;
    *vertexCount = 0;
    *indexCount = 0;
    MeshProvider* provider = GetProvider();
    for (uint32_t f = 0; f < fillCount; ++f) {
        const VertexOutputFill& desc = fills[f];
        const uint32_t mergeFlags = desc.FillCountCode & 3;
        FillData d0, d1;
        if (provider) {
            provider->LayerFillData(&d0, GetLayer(), desc.FillIndex0, GetMeshGenFlags());
            if (mergeFlags & 2) provider->LayerFillData(&d1, GetLayer(), desc.FillIndex1, GetMeshGenFlags());
        }
        GradientImage* g0 = nullptr;
        GradientImage* g1 = nullptr;
        PrimitiveFill* fill = pFillManager ? pFillManager->CreateMergedFill(mergeFlags, desc.pFormat, d0, d1, &g0, &g1,
                                                                            textures, GetMorphRatio())
                                           : nullptr;
        if (!fill) {
            if (g0) g0->Release();
            if (g1) g1->Release();
            return false;
        }
        if (d0.FillKind == FillData::Kind_Image || d1.FillKind == FillData::Kind_Image) OnImageList = true;
        FillRecord& r = FillRecords[f];
        r.pFill = fill;
        r.IndexStart = *indexCount;
        r.IndexCount = desc.IndexCount;
        r.VertexOffset = *vertexBytes;
        r.VertexCount = desc.VertexCount;
        r.FillIndex0 = desc.FillIndex0;
        r.FillIndex1 = desc.FillIndex1;
        r.MergeFlags = mergeFlags;
        for (GradientImage* g : {g0, g1})
            if (g && !Images.PushBack(g)) g->Release();
        const VertexFormat* batch = nullptr;
        if (hal) hal->mapVertexFormat(fill->GetType(), fill->GetFormat(), &r.pSingleFormat, &batch, &r.pInstancedFormat);
        if (r.pSingleFormat) *vertexBytes += uint64_t(r.pSingleFormat->Size) * desc.VertexCount;
        *vertexCount += desc.VertexCount;
        *indexCount += desc.IndexCount;
    }
    FillMatrixBase = base;
    UpdateFillMatrices(base);
    if (Renderer2DImpl* r = GetRenderer(); r && OnImageList) r->AddToImageUpdateList(this);
    return true;
}

void ComplexMesh::UpdateFills(HAL* hal)
{
    MeshProvider* provider = GetProvider();
    if (!provider || !provider->IsAlive() || !pFillManager) return;
    TextureManager* textures = hal ? hal->GetTextureManager() : nullptr;
    // The images of the fills made before are let go once the new fills hold theirs, so that
    // repeated updates do not pile up references.
    const size_t oldImages = Images.GetSize();
    for (size_t f = 0; f < FillRecords.GetSize(); ++f) {
        FillRecord& r = FillRecords[f];
        FillData d0, d1;
        provider->LayerFillData(&d0, GetLayer(), r.FillIndex0, GetMeshGenFlags());
        if (r.MergeFlags & 2) provider->LayerFillData(&d1, GetLayer(), r.FillIndex1, GetMeshGenFlags());
        GradientImage* g0 = nullptr;
        GradientImage* g1 = nullptr;
        PrimitiveFill* fill = pFillManager->CreateMergedFill(r.MergeFlags, r.pFill ? r.pFill->GetFormat() : nullptr, d0,
                                                             d1, &g0, &g1, textures, GetMorphRatio());
        for (GradientImage* g : {g0, g1})
            if (g && !Images.PushBack(g)) g->Release();
        if (!fill) continue;
        if (r.pFill) r.pFill->Release();
        r.pFill = fill;
    }
    for (size_t i = 0; i < oldImages; ++i)
        if (Images[i]) Images[i]->Release();
    Images.RemoveMultipleAt(0, oldImages);
    UpdateFillMatrices(FillMatrixBase);
}

void ComplexMesh::UpdateFillMatrices(const Matrix2x4& base)
{
    MeshProvider* provider = GetProvider();
    const uint32_t n = provider ? provider->LayerFillCount(GetLayer(), GetMeshGenFlags()) : 0;
    if (!FillMatrices.Resize(n)) return;
    for (uint32_t f = 0; f < n; ++f) {
        Matrix2x4 fill;
        provider->LayerFillMatrix(this, &fill, GetLayer(), f, GetMeshGenFlags());
        // The base acts first, then the fill's own matrix.
        Matrix2x4::SetProduct(&FillMatrices[f], fill, base);
    }
}

} // namespace Vantorium::Render
