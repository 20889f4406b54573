// TreeCacheText: the tree-cache node of a text node. It owns the node's text mesh provider, builds
// it when its bundle first draws it, drops its meshes when the layout, the edge mode or the sort
// key change or when the node's scale moves too far for them, and keeps the vector glyph layers
// and the mask in step with the node's matrix.
#pragma once

#include "ui/render/core/TreeCacheNode.h"
#include "ui/render/text/TextMeshProvider.h"

namespace Vantorium::Render {

class GlyphCache;

class TreeCacheText : public TreeCacheMeshBase {
public:
    TreeCacheText(TreeNode* entry, Renderer2DImpl* renderer, GlyphCache* cache, uint16_t flags);
    ~TreeCacheText() override;

    void HandleChanges(uint32_t changeBits) override;
    uint32_t UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags) override;
    void SetEdgeMode(uint16_t mode) override;
    void SetMaskSubtreeFlag(uint16_t value) override;
    void Propagate3DFlag(uint16_t value) override;

    // The provider when its meshes are built, else null.
    TextMeshProvider* GetBuiltProvider();
    // Builds the provider from the node's layout when it has none; null when it cannot.
    TextMeshProvider* BuildProvider();
    uint32_t BuildFlags() const;
    // For glyphs a font draws from its own glyph texture with a shader of their own: the shadow
    // colour, offset and blur as the matrix handle's user data.
    void RefreshShadowData();
    TextMeshProvider& GetProvider() { return Provider; }
    // The meshes are stale: the bundle places the node again.
    void DropMeshes();

    // Link of its bundle's list of nodes waiting to be placed.
    TreeCacheText* pNextPending = nullptr;

private:
    // Where a 3D node's view and projection put it: the view-projection goes to out, which view
    // points at (nothing for a 2D node or one without both states).
    TextMeshProvider::View3D ViewFor3D(Matrix4x4* out) const;

    TextMeshProvider Provider;
};

} // namespace Vantorium::Render
