// The draw object of an SDK mesh: interleaved vertex data in one of the five layouts, chosen from
// what the material needs (a tangent frame) and how the mesh is deformed (skinning on the GPU). A
// mesh whose every channel is stored per control point is drawn indexed; otherwise its vertices
// are expanded per triangle corner. Deformed meshes keep a CPU copy that their skin or vertex
// caches rewrite and that is uploaded each evaluation. MeshDX11 owns the device buffers and the
// 9-point patch indices (each triangle with the corners its neighbours share) for tessellation.
#pragma once

#include "sdk/core/QelArray.h"
#include "viewer/Drawable.h"
#include "viewer/VertexLayout.h"

class QelMesh;
class QelNode;

namespace Platform::Gfx {
class Buffer;
class Device;
class DeviceContext;
class DomainShader;
class HullShader;
class InputLayout;
class VertexShader;
} // namespace Platform::Gfx

namespace Tessarin {

class CacheDeformer;
class Material;
class Skin;
class VertexBuffer;

class Mesh : public Drawable {
public:
    // Meshes with more triangles are never tessellated.
    static constexpr int kMaxPatchPolygons = 100000;

    Mesh(QelObject* sdkObject, Viewport* viewport);
    ~Mesh() override;

    bool Evaluate(const QelTime& time) override;
    bool Draw() override;
    bool IsGeometry() const override { return true; }
    bool IsTransparent() const override;

    // The SDK object as a mesh; null when it is not one.
    QelMesh* GetMesh() const;
    Material* GetMaterial() const { return material; }
    const VertexBuffer* GetVertexBuffer() const { return vertexBuffer; }
    VertexBuffer* GetDeformedVertexBuffer() const { return deformedVertexBuffer; }
    bool IsDeformable() const { return deformable; }
    bool IsIndexed() const { return indexed; }
    const VertexLayout& GetLayout() const { return layout; }
    // The control point of vertex j: j itself when indexed, else that of the triangle corner.
    int GetVertexControlPoint(int j) const;
    int GetVertexCount() const;
    // The skin deforming the mesh (its first one), when there is no vertex cache.
    Skin* GetSkin() const { return skin; }
    int GetCacheDeformerCount() const { return cacheDeformers.GetCount(); }

    // The 9-point patch indices of a mesh (three corners, then per edge the two corners of the
    // neighbouring triangle), from its vertex indexing. False above kMaxPatchPolygons.
    static bool BuildPatchIndices(const QelMesh* mesh, bool indexed, QelArray<uint32_t>* patches);

    // Sum of the polygons of every mesh drawn since the scene was prepared.
    static int64_t totalPolygonCount;

protected:
    // Fills the vertex buffer from the mesh by the layout; false when a vertex lies outside it.
    bool BuildVertexData();
    // Whether the layout element (semantic, index) is stored per control point in the mesh.
    bool IsPerControlPoint(const VertexElement& element) const;

    Material* material = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    VertexBuffer* deformedVertexBuffer = nullptr;
    bool deformable = false;
    bool indexed = true;
    VertexLayout layout;
    Skin* skin = nullptr;
    QelArray<CacheDeformer*> cacheDeformers;
    // Control point of each expanded vertex (meshes drawn without indices).
    QelArray<int> vertexControlPoints;
};

class MeshDX11 : public Mesh {
public:
    MeshDX11(QelObject* sdkObject, Viewport* viewport);
    ~MeshDX11() override;

    // Uploads the deformed vertices of a deformable mesh after the base evaluation.
    bool Evaluate(const QelTime& time) override;
    // Binds the buffers and shaders and draws triangles, or patches while tessellation is active.
    bool Draw() override;

    Platform::Gfx::Buffer* GetGpuVertexBuffer() const { return gpuVertexBuffer; }
    Platform::Gfx::Buffer* GetGpuIndexBuffer() const { return gpuIndexBuffer; }
    Platform::Gfx::Buffer* GetGpuPatchIndexBuffer() const { return gpuPatchIndexBuffer; }
    uint32_t GetGpuVertexCount() const { return gpuVertexCount; }
    uint32_t GetGpuStride() const { return gpuStride; }
    uint32_t GetGpuIndexCount() const { return gpuIndexCount; }
    uint32_t GetGpuPatchIndexCount() const { return gpuPatchIndexCount; }
    bool HasShaders() const { return vertexShader && inputLayout; }

private:
    // The buffer the GPU copy is made from: the deformed one while deformations are on.
    const VertexBuffer* SourceBuffer() const;

    Platform::Gfx::Device* device = nullptr;
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::Buffer* cbPerMesh = nullptr;
    Platform::Gfx::Buffer* gpuVertexBuffer = nullptr;
    Platform::Gfx::Buffer* gpuIndexBuffer = nullptr;
    Platform::Gfx::Buffer* gpuPatchIndexBuffer = nullptr;
    uint32_t gpuVertexCount = 0;
    uint32_t gpuStride = 0;
    uint32_t gpuIndexCount = 0;
    uint32_t gpuPatchIndexCount = 0;
    Platform::Gfx::VertexShader* vertexShader = nullptr;
    Platform::Gfx::InputLayout* inputLayout = nullptr;
    Platform::Gfx::HullShader* hullShader = nullptr;
    Platform::Gfx::DomainShader* domainShader = nullptr;
    Platform::Gfx::DomainShader* wireframeDomainShader = nullptr;
};

} // namespace Tessarin
