// The tree cache: the render thread's mirror of a displayed render tree. Every drawable entry has a
// cache node that knows its parent, children and mask, whether it takes part in drawing, its
// accumulated transform and the chain of bundle entries that draws it. Nodes are queued with
// update flags; once per frame the root updates transforms top-down and chains bottom-up, only for
// queued nodes. Cache nodes are kept and moved, never recreated, when children are reordered.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/core/Bundle.h"
#include "ui/render/core/ContextEntry.h"
#include "ui/render/core/Cxform.h"
#include "ui/render/core/HMatrix.h"
#include "ui/render/core/Matrix2x4.h"
#include "ui/render/core/Matrix3x4.h"
#include "ui/render/core/Matrix4x4.h"
#include "ui/render/core/RectF.h"
#include "ui/render/core/SortKey.h"
#include "ui/render/core/StateObjects.h"
#include "ui/render/core/TreeNode.h"

#include <cstddef>
#include <cstdint>

namespace Vantorium::Render {

class CacheEffect;
class HAL;
class Renderer2DImpl;
class TreeCacheContainer;
class TreeCacheRoot;
struct Viewport;

// What a node's update passes to its children: the cull rectangle, the accumulated matrices
// (3D while the pass flag 0x80 is set), the nearest view and projection states and the
// accumulated colour transform.
struct TreeCacheUpdateParams {
    RectF CullRect;
    Matrix3x4 M3D;
    const Matrix3x4Ref* pView = nullptr;
    const Matrix4x4Ref* pProjection = nullptr;
    Matrix4x4 ViewProjection;
    bool RecomputeViewProjection = true;
    Matrix2x4 M2D;
    Cxform Cx;

    // Projection x view when both states are present, else the identity.
    const Matrix4x4& GetViewProjection();
};

class TreeCacheNode : public BundleEntryOwner {
public:
    enum NodeFlags : uint16_t {
        NF_Visible = 0x0001,
        NF_Culled = 0x0002,
        NF_EdgeMode = 0x000C,
        NF_HasMask = 0x0010,
        NF_IsMask = 0x0020,
        NF_InMask = 0x0040,
        NF_InScale9 = 0x0080,
        NF_3D = 0x0200,
        NF_BoundsChanged = 0x0400,
    };
    enum UpdateFlags : uint32_t {
        UF_Transform = 0x1,
        UF_Cxform = 0x2,
        UF_3D = 0x2000,
        UF_Scale9 = 0x10000,
        UF_Effects = 0x7E0000,
        UF_Chain = 0x1000000,
        UF_Bounds = 0x2000000,
        UF_Queued = 0x80000000,
        UF_New = 0x7E0000,
    };
    // Flags of one update pass.
    enum PassFlags : uint32_t {
        PF_Cull = 0x10,
        PF_AlphaCull = 0x20,
        PF_2D = 0x40,
        PF_3D = 0x80,
        PF_NoParentCxform = 0x100,
    };

    TreeCacheNode(TreeNode* entry, Renderer2DImpl* renderer, uint16_t flags);
    ~TreeCacheNode() override;
    TreeCacheNode(const TreeCacheNode&) = delete;
    TreeCacheNode& operator=(const TreeCacheNode&) = delete;

    // Nodes come from the renderer's heap; creation yields null when it has no memory.
    static void* operator new(size_t size, MemoryHeap* heap) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, MemoryHeap*) noexcept;

    virtual void HandleChanges(uint32_t changeBits) { (void)changeBits; }
    virtual void UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth);
    virtual void HandleRemoveNode();
    virtual uint32_t UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags);
    virtual void SetMaskSubtreeFlag(uint16_t value);
    virtual void SetScale9Flag(uint16_t value);
    virtual void SetEdgeMode(uint16_t mode);
    virtual void Propagate3DFlag(uint16_t value) { (void)value; }
    virtual void UpdateBundles() {}
    virtual bool GetPatternChain(BundleEntryRange* out);
    virtual bool IsPatternChainValid() const { return true; }
    virtual void ForceUpdateImages() {}

    // Attaches or moves the node under parent after prev (no prev: as parent's mask).
    void UpdateInsertion(TreeCacheNode* parent, TreeCacheNode* prev, const TreeNode::NodeData* data, uint16_t depth);
    void RemoveFromParent();
    void UpdateMaskNode(const TreeNode::NodeData* data, uint16_t depth, bool force);
    // Applies one change record of a snapshot.
    void ApplyChanges(uint32_t bits);
    // Drops the cached filter results whose images the changes make stale: every filtered
    // ancestor's, and this node's own unless only its matrix or colour transform changed (the
    // image then moves or is tinted as it is drawn).
    void DropStaleFilterResults(uint32_t bits);

    // The render-thread data of the node's entry (or, without one, its parent's).
    const TreeNode::NodeData* GetNodeData() const;
    TreeNode* GetDataEntry() const;
    bool TakesPartInDrawing() const { return (Flags & (NF_Visible | NF_Culled)) == NF_Visible || (Flags & NF_InMask); }
    HAL* GetHAL() const;
    Renderer2DImpl* GetRenderer() const { return pRenderer; }
    void QueueParent(uint32_t flags);
    void Queue(uint32_t flags);
    // An entry's cache node; the marker of a reported destruction reads as none.
    static TreeCacheNode* Of(const ContextImpl::Entry* entry)
    {
        const auto v = reinterpret_cast<uintptr_t>(entry->GetCacheNode());
        return v == ContextImpl::CacheNode_Reported ? nullptr : static_cast<TreeCacheNode*>(entry->GetCacheNode());
    }
    // The node's 2D matrix followed by every ancestor's.
    void GetCombinedMatrix(Matrix2x4* out) const;
    // The node's colour transform followed by its ancestors' up to the first that has filters.
    void GetCombinedCxform(Cxform* out) const;
    // The node or an ancestor is 3D.
    bool IsIn3D() const;
    // The world matrix through every ancestor, and projection x view from the nearest view and
    // projection states; false, with the identity, unless both are found.
    bool Calc3DMatrices(Matrix3x4* world, Matrix4x4* viewProjection) const;
    // Adds the pixels the 3D nodes at or below this one cover, projected, to out.
    virtual void UnionProjected3D(RectF* out, bool* any, const Viewport& v) const;
    // 0 the node has no root, 1 the mask lies wholly outside the node, 2 otherwise. maskRect is
    // the mask's rectangle in pixels; the area matrix maps the unit square onto both rectangles
    // widened by 160 twips (in 3D, onto their projected overlap widened by 8 pixels).
    uint32_t CalcMaskScreenRect(RectF* maskRect, Matrix2x4* area) const;
    // 0 culled, 1 partly visible, 2 wholly visible; the matrix maps the unit square to the
    // pixel rectangle the filter result covers.
    uint32_t CalcFilterScreenRect(Matrix2x4* screen) const;
    // Rebuilds the effects the update flags ask for.
    void ApplyPendingEffects();
    // The node's range wrapped by its effects and its mask's range.
    void WrapWithEffects(BundleEntryRange* range);

    uint32_t GetDepth() const override { return Depth; }
    HMatrix GetMaskMatrix() const override;
    HMatrix GetFilterMatrix() const override;

    // Effective edge mode under parent, from the data's own mode.
    static uint16_t EdgeModeUnder(const TreeCacheNode* parent, uint16_t dataFlags);

    TreeCacheNode* pPrev = nullptr;
    TreeCacheNode* pNext = nullptr;
    TreeCacheRoot* pRoot = nullptr;
    TreeNode* pEntry;
    Renderer2DImpl* pRenderer;
    TreeCacheNode* pParent = nullptr;
    TreeCacheNode* pMask = nullptr;
    CacheEffect* pEffects = nullptr;
    uint16_t Depth = 0;
    uint16_t Flags;
    uint32_t Update = UF_New;
    TreeCacheNode* pNextUpdate = nullptr;
    RectF Bounds;

protected:
    // The culling shared by all nodes; returns the flags for the children.
    uint32_t UpdateTransformBase(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags);
};

class TreeCacheContainer : public TreeCacheNode {
public:
    static constexpr uint32_t ChainNotBuilt = 0x80000000u;

    TreeCacheContainer(TreeNode* entry, Renderer2DImpl* renderer, uint16_t flags);
    ~TreeCacheContainer() override;

    void HandleChanges(uint32_t changeBits) override;
    void UpdateChildSubtree(const TreeNode::NodeData* data, uint16_t depth) override;
    void HandleRemoveNode() override;
    uint32_t UpdateTransform(const TreeNode::NodeData* data, TreeCacheUpdateParams& params, uint32_t flags) override;
    void SetMaskSubtreeFlag(uint16_t value) override;
    void SetScale9Flag(uint16_t value) override;
    void SetEdgeMode(uint16_t mode) override;
    void Propagate3DFlag(uint16_t value) override;
    void UpdateBundles() override;
    bool GetPatternChain(BundleEntryRange* out) override;
    bool IsPatternChainValid() const override { return ChainLength != ChainNotBuilt; }
    void ForceUpdateImages() override;
    void UnionProjected3D(RectF* out, bool* any, const Viewport& v) const override;

    void InsertChildAfter(TreeCacheNode* prev, TreeCacheNode* child);
    void UnlinkChild(TreeCacheNode* child);
    // Passes the transform update down to every child.
    void UpdateChildrenTransform(TreeCacheUpdateParams& params, uint32_t flags);

    TreeCacheNode* pFirstChild = nullptr;
    TreeCacheNode* pLastChild = nullptr;
    BundleEntry* pChainFirst = nullptr;
    BundleEntry* pChainLast = nullptr;
    uint32_t ChainLength = ChainNotBuilt;

    // The bounds of child's mask in this container's coordinates; the whole view in 3D; false
    // when the mask has no bounds.
    bool CalcMaskBounds(RectF* out, const TreeCacheNode* child) const;

protected:
    void BuildChain(BundleEntryRange* out, bool mergeDisabled);
};

class TreeCacheRoot : public TreeCacheContainer {
public:
    TreeCacheRoot(Renderer2DImpl* renderer, HAL* hal, uint16_t flags, TreeNode* rootEntry);
    ~TreeCacheRoot() override;

    void HandleChanges(uint32_t changeBits) override;
    void AddToUpdateList(TreeCacheNode* node, uint32_t flags);
    void RemoveFromUpdateList(TreeCacheNode* node);
    void MoveToBuckets();
    void UpdateTreeData();
    void Draw();
    bool SetCullRect(const RectF& rect, bool set);
    const Viewport& GetViewport() const;

    HAL* pHAL;
    RectF CullRect;
    bool CullRectSet = false;
    TreeCacheNode* pUpdateList = nullptr;
    bool BucketsInUse = false;
    ArrayData<TreeCacheNode*> Buckets;
    // The chain as drawn: wrapped by the root's own effects.
    BundleEntryRange DrawRange;
    uint64_t Updates = 0;
    // Every bundle-entry update of the root chain counts; tests and benchmarks read it.
    uint64_t EntriesUpdated = 0;
};

// The base of nodes that own a mesh: one bundle entry and a matrix handle.
class TreeCacheMeshBase : public TreeCacheNode {
public:
    TreeCacheMeshBase(TreeNode* entry, const SortKey& key, Renderer2DImpl* renderer, uint16_t flags);
    ~TreeCacheMeshBase() override;

    void HandleRemoveNode() override;
    bool GetPatternChain(BundleEntryRange* out) override;
    void UpdateBundles() override;
    void UpdateMatrix(const TreeCacheUpdateParams& params, uint32_t flags);
    virtual void ReleaseMeshKey() {}

    HMatrix GetMatrix() const override { return Matrix; }

    BundleEntry Entry;
    HMatrix Matrix;
};

} // namespace Vantorium::Render
