// TreeShape: a render-tree node that draws a shape through its counted mesh provider, at a morph
// ratio (0 for plain shapes). Its bounds and cache side join with the tree cache's shapes.
#pragma once

#include "ui/render/core/TreeNodeData.h"

namespace Vantorium::Render {

class MeshProvider;

class TreeShape : public TreeNode {
public:
    class NodeData;

    static TreeShape* Create(ContextImpl* context);

    // Bits 0x400; the node is queued for propagation.
    void SetMeshProvider(MeshProvider* provider);
    void SetShape(MeshProvider* provider) { SetMeshProvider(provider); }
    MeshProvider* GetMeshProvider() const;
    // Bits 0x10.
    void SetMorphRatio(float ratio);
};

class TreeShape::NodeData : public TreeNode::NodeData {
public:
    NodeData() : TreeNode::NodeData(Type_Shape) {}
    NodeData(const NodeData& other);
    NodeData& operator=(const NodeData& other);
    ~NodeData() override;

    ContextImpl::EntryData* CloneCreate(LinearHeap* heap) const override;
    void CopyTo(ContextImpl::EntryData* target) const override;
    TreeNode* CloneNode(ContextImpl* context) const override;
    // Bounds from the provider (or the stored inner rectangle), expanded by the filters once.
    bool PropagateUp(ContextImpl::Entry* entry) override;
    TreeCacheNode* UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                               uint16_t depth) const override;

    MeshProvider* pProvider = nullptr;
    float MorphRatio = 0;
};

} // namespace Vantorium::Render
