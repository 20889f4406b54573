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

TextPrimitiveBundle::~TextPrimitiveBundle() { Clear(); }

void TextPrimitiveBundle::Clear()
{
    for (uint32_t i = 0; i < GetEntryCount(); ++i) {
        TreeCacheText* node = NodeOf(GetEntry(i));
        if (node && node->GetProvider().pOwnerBundle == this) node->GetProvider().pOwnerBundle = nullptr;
    }
    for (size_t i = 0; i < Primitives.GetSize(); ++i) Primitives[i]->Release();
    Primitives.Resize(0);
    if (pMask) pMask->Release();
    pMask = nullptr;
    Dirty = true;
}

void TextPrimitiveBundle::InsertEntry(uint32_t index, BundleEntry* entry)
{
    Bundle::InsertEntry(index, entry);
    Dirty = true;
}

void TextPrimitiveBundle::RemoveEntries(uint32_t index, uint32_t count)
{
    for (uint32_t i = index; i < index + count && i < GetEntryCount(); ++i) {
        BundleEntry* e = GetEntry(i);
        RemoveOwner(e);
        if (TreeCacheText* node = NodeOf(e); node && node->GetProvider().pOwnerBundle == this)
            node->GetProvider().pOwnerBundle = nullptr;
    }
    Dirty = true;
    Bundle::RemoveEntries(index, count);
}

void TextPrimitiveBundle::UpdateMesh(BundleEntry* entry)
{
    RemoveOwner(entry);
    if (TreeCacheText* node = NodeOf(entry); node && node->GetProvider().pOwnerBundle == this)
        node->GetProvider().pOwnerBundle = nullptr;
    Dirty = true;
}

void TextPrimitiveBundle::ForgetProvider(TextMeshProvider*, BundleEntry* entry) { UpdateMesh(entry); }

void TextPrimitiveBundle::RemoveOwner(BundleEntry* entry)
{
    for (size_t p = Primitives.GetSize(); p-- > 0;) {
        TextLayerPrimitive* prim = Primitives[p];
        for (size_t k = prim->Owners.GetSize(); k-- > 0;) {
            if (prim->Owners[k] != entry) continue;
            prim->Remove(uint32_t(k), 1);
            prim->Owners.RemoveAt(k);
        }
        if (prim->GetMeshCount() == 0) {
            prim->Release();
            Primitives.RemoveAt(p);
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

bool TextPrimitiveBundle::PlaceEntry(BundleEntry* entry, HAL* hal)
{
    TreeCacheText* node = NodeOf(entry);
    if (!node) return true;
    TextMeshProvider& provider = node->GetProvider();
    if (provider.pOwnerBundle == this) return true; // placed already
    TextMeshProvider* built = node->GetBuiltProvider();
    if (!built) built = node->BuildProvider();
    if (!built) return false;
    built->JoinNotifyList();
    size_t at = 0;
    const auto& layers = built->GetLayers();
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
            if (!prim) return true;
            if (!Primitives.InsertAt(at, prim)) {
                prim->Release();
                return true;
            }
        }
        TextLayerPrimitive* prim = Primitives[at];
        if (prim->Insert(prim->GetMeshCount(), layer.pMesh, layer.Matrix)) prim->Owners.PushBack(entry);
    }
    if (built->GetFlags() & TextMeshProvider::Flag_Mask) {
        if (!pMask) pMask = new MaskPrimitive();
        if (pMask) pMask->InsertArea(pMask->GetAreaCount(), built->UpdateMaskMatrix(node->GetMatrix()));
    }
    built->pOwnerBundle = this;
    built->pOwnerEntry = entry;
    return true;
}

void TextPrimitiveBundle::Place(HAL* hal)
{
    bool complete = true;
    for (uint32_t i = 0; i < GetEntryCount(); ++i) complete = PlaceEntry(GetEntry(i), hal) && complete;
    // A node that could not be built is tried again at the next draw.
    Dirty = !complete;
}

void TextPrimitiveBundle::Emit(HAL* hal)
{
    // Glyphs of fonts destroyed since the last draw leave the cache before anything is placed.
    if (GetEntryCount())
        if (TreeCacheText* node = NodeOf(GetEntry(0)); node && node->GetProvider().GetCache())
            node->GetProvider().GetCache()->PurgeFontHandles();
    if (Dirty) Place(hal);
    bool masking = false, maskDone = false;
    for (size_t i = 0; i < Primitives.GetSize(); ++i) {
        TextLayerPrimitive* prim = Primitives[i];
        const bool maskLayer = prim->LayerKind == TextLayer_Mask;
        if (maskLayer && !masking && !maskDone && pMask) {
            hal->AddQueueItem(RenderQueueItem{pMask, 0});
            masking = true;
        } else if (!maskLayer && masking && !maskDone) {
            hal->AddQueueItem(RenderQueueItem{&RQII_EndMask::Instance, 1});
            maskDone = true;
        }
        hal->AddQueueItem(RenderQueueItem{prim, 0});
    }
    if (masking) {
        if (!maskDone) hal->AddQueueItem(RenderQueueItem{&RQII_EndMask::Instance, 1});
        hal->AddQueueItem(RenderQueueItem{&RQII_EndMask::Instance, 2});
    }
}

} // namespace Vantorium::Render
