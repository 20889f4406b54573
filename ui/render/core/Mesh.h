// Mesh and ComplexMesh: the two kinds of mesh the mesh cache holds. A Mesh has one fill and may
// sit in several cache items (batches it belongs to); up to two item pointers live inline. A
// ComplexMesh carries several fills in one vertex block, drawn with one call per fill, and has at
// most one cache item.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/ArrayInline2.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/MeshBase.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium::Render {

struct CacheItem;
class GradientImage;
class HAL;
class PrimitiveFill;
class PrimitiveFillManager;
struct VertexFormat;
struct VertexOutputFill;

class Mesh : public MeshBase {
public:
    using MeshBase::MeshBase;
    ~Mesh() override;

    bool HasNoCacheData() const override { return StagingSize == 0 && CacheItems.GetSize() == 0; }
    void OnStagingEvicted() override;
    // The largest use status the mesh cache reports for any of the mesh's items.
    uint32_t GetUseStatus() const;

    ArrayInline2<CacheItem*> CacheItems;
    Matrix2x4 Matrix;
    bool LargeMesh = false;
    // Set by a direct write: the mesh's data goes to an item of its own.
    bool HasCacheItem = false;
};

// A complex mesh whose fills use images sits on its renderer's image-update list (its list node),
// so that the renderer can make its fills again when images change.
class ComplexMesh : public MeshBase, public ListNode<ComplexMesh> {
public:
    struct FillRecord {
        PrimitiveFill* pFill = nullptr; // counted
        const VertexFormat* pSingleFormat = nullptr;
        const VertexFormat* pInstancedFormat = nullptr;
        uint32_t IndexStart = 0;
        uint32_t IndexCount = 0;
        uint64_t VertexOffset = 0;
        uint32_t VertexCount = 0;
        uint32_t FillIndex0 = 0;
        uint32_t FillIndex1 = 0;
        uint32_t MergeFlags = 0;
    };

    ComplexMesh(Renderer2DImpl* renderer, MeshProvider* provider, const Matrix2x4& viewMatrix, float morphRatio,
                uint32_t layer, uint32_t meshGenFlags, PrimitiveFillManager* fillManager);
    ~ComplexMesh() override;

    bool HasNoCacheData() const override { return StagingSize == 0 && pCacheItem == nullptr; }

    // Builds one fill record per description; false when a fill cannot be made (the records
    // built so far stay). The base is the vertex matrix of the mesh's data: it maps the stored
    // vertices to shape space and comes first in every fill matrix.
    bool InitFills(const VertexOutputFill* fills, uint32_t fillCount, const Matrix2x4& base, HAL* hal,
                   uint64_t* vertexBytes, uint32_t* vertexCount, uint32_t* indexCount);
    void UpdateFills(HAL* hal);
    void UpdateFillMatrices(const Matrix2x4& base);

    size_t GetFillCount() const { return FillRecords.GetSize(); }
    const FillRecord& GetFill(size_t i) const { return FillRecords[i]; }
    // The matrix of the provider's layer fill i (not of fill record i), base included; the
    // identity past the end.
    Matrix2x4 GetFillMatrix(size_t i) const { return i < FillMatrices.GetSize() ? FillMatrices[i] : Matrix2x4(); }
    const Matrix2x4& GetFillMatrixBase() const { return FillMatrixBase; }
    bool UsesImageFills() const { return OnImageList; }
    bool IsOnImageUpdateList() const { return Next != nullptr; }

    CacheItem* pCacheItem = nullptr;
    bool Failed = false;

private:
    void ReleaseRecord(FillRecord& r);

    PrimitiveFillManager* pFillManager;
    Matrix2x4 FillMatrixBase;
    ArrayData<FillRecord> FillRecords;
    ArrayData<Matrix2x4> FillMatrices;
    ArrayData<GradientImage*> Images;
    bool OnImageList = false;
};

} // namespace Vantorium::Render
