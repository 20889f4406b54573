// TreeNode::NodeData: the fields every render-tree node has: type, flags, a 2D matrix (rows 0-1)
// with a third row used only while Flag_3D is set, the state bag, the colour transform, the local
// bounds (content expanded by filters, in the node's coordinates) and the parent bounds (the local
// bounds through the matrix). Node operations and their change bits:
//   SetVisible 0x4 (parent queued), SetMatrix 0x1 (queued), SetMatrix3D 0x1 | 0x2000 (queued),
//   Clear3D 0x1 | 0x2000, SetEdgeMode 0x20, SetBlendMode 0x20000, SetScale9Grid 0x10000,
//   SetFilters 0x200002 (queued), SetMaskNode 0x40000 / 0x80 on the mask (queued),
//   SetOrigScale9Parent 0x10000 (queued), view / projection matrix 0x80000 / 0x100000,
//   user data 0x400000, CopyPropertiesFrom 0x3.
#pragma once

#include "ui/render/core/ContextEntryData.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/StateBag.h"
#include "ui/render/core/TreeNode.h"

namespace Vantorium::Render {

class Filter;
class TreeCacheNode;

class TreeNode::NodeData : public ContextImpl::EntryData {
public:
    explicit NodeData(uint16_t type);
    NodeData(const NodeData& other);
    NodeData& operator=(const NodeData& other);
    ~NodeData() override = default;

    void ReleaseNodes() override;
    void Destroy() override;

    virtual void CopyPropertiesFrom(TreeNode* entry, TreeNode* source);
    // A new entry in context for a copy of this node without its states; null for a plain node.
    virtual TreeNode* CloneNode(ContextImpl* context) const { return nullptr; }
    // Completes a clone made by CloneNode: states (a mask cloned in turn), then children.
    virtual void CloneProperties(TreeNode* clone, ContextImpl* context) const;
    // Render thread: creates the entry's tree-cache node when it has none and attaches it under
    // parent after prev (no prev: as parent's mask); the node, or null for a kind the cache does
    // not draw or when no memory is left.
    virtual TreeCacheNode* UpdateCache(TreeCacheNode* parent, TreeCacheNode* prev, TreeNode* entry,
                                       uint16_t depth) const
    {
        (void)parent, (void)prev, (void)entry, (void)depth;
        return nullptr;
    }

    Matrix2x4 GetMatrix2D() const;
    bool Is3D() const { return (Flags & Flag_3D) != 0; }
    // The rectangle through the node's matrix (3x4 while 3D).
    void TransformBounds(RectF* out, const RectF& rect) const;
    // Grows rect by every filter of the filter state; nothing when skip is set.
    void ExpandByFilters(RectF* rect, bool skip = false) const;
    // Removes the inner-bounds state when rect equals the local bounds, else sets it to rect.
    bool SetInnerBoundsState(const RectF& rect);

    uint16_t Type;
    uint16_t Flags = Flag_Visible;
    Matrix3x4 M;
    StateBag States;
    Cxform ColorTransform;
    RectF LocalBounds;
    RectF ParentBounds;

protected:
    void CountClone() const;
    void CountCopy() const;
    // The base fields of a clone (type given, flags without the mask bits).
    void CopyForClone(NodeData* target) const;
};

// Grows a rectangle (twips) by the area one filter's output covers: blur, shadow, glow and bevel
// extents; other kinds leave it as it is.
void ExpandBoundsByFilter(RectF* rect, const Filter* filter);
// Grows a rectangle by one filter set's filters in order; shared by containers, shapes and text.
void ExpandBoundsByFilters(RectF* rect, const FilterSet* filters);

} // namespace Vantorium::Render
