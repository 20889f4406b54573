// Primitive: what the render queue draws for a run of meshes sharing one fill: the meshes in
// drawing order, each with its matrix handle, grouped into mesh batches. Inserting and removing
// meshes marks the batches they touch as changed (type 3); preparing the primitive's queue item
// splits changed batches under the mesh cache's limits and finds or creates their GPU data;
// emitting it draws the prepared batches. The special primitives bracket parts of the queue
// (masks, user data, 3D view and projection matrices).
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/HMatrix.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/MeshBatch.h"
#include "ui/render/core/RenderQueueItem.h"

#include <cstdint>

namespace Vantorium::Render {

class HAL;
class Mesh;
class MeshBase;
class PrimitiveFill;
namespace UserDataState {
class Data;
}

class Primitive : public RefCountBase<Primitive, 65>, public RenderQueueItem::Interface {
public:
    struct MeshRecord {
        HMatrix Matrix;
        Mesh* pMesh = nullptr; // counted
    };

    Primitive(HAL* hal, PrimitiveFill* fill);
    ~Primitive() override;

    // Always true.
    bool Insert(uint32_t index, Mesh* mesh, const HMatrix& matrix);
    void Remove(uint32_t index, uint32_t count);
    void SetMesh(uint32_t index, Mesh* mesh);

    int Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait) override;
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;

    HAL* GetHAL() const { return pHAL; }
    PrimitiveFill* GetFill() const { return pFill; }
    uint8_t GetMatricesPerMesh() const { return MatricesPerMesh; }
    uint32_t GetMeshCount() const { return uint32_t(Meshes.GetSize()); }
    Mesh* GetMesh(uint32_t i) const { return Meshes[i].pMesh; }
    const HMatrix& GetMatrix(uint32_t i) const { return Meshes[i].Matrix; }
    MeshBatch* GetFirstBatch() const { return pFirstBatch; }
    MeshBatch* GetLastBatch() const { return pLastBatch; }
    uint32_t GetFirstDirtyIndex() const { return FirstDirtyIndex; }

    void UpdateStartIndices();
    // Vertex and index totals of a batch's meshes (an instanced batch counts its mesh once).
    void GetBatchCounts(MeshBatch* batch, uint32_t* vertexCount, uint32_t* indexCount);

    // Batch list work for preparation: a new batch (null without memory), linked before another
    // (or at the end for null); freeing unlinks it from its list and its cache item.
    MeshBatch* NewBatch(uint32_t type, uint32_t meshCount, uint32_t startIndex);
    void LinkBefore(MeshBatch* batch, MeshBatch* before);
    void FreeBatch(MeshBatch* batch);
    static void MarkChanged(MeshBatch* batch);

    static uint32_t CreatedCount;
    static uint32_t AliveCount;
    static uint32_t InsertCount;

private:
    HAL* pHAL;
    PrimitiveFill* pFill;
    MeshBatch* pFirstBatch = nullptr;
    MeshBatch* pLastBatch = nullptr;
    uint8_t MatricesPerMesh;
    ArrayData<MeshRecord> Meshes;
    uint32_t FirstDirtyIndex = 0;
};

class MaskPrimitive : public RefCountBase<MaskPrimitive, 67>, public RenderQueueItem::Interface {
public:
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;
    void InsertArea(uint32_t index, const HMatrix& matrix);
    void RemoveAreas(uint32_t index, uint32_t count);
    uint32_t GetAreaCount() const { return uint32_t(Areas.GetSize()); }
    const HMatrix& GetArea(uint32_t i) const { return Areas[i]; }

private:
    ArrayData<HMatrix> Areas{nullptr, 67};
};

class UserDataPrimitive : public RefCountBase<UserDataPrimitive, 67>, public RenderQueueItem::Interface {
public:
    explicit UserDataPrimitive(UserDataState::Data* data);
    ~UserDataPrimitive() override;
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;
    UserDataState::Data* GetData() const { return pData; }

private:
    UserDataState::Data* pData;
};

class ViewMatrix3DPrimitive : public RefCountBase<ViewMatrix3DPrimitive, 67>, public RenderQueueItem::Interface {
public:
    ViewMatrix3DPrimitive() = default;
    explicit ViewMatrix3DPrimitive(const Matrix3x4& m) : Matrix(m), HasMatrix(true) {}
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;

    Matrix3x4 Matrix;
    bool HasMatrix = false;
};

class ProjectionMatrix3DPrimitive : public RefCountBase<ProjectionMatrix3DPrimitive, 67>,
                                    public RenderQueueItem::Interface {
public:
    ProjectionMatrix3DPrimitive() = default;
    explicit ProjectionMatrix3DPrimitive(const Matrix4x4& m) : Matrix(m), HasMatrix(true) {}
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;

    Matrix4x4 Matrix;
    bool HasMatrix = false;
};

} // namespace Vantorium::Render
