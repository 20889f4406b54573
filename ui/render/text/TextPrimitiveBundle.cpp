#include "ui/render/text/TextPrimitiveBundle.h"

#include "ui/render/core/HAL.h"
#include "ui/render/core/Mesh.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RenderQueue.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/TreeCacheNode.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/TextMeshProvider.h"
#include "ui/render/text/TreeCacheText.h"

namespace Vantorium::Render {

namespace {

class SKI_TextPrimitive : public SortKeyInterface {
public:
    SKI_TextPrimitive() : SortKeyInterface(3, 0x2000) {}
    bool UpdateBundleEntry(void*, BundleEntry* entry, TreeCacheRoot* root, Renderer2DImpl* renderer,
                           BundleEntry*) override
    {
        if (entry->GetBundle()) return true;
        if (root) renderer = root->GetRenderer();
        MemoryHeap* heap = renderer ? renderer->GetHeap() : GlobalHeap;
        auto* bundle = new (heap) TextPrimitiveBundle();
        if (!bundle) return false;
        entry->SetBundle(bundle, 0);
        bundle->Release();
        return true;
    }
    void EmitBundleEntry(void*, BundleEntry* entry, HAL* hal) override
    {
        if (auto* b = static_cast<TextPrimitiveBundle*>(entry->GetBundle())) b->Emit(hal);
    }
};

SKI_TextPrimitive Text2D, Text3D;

TreeCacheText* NodeOf(BundleEntry* entry) { return static_cast<TreeCacheText*>(entry->pOwner); }

} // namespace

SortKey TextPrimitiveBundle::MakeSortKey(bool in3D) { return SortKey(in3D ? &Text3D : &Text2D, nullptr); }

TextPrimitiveBundle::~TextPrimitiveBundle()
{
    while (pPending) Unpend(pPending);
    Clear();
}

void TextPrimitiveBundle::Clear()
{
    for (uint32_t i = 0; i < GetEntryCount(); ++i) {
        TreeCacheText* node = NodeOf(GetEntry(i));
        if (node && node->GetProvider().pOwnerBundle == this) {
            node->GetProvider().pOwnerBundle = nullptr;
            node->GetProvider().pOwnerEntry = nullptr;
        }
    }
    if (Counted) CountUse(-1);
    Counted = false;
    for (size_t i = 0; i < Primitives.GetSize(); ++i) Primitives[i]->Release();
    Primitives.Resize(0);
    if (pMask) pMask->Release();
    pMask = nullptr;
    PrepareIndex = EmitIndex = 0;
    pEmitBatch = nullptr;
    ResumeEmit = false;
}

void TextPrimitiveBundle::Unpend(TreeCacheText* node)
{
    for (TreeCacheText** at = &pPending; *at; at = &(*at)->pNextPending)
        if (*at == node) {
            *at = node->pNextPending;
            node->pNextPending = nullptr;
            return;
        }
}

void TextPrimitiveBundle::InsertEntry(uint32_t index, BundleEntry* entry) { Bundle::InsertEntry(index, entry); }

void TextPrimitiveBundle::RemoveEntries(uint32_t index, uint32_t count)
{
    for (uint32_t i = index; i < index + count && i < GetEntryCount(); ++i) {
        BundleEntry* e = GetEntry(i);
        if (TreeCacheText* node = NodeOf(e)) Unpend(node);
        UpdateMesh(e);
    }
    Bundle::RemoveEntries(index, count);
}

void TextPrimitiveBundle::UpdateMesh(BundleEntry* entry)
{
    RemoveOwner(entry);
    if (TreeCacheText* node = NodeOf(entry); node && node->GetProvider().pOwnerBundle == this) {
        node->GetProvider().pOwnerBundle = nullptr;
        node->GetProvider().pOwnerEntry = nullptr;
    }
}

void TextPrimitiveBundle::ForgetProvider(TextMeshProvider*, BundleEntry* entry) { UpdateMesh(entry); }

void TextPrimitiveBundle::RemoveOwner(BundleEntry* entry)
{
    for (size_t p = Primitives.GetSize(); p-- > 0;) {
        TextLayerPrimitive* prim = Primitives[p];
        for (size_t k = prim->Owners.GetSize(); k-- > 0;) {
            if (prim->Owners[k] != entry) continue;
            // A provider counted in use by the running pass gives its count back with its mesh.
            if (TreeCacheText* node = NodeOf(entry); Counted && node && node->GetProvider().BundleUseCount)
                --node->GetProvider().BundleUseCount;
            prim->Remove(uint32_t(k), 1);
            prim->Owners.RemoveAt(k);
        }
        if (prim->GetMeshCount() == 0) {
            prim->Release();
            Primitives.RemoveAt(p);
            // Indexes of a pass in progress stay on the primitives they named.
            if (p < PrepareIndex) --PrepareIndex;
            if (p < EmitIndex) --EmitIndex;
        }
    }
    TreeCacheText* node = NodeOf(entry);
    if (pMask && node && (node->GetProvider().GetFlags() & TextMeshProvider::Flag_Mask)) {
        const HMatrix m = node->GetProvider().GetMaskMatrix();
        for (uint32_t i = pMask->GetAreaCount(); i-- > 0;)
            if (pMask->GetArea(i) == m) pMask->RemoveAreas(i, 1);
        if (pMask->GetAreaCount() == 0) {
            pMask->Release();
            pMask = nullptr;
        }
    }
}

void TextPrimitiveBundle::CountUse(int64_t delta)
{
    for (size_t p = 0; p < Primitives.GetSize(); ++p) {
        const TextLayerPrimitive* prim = Primitives[p];
        for (size_t k = 0; k < prim->Owners.GetSize(); ++k) {
            TreeCacheText* node = NodeOf(prim->Owners[k]);
            if (!node) continue;
            uint64_t& count = node->GetProvider().BundleUseCount;
            count = delta < 0 && count < uint64_t(-delta) ? 0 : uint64_t(int64_t(count) + delta);
        }
    }
}

bool TextPrimitiveBundle::AddLayers(TreeCacheText* node, TextMeshProvider* provider, HAL* hal)
{
    BundleEntry* entry = &node->Entry;
    size_t at = 0;
    const auto& layers = provider->GetLayers();
    for (size_t i = 0; i < layers.GetSize(); ++i) {
        const TextMeshLayer& layer = layers[i];
        if (!layer.pMesh) continue;
        while (at < Primitives.GetSize() &&
               (Primitives[at]->LayerKind < layer.Kind ||
                (Primitives[at]->LayerKind == layer.Kind && uintptr_t(Primitives[at]->GetFill()) < uintptr_t(layer.pFill))))
            ++at;
        if (at == Primitives.GetSize() || Primitives[at]->LayerKind != layer.Kind ||
            Primitives[at]->GetFill() != layer.pFill) {
            MemoryHeap* heap = node->GetRenderer() ? node->GetRenderer()->GetHeap() : GlobalHeap;
            auto* prim = new (heap) TextLayerPrimitive(hal, layer.pFill, layer.Kind);
            if (!prim) return false;
            if (!Primitives.InsertAt(at, prim)) {
                prim->Release();
                return false;
            }
        }
        TextLayerPrimitive* prim = Primitives[at];
        if (prim->Insert(prim->GetMeshCount(), layer.pMesh, layer.Matrix) && prim->Owners.PushBack(entry))
            ++provider->BundleUseCount;
    }
    if (provider->GetFlags() & TextMeshProvider::Flag_Mask) {
        if (!pMask) pMask = new MaskPrimitive();
        if (pMask) pMask->InsertArea(pMask->GetAreaCount(), provider->UpdateMaskMatrix(node->GetMatrix()));
    }
    return true;
}

void TextPrimitiveBundle::PlacePending(HAL* hal, bool retry)
{
    bool first = true;
    while (TreeCacheText* node = pPending) {
        if (first && !Counted) {
            // While more nodes are built, the glyph cache must not take the slots of those placed.
            CountUse(1);
            Counted = true;
        }
        TextMeshProvider* provider = node->GetBuiltProvider();
        if (!provider) provider = node->BuildProvider();
        // The glyph cache was full while other nodes' glyphs hold it: those are drawn first and
        // this node built again afterwards. Alone in the bundle, it draws what fitted.
        if (provider && (provider->GetFlags() & TextMeshProvider::Flag_CacheFull) && Primitives.GetSize()) {
            provider->DropMeshes();
            provider = nullptr;
        }
        if (!provider) {
            if (retry && first) {
                // No progress even with the bundle drawn: the list waits for the next pass.
                while (pPending) Unpend(pPending);
            }
            return;
        }
        first = false;
        provider->JoinNotifyList();
        // A primitive that could not be made leaves the node unplaced: the next pass tries it.
        if (AddLayers(node, provider, hal)) {
            provider->pOwnerBundle = this;
            provider->pOwnerEntry = &node->Entry;
        }
        pPending = node->pNextPending;
        node->pNextPending = nullptr;
    }
}

void TextPrimitiveBundle::StartPass()
{
    PassOpen = true;
    PendingLeft = false;
    // Every primitive is prepared and drawn again in each pass.
    PrepareIndex = EmitIndex = 0;
    pEmitBatch = nullptr;
    ResumeEmit = MaskBegun = MaskSubmitted = false;
    while (pPending) Unpend(pPending);
    TreeCacheText** tail = &pPending;
    for (uint32_t i = 0; i < GetEntryCount(); ++i) {
        TreeCacheText* node = NodeOf(GetEntry(i));
        if (!node) continue;
        TextMeshProvider& provider = node->GetProvider();
        // A build the full cache cut short is made again: there may be room now.
        if (provider.pOwnerBundle == this && (provider.GetFlags() & TextMeshProvider::Flag_CacheFull))
            node->DropMeshes();
        if (provider.pOwnerBundle == this && node->GetBuiltProvider()) {
            provider.JoinNotifyList();
            continue;
        }
        node->pNextPending = nullptr;
        *tail = node;
        tail = &node->pNextPending;
    }
}

void TextPrimitiveBundle::Emit(HAL* hal)
{
    PassOpen = false;
    hal->AddQueueItem(RenderQueueItem{this, 0});
}

int TextPrimitiveBundle::Prepare(RenderQueueItem&, RenderQueueProcessor& processor, bool wait)
{
    if (processor.SkipPrepare) return 0;
    HAL* hal = processor.GetHAL();
    if (!PassOpen) {
        // Glyphs of fonts destroyed since the last draw leave the cache before anything is placed.
        if (GetEntryCount())
            if (TreeCacheText* node = NodeOf(GetEntry(0)); node && node->GetProvider().GetCache())
                node->GetProvider().GetCache()->PurgeFontHandles();
        StartPass();
        PlacePending(hal, false);
        // New primitives may sit where released ones were: no preparation state carries over.
        processor.State.Item = RenderQueueItem();
    } else if (PendingLeft) {
        // What was placed has been drawn: start afresh with the nodes still waiting.
        Clear();
        PendingLeft = false;
        PlacePending(hal, true);
        processor.State.Item = RenderQueueItem();
    }
    for (; PrepareIndex < Primitives.GetSize(); ++PrepareIndex) {
        TextLayerPrimitive* prim = Primitives[PrepareIndex];
        RenderQueueItem item{prim, 0};
        if (const int r = prim->Prepare(item, processor, wait)) return r;
    }
    if (Counted) {
        CountUse(-1);
        Counted = false;
    }
    if (!pPending) return 0;
    PendingLeft = true;
    return 1;
}

void TextPrimitiveBundle::EmitToHAL(RenderQueueItem&, RenderQueueProcessor& processor)
{
    if (processor.SkipEmit) return;
    HAL* hal = processor.GetHAL();
    while (EmitIndex < Primitives.GetSize() && EmitIndex <= PrepareIndex) {
        TextLayerPrimitive* prim = Primitives[EmitIndex];
        const bool maskLayer = prim->LayerKind == TextLayer_Mask;
        if (maskLayer && !MaskBegun && pMask) {
            hal->PushMask_BeginSubmit(pMask);
            MaskBegun = true;
        } else if (!maskLayer && MaskBegun && !MaskSubmitted) {
            hal->EndMaskSubmit();
            MaskSubmitted = true;
        }
        RenderQueueItem item{prim, 0};
        processor.Emit.Item = ResumeEmit ? item : RenderQueueItem();
        processor.Emit.pBatch = ResumeEmit ? pEmitBatch : nullptr;
        prim->EmitToHAL(item, processor);
        if (EmitIndex == PrepareIndex) {
            // Still being prepared: the rest of it is drawn by a later call.
            pEmitBatch = processor.Emit.pBatch;
            ResumeEmit = true;
            return;
        }
        ResumeEmit = false;
        ++EmitIndex;
    }
    if (EmitIndex == Primitives.GetSize() && MaskBegun) {
        if (!MaskSubmitted) hal->EndMaskSubmit();
        hal->PopMask();
        MaskBegun = MaskSubmitted = false;
    }
}

} // namespace Vantorium::Render
