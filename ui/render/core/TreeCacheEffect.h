// Tree-cache effects: the states that change how a whole subtree is drawn (filters, a mask, a
// blend mode, 3D view and projection matrices, user data) become effects on the node's cache
// node. Each effect owns bundle entries it places before and after the node's chain, so the
// render queue brackets the subtree. A node's effects form a list in a fixed order (blend, filter,
// mask, view, projection, user data) and their brackets nest in that order, the blend outermost, so
// a filtered block's image is what the blend mode mixes with the picture below.
#pragma once

#include "ui/render/core/HMatrix.h"
#include "ui/render/core/SortKey.h"
#include "ui/render/core/TreeCacheNode.h"

#include <cstdint>

namespace Vantorium::Render {

class CacheEffect {
public:
    enum Type : uint32_t { Type_Blend = 1, Type_Filter = 3, Type_Mask = 4, Type_View = 5, Type_Projection = 6,
                           Type_UserData = 7 };

    explicit CacheEffect(CacheEffect* next) : pNext(next) {}
    virtual ~CacheEffect() = default;
    CacheEffect(const CacheEffect&) = delete;
    CacheEffect& operator=(const CacheEffect&) = delete;

    static void* operator new(size_t size, MemoryHeap* heap) noexcept;
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, MemoryHeap*) noexcept;

    virtual uint32_t GetType() const = 0;
    // True when the effect's keys changed.
    virtual bool Update(void* state) = 0;
    // Wraps the node's range (and, for a mask, the mask's range) with the effect's entries.
    virtual void UpdateChain(BundleEntryRange* range, const BundleEntryRange& maskRange) = 0;
    virtual void GetRange(BundleEntryRange* out) const = 0;

    // Keeps the list of a node in step with its states for the update bits; the list is in the
    // fixed order whatever order the states came in.
    static void UpdateEffects(CacheEffect** head, TreeCacheNode* node, uint32_t updateBits);
    // Wraps the range with every effect of the list, the last (innermost) first.
    static void ApplyEffects(CacheEffect* first, BundleEntryRange* range, const BundleEntryRange& maskRange);
    static void DestroyList(CacheEffect** head);
    static CacheEffect* Find(CacheEffect* first, uint32_t type);

    CacheEffect* pNext;
    uint32_t Length = 0;
};

// Blend, view, projection and user data: a start and an end entry around the range.
class BracketEffect : public CacheEffect {
public:
    BracketEffect(uint32_t type, TreeCacheNode* node, const SortKey& start, const SortKey& end, CacheEffect* next);

    uint32_t GetType() const override { return EffectType; }
    bool Update(void* state) override;
    void UpdateChain(BundleEntryRange* range, const BundleEntryRange& maskRange) override;
    void GetRange(BundleEntryRange* out) const override;

    BundleEntry Start, End;

private:
    uint32_t EffectType;
};

class FilterEffect : public CacheEffect {
public:
    FilterEffect(TreeCacheNode* node, FilterSet* filters, HMatrix matrix, CacheEffect* next);

    uint32_t GetType() const override { return Type_Filter; }
    bool Update(void* state) override;
    void UpdateChain(BundleEntryRange* range, const BundleEntryRange& maskRange) override;
    void GetRange(BundleEntryRange* out) const override;

    void UpdateCxform(const Cxform& cx) { Matrix.SetCxform(cx); }
    // True when the cached result must be drawn again; otherwise the drawing matrix moves.
    bool UpdateMatrix(const Matrix2x4& screen, const Matrix2x4& accumulated, bool force);
    // What the block draws changed: its cached result goes and the next draw filters afresh.
    void DropCachedResult();
    // Records the matrices the next cached result is made under, so later moves can reuse it.
    void SetCacheBase();

    bool Active = true;
    BundleEntry Start, End;
    HMatrix Matrix;
};

class MaskEffect : public CacheEffect {
public:
    MaskEffect(TreeCacheNode* node, uint32_t state, HMatrix matrix, CacheEffect* next);

    uint32_t GetType() const override { return Type_Mask; }
    bool Update(void* state) override;
    void UpdateChain(BundleEntryRange* range, const BundleEntryRange& maskRange) override;
    void GetRange(BundleEntryRange* out) const override;
    // Sets the area matrix; true when the state differs from the stored one.
    bool UpdateMatrix(uint32_t state, const Matrix2x4& m);

    BundleEntry Start, End1, End2;
    uint32_t MaskState;
    HMatrix Matrix;

private:
    TreeCacheNode* pNode;
};

} // namespace Vantorium::Render
