// TextMeshProvider: draws one text layout through the renderer. This part is its bookkeeping with
// the glyph cache: the slots whose raster glyphs it draws are pinned while its meshes may be read,
// it hands them its newest GPU fence when it lets them go, and it drops its meshes when the cache
// evicts one of those slots. It lives in its tree-cache node and is not counted.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/MemoryHeap.h"

#include <cstdint>

namespace Vantorium::Render {

class FenceHandle;
class GlyphCache;
class Mesh;
class PrimitiveFill;
struct GlyphSlotPin;

enum TextLayerKind : uint32_t {
    TextLayer_Frame = 0,
    TextLayer_Mark = 1,
    TextLayer_Shadow = 2,
    TextLayer_ShadowAndGlyph = 3,
    TextLayer_RasterGlyph = 4,
    TextLayer_TextureGlyph = 5,
    TextLayer_TextureGlyphEx = 6,
    TextLayer_Image = 7,
    TextLayer_VectorGlyph = 8,
    TextLayer_Underline = 9,
    TextLayer_Caret = 10,
    TextLayer_Mask = 11,
    TextLayer_MaskedVectorGlyph = 12,
    TextLayer_MaskedUnderline = 13,
};

struct TextMeshLayer {
    uint32_t Kind = 0;
    uint32_t FirstEntry = 0;
    uint32_t EntryCount = 0;
    Mesh* pMesh = nullptr; // counted
    PrimitiveFill* pFill = nullptr; // counted
    float GlyphScale = 1.0f;
};

class TextMeshProvider : public ListNode<TextMeshProvider> {
public:
    enum FlagBits : uint32_t {
        Flag_Notify = 0x002,
        Flag_InFlight = 0x004,
        Flag_HasClip = 0x008,
        Flag_Building = 0x010,
        Flag_Built = 0x020,
        Flag_VectorLayers = 0x040,
        Flag_Underlines = 0x080,
        Flag_Mask = 0x100,
        Flag_TextureGlyphsEx = 0x200,
    };

    explicit TextMeshProvider(GlyphCache* cache);
    ~TextMeshProvider();
    TextMeshProvider(const TextMeshProvider&) = delete;
    TextMeshProvider& operator=(const TextMeshProvider&) = delete;

    void DropMeshes();
    void JoinNotifyList();
    void TakePin(GlyphSlotPin* pin);
    void LockSlots();
    void ReleaseSlots();
    // Counted, or null.
    FenceHandle* NewestFence() const;
    int UseState() const;

    // Out of every cache list: both links hold the all-ones value.
    bool IsUnlisted() const { return Prev == Unlisted() && Next == Unlisted(); }
    void MarkUnlisted() { Prev = Next = Unlisted(); }
    void UnlinkFromList()
    {
        if (!IsUnlisted()) Unlink();
        MarkUnlisted();
    }
    uint32_t GetFlags() const { return Flags; }
    void SetFlags(uint32_t set, uint32_t clear) { Flags = (Flags & ~clear) | set; }
    size_t GetPinCount() const { return Pins.GetSize(); }
    const GlyphSlotPin* GetPin(size_t i) const { return Pins[i]; }
    ArrayData<TextMeshLayer>& GetLayers() { return Layers; }
    GlyphCache* GetCache() const { return pCache; }

    uint64_t BundleUseCount = 0;

private:
    static ListNode<TextMeshProvider>* Unlisted()
    {
        return reinterpret_cast<ListNode<TextMeshProvider>*>(~uintptr_t(0));
    }
    void ReleaseContent();

    GlyphCache* pCache;
    uint32_t Flags = 0;
    ArrayData<GlyphSlotPin*> Pins;
    ArrayData<TextMeshLayer> Layers;
};

} // namespace Vantorium::Render
