// GlyphCache: keeps raster glyphs in a few 8-bit alpha textures so text draws as textured quads.
// A glyph is looked up by its GlyphKey; a miss renders it (outline through the fitter and the
// rasteriser, or a font bitmap, optionally blurred, strengthened or knocked out), packs it into a
// slot of the slot queue and copies its coverage into the texture: straight into a mapped texture,
// through a staging image flushed as region updates, or into a CPU image the texture is refreshed
// from. Failures leave LastError (2 no outline, 3 too large, 4 no textures, 5 no room). One cache
// per 2D renderer; everything but the font handles' release runs on the render thread.
#pragma once

#include "ui/kernel/ArrayData.h"
#include "ui/kernel/HashSet.h"
#include "ui/kernel/LinearHeap.h"
#include "ui/kernel/MemoryHeap.h"
#include "ui/kernel/RefCount.h"
#include "ui/render/core/GlyphCacheBase.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/image/ImageData.h"
#include "ui/render/image/ImagePlane.h"
#include "ui/render/text/GlyphCacheParams.h"
#include "ui/render/text/GlyphCoverageFilters.h"
#include "ui/render/text/GlyphFitter.h"
#include "ui/render/text/GlyphSlotQueue.h"
#include "ui/render/shapes/Stroker.h"
#include "ui/render/shapes/VertexPath.h"
#include "ui/render/text/Rasterizer.h"
#include "ui/render/text/VectorGlyphShape.h"

#include <cstdint>

namespace Vantorium {
class Log;
}

namespace Vantorium::Render {

class Font;
class FontCacheHandleManager;
class GlyphRaster;
class GlyphTextureImage;
class HAL;
class Image;
class PrimitiveFill;
class PrimitiveFillManager;
class RawImage;
class ShapeDataInterface;
class TextMeshProvider;
class TextureManager;
struct GlyphRenderRequest;
struct PrepareBuffers;
struct TextureUpdateRegion;

class GlyphCacheConfig {
public:
    virtual ~GlyphCacheConfig() = default;
    virtual bool SetParams(const GlyphCacheParams& params) = 0;
    virtual const GlyphCacheParams& GetParams() const = 0;
    virtual void ClearCache() = 0;
};

class GlyphCache : public RefCountBase<GlyphCache, 74>, public CacheBase, public GlyphCacheConfig, public GlyphCacheBase {
public:
    enum Error : uint32_t { Error_None = 0, Error_NoOutline = 2, Error_TooLarge = 3, Error_NoTextures = 4, Error_NoRoom = 5 };
    enum UploadMode : uint32_t { Upload_Mapped = 0, Upload_Staged = 1, Upload_CpuImage = 2 };
    // The pending-upload bit in the HAL's mapped-caches record: the cache sits in its second slot.
    static constexpr uint32_t PendingMark = 2;
    static constexpr uint32_t MaxTextures = 32;
    static constexpr uint32_t LogCategory = 0x23000;

    explicit GlyphCache(MemoryHeap* heap = nullptr);
    ~GlyphCache() override;
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // Binds the HAL (counted) and listens to it: its shutdown resets the cache, its next
    // initialisation rebuilds it.
    void Initialize(HAL* hal, PrimitiveFillManager* fills) override;
    void OnHALEvent(int code);
    void OnBeginFrame() override;
    void AddCacheRef() override { AddRef(); }
    void ReleaseCache() override { Release(); }
    // The 2D renderer's factory (GlyphCacheFactory): a cache over the heap, one reference.
    static GlyphCacheBase* Create(MemoryHeap* heap);
    // The cache a renderer holds, or null.
    static GlyphCache* From(GlyphCacheBase* base) { return static_cast<GlyphCache*>(base); }
    bool SetParams(const GlyphCacheParams& params) override;
    const GlyphCacheParams& GetParams() const override { return Params; }
    void ClearCache() override;
    void Reset() override;
    void Rebuild();
    // The queue processor unmaps the caches of its record: this flushes the glyph uploads.
    void UnmapBuffers() override { CommitUploads(); }
    void CommitUploads();

    GlyphNode* FindRasterGlyph(TextMeshProvider* provider, const GlyphKey& key);
    float SnapRasterHeight(const GlyphKey& key, float size, bool fromBitmap) const;
    float SnapEffectHeight(float size, const GlyphRaster* bitmap) const;
    GlyphNode* RasterizeGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider, const GlyphKey& key);
    GlyphNode* RasterizeEffectGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider,
                                    const GlyphKey& key, float size, const GlyphRaster* bitmap);
    PrimitiveFill* GetFill(uint32_t layerKind, uint32_t textureIndex) const;
    Image* GetTextureImage(uint32_t textureIndex) const;
    // The glyph's changed outline with a reference for the caller, or null when the font's own
    // outline serves as it is (the request then points at it). Fills the request's glyph fields.
    VectorGlyphShape* GetVectorGlyphShape(GlyphRenderRequest* request, uint16_t glyphIndex, float size, bool bold,
                                          bool italic, uint32_t outlineSteps, bool force);
    // Writes the source outline, made bold, leaning or outlined, into the record's shape.
    void BuildGlyphShape(VectorGlyphShape* record, const ShapeDataInterface* source, bool bold, bool italic,
                         uint32_t outlineSteps, float pivot, float unitsPerEm);
    // Whether the contour that last widened the outline's box winds positively; true for none.
    static bool GetShapeOrientation(const ShapeDataInterface* source);
    void ComputeShapeBounds(VectorGlyphShape* record, const ShapeDataInterface* outline, Font* font);
    size_t GetVectorShapeCount() const { return VectorTable.GetSize(); }
    FontCacheHandle* GetFontCacheHandle(Font* font);
    void PurgeFontHandles();
    void EvictTexture(uint32_t textureIndex);
    // Drops every glyph of the font (the slots holding them go whole).
    void RemoveFont(FontCacheHandle* handle);
    void MergeFreeSlots() { Queue.MergeFreeSlots(); }

    // The providers drawn since the last eviction; the text mesh provider joins it.
    void AppendToNotifyList(TextMeshProvider* provider);
    bool IsInNotifyList(const TextMeshProvider* provider) const;
    bool IsInFlight(const TextMeshProvider* provider) const;
    GlyphSlotQueue& GetQueue() { return Queue; }
    MemoryHeap* GetHeap() const { return pHeap; }
    HAL* GetHAL() const { return pHAL; }
    TextureManager* GetTextureManager() const { return pTextureManager; }
    PrimitiveFillManager* GetFillManager() const { return pFillManager; }
    uint32_t GetUploadMode() const { return Mode; }
    uint32_t GetTextureCount() const { return TextureCount; }
    uint32_t GetTextureWidth() const { return TextureWidth; }
    uint32_t GetTextureHeight() const { return TextureHeight; }
    float GetInvTextureWidth() const { return InvTextureWidth; }
    float GetInvTextureHeight() const { return InvTextureHeight; }
    bool IsTextureValid(uint32_t i) const { return i < MaxTextures && Slots[i].Valid; }
    uint32_t GetStagedCount(uint32_t i) const { return i < MaxTextures ? Slots[i].StagedCount : 0; }
    size_t GetStagedRecordCount() const { return Staged.GetSize(); }
    FontCacheHandleManager* GetHandleManager() const { return pHandles; }
    void SetLog(Log* log) { pLog = log; }

    uint32_t LastError = Error_None;

private:
    struct TextureSlot {
        bool Valid = false;
        uint32_t Kind = 0;
        TextureManager* pManager = nullptr;
        ImageData Mapping;
        RawImage* pRaw = nullptr;
        GlyphTextureImage* pImage = nullptr;
        PrimitiveFill* pFill = nullptr;
        bool Mapped = false;
        uint32_t StagedCount = 0;
    };
    struct StagedRecord {
        uint32_t SourceX, SourceY, DestX, DestY, Width, Height, Texture;
    };
    class HalListener : public HALNotify {
    public:
        explicit HalListener(GlyphCache* cache) : pCache(cache) {}
        void OnHALEvent(int code) override { pCache->OnHALEvent(code); }

    private:
        GlyphCache* pCache;
    };
    class EvictNotifier : public GlyphEvictNotifier {
    public:
        explicit EvictNotifier(GlyphCache* cache) : pCache(cache) {}
        void NotifyEvict(TextMeshProvider* provider) override;
        void BeforeEvict(uint32_t width, uint32_t height) override;
        bool FreeIdle() override;

    private:
        GlyphCache* pCache;
    };

    void CreateTexture(uint32_t index);
    void ReleaseTextureSlot(TextureSlot& slot);
    const ImagePlane* MapTexture(TextureSlot& slot);
    bool UploadGlyph(const GlyphNode* node);
    bool StageGlyph(const GlyphNode* node);
    void FlushStagedUpdates();
    GlyphNode* AllocateNode(TextMeshProvider* provider, const GlyphKey& key, uint32_t w, uint32_t h); // warns when full
    GlyphNode* AllocateRasterNode(TextMeshProvider* provider, const GlyphKey& key, int64_t width, int64_t height);
    void Pin(GlyphNode* node, TextMeshProvider* provider);
    GlyphNode* CopyBitmapGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider, const GlyphKey& key);
    GlyphNode* BlurBitmapGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider, const GlyphKey& key,
                               float size, const GlyphRaster* bitmap);
    // Feeds the outline's filled paths to the rasteriser; sx, sy scale font units to pixels.
    void FeedOutline(const ShapeDataInterface* outline, float sx, float sy);
    bool FeedFittedOutline(const ShapeDataInterface* outline, float unitsPerEm, float pixelHeight, float factor,
                           int32_t xHeight, int32_t capHeight);
    bool ResizeCoverage(uint32_t w, uint32_t h);
    void TrimVectorShapes();
    void RemoveVectorShape(VectorGlyphShape* shape);
    void ClearVectorShapes();
    void EmptyProviderLists();
    void CapacityWarning();
    uint32_t SizeClass(uint32_t size) const;

    GlyphCacheParams Params;
    MemoryHeap* pHeap;
    HAL* pHAL = nullptr;
    PrimitiveFillManager* pFillManager = nullptr;
    TextureManager* pTextureManager = nullptr;
    uint32_t TextureWidth = 0, TextureHeight = 0, TextureCount = 0;
    uint32_t SlotHeightLimit = 0, Margin = 0;
    float InvTextureWidth = 0, InvTextureHeight = 0, EffectSizeFactor = 1.0f;
    TextureSlot Slots[MaxTextures];
    GlyphSlotQueue Queue;
    uint32_t Mode = Upload_Mapped;
    uint32_t StagingWidth = 0, StagingHeight = 0;
    uint32_t CursorX = 0, CursorY = 0, RowHeight = 0;
    RawImage* pStaging = nullptr;
    ArrayData<StagedRecord> Staged;
    ArrayData<ImagePlane> UpdatePlanes;
    ArrayData<TextureUpdateRegion> UpdateRegions;
    ListNode<TextMeshProvider> NotifyList;
    ListNode<TextMeshProvider> InFlightList;
    EvictNotifier Notifier{this};
    HalListener Listener{this};
    FontCacheHandleManager* pHandles = nullptr;
    PrepareBuffers* pRegistration = nullptr;
    Log* pLog;
    PrimitiveFill* pSolidFill = nullptr;
    PrimitiveFill* pMaskFill = nullptr;
    uint8_t SizeClassIndex[256];
    GlyphFitter Fitter;
    Rasterizer Raster;
    GlyphCoverageFilters Filters;
    ArrayData<uint8_t> Coverage;
    ArrayData<uint8_t> Work;
    uint32_t CoveragePitch = 0;
    struct VectorHash {
        uint64_t operator()(const VectorGlyphShape* s) const { return s->Id.Hash(); }
        uint64_t operator()(const VectorGlyphShape::Key& k) const { return k.Hash(); }
    };
    ListNode<VectorGlyphShape> VectorList; // least recently used first
    HashSet<VectorGlyphShape*, VectorHash> VectorTable;
    LinearHeap StrokeHeap;
    LinearHeap PathHeap;
    Stroker ShapeStroker;
    VertexPath StrokedPath;
    VertexPath OutlinedPath;
    bool WarnCapacity = true;
    bool WarnTooBig = true;
};

} // namespace Vantorium::Render
