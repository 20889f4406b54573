// Tree-cache shapes: a shape is drawn as one TreeCacheShapeLayer per layer of its mesh provider.
// A layer owns one bundle entry whose sort key names its fill, and a mesh key that picks a mesh
// for the layer's current transform class, so a move that keeps the class keeps the mesh. A
// one-layer shape is its layer node alone; a shape with more layers is a TreeCacheShape whose
// children are its layers, which read the shape's data through their parent.
#pragma once

#include "ui/render/core/TreeCacheNode.h"

namespace Vantorium::Render {

class GradientImage;
class MeshProvider;
class MeshProvider_KeySupport;
class Scale9GridData;
struct MeshKey;

class TreeCacheShape : public TreeCacheContainer {
public:
    using TreeCacheContainer::TreeCacheContainer;
    ~TreeCacheShape() override;

    void HandleChanges(uint32_t changeBits) override;
    void UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth) override;
    uint32_t UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags) override;

private:
    void MatchLayerCount(const TreeNode::NodeData* data);
};

class TreeCacheShapeLayer : public TreeCacheMeshBase {
public:
    enum MeshGenFlags : uint32_t { MG_EdgeAA = 1, MG_Mask = 2, MG_Scale9 = 8 };

    TreeCacheShapeLayer(TreeNode* entry, const SortKey& key, Renderer2DImpl* renderer, uint16_t flags,
                        uint32_t layer, GradientImage* image);
    ~TreeCacheShapeLayer() override;

    // A new layer with its sort key, from the renderer's heap; null when no memory is left.
    static TreeCacheShapeLayer* CreateLayer(TreeCacheNode* parent, Renderer2DImpl* renderer, MeshProvider* provider,
                                            uint32_t layer, uint16_t flags, TreeNode* entry, float morphRatio);
    static SortKey MakeSortKey(const TreeCacheNode* node, Renderer2DImpl* renderer, MeshProvider* provider,
                               uint32_t layer, uint16_t flags, GradientImage** image, float morphRatio);
    static uint32_t MeshGenFlagsOf(uint16_t nodeFlags);

    void HandleChanges(uint32_t changeBits) override;
    void UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth) override;
    void HandleRemoveNode() override;
    uint32_t UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags) override;
    void SetMaskSubtreeFlag(uint16_t value) override;
    void SetScale9Flag(uint16_t value) override;
    void SetEdgeMode(uint16_t mode) override;
    void Propagate3DFlag(uint16_t value) override;
    void ForceUpdateImages() override;
    MeshBase* GetMesh() override;
    void ReleaseMeshKey() override;

    void ResetLayer();
    // True when the layer got a different mesh key.
    bool UpdateMeshKey(MeshProvider* provider, float morphRatio, const Matrix2x4& view, uint32_t meshGenFlags,
                       uint32_t* keyFlags);
    // The key flags and values for the view matrix (the morph ratio left out): under a Scale9
    // grid the grid's values, which grid receives; otherwise the view's scale class.
    uint32_t ComputeKeyParams(MeshProvider_KeySupport* keyed, const Matrix2x4& view, float* values,
                              Scale9GridData* grid) const;
    void UpdateFillTextureMatrix();
    // The matrix the layer's mesh is tessellated under: the handle's 2D matrix, or in 3D a 2D
    // approximation of the projection of the shape's bounds.
    Matrix2x4 TessellationMatrix(MeshProvider* provider);
    MeshProvider* GetProvider() const;
    float GetMorphRatio() const;

    MeshKey* pMeshKey = nullptr;
    GradientImage* pGradientImage = nullptr;
    bool Complex = false;
    uint32_t Layer;
    uint32_t KeyFlags = 0;
};

} // namespace Vantorium::Render
