// TextMeshProvider: draws one text layout. A build walks the layout's records once, decides for
// each glyph how it is drawn (a font's texture glyph, a raster glyph of the glyph cache, a vector
// outline or a missing-glyph box), sorts the resulting entries into layers of one kind and one
// fill, and makes one renderer mesh per layer; the renderer later asks for each layer's vertices.
// It also keeps the glyph cache's books: the slots whose raster glyphs it draws are pinned while
// its meshes may be read, it hands them its newest GPU fence when it lets them go, and it drops
// its meshes when the cache evicts one of those slots. It lives in its tree-cache node, is not
// counted, and runs on the render thread.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/render/core/HMatrix.h"
#include "ui/render/core/MeshProvider.h"
#include "ui/render/core/RectF.h"

#include <cstdint>

namespace Vantorium::Render {

class FenceHandle;
struct Matrix4x4;
class Font;
class GlyphCache;
class Image;
class Mesh;
class PrimitiveFill;
class Renderer2DImpl;
class TessBase;
class TextLayout;
class TextureGlyph;
class VectorGlyphShape;
struct GlyphNode;
struct MeshKey;
struct GlyphRenderRequest;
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

// One drawable item. Box is the frame's bounds, a mark, caret or clip box, or a quad; underlines
// keep x, y and length in it. Item is the raster glyph's node, the texture glyph or the image.
struct TextMeshEntry {
    uint16_t Kind = 0;
    uint16_t Extra = 0; // texture index of a raster glyph's slot
    uint32_t Value = 0; // colour (a frame's background)
    PrimitiveFill* pFill = nullptr; // counted
    float Box[4] = {0, 0, 0, 0};
    void* pItem = nullptr;
    uint32_t Border = 0; // a frame's border colour, an underline's style
    Font* pFont = nullptr; // counted, vector glyphs only
    uint16_t GlyphIndex = 0;
    uint16_t KeyFlags = 0;
    float FontSize = 0;
    float PenX = 0, PenY = 0;
    int32_t Sequence = 0; // order of the layout within a fill
};

struct TextMeshLayer {
    uint32_t Kind = 0;
    uint32_t FirstEntry = 0;
    uint32_t EntryCount = 0;
    Mesh* pMesh = nullptr;           // counted
    HMatrix Matrix;                  // counted
    PrimitiveFill* pFill = nullptr;  // counted
    MeshKey* pKey = nullptr;         // vector layers: the shared mesh's key (one use)
    VectorGlyphShape* pShape = nullptr; // vector layers, counted
    float GlyphScale = 1.0f;
};

// How a 3D text node reaches the screen: the view-projection of its nearest view and projection
// (null: none, the node's own 3D matrix then gives the scale) and the viewport's size in pixels.
struct TextView3D {
    const Matrix4x4* pViewProjection = nullptr;
    float Width = 0, Height = 0;
};

class TextMeshProvider : public MeshProvider, public ListNode<TextMeshProvider> {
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
        // The last build stopped early: the glyph cache had no room for a raster glyph.
        Flag_CacheFull = 0x400,
    };
    enum BuildFlags : uint32_t { Build_EdgeAA = 0x1, Build_MaskMode = 0x2 };
    // Glyphs per layer: four vertices each stay below 65,536.
    static constexpr uint32_t MaxLayerEntries = 16382;

    explicit TextMeshProvider(GlyphCache* cache);
    ~TextMeshProvider() override;
    TextMeshProvider(const TextMeshProvider&) = delete;
    TextMeshProvider& operator=(const TextMeshProvider&) = delete;

    using View3D = TextView3D;

    bool BuildFromLayout(const TextLayout* layout, Renderer2DImpl* renderer, const HMatrix& nodeMatrix,
                         uint32_t buildFlags, const View3D& view = View3D());
    void DropMeshes();
    void JoinNotifyList();
    void TakePin(GlyphSlotPin* pin);
    void LockSlots();
    void ReleaseSlots();
    // Counted, or null.
    FenceHandle* NewestFence() const;
    int UseState() const;
    bool NeedsRebuild(const HMatrix& nodeMatrix, uint16_t keyFlags, const View3D& view = View3D()) const;
    // The node matrix's scale, in the node's own units; a projected 3D node's is that of the
    // unit box as the projection lays it on the viewport.
    static float ComputeTextPixelScale(const HMatrix& nodeMatrix, const View3D& view = View3D());
    // Pixels per unit of the node matrix's output: 1 when it gives pixels, 0.05 under a render
    // tree, whose coordinates are twips. Pixel scale and snapping are measured in pixels.
    void SetTreeUnitPixels(float pixels) { TreeUnitPixels = pixels; }
    float GetTreeUnitPixels() const { return TreeUnitPixels; }
    HMatrix GetMaskMatrix() const { return MaskMatrix; }
    HMatrix UpdateMaskMatrix(HMatrix nodeMatrix);
    // The layer's matrix (node, glyph scale, pen) and colour; answers the mesh key flags and
    // fills the key values from the key scale matrix.
    uint32_t SetVectorLayerMatrix(TextMeshLayer& layer, const TextMeshEntry& entry, const Matrix2x4& keyScale,
                                  float glyphScale, const HMatrix& nodeMatrix, Renderer2DImpl* renderer,
                                  uint32_t buildFlags, float keyValues[4]);
    void BuildVectorLayer(uint32_t layerIndex, Renderer2DImpl* renderer, const HMatrix& nodeMatrix,
                          uint32_t buildFlags);

    // Mesh data shared with the vector glyph shapes: the tessellated output in 16-bit positions
    // (colours by style from the list, white without one), and the one-vertex empty mesh.
    static bool WriteTessellated(TessBase& generator, const Matrix2x4& inverse, const uint32_t* colors,
                                 uint32_t colorCount, VertexOutput* output);
    static bool WriteEmptyMesh(VertexOutput* output);

    // Mesh provider.
    bool BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags) override;
    uint32_t LayerCount() override { return uint32_t(Layers.GetSize()); }
    uint32_t LayerFillCount(uint32_t, uint32_t) override { return 1; }
    void LayerFillData(FillData* out, uint32_t layer, uint32_t fill, uint32_t meshGenFlags) override;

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
    const ArrayData<TextMeshLayer>& GetLayers() const { return Layers; }
    ArrayData<TextMeshLayer>& GetLayers() { return Layers; }
    const ArrayData<TextMeshEntry>& GetEntries() const { return Entries; }
    GlyphCache* GetCache() const { return pCache; }
    float GetPixelScale() const { return PixelScale; }
    const RectF& GetMaskBounds() const { return MaskBounds; }

    uint64_t BundleUseCount = 0;
    // The text bundle that draws the meshes and the entry they were placed for; null when none.
    class TextPrimitiveBundle* pOwnerBundle = nullptr;
    class BundleEntry* pOwnerEntry = nullptr;

private:
    struct Build;
    static ListNode<TextMeshProvider>* Unlisted()
    {
        return reinterpret_cast<ListNode<TextMeshProvider>*>(~uintptr_t(0));
    }
    void ReleaseContent();
    void LowerBuildPins();

    // Glyph placement.
    bool AddGlyph(Build& b, uint16_t glyph, bool bold, bool italic, bool snap, uint32_t buildFlags);
    void AddRasterGlyphEntry(Build& b, uint16_t kind, uint32_t color, GlyphNode* node, float pixels, bool snap,
                             float divisor);
    void AddTextureGlyphEntry(Build& b, TextureGlyph* glyph, uint32_t color);
    void AddVectorGlyphEntry(Build& b, uint32_t color, Font* font, uint16_t glyph, uint16_t keyFlags);
    void AddBoxEntry(Build& b, uint32_t color, const float box[4], uint16_t kind);
    void AddImageEntry(Build& b, Image* image, float scaleX, float scaleY, float baseLine, bool snap);
    bool AddEntry(Build& b, TextMeshEntry& e);
    float SnapX(const Build& b, float x, float y) const;
    float SnapY(const Build& b, float x, float y) const;
    void BuildLayers(Build& b);

    // Mesh data.
    bool EmitQuads(const TextMeshLayer& layer, VertexOutput* output, uint32_t meshGenFlags);
    bool EmitMaskQuad(const TextMeshLayer& layer, VertexOutput* output);
    bool EmitShapes(const TextMeshLayer& layer, MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags);
    // Clips a quad and its texture box to the clip box, when there is one.
    void ClipQuad(float q[4], float uv[4]) const;

    GlyphCache* pCache;
    uint32_t Flags = 0;
    ArrayData<GlyphSlotPin*> Pins;
    ArrayData<TextMeshEntry> Entries;
    ArrayData<TextMeshLayer> Layers;
    float PixelScale = 1.0f;
    float TreeUnitPixels = 1.0f;
    RectF ClipBox;
    RectF MaskBounds;
    RectF LayoutBounds;
    Renderer2DImpl* pRenderer = nullptr;
    HMatrix MaskMatrix;
};

} // namespace Vantorium::Render
