// The draw object of a skin deformer: per control point its four strongest cluster influences
// (sorted once), and per linked cluster the matrix that carries the rest pose to the bone's pose
// at the evaluated time. Meshes skinned on the GPU read the influences into their vertices and
// SkinDX11 uploads the matrices; otherwise the skin deforms the mesh's vertices into its target
// buffer on the CPU. At most 255 clusters count: index 255 names no cluster in a vertex.
#pragma once

#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "viewer/Drawable.h"

class QelCluster;
class QelMesh;
class QelSkin;

namespace Platform::Gfx {
class Buffer;
class DeviceContext;
} // namespace Platform::Gfx

namespace Tessarin {

class Mesh;
class VertexBuffer;

// Four influences of one control point, strongest first; index -1 and weight 0 when empty.
struct SkinInfluence {
    int32_t clusterIndex[4];
    float weight[4];
};
static_assert(sizeof(SkinInfluence) == 32);

class Skin : public Drawable {
public:
    static constexpr int kMaxClusters = 255;

    Skin(QelObject* sdkObject, Viewport* viewport);

    // Computes the cluster matrices and, for meshes not skinned on the GPU, the deformed vertices.
    bool Evaluate(const QelTime& time) override;
    // True when the skin has clusters.
    bool Draw() override { return clusterCount > 0; }

    QelSkin* GetSkin() const;
    QelMesh* GetSkinnedMesh() const { return skinnedMesh; }
    int GetClusterCount() const { return clusterCount; }
    int GetLinkMode() const { return linkMode; }
    // Null outside the mesh's control points (as counted at construction).
    const SkinInfluence* GetInfluence(int controlPoint) const;
    const QelAffineMatrix& GetClusterMatrix(int index) const { return clusterMatrices[index]; }
    void SetTargetBuffer(VertexBuffer* buffer) { targetBuffer = buffer; }

    // The matrices for the mesh node's global transform at the time.
    void ComputeClusterMatrices(const QelTime& time, const QelAffineMatrix& meshGlobal);
    // Deforms the mesh's vertices into the target buffer; false without one.
    bool DeformOnCpu(const Mesh* mesh) const;

protected:
    QelMesh* skinnedMesh = nullptr;
    int controlPointCount = 0;
    QelArray<SkinInfluence> influences;
    QelArray<QelAffineMatrix> clusterMatrices;
    QelArray<QelCluster*> clusters; // the linked clusters counted, in order
    int clusterCount = 0;
    int linkMode = 0;
    VertexBuffer* targetBuffer = nullptr;
    // Names the matrices of the last computation, unique among all skins; 0 before the first.
    uint64_t matrixStamp = 0;
};

class SkinDX11 : public Skin {
public:
    SkinDX11(QelObject* sdkObject, Viewport* viewport);
    // Loads the cluster matrices into tbPerSkin for the GPU, unless it holds them already (a
    // second pass, or a paused frame); false without clusters.
    bool Draw() override;

private:
    Platform::Gfx::DeviceContext* context = nullptr;
    Platform::Gfx::Buffer* tbPerSkin = nullptr;
};

} // namespace Tessarin
