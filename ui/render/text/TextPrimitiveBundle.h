// TextPrimitiveBundle: draws a run of text nodes of the render queue that share the text sort key.
// The layers of all their mesh providers are batched into one TextLayerPrimitive per layer kind
// and fill (drawn in kind order), plus one mask primitive for the providers with mask layers.
// A provider is built when its node is first placed, and placed again after it dropped its
// meshes. Render thread only.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/core/Bundle.h"
#include "ui/render/core/Primitive.h"

#include <cstdint>

namespace Vantorium::Render {

class TextMeshProvider;
class TreeCacheText;

// The meshes of one layer kind and fill from several text nodes; Owners names the bundle entry
// that added each mesh.
class TextLayerPrimitive : public Primitive {
public:
    TextLayerPrimitive(HAL* hal, PrimitiveFill* fill, uint32_t kind) : Primitive(hal, fill), LayerKind(kind) {}

    uint32_t LayerKind;
    ArrayData<BundleEntry*> Owners{nullptr, 67};
};

class TextPrimitiveBundle : public Bundle {
public:
    TextPrimitiveBundle() = default;
    ~TextPrimitiveBundle() override;

    void InsertEntry(uint32_t index, BundleEntry* entry) override;
    void RemoveEntries(uint32_t index, uint32_t count) override;
    // The entry's layout or meshes changed: it is placed again at the next draw.
    void UpdateMesh(BundleEntry* entry) override;
    // Places what is pending and queues the primitives (with the mask around the masked layers).
    void Emit(HAL* hal);
    // A provider of this bundle dropped its meshes.
    void ForgetProvider(TextMeshProvider* provider, BundleEntry* entry);

    uint32_t GetPrimitiveCount() const { return uint32_t(Primitives.GetSize()); }
    TextLayerPrimitive* GetPrimitive(uint32_t i) const { return Primitives[i]; }
    MaskPrimitive* GetMaskPrimitive() const { return pMask; }

    // The text sort keys: one for nodes under a 3D matrix, one for the rest.
    static SortKey MakeSortKey(bool in3D);

private:
    void Place(HAL* hal);
    bool PlaceEntry(BundleEntry* entry, HAL* hal);
    void RemoveOwner(BundleEntry* entry);
    void Clear();

    ArrayData<TextLayerPrimitive*> Primitives{nullptr, 67};
    MaskPrimitive* pMask = nullptr;
    bool Dirty = true;
};

} // namespace Vantorium::Render
