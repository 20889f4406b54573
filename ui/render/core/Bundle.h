// Bundles: one per pattern of equal sort keys at the same position of merged sibling chains. A
// bundle keeps the pattern's entries in order and turns them into render-queue items: a
// PrimitiveBundle draws all its shapes as one Primitive, so a list of similar items costs one
// draw batch rather than one each. BundleEntryRange merges a sibling's chain into a pending
// range (linking equal keys into patterns) and cuts patterns across a depth.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/FilterPrimitive.h"
#include "ui/render/core/Primitive.h"
#include "ui/render/core/SortKey.h"
#include "ui/render/core/StateObjects.h"

#include <cstdint>

namespace Vantorium::Render {

class ComplexMesh;
class FilterSet;
class MeshProvider;

class Bundle : public RefCountBaseNTS<Bundle, 67> {
public:
    Bundle() = default;
    ~Bundle() override;

    virtual void InsertEntry(uint32_t index, BundleEntry* entry);
    virtual void RemoveEntries(uint32_t index, uint32_t count);
    virtual void UpdateMesh(BundleEntry* entry) { (void)entry; }

    // The entry's index (its hint first); false when it is not in the bundle.
    bool FindEntryIndex(BundleEntry* entry, uint32_t* index);
    void RemoveEntry(BundleEntry* entry);
    void UpdateFromPattern(BundleEntry* first);

    uint32_t GetEntryCount() const { return uint32_t(Entries.GetSize()); }
    BundleEntry* GetEntry(uint32_t i) const { return Entries[i]; }

    BundleEntry* pPatternHead = nullptr;
    bool NeedsUpdate = true;

private:
    ArrayData<BundleEntry*> Entries{nullptr, 67};
};

class DrawableBundle : public Bundle {
public:
    DrawableBundle(TreeCacheRoot* root, Renderer2DImpl* renderer) : pRoot(root), pRenderer(renderer) {}
    TreeCacheRoot* GetRoot() const { return pRoot; }
    Renderer2DImpl* GetRenderer() const { return pRenderer; }

protected:
    TreeCacheRoot* pRoot;
    Renderer2DImpl* pRenderer;
};

class PrimitiveBundle : public DrawableBundle {
public:
    PrimitiveBundle(TreeCacheRoot* root, Renderer2DImpl* renderer, PrimitiveFill* fill);
    ~PrimitiveBundle() override;
    void InsertEntry(uint32_t index, BundleEntry* entry) override;
    void RemoveEntries(uint32_t index, uint32_t count) override;
    void UpdateMesh(BundleEntry* entry) override;
    Primitive* GetPrimitive() const { return pPrimitive; }

private:
    Primitive* pPrimitive;
};

class ComplexPrimitiveBundle : public Bundle, public RenderQueueItem::Interface {
public:
    struct Record {
        HMatrix Matrix;
        ComplexMesh* pMesh = nullptr; // counted
    };
    static_assert(sizeof(Record) == 16);

    ComplexPrimitiveBundle() = default;
    ~ComplexPrimitiveBundle() override;
    void InsertEntry(uint32_t index, BundleEntry* entry) override;
    void RemoveEntries(uint32_t index, uint32_t count) override;
    void UpdateMesh(BundleEntry* entry) override;
    int Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait) override;
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;

    // One queue item per run of records with the same mesh.
    void Emit(HAL* hal);
    uint32_t GetRecordCount() const { return uint32_t(Records.GetSize()); }
    const Record& GetRecord(uint32_t i) const { return Records[i]; }

private:
    uint32_t RunLength(uint32_t start) const;
    ArrayData<Record> Records{nullptr, 67};
};

class MaskBundle : public Bundle {
public:
    MaskBundle() : pPrimitive(new MaskPrimitive()) {}
    ~MaskBundle() override;
    void InsertEntry(uint32_t index, BundleEntry* entry) override;
    void RemoveEntries(uint32_t index, uint32_t count) override;
    MaskPrimitive* GetPrimitive() const { return pPrimitive; }

private:
    MaskPrimitive* pPrimitive;
};

class FilterBundle : public Bundle {
public:
    FilterBundle(FilterSet* filters, bool hasDirectContent)
        : pPrimitive(new FilterPrimitive(filters, hasDirectContent ? 1 : 0))
    {
    }
    ~FilterBundle() override;
    void InsertEntry(uint32_t index, BundleEntry* entry) override;
    void RemoveEntries(uint32_t index, uint32_t count) override;
    FilterPrimitive* GetPrimitive() const { return pPrimitive; }

private:
    FilterPrimitive* pPrimitive;
};

template <typename P> class PrimitiveHolderBundle : public Bundle {
public:
    explicit PrimitiveHolderBundle(P* primitive) : pPrimitive(primitive) {}
    ~PrimitiveHolderBundle() override
    {
        if (pPrimitive) pPrimitive->Release();
    }
    P* GetPrimitive() const { return pPrimitive; }

private:
    P* pPrimitive;
};

using ViewMatrix3DBundle = PrimitiveHolderBundle<ViewMatrix3DPrimitive>;
using ProjectionMatrix3DBundle = PrimitiveHolderBundle<ProjectionMatrix3DPrimitive>;
using UserDataBundle = PrimitiveHolderBundle<UserDataPrimitive>;

// The sort keys of every kind the tree cache makes.
struct SortKeys {
    static SortKey ShapeLayer(PrimitiveFill* fill, bool in3D);
    static SortKey Complex(MeshProvider* provider, bool in3D);
    // 0 mask start, 1 first mask end, 2 second mask end.
    static SortKey Mask(uint32_t index);
    static SortKey BlendStart(uint32_t mode);
    static SortKey BlendEnd();
    static SortKey FilterStart(FilterSet* filters);
    static SortKey FilterEnd();
    static SortKey ViewStart(const Matrix3x4Ref* state);
    static SortKey ViewEnd();
    static SortKey ProjectionStart(const Matrix4x4Ref* state);
    static SortKey ProjectionEnd();
    static SortKey UserDataStart(UserDataState::Data* data);
    static SortKey UserDataEnd();
    // Slot 6 of the user-data keys.
    static bool IsSameUserData(void* data, void* other);
};

// A run of a node's chain, with the tails of the patterns linked so far when it is the pending
// range of a container's merge.
class BundleEntryRange {
public:
    static constexpr uint32_t MaxTails = 8;
    static constexpr uint32_t MaxOpenRanges = 6;
    static constexpr uint32_t LengthMask = 0x7FFFFFFF;

    BundleEntry* pFirst = nullptr;
    BundleEntry* pLast = nullptr;
    uint32_t Length = 0; // bit 31 belongs to the owner
    BundleEntry* Tails[MaxTails] = {};
    uint32_t TailCount = 0;

    // Tests (containerDepth < 0) or performs the merge of other, a sibling's range, into this one.
    bool MergePattern(const BundleEntryRange& other, int32_t containerDepth);
    void CutPatterns(uint32_t depth);
};

// The queue items of blend-mode brackets and mask ends (static, data-driven).
class RQII_BlendMode : public RenderQueueItem::Interface {
public:
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;
    static RQII_BlendMode Instance;
};

class RQII_EndMask : public RenderQueueItem::Interface {
public:
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;
    static RQII_EndMask Instance;
};

} // namespace Vantorium::Render
