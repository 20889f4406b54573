#include "ui/render/core/Bundle.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeCacheNode.h"
#include "ui/render/image/FilterSet.h"

#include <new>

namespace Vantorium::Render {

// Entries.

BundleEntry::~BundleEntry() { ClearBundle(); }

void BundleEntry::SetBundle(Bundle* bundle, uint16_t index)
{
    if (pBundle && pBundle != bundle) pBundle->RemoveEntry(this);
    if (bundle) bundle->AddRef();
    if (pBundle) pBundle->Release();
    pBundle = bundle;
    BundleIndex = index;
}

void BundleEntry::ClearBundle()
{
    if (pBundle) pBundle->RemoveEntry(this);
    if (pBundle) {
        // Not found in its own bundle: drop the reference anyway.
        Bundle* b = pBundle;
        pBundle = nullptr;
        b->Release();
    }
    BundleIndex = 0;
}

bool BundleEntry::Update(TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry* cursor)
{
    if (SortKeyInterface* impl = Key.GetImpl()) impl->UpdateBundleEntry(Key.GetData(), this, root, renderer, cursor);
    if (pBundle && pBundle->NeedsUpdate) pBundle->UpdateFromPattern(this);
    return true;
}

// Bundles.

Bundle::~Bundle()
{
    for (size_t i = 0; i < Entries.GetSize(); ++i) {
        Entries[i]->pBundle = nullptr;
        Entries[i]->BundleIndex = 0;
    }
}

void Bundle::InsertEntry(uint32_t index, BundleEntry* entry)
{
    if (index > Entries.GetSize()) index = uint32_t(Entries.GetSize());
    Entries.InsertAt(index, entry);
}

void Bundle::RemoveEntries(uint32_t index, uint32_t count)
{
    if (index >= Entries.GetSize()) return;
    if (count > Entries.GetSize() - index) count = uint32_t(Entries.GetSize() - index);
    AddRef(); // the entries' references may be the last ones
    for (uint32_t i = index; i < index + count; ++i) {
        BundleEntry* e = Entries[i];
        if (e->pBundle == this) {
            e->pBundle = nullptr;
            e->BundleIndex = 0;
            Release();
        }
    }
    Entries.RemoveMultipleAt(index, count);
    Release();
}

bool Bundle::FindEntryIndex(BundleEntry* entry, uint32_t* index)
{
    const size_t n = Entries.GetSize();
    if (entry->BundleIndex < n && Entries[entry->BundleIndex] == entry) {
        *index = entry->BundleIndex;
        return true;
    }
    for (size_t i = 0; i < n; ++i)
        if (Entries[i] == entry) {
            entry->BundleIndex = uint16_t(i);
            *index = uint32_t(i);
            return true;
        }
    return false;
}

void Bundle::RemoveEntry(BundleEntry* entry)
{
    uint32_t i;
    if (FindEntryIndex(entry, &i)) RemoveEntries(i, 1);
}

void Bundle::UpdateFromPattern(BundleEntry* first)
{
    AddRef();
    NeedsUpdate = false;
    uint32_t i = 0;
    for (BundleEntry* e = first; e; e = e->pNextPattern, ++i) {
        if (i < Entries.GetSize() && Entries[i] == e) continue;
        if (e->pBundle == this) {
            uint32_t at;
            const uint32_t to = FindEntryIndex(e, &at) && at >= i ? at : uint32_t(Entries.GetSize());
            RemoveEntries(i, to - i);
            if (i < Entries.GetSize() && Entries[i] == e) continue;
        }
        e->SetBundle(this, uint16_t(i));
        InsertEntry(i, e);
    }
    if (i < Entries.GetSize()) RemoveEntries(i, uint32_t(Entries.GetSize()) - i);
    pPatternHead = first;
    Release();
}

PrimitiveBundle::PrimitiveBundle(TreeCacheRoot* root, Renderer2DImpl* renderer, PrimitiveFill* fill)
    : DrawableBundle(root, renderer),
      pPrimitive(new (renderer ? renderer->GetHeap() : GlobalHeap) Primitive(renderer ? renderer->GetHAL() : nullptr, fill))
{
}

PrimitiveBundle::~PrimitiveBundle()
{
    if (pPrimitive) pPrimitive->Release();
}

void PrimitiveBundle::InsertEntry(uint32_t index, BundleEntry* entry)
{
    Bundle::InsertEntry(index, entry);
    if (pPrimitive && entry->pOwner)
        pPrimitive->Insert(index, static_cast<Mesh*>(entry->pOwner->GetMesh()), entry->pOwner->GetMatrix());
}

void PrimitiveBundle::RemoveEntries(uint32_t index, uint32_t count)
{
    if (pPrimitive) pPrimitive->Remove(index, count);
    Bundle::RemoveEntries(index, count);
}

void PrimitiveBundle::UpdateMesh(BundleEntry* entry)
{
    uint32_t i;
    if (pPrimitive && entry->pOwner && FindEntryIndex(entry, &i))
        pPrimitive->SetMesh(i, static_cast<Mesh*>(entry->pOwner->GetMesh()));
}

ComplexPrimitiveBundle::~ComplexPrimitiveBundle()
{
    for (size_t i = 0; i < Records.GetSize(); ++i)
        if (Records[i].pMesh) Records[i].pMesh->Release();
}

void ComplexPrimitiveBundle::InsertEntry(uint32_t index, BundleEntry* entry)
{
    Bundle::InsertEntry(index, entry);
    Record r;
    if (entry->pOwner) {
        r.Matrix = entry->pOwner->GetMatrix();
        r.pMesh = static_cast<ComplexMesh*>(entry->pOwner->GetMesh());
    }
    if (index > Records.GetSize()) index = uint32_t(Records.GetSize());
    if (Records.InsertAt(index, r) && r.pMesh) r.pMesh->AddRef();
}

void ComplexPrimitiveBundle::RemoveEntries(uint32_t index, uint32_t count)
{
    for (uint32_t i = index; i < index + count && i < Records.GetSize(); ++i)
        if (Records[i].pMesh) Records[i].pMesh->Release();
    Records.RemoveMultipleAt(index, count);
    Bundle::RemoveEntries(index, count);
}

void ComplexPrimitiveBundle::UpdateMesh(BundleEntry* entry)
{
    uint32_t i;
    if (!entry->pOwner || !FindEntryIndex(entry, &i) || i >= Records.GetSize()) return;
    auto* mesh = static_cast<ComplexMesh*>(entry->pOwner->GetMesh());
    if (mesh) mesh->AddRef();
    if (Records[i].pMesh) Records[i].pMesh->Release();
    Records[i].pMesh = mesh;
}

uint32_t ComplexPrimitiveBundle::RunLength(uint32_t start) const
{
    uint32_t n = 1;
    while (start + n < Records.GetSize() && Records[start + n].pMesh == Records[start].pMesh) ++n;
    return n;
}

void ComplexPrimitiveBundle::Emit(HAL* hal)
{
    for (uint32_t i = 0; i < Records.GetSize(); i += RunLength(i)) hal->AddQueueItem(RenderQueueItem{this, i});
}

int ComplexPrimitiveBundle::Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait)
{
    if (processor.SkipPrepare) return 0;
    HAL* hal = processor.GetHAL();
    ComplexMesh* mesh = item.Data < Records.GetSize() ? Records[item.Data].pMesh : nullptr;
    MeshCache* cache = hal->GetMeshCache();
    const bool ready = !cache || cache->PrepareComplexMesh(mesh, hal, wait);
    if (ready || processor.State.Item == item || processor.State.GiveUp) {
        processor.State.Item = RenderQueueItem();
        return 0;
    }
    processor.State.Item = item;
    return 1;
}

void ComplexPrimitiveBundle::EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor)
{
    if (processor.SkipEmit || processor.State.Item == item || item.Data >= Records.GetSize()) return;
    ComplexMesh* mesh = Records[item.Data].pMesh;
    if (!mesh) return;
    const uint32_t run = RunLength(uint32_t(item.Data));
    processor.GetHAL()->DrawProcessedComplexMeshes(
        mesh, StridedHMatrices{&Records[item.Data].Matrix, run, uint32_t(sizeof(Record))});
}

MaskBundle::~MaskBundle()
{
    if (pPrimitive) pPrimitive->Release();
}

void MaskBundle::InsertEntry(uint32_t index, BundleEntry* entry)
{
    Bundle::InsertEntry(index, entry);
    if (pPrimitive && entry->pOwner) pPrimitive->InsertArea(index, entry->pOwner->GetMaskMatrix());
}

void MaskBundle::RemoveEntries(uint32_t index, uint32_t count)
{
    if (pPrimitive) pPrimitive->RemoveAreas(index, count);
    Bundle::RemoveEntries(index, count);
}

FilterBundle::~FilterBundle()
{
    if (pPrimitive) pPrimitive->Release();
}

void FilterBundle::InsertEntry(uint32_t index, BundleEntry* entry)
{
    Bundle::InsertEntry(index, entry);
    if (pPrimitive && entry->pOwner) pPrimitive->SetMatrix(index, entry->pOwner->GetFilterMatrix());
}

void FilterBundle::RemoveEntries(uint32_t index, uint32_t count)
{
    if (pPrimitive) pPrimitive->ClearMatrix();
    Bundle::RemoveEntries(index, count);
}

// Queue items of brackets.

RQII_BlendMode RQII_BlendMode::Instance;
RQII_EndMask RQII_EndMask::Instance;

void RQII_BlendMode::EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor)
{
    if (processor.SkipEmit) return;
    if (item.Data == uintptr_t(-1)) processor.GetHAL()->PopBlendMode();
    else processor.GetHAL()->PushBlendMode(uint32_t(item.Data));
}

void RQII_EndMask::EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor)
{
    if (processor.SkipEmit) return;
    if (item.Data == 1) processor.GetHAL()->EndMaskSubmit();
    else if (item.Data == 2) processor.GetHAL()->PopMask();
}

// Sort-key interfaces.

namespace {

template <typename T> class SKI_Counted : public SortKeyInterface {
public:
    using SortKeyInterface::SortKeyInterface;
    void AddRef(void* data) override
    {
        if (data) static_cast<T*>(data)->AddRef();
    }
    void Release(void* data) override
    {
        if (data) static_cast<T*>(data)->Release();
    }
};

// Bundles come from the heap of the renderer that owns the root.
MemoryHeap* HeapOf(TreeCacheRoot* root, Renderer2DImpl* renderer)
{
    if (root) renderer = root->GetRenderer();
    return renderer ? renderer->GetHeap() : GlobalHeap;
}

// A new bundle (holding the creation reference) goes onto the entry, which keeps it.
bool Attach(BundleEntry* entry, Bundle* bundle)
{
    if (!bundle) return false;
    entry->SetBundle(bundle, 0);
    bundle->Release();
    return true;
}

template <typename B> B* BundleOf(BundleEntry* entry) { return static_cast<B*>(entry->GetBundle()); }

class SKI_Primitive : public SKI_Counted<PrimitiveFill> {
public:
    SKI_Primitive() : SKI_Counted(1, 0x6000) {}
    bool UpdateBundleEntry(void* data, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        return Attach(entry, new (HeapOf(root, renderer)) PrimitiveBundle(root, renderer, static_cast<PrimitiveFill*>(data)));
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* renderer) override
    {
        if (auto* b = BundleOf<PrimitiveBundle>(entry); b && b->GetPrimitive())
            renderer->AddQueueItem(RenderQueueItem{b->GetPrimitive(), 0});
    }
};

class SKI_ComplexPrimitive : public SortKeyInterface {
public:
    SKI_ComplexPrimitive() : SortKeyInterface(2, 0x2000) {}
    void AddRef(void* data) override
    {
        if (data) static_cast<MeshProvider*>(data)->AddRef();
    }
    void Release(void* data) override
    {
        if (data) static_cast<MeshProvider*>(data)->Release();
    }
    bool UpdateBundleEntry(void*, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        return Attach(entry, new (HeapOf(root, renderer)) ComplexPrimitiveBundle());
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* renderer) override
    {
        if (auto* b = BundleOf<ComplexPrimitiveBundle>(entry)) b->Emit(renderer);
    }
};

class SKI_MaskStart : public SortKeyInterface {
public:
    SKI_MaskStart() : SortKeyInterface(4, 0x3000) {}
    int MatchRangeEnd(void*, const SortKey& other) const override { return other.GetType() == 5 ? 1 : 0; }
    bool UpdateBundleEntry(void*, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        return Attach(entry, new (HeapOf(root, renderer)) MaskBundle());
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* renderer) override
    {
        if (auto* b = BundleOf<MaskBundle>(entry); b && b->GetPrimitive())
            renderer->AddQueueItem(RenderQueueItem{b->GetPrimitive(), 0});
    }
};

class SKI_MaskEnd : public SortKeyInterface {
public:
    SKI_MaskEnd() : SortKeyInterface(5, 0x2000) {}
    int MatchRangeEnd(void*, const SortKey& other) const override { return other.GetType() == 5 ? 2 : 0; }
    void EmitBundleEntry(void* data, BundleEntry*, HAL* renderer) override
    {
        renderer->AddQueueItem(RenderQueueItem{&RQII_EndMask::Instance, reinterpret_cast<uintptr_t>(data)});
    }
};

class SKI_BlendMode : public SortKeyInterface {
public:
    SKI_BlendMode(int32_t type, uint32_t flags) : SortKeyInterface(type, flags) {}
    int MatchRangeEnd(void*, const SortKey& other) const override
    {
        return GetType() == 6 && other.GetType() == 7 ? 2 : 0;
    }
    void EmitBundleEntry(void* data, BundleEntry*, HAL* renderer) override
    {
        renderer->AddQueueItem(RenderQueueItem{&RQII_BlendMode::Instance, reinterpret_cast<uintptr_t>(data)});
    }
};

// The filter block holds direct content when an entry drawn at its own level (a primitive, text
// or mask bracket) comes before it ends.
bool FilterHasDirectContent(BundleEntry* start)
{
    int depth = 0;
    for (BundleEntry* e = start; e; e = e->pNext) {
        const int32_t type = e->Key.GetType();
        if (type == 8) {
            ++depth;
        } else if (type == 9) {
            if (depth <= 1) return false;
            --depth;
        } else if (type <= 5 && depth == 1) {
            return true;
        }
    }
    return false;
}

class SKI_Filter : public SKI_Counted<FilterSet> {
public:
    SKI_Filter(int32_t type, uint32_t flags) : SKI_Counted(type, flags) {}
    int MatchRangeEnd(void*, const SortKey& other) const override
    {
        return GetType() == 8 && other.GetType() == 9 ? 2 : 0;
    }
    bool UpdateBundleEntry(void* data, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        const bool start = GetType() == 8;
        return Attach(entry, new (HeapOf(root, renderer)) FilterBundle(start ? static_cast<FilterSet*>(data) : nullptr,
                                                     start && FilterHasDirectContent(entry)));
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* renderer) override
    {
        if (auto* b = BundleOf<FilterBundle>(entry); b && b->GetPrimitive())
            renderer->AddQueueItem(RenderQueueItem{b->GetPrimitive(), 0});
    }
};

template <typename Prim, typename State, int32_t StartType> class SKI_Matrix3D : public SortKeyInterface {
public:
    SKI_Matrix3D(int32_t type, uint32_t flags) : SortKeyInterface(type, flags) {}
    int MatchRangeEnd(void*, const SortKey& other) const override
    {
        return GetType() == StartType && other.GetType() == StartType + 1 ? 2 : 0;
    }
    bool UpdateBundleEntry(void* data, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        Prim* p = data ? new (HeapOf(root, renderer)) Prim(static_cast<const State*>(data)->Value) : new (HeapOf(root, renderer)) Prim();
        if (!p) return false;
        return Attach(entry, new (HeapOf(root, renderer)) PrimitiveHolderBundle<Prim>(p));
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* renderer) override
    {
        if (auto* b = BundleOf<PrimitiveHolderBundle<Prim>>(entry); b && b->GetPrimitive())
            renderer->AddQueueItem(RenderQueueItem{b->GetPrimitive(), 0});
    }
};

class SKI_UserData : public SKI_Counted<UserDataState::Data> {
public:
    SKI_UserData(int32_t type, uint32_t flags) : SKI_Counted(type, flags) {}
    int MatchRangeEnd(void*, const SortKey& other) const override
    {
        return GetType() == 14 && other.GetType() == 15 ? 2 : 0;
    }
    bool UpdateBundleEntry(void* data, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer, BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        auto* p = new (HeapOf(root, renderer)) UserDataPrimitive(static_cast<UserDataState::Data*>(data));
        if (!p) return false;
        return Attach(entry, new (HeapOf(root, renderer)) UserDataBundle(p));
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* renderer) override
    {
        if (auto* b = BundleOf<UserDataBundle>(entry); b && b->GetPrimitive())
            renderer->AddQueueItem(RenderQueueItem{b->GetPrimitive(), 0});
    }
};

using SKI_ViewMatrix3D = SKI_Matrix3D<ViewMatrix3DPrimitive, Matrix3x4Ref, 10>;
using SKI_ProjectionMatrix3D = SKI_Matrix3D<ProjectionMatrix3DPrimitive, Matrix4x4Ref, 12>;

SKI_Primitive Primitive2D, Primitive3D;
SKI_ComplexPrimitive Complex2D, Complex3D;
SKI_MaskStart MaskStart;
SKI_MaskEnd MaskEnd;
SKI_BlendMode BlendStartKey(6, 0x7000), BlendEndKey(7, 0x6000);
SKI_Filter FilterStartKey(8, 0x3000), FilterEndKey(9, 0x2000);
SKI_ViewMatrix3D ViewStartKey(10, 0x3000), ViewEndKey(11, 0x2000);
SKI_ProjectionMatrix3D ProjectionStartKey(12, 0x3000), ProjectionEndKey(13, 0x2000);
SKI_UserData UserDataStartKey(14, 0x3000), UserDataEndKey(15, 0x2000);

SortKeyInterface* const kMaskKeys[3] = {&MaskStart, &MaskEnd, &MaskEnd};

} // namespace

SortKey SortKeys::ShapeLayer(PrimitiveFill* fill, bool in3D) { return SortKey(in3D ? &Primitive3D : &Primitive2D, fill); }
SortKey SortKeys::Complex(MeshProvider* provider, bool in3D)
{
    return SortKey(in3D ? &Complex3D : &Complex2D, provider);
}
SortKey SortKeys::Mask(uint32_t index)
{
    return index < 3 ? SortKey(kMaskKeys[index], reinterpret_cast<void*>(uintptr_t(index))) : SortKey();
}
SortKey SortKeys::BlendStart(uint32_t mode) { return SortKey(&BlendStartKey, reinterpret_cast<void*>(uintptr_t(mode))); }
SortKey SortKeys::BlendEnd() { return SortKey(&BlendEndKey, reinterpret_cast<void*>(uintptr_t(-1))); }
SortKey SortKeys::FilterStart(FilterSet* filters) { return SortKey(&FilterStartKey, filters); }
SortKey SortKeys::FilterEnd() { return SortKey(&FilterEndKey, nullptr); }
SortKey SortKeys::ViewStart(const Matrix3x4Ref* state)
{
    return SortKey(&ViewStartKey, const_cast<Matrix3x4Ref*>(state));
}
SortKey SortKeys::ViewEnd() { return SortKey(&ViewEndKey, nullptr); }
SortKey SortKeys::ProjectionStart(const Matrix4x4Ref* state)
{
    return SortKey(&ProjectionStartKey, const_cast<Matrix4x4Ref*>(state));
}
SortKey SortKeys::ProjectionEnd() { return SortKey(&ProjectionEndKey, nullptr); }
SortKey SortKeys::UserDataStart(UserDataState::Data* data) { return SortKey(&UserDataStartKey, data); }
SortKey SortKeys::UserDataEnd() { return SortKey(&UserDataEndKey, nullptr); }

bool SortKeys::IsSameUserData(void* data, void* other)
{
    if (data != other) return false;
    auto* d = static_cast<UserDataState::Data*>(data);
    return !d || d->Flag == 0;
}

// Pattern merging.

bool BundleEntryRange::MergePattern(const BundleEntryRange& other, int32_t containerDepth)
{
    const uint32_t thisLength = Length & LengthMask, otherLength = other.Length & LengthMask;
    if (otherLength > thisLength) return false;
    if (!pFirst || !other.pFirst || thisLength == 0 || otherLength == 0) return otherLength == 0;
    const bool commit = containerDepth >= 0;
    SortKey open[MaxOpenRanges];
    uint32_t openCount = 0, matchedCount = 0;
    BundleEntry* a = pFirst;
    BundleEntry* b = other.pFirst;
    for (uint32_t k = 0;; ++k) {
        bool aMatched = false;
        if (b && matchedCount == openCount && a->Key == b->Key && (a->Key.GetFlags() & SortKeyInterface::Flag_Pattern)) {
            if (commit) {
                BundleEntry* chain = k < TailCount && Tails[k] ? Tails[k] : a;
                while (chain->pNextPattern) chain = chain->pNextPattern;
                chain->pNextPattern = b;
                const uint32_t ownerDepth = chain->pOwner ? chain->pOwner->GetDepth() : 0;
                chain->PatternDepth = uint16_t(ownerDepth - uint32_t(containerDepth));
                if (k < MaxTails) {
                    while (TailCount < k) Tails[TailCount++] = nullptr;
                    Tails[k] = b;
                    if (TailCount <= k) TailCount = k + 1;
                }
            }
            b = b == other.pLast ? nullptr : b->pNext;
            aMatched = true;
        }
        if (a->Key.GetFlags() & SortKeyInterface::Flag_OpensRange) {
            if (openCount == MaxOpenRanges) return false;
            open[openCount++] = a->Key;
            if (aMatched) ++matchedCount;
        } else if (openCount > 0) {
            const SortKey& inner = open[openCount - 1];
            const int r = inner.GetImpl()->MatchRangeEnd(inner.GetData(), a->Key);
            const bool allMatched = matchedCount == openCount;
            if (r != 0 && allMatched && !aMatched) return false;
            if (r == 2) {
                if (allMatched) --matchedCount;
                open[--openCount] = SortKey();
            } else if (r == 1) {
                open[openCount - 1] = a->Key;
            }
        }
        if (a == pLast || !b) break;
        a = a->pNext;
        if (!a) break;
    }
    return b == nullptr;
}

void BundleEntryRange::CutPatterns(uint32_t depth)
{
    for (BundleEntry* e = pFirst; e; e = e == pLast ? nullptr : e->pNext) {
        if (e->pBundle) e->pBundle->NeedsUpdate = true;
        BundleEntry* at = e;
        while (at->pNextPattern &&
               uint32_t(at->PatternDepth) <= uint32_t((at->pOwner ? at->pOwner->GetDepth() : 0) - depth))
            at = at->pNextPattern;
        at->pNextPattern = nullptr;
        at->PatternDepth = 0;
    }
}

} // namespace Vantorium::Render
