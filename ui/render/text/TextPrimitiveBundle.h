// TextPrimitiveBundle: draws a run of text nodes of the render queue that share the text sort key.
// The layers of all their mesh providers are batched into one TextLayerPrimitive per layer kind
// and fill (drawn in kind order), plus one mask primitive for the providers with mask layers.
// The bundle is one queue item: preparing it places the nodes (building their providers) and
// prepares the primitives; emitting it draws them. A node the glyph cache had no room for waits
// on the pending list while what is placed is drawn, and is tried again once. Render thread only.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/render/core/Bundle.h"
#include "ui/render/core/Primitive.h"
#include "ui/render/core/RenderQueueItem.h"

#include <cstdint>

namespace Vantorium::Render {

class TextMeshProvider;
class TreeCacheText;
struct MeshBatch;

// The meshes of one layer kind and fill from several text nodes; Owners names the bundle entry
// that added each mesh.
class TextLayerPrimitive : public Primitive {
public:
    TextLayerPrimitive(HAL* hal, PrimitiveFill* fill, uint32_t kind) : Primitive(hal, fill), LayerKind(kind) {}

    uint32_t LayerKind;
    ArrayData<BundleEntry*> Owners{nullptr, 67};
};

class TextPrimitiveBundle : public Bundle, public RenderQueueItem::Interface {
public:
    TextPrimitiveBundle() = default;
    ~TextPrimitiveBundle() override;

    void InsertEntry(uint32_t index, BundleEntry* entry) override;
    void RemoveEntries(uint32_t index, uint32_t count) override;
    // The entry's layout or meshes changed: its meshes leave the primitives and the next prepare
    // pass places it again.
    void UpdateMesh(BundleEntry* entry) override;
    // The chain reaches the bundle: it joins the render queue as one item, a new pass.
    void Emit(HAL* hal);
    // A provider of this bundle dropped its meshes.
    void ForgetProvider(TextMeshProvider* provider, BundleEntry* entry);

    // Places the pending nodes and prepares the primitives; 1 while work remains (a primitive
    // waits for mesh space, or nodes wait for glyph cache room until what is placed is drawn).
    int Prepare(RenderQueueItem& item, RenderQueueProcessor& processor, bool wait) override;
    // Draws the prepared primitives in order, the mask around the mask layers; stops at a
    // primitive still being prepared and goes on from there at the next call.
    void EmitToHAL(RenderQueueItem& item, RenderQueueProcessor& processor) override;

    uint32_t GetPrimitiveCount() const { return uint32_t(Primitives.GetSize()); }
    TextLayerPrimitive* GetPrimitive(uint32_t i) const { return Primitives[i]; }
    MaskPrimitive* GetMaskPrimitive() const { return pMask; }
    TreeCacheText* GetFirstPending() const { return pPending; }

    // The text sort keys: one for nodes under a 3D matrix, one for the rest.
    static SortKey MakeSortKey(bool in3D);

private:
    void StartPass();
    // Places pending nodes in order; stops at the first that cannot be built. On a retry the
    // list is given up when even its first node cannot be built.
    void PlacePending(HAL* hal, bool retry);
    // Adds the provider's layers to the primitives; false when a primitive could not be made.
    bool AddLayers(TreeCacheText* node, TextMeshProvider* provider, HAL* hal);
    // Every provider listed by the primitives' owners, once per listing.
    void CountUse(int64_t delta);
    void Unpend(TreeCacheText* node);
    void RemoveOwner(BundleEntry* entry);
    void Clear();

    ArrayData<TextLayerPrimitive*> Primitives{nullptr, 67};
    MaskPrimitive* pMask = nullptr;
    TreeCacheText* pPending = nullptr;
    uint32_t PrepareIndex = 0, EmitIndex = 0;
    MeshBatch* pEmitBatch = nullptr; // where the primitive at EmitIndex goes on drawing
    bool ResumeEmit = false;
    bool PassOpen = false, PendingLeft = false, Counted = false;
    bool MaskBegun = false, MaskSubmitted = false;
};

} // namespace Vantorium::Render
