#include "ui/render/text/TextMeshProvider.h"

#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/RenderSync.h"
#include "ui/render/text/GlyphCache.h"

namespace Vantorium::Render {

namespace {
constexpr uint32_t FenceType = 0;
}

TextMeshProvider::TextMeshProvider(GlyphCache* cache)
    : pCache(cache), Pins(cache ? cache->GetHeap() : nullptr, 68), Layers(cache ? cache->GetHeap() : nullptr, 68)
{
    MarkUnlisted();
}

TextMeshProvider::~TextMeshProvider() { DropMeshes(); }

void TextMeshProvider::JoinNotifyList()
{
    if (Flags & (Flag_Notify | Flag_InFlight)) return;
    Flags |= Flag_Notify;
    pCache->AppendToNotifyList(this);
}

void TextMeshProvider::TakePin(GlyphSlotPin* pin)
{
    if (!pin) return;
    if (!Pins.PushBack(pin)) {
        // Without a record of the pin the provider could never unpin: give it back at once.
        pCache->GetQueue().RemovePin(pin);
        return;
    }
    ++pin->pSlot->PinCount;
}

void TextMeshProvider::LockSlots()
{
    for (size_t i = 0; i < Pins.GetSize(); ++i) ++Pins[i]->pSlot->PinCount;
}

FenceHandle* TextMeshProvider::NewestFence() const
{
    FenceHandle* newest = nullptr;
    for (size_t i = 0; i < Layers.GetSize(); ++i) {
        const Mesh* mesh = Layers[i].pMesh;
        if (!mesh) continue;
        for (uint64_t j = 0; j < mesh->CacheItems.GetSize(); ++j) {
            FenceHandle* h = mesh->CacheItems[j]->pFence;
            if (!h || !h->GetFence()) continue;
            if (!newest || h->GetFence()->IsNewerThan(*newest->GetFence())) newest = h;
        }
    }
    if (newest) newest->AddRef();
    return newest;
}

void TextMeshProvider::ReleaseSlots()
{
    FenceHandle* fence = NewestFence();
    const bool pending = fence && fence->IsPending(FenceType);
    for (size_t i = 0; i < Pins.GetSize(); ++i) {
        GlyphSlot* slot = Pins[i]->pSlot;
        if (pending) {
            const Fence* held = slot->pFence ? slot->pFence->GetFence() : nullptr;
            if (!held || fence->GetFence()->IsNewerThan(*held)) pCache->GetQueue().SetFence(slot, fence);
        }
        if (slot->PinCount) --slot->PinCount;
    }
    if (fence) fence->Release();
}

int TextMeshProvider::UseState() const
{
    if (BundleUseCount) return 5;
    int best = 0;
    for (size_t i = 0; i < Layers.GetSize(); ++i) {
        const uint32_t kind = Layers[i].Kind;
        if (kind > TextLayer_RasterGlyph) break;
        if (kind < TextLayer_Shadow || !Layers[i].pMesh) continue;
        const int s = int(Layers[i].pMesh->GetUseStatus());
        if (s > best) best = s;
    }
    return best;
}

void TextMeshProvider::DropMeshes()
{
    if (Flags & (Flag_Notify | Flag_InFlight)) {
        Flags &= ~Flag_Notify;
        if (Flags & Flag_InFlight) {
            Flags &= ~Flag_InFlight;
            ReleaseSlots();
        }
        UnlinkFromList();
    }
    ReleaseContent();
}

void TextMeshProvider::ReleaseContent()
{
    // Dropped while building: the counts the build raised would otherwise keep the slots forever.
    if (Flags & Flag_Building) {
        for (size_t i = 0; i < Pins.GetSize(); ++i)
            if (Pins[i]->pSlot->PinCount) --Pins[i]->pSlot->PinCount;
        Flags &= ~Flag_Building;
    }
    for (size_t i = 0; i < Pins.GetSize(); ++i) pCache->GetQueue().RemovePin(Pins[i]);
    Pins.Resize(0);
    Flags &= ~(Flag_Built | Flag_VectorLayers | Flag_Underlines | Flag_Mask);
    for (size_t i = Layers.GetSize(); i-- > 0;) {
        TextMeshLayer& layer = Layers[i];
        if (layer.pFill) layer.pFill->Release();
        if (layer.pMesh) layer.pMesh->Release();
        layer.pFill = nullptr;
        layer.pMesh = nullptr;
    }
    Layers.Resize(0);
}

} // namespace Vantorium::Render
