// MeshBase: the tessellated geometry of one layer of one shape (or text), in the form the mesh
// cache stages and uploads; Mesh and ComplexMesh build on it. MeshStagingNode is its place in the
// mesh cache's staging list and where its staged copy lies. A mesh holds its provider through the
// provider's own AddRef and Release (a mesh key set ignores both, so a mesh never keeps a set
// alive); the provider is dropped when its key goes.
#pragma once

#include "ui/kernel/RefCount.h"
#include "ui/render/core/Matrix2x4.h"

#include <cstdint>

namespace Vantorium::Render {

class MeshCache;
class MeshProvider;
class Renderer2DImpl;
class Scale9GridData;

class MeshStagingNode {
public:
    virtual ~MeshStagingNode() = default;
    // The staged copy was dropped.
    virtual void OnStagingEvicted() { StagingSize = 0; }

    MeshStagingNode* pPrev = nullptr;
    MeshStagingNode* pNext = nullptr;
    uint64_t StagingSize = 0; // 0 when not staged
    uint64_t VertexOffset = 0;
    uint64_t IndexOffset = 0;
    uint32_t Lock = 0; // non-zero while the staged copy is in use
    uint32_t VertexCount = 0;
    uint32_t IndexCount = 0;
    MeshCache* pStagingOwner = nullptr; // the cache whose staging list holds the node
};

class MeshBase : public RefCountBase<MeshBase, 68>, public MeshStagingNode {
public:
    MeshBase(Renderer2DImpl* renderer, MeshProvider* provider, const Matrix2x4& viewMatrix, float morphRatio,
             uint32_t layer, uint32_t meshGenFlags);
    ~MeshBase() override;

    virtual bool HasNoCacheData() const { return StagingSize == 0; }

    MeshProvider* GetProvider() const { return pProvider; }
    // Releases the provider and forgets it (its key went).
    void DropProvider();
    Renderer2DImpl* GetRenderer() const { return pRenderer; }
    const Matrix2x4& GetViewMatrix() const { return ViewMatrix; }
    float GetMorphRatio() const { return MorphRatio; }
    uint32_t GetLayer() const { return Layer; }
    uint32_t GetMeshGenFlags() const { return MeshGenFlags; }
    // The Scale9 grid the mesh is made under (counted), or null.
    const Scale9GridData* GetScale9Data() const { return pScale9; }
    void SetScale9Data(Scale9GridData* data);

private:
    Renderer2DImpl* pRenderer;
    MeshProvider* pProvider;
    Matrix2x4 ViewMatrix;
    float MorphRatio;
    uint32_t Layer;
    uint32_t MeshGenFlags;
    Scale9GridData* pScale9 = nullptr;
};

} // namespace Vantorium::Render
