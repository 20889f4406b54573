#include "ui/render/text/GlyphCache.h"

#include "ui/render/text/TextVertexFormats.h"

#include "ui/kernel/Log.h"
#include "ui/render/core/HAL.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/RenderQueue.h"
#include "ui/render/core/ResizeImageBilinear.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/image/Texture.h"
#include "ui/render/image/TextureManager.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/ShapeData.h"
#include "ui/render/shapes/ToleranceParams.h"
#include "ui/render/text/Font.h"
#include "ui/render/text/FontCacheHandleManager.h"
#include "ui/render/text/GlyphRaster.h"
#include "ui/render/text/GlyphRenderRequest.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/GlyphTextureImage.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/StrokeScaler.h"
#include "ui/render/text/TextMeshProvider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantorium::Render {

namespace {

constexpr uint8_t SizeClasses[27] = {0,  2,  4,  6,  8,  12, 16,  18,  22,  26,  32,  36,  40, 45,
                                     50, 56, 64, 72, 80, 90, 108, 128, 147, 168, 194, 222, 255};
// The last class is 256, which does not fit a byte: its place in the table holds 255.
constexpr uint32_t LastSizeClass = 256;

constexpr uint32_t UseMapped = 0xC0;
constexpr uint32_t UseStaged = 0x20;
constexpr uint32_t UseCpuImage = 0x10;
constexpr uint32_t CapsMappable = 0x80;
constexpr uint32_t CapsRegionUpdates = 0x20;

uint32_t PowerOfTwoAtLeast(uint32_t v)
{
    uint32_t p = 64;
    while (p < v && p < (1u << 16)) p <<= 1;
    return p;
}

// Walks the filled paths of an outline (paths whose two fill styles differ). visit(kind, points):
// kind 0 moves to points[0..1], 1 lines to them, 2 is a quadratic curve (control, end), -1 closes.
template <typename Visit> void WalkOutline(const ShapeDataInterface* outline, Visit&& visit)
{
    ShapeReadState st(outline->FirstPathPosition());
    float start[2], pts[6];
    uint32_t styles[3];
    while (outline->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End) {
        if (styles[0] == styles[1]) {
            outline->SkipPathEdges(&st);
            continue;
        }
        visit(0, start);
        int kind;
        while ((kind = outline->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End) {
            if (kind == ShapeDataInterface::Edge_Line) visit(1, pts);
            else if (kind == ShapeDataInterface::Edge_Quad) visit(2, pts);
            else if (kind == ShapeDataInterface::Edge_Cubic) visit(1, pts + 4);
        }
        visit(-1, pts);
    }
}

// The box of every point of the filled paths (curve control points included); false when a point
// is not finite.
bool OutlineBox(const ShapeDataInterface* outline, float box[4])
{
    box[0] = box[1] = 1e30f;
    box[2] = box[3] = -1e30f;
    bool finite = true;
    WalkOutline(outline, [&](int kind, const float* p) {
        const int n = kind == 2 ? 2 : kind >= 0 ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            const float x = p[2 * i], y = p[2 * i + 1];
            if (!std::isfinite(x) || !std::isfinite(y)) {
                finite = false;
                continue;
            }
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    });
    return finite;
}

int16_t ToOrigin(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }

} // namespace

GlyphCache::GlyphCache(MemoryHeap* heap)
    : pHeap(heap), Staged(heap, 74), UpdatePlanes(heap, 74), UpdateRegions(heap, 74), Fitter(1024, heap),
      Raster(heap), Filters(heap), Coverage(heap, 74), Work(heap, 74), VectorTable(heap, 74),
      StrokeHeap(heap), PathHeap(heap), ShapeStroker(&StrokeHeap),
      StrokedPath(&PathHeap), OutlinedPath(&PathHeap)
{
    VectorList.InitHead();
    NotifyList.InitHead();
    InFlightList.InitHead();
    Filters.BuildWideFilterTables(0.8888889f, 0.22222222f, 0.022222223f);
    for (uint32_t i = 0; i < 256; ++i) {
        uint8_t below = 0;
        for (uint32_t k = 0; k < 27; ++k) {
            const uint32_t entry = k == 26 ? LastSizeClass : SizeClasses[k];
            if (entry < i) ++below;
        }
        SizeClassIndex[i] = below;
    }
    pLog = Log::GetGlobalLog();
    if (!pLog) pLog = Log::GetDefaultLog();
}

GlyphCache::~GlyphCache()
{
    Reset();
    ClearVectorShapes();
    if (pSolidFill) pSolidFill->Release();
    if (pMaskFill) pMaskFill->Release();
    if (pStaging) pStaging->Release();
    for (TextureSlot& slot : Slots) ReleaseTextureSlot(slot);
    if (pHAL) {
        pHAL->RemoveListener(&Listener);
        pHAL->Release();
    }
}

uint32_t GlyphCache::SizeClass(uint32_t size) const
{
    const uint8_t i = SizeClassIndex[std::min<uint32_t>(size, 255)];
    return i >= 26 ? LastSizeClass : SizeClasses[i];
}

void GlyphCache::ReleaseTextureSlot(TextureSlot& slot)
{
    if (slot.Mapped) {
        if (slot.Kind == Upload_CpuImage && slot.pRaw) slot.pRaw->UnmapPixels();
        else if (slot.pImage) slot.pImage->UnmapPixels();
        slot.Mapped = false;
    }
    slot.Mapping.Clear();
    if (slot.pImage) {
        slot.pImage->ForgetCache();
        slot.pImage->Release();
        slot.pImage = nullptr;
    }
    if (slot.pRaw) slot.pRaw->Release();
    slot.pRaw = nullptr;
    if (slot.pFill) slot.pFill->Release();
    slot.pFill = nullptr;
    slot.Valid = false;
    slot.StagedCount = 0;
}

void GlyphCache::Initialize(HAL* hal, PrimitiveFillManager* fills)
{
    if (hal != pHAL) {
        if (hal) {
            hal->AddRef();
            hal->AddListener(&Listener);
        }
        if (pHAL) {
            pHAL->RemoveListener(&Listener);
            pHAL->Release();
        }
        pHAL = hal;
    }
    pFillManager = fills;
    if (pHAL && pHAL->IsInitialized()) Rebuild();
}

GlyphCacheBase* GlyphCache::Create(MemoryHeap* heap)
{
    GlyphCache* cache = heap ? new (heap) GlyphCache(heap) : new GlyphCache(heap);
    return cache;
}

void GlyphCache::OnBeginFrame()
{
    if (!pHandles && pHAL && pHAL->IsInitialized()) Rebuild();
}

void GlyphCache::OnHALEvent(int code)
{
    if (code == 1) Reset();
    // Made again only when nothing is there: a HAL initialised anew after a shutdown.
    else if (code == 0 && pHAL && pHAL->IsInitialized() && !pHandles) Rebuild();
}

bool GlyphCache::SetParams(const GlyphCacheParams& params)
{
    Params = params;
    if (pHAL && pHAL->IsInitialized()) Rebuild();
    return true;
}

void GlyphCache::EmptyProviderLists()
{
    while (!NotifyList.IsEmptyHead()) {
        TextMeshProvider* p = NotifyList.Next->Self();
        p->SetFlags(0, TextMeshProvider::Flag_Notify | TextMeshProvider::Flag_InFlight);
        p->UnlinkFromList();
    }
    while (!InFlightList.IsEmptyHead()) {
        TextMeshProvider* p = InFlightList.Next->Self();
        p->SetFlags(0, TextMeshProvider::Flag_Notify | TextMeshProvider::Flag_InFlight);
        p->UnlinkFromList();
    }
}

void GlyphCache::ClearCache()
{
    EmptyProviderLists();
    Queue.ResetPins();
    Queue.Clear();
    CursorX = CursorY = RowHeight = 0;
    Staged.Resize(0);
    for (TextureSlot& slot : Slots) slot.StagedCount = 0;
    ClearVectorShapes();
}

void GlyphCache::Reset()
{
    ClearCache();
    for (TextureSlot& slot : Slots) {
        if (slot.Mapped) {
            if (slot.Kind == Upload_CpuImage && slot.pRaw) slot.pRaw->UnmapPixels();
            else if (slot.pImage) slot.pImage->UnmapPixels();
            slot.Mapped = false;
        }
        slot.Mapping.Clear();
        slot.Valid = false;
        slot.StagedCount = 0;
    }
    UpdatePlanes.Resize(0);
    UpdateRegions.Resize(0);
    if (pHandles) {
        pHandles->DetachAll();
        pHandles->ForgetCache();
        pHandles->Release();
        pHandles = nullptr;
    }
    if (pRegistration) {
        if (pRegistration->pCaches[1] == this) pRegistration->pCaches[1] = nullptr;
        pRegistration->Mask &= ~PendingMark;
        pRegistration = nullptr;
    }
}

void GlyphCache::Rebuild()
{
    Reset();
    if (!pHAL) return;
    pTextureManager = pHAL->GetTextureManager();
    TextureWidth = PowerOfTwoAtLeast(Params.TexturePixelWidth);
    TextureHeight = PowerOfTwoAtLeast(Params.TexturePixelHeight);
    TextureCount = std::min(Params.TextureCount, MaxTextures);
    SlotHeightLimit = Params.MaxSlotHeight;
    Margin = Params.SlotMargin;
    EffectSizeFactor = Params.EffectSizeFactor;
    InvTextureWidth = 1.0f / float(TextureWidth);
    InvTextureHeight = 1.0f / float(TextureHeight);
    if (TextureCount) {
        Queue.Reset(&Notifier, 0, TextureCount, Params.TexturePixelWidth, Params.TexturePixelHeight,
                    Params.MaxSlotHeight, Params.WaitForFences);
        const uint32_t caps = pTextureManager ? pTextureManager->GetFormatCaps(Image_A8) : 0;
        if (caps & CapsMappable) {
            Mode = Upload_Mapped;
        } else if (caps & CapsRegionUpdates) {
            Mode = Upload_Staged;
            StagingWidth = Params.StagingWidth;
            StagingHeight = Params.StagingHeight;
            CursorX = CursorY = RowHeight = 0;
            if (pStaging) pStaging->Release();
            pStaging = RawImage::Create(Image_A8, 1, {StagingWidth, StagingHeight}, 0, pHeap);
        } else {
            Mode = Upload_CpuImage;
        }
        for (uint32_t i = 0; i < TextureCount; ++i) CreateTexture(i);
    }
    if (!pHandles) pHandles = new (pHeap) FontCacheHandleManager(pHeap, this);
    if (pFillManager) {
        // Frames, marks, underlines and vector glyphs: vertex colours with their edge coverage.
        PrimitiveFillData solid;
        solid.Type = 4;
        solid.pFormat = &VertexXY16ColorFactors;
        PrimitiveFill* s = pFillManager->CreateFill(solid);
        if (pSolidFill) pSolidFill->Release();
        pSolidFill = s;
        PrimitiveFillData mask;
        mask.Type = 1;
        mask.pFormat = &VertexXY16;
        PrimitiveFill* m = pFillManager->CreateFill(mask);
        if (pMaskFill) pMaskFill->Release();
        pMaskFill = m;
    }
    pRegistration = pHAL->GetPrepareBuffers();
    if (pRegistration) pRegistration->pCaches[1] = this;
}

void GlyphCache::CreateTexture(uint32_t index)
{
    TextureSlot& slot = Slots[index];
    slot.Kind = Mode;
    slot.pManager = pTextureManager;
    slot.Valid = false;
    const ImageSize size{TextureWidth, TextureHeight};
    Texture* texture = nullptr;
    if (Mode == Upload_CpuImage) {
        if (slot.pImage) {
            slot.pImage->ForgetCache();
            slot.pImage->Release();
            slot.pImage = nullptr;
        }
        if (slot.pRaw) slot.pRaw->Release();
        slot.pRaw = RawImage::Create(Image_A8, 1, size, UseCpuImage, pHeap);
        if (slot.pRaw) {
            const ImagePlane& plane = slot.pRaw->GetData().Planes[0];
            std::memset(plane.Data, 0, plane.DataSize);
            texture = slot.pRaw->GetTexture(pTextureManager);
        }
    } else {
        if (slot.pRaw) slot.pRaw->Release();
        slot.pRaw = nullptr;
        if (slot.pImage) {
            slot.pImage->ForgetCache();
            slot.pImage->Release();
            slot.pImage = nullptr;
        }
        const uint32_t use = Mode == Upload_Mapped ? UseMapped : UseStaged;
        auto* image = new (pHeap) GlyphTextureImage(this, index, Image_A8, size, use);
        if (image) {
            texture = pTextureManager ? pTextureManager->CreateTexture(Image_A8, 1, size.Width, size.Height, use, image)
                                      : nullptr;
            if (texture) {
                image->SetTexture(texture);
                slot.pImage = image;
            } else {
                image->ForgetCache();
                image->Release();
            }
        }
    }
    if (!texture) return;
    if (pFillManager) {
        PrimitiveFillData data;
        data.Type = 12;
        data.FillMode0 = 3;
        data.pTexture0 = texture;
        data.pFormat = &VertexXYColorUV;
        PrimitiveFill* fill = pFillManager->CreateFill(data);
        if (slot.pFill) slot.pFill->Release();
        slot.pFill = fill;
    }
    slot.Valid = true;
}

float GlyphCache::SnapRasterHeight(const GlyphKey& key, float size, bool fromBitmap) const
{
    float s = size;
    if (!fromBitmap) {
        if (key.Flags & GlyphKey::QuarterPixelSizes) {
            s = std::floor(size * 4.0f + 0.5f) * 0.25f;
        } else {
            const float a = std::isfinite(size) && size > 0 ? std::floor(std::min(size, 1e6f)) : 0.0f;
            const uint32_t ai = uint32_t(a);
            const uint32_t p = ai + (ai + 3) / 4;
            s = p > 255 ? 255.0f : float(SizeClass(p));
        }
    }
    const float limit = float(int64_t(Params.MaxSlotHeight) - 2 * int64_t(Params.SlotMargin));
    if (limit < s && s <= limit * Params.RasterOversizeFactor) s = limit;
    return s;
}

float GlyphCache::SnapEffectHeight(float size, const GlyphRaster* bitmap) const
{
    if (bitmap) return float(bitmap->PixelSize);
    const float a = std::isfinite(size) && size > 0 ? std::floor(std::min(size, 1e6f)) : 0.0f;
    const uint32_t ai = uint32_t(a);
    float s = ai > 255 ? 255.0f : float(SizeClass(ai));
    const float limit = float(int64_t(Params.MaxSlotHeight) - 2 * int64_t(Params.SlotMargin));
    return std::min(s, limit);
}

void GlyphCache::Pin(GlyphNode* node, TextMeshProvider* provider)
{
    if (provider) provider->TakePin(Queue.AddPin(node, provider));
}

GlyphNode* GlyphCache::AllocateNode(TextMeshProvider* provider, const GlyphKey& key, uint32_t w, uint32_t h)
{
    GlyphNode* node = Queue.GetNode(key, w, h);
    if (node)
        Pin(node, provider);
    else
        CapacityWarning();
    return node;
}

// A slot for the rasteriser's current glyph; the raster is dropped when there is none.
GlyphNode* GlyphCache::AllocateRasterNode(TextMeshProvider* provider, const GlyphKey& key, int64_t width,
                                          int64_t height)
{
    GlyphNode* node = nullptr;
    if (width > 0xffff || height <= 0)
        LastError = Error_TooLarge;
    else
        node = AllocateNode(provider, key, uint32_t(width), uint32_t(height));
    if (!node) Raster.Clear();
    return node;
}

GlyphNode* GlyphCache::FindRasterGlyph(TextMeshProvider* provider, const GlyphKey& key)
{
    GlyphNode* node = Queue.Find(key);
    if (node) Pin(node, provider);
    return node;
}

void GlyphCache::CapacityWarning()
{
    LastError = Error_NoRoom;
    if (!WarnCapacity) return;
    WarnCapacity = false;
    if (pLog) pLog->LogMessageById(LogCategory, "Warning: Increase raster glyph cache capacity - see GlyphCacheParams");
}

bool GlyphCache::ResizeCoverage(uint32_t w, uint32_t h)
{
    if (!Coverage.Resize(size_t(w) * h)) return false;
    if (w && h) std::memset(Coverage.GetData(), 0, size_t(w) * h);
    CoveragePitch = w;
    return true;
}

void GlyphCache::FeedOutline(const ShapeDataInterface* outline, float sx, float sy)
{
    const ToleranceParams tol;
    WalkOutline(outline, [&](int kind, const float* p) {
        if (kind == 0) Raster.MoveTo(p[0] * sx, p[1] * sy);
        else if (kind == 1) Raster.LineTo(p[0] * sx, p[1] * sy);
        else if (kind == 2) TessellateQuadCurve(&Raster, tol, p[0] * sx, p[1] * sy, p[2] * sx, p[3] * sy);
        else Raster.ClosePath();
    });
}

bool GlyphCache::FeedFittedOutline(const ShapeDataInterface* outline, float unitsPerEm, float pixelHeight,
                                   float factor, int32_t xHeight, int32_t capHeight)
{
    Fitter.Clear();
    if (outline->IsEmpty()) return true;
    const int32_t resolution = int32_t(std::min(std::trunc(64.0f * pixelHeight), 2048.0f));
    if (resolution <= 0) return false;
    Fitter.Resolution = resolution;
    ToleranceParams tol;
    tol.CurveTolerance = tol.CollinearityTolerance = float(resolution) * 0.5f / pixelHeight;
    const float l = float(resolution) / unitsPerEm;
    WalkOutline(outline, [&](int kind, const float* p) {
        if (kind == 0) Fitter.MoveTo(p[0] * l, -p[1] * l);
        else if (kind == 1) Fitter.LineTo(p[0] * l, -p[1] * l);
        else if (kind == 2) TessellateQuadCurve(&Fitter, tol, p[0] * l, -p[1] * l, p[2] * l, -p[3] * l);
        else Fitter.ClosePath();
    });
    const bool fitted = Fitter.Fit(int32_t(pixelHeight), 0, int32_t(float(xHeight) * l), int32_t(float(capHeight) * l));
    if (fitted) Fitter.EmitFitted(&Raster, factor);
    Fitter.Clear();
    return fitted;
}

GlyphNode* GlyphCache::RasterizeGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider,
                                      const GlyphKey& key)
{
    if (!TextureCount) {
        LastError = Error_NoTextures;
        return nullptr;
    }
    if (request.BitmapSize && request.pBitmap) return CopyBitmapGlyph(request, provider, key);
    const ShapeDataInterface* outline = request.pOutline;
    float box[4];
    if (!outline || !OutlineBox(outline, box)) {
        LastError = Error_NoOutline;
        return nullptr;
    }
    Font* font = request.pFont;
    bool fit = Params.EnableGridFit && (key.Flags & GlyphKey::GridFitWanted) && font;
    if (fit) {
        if (font->XHeight == 0 && font->CapHeight == 0) font->MeasureHintingHeights(pLog);
        if (font->XHeight <= 0 || font->CapHeight <= 0) fit = false;
    }
    const float factor = (key.Flags & GlyphKey::WideRendering) ? 2.5f : 1.0f;
    float resolution = request.UnitsPerEm;
    if (request.ResolutionOverride) {
        resolution = float(request.ResolutionOverride);
        fit = false;
    }
    const float pixelHeight = float(key.Height) / 16.0f;
    const double e = double(pixelHeight) / resolution;
    const float* b = request.GlyphBounds;
    if (!(resolution > 0) || !std::isfinite(b[1]) || !std::isfinite(b[3])) {
        LastError = Error_NoOutline;
        return nullptr;
    }
    double lo = std::floor(e * b[1]), hi = std::ceil(e * b[3]);
    if (lo >= hi) lo = hi = 0;
    if ((hi - lo) + 2.0 * Margin >= double(SlotHeightLimit)) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    // The bounds come from the font, the points from the outline: a glyph whose points reach much
    // further than a slot, or wider than a texture, would only make a run of cells to throw away.
    if (box[0] <= box[2]) {
        const double w = (double(box[2]) - box[0]) * e * factor, h = (double(box[3]) - box[1]) * e;
        if (w + 2.0 * Margin + 3.0 >= double(std::min(Params.TexturePixelWidth, TextureWidth)) ||
            h >= 4.0 * SlotHeightLimit + 16.0) {
            LastError = Error_TooLarge;
            return nullptr;
        }
    }

    Raster.Clear();
    if (fit) {
        if (!FeedFittedOutline(outline, resolution, pixelHeight, factor, font->XHeight, font->CapHeight)) {
            Raster.Clear();
            LastError = Error_NoOutline;
            return nullptr;
        }
    } else {
        FeedOutline(outline, float(e * factor), float(e));
    }
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (Raster.Finish()) {
        Raster.GetCellBounds(&x0, &y0, &x1, &y1);
        x0 -= int32_t(Margin);
        y0 -= int32_t(Margin);
        x1 += int32_t(Margin);
        y1 += int32_t(Margin);
    }
    const int64_t width = int64_t(x1) - x0 + 1;
    const int64_t height = std::min<int64_t>(int64_t(y1) - y0 + 1, SlotHeightLimit);
    GlyphNode* node = AllocateRasterNode(provider, key, width, height);
    if (!node) return nullptr;
    const uint32_t W = uint32_t(width), H = uint32_t(height);
    node->Scale = 1.0f;
    node->OriginX = ToOrigin(double(x0) * 16);
    node->OriginY = ToOrigin(double(y0) * 16);
    if (!ResizeCoverage(W, H)) {
        Raster.Clear();
        return node;
    }
    if (Raster.GetGamma(0) != 1.0f) Raster.SetGamma(0, 1.0f);
    const bool wide = W >= 5 && factor > 1.0f;
    for (uint32_t i = 0; i < Raster.GetRowCount() && i + Margin < H; ++i) {
        uint8_t* row = Coverage.GetData() + size_t(i + Margin) * W;
        Raster.SweepScanline(i, row + Margin, 1, 0);
        if (wide) Filters.FilterWideRow(row, W);
    }
    UploadGlyph(node);
    Raster.Clear();
    return node;
}

GlyphNode* GlyphCache::RasterizeEffectGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider,
                                            const GlyphKey& key, float size, const GlyphRaster* bitmap)
{
    if (!TextureCount) {
        LastError = Error_NoTextures;
        return nullptr;
    }
    if (bitmap) {
        if (GlyphNode* node = BlurBitmapGlyph(request, provider, key, size, bitmap)) return node;
    }
    const ShapeDataInterface* outline = request.pOutline;
    float box[4];
    if (!outline || !OutlineBox(outline, box)) {
        LastError = Error_NoOutline;
        return nullptr;
    }
    const double budget = double(Params.MaxSlotHeight) * EffectSizeFactor - 2.0 * Margin;
    const double g = key.Height / 16.0;
    const double h = g / size;
    double by = key.BlurY / 16.0 * h * request.SizeScale;
    double bx = key.BlurX / 16.0 * h * request.SizeScale;
    const double resolution = request.ResolutionOverride ? double(request.ResolutionOverride) : request.UnitsPerEm;
    double e = g / resolution;
    double ymin = request.GlyphBounds[1], ymax = request.GlyphBounds[3];
    if (ymin >= ymax) ymin = ymax = 0;
    const double need = (e * ymax + by) - (e * ymin - by);
    if (!(resolution > 0) || !std::isfinite(need) || !std::isfinite(bx) || bx < 0 || by < 0 || !(budget > 0)) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    float scale = 1.0f;
    if (budget <= need) {
        const double a = budget / need;
        e *= a;
        by *= a;
        bx *= a;
        scale = float(1.0 / a);
    }
    const double cx = std::ceil(bx), cy = std::ceil(by);
    if (box[0] <= box[2]) {
        const double w = (double(box[2]) - box[0]) * e + 2.0 * (Margin + cx), ht = (double(box[3]) - box[1]) * e;
        if (w + 3.0 >= double(std::min(Params.TexturePixelWidth, TextureWidth)) || ht >= 4.0 * SlotHeightLimit + 16.0) {
            LastError = Error_TooLarge;
            return nullptr;
        }
    } else if (2.0 * (Margin + cx) + 3.0 >= double(std::min(Params.TexturePixelWidth, TextureWidth))) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    const int32_t Cx = int32_t(cx), Cy = int32_t(cy);

    Raster.Clear();
    FeedOutline(outline, float(e), float(e));
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (Raster.Finish()) {
        int32_t a, b, c, d;
        Raster.GetCellBounds(&a, &b, &c, &d);
        x0 = int64_t(a) - Margin - Cx;
        y0 = int64_t(b) - Margin - Cy;
        x1 = int64_t(c) + Margin + Cx;
        y1 = int64_t(d) + Margin + Cy;
    }
    const int64_t width = x1 - x0 + 1;
    const int64_t height = std::min<int64_t>(SlotHeightLimit, y1 - y0 + 1);
    GlyphNode* node = AllocateRasterNode(provider, key, width, height);
    if (!node) return nullptr;
    const uint32_t W = uint32_t(width), H = uint32_t(height);
    node->Scale = scale;
    node->OriginX = ToOrigin(double(x0) * 16);
    node->OriginY = ToOrigin(double(y0) * 16);
    if (!ResizeCoverage(W, H)) {
        Raster.Clear();
        return node;
    }
    if (W > 1 && H > 1) {
        const float power = (key.BlurX || key.BlurY) ? 0.4f : 1.0f;
        if (Raster.GetGamma(1) != power) Raster.SetGamma(1, power);
        for (uint32_t i = 0; i < Raster.GetRowCount() && Margin + Cy + i < H; ++i)
            Raster.SweepScanline(i, Coverage.GetData() + size_t(Margin + Cy + i) * W + Margin + Cx, 1, 1);
        const CoverageRect r{Coverage.GetData(), W, 0, 0, W, H};
        const bool knockout = (key.Flags & GlyphKey::Knockout) && Filters.SaveKnockout(r);
        int pivot = 0;
        if (bx > 0 || by > 0) {
            Filters.BlurCoverage(r, float(bx), float(by));
            pivot = 8;
        }
        const float strength = key.Strength / 16.0f;
        GlyphCoverageFilters::ApplyStrength(r, strength, strength <= 1.0f ? 0 : pivot);
        if (knockout) Filters.Knockout(r);
    }
    UploadGlyph(node);
    Raster.Clear();
    return node;
}

GlyphNode* GlyphCache::BlurBitmapGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider,
                                       const GlyphKey& key, float size, const GlyphRaster* bitmap)
{
    const uint64_t bw = bitmap->Width, bh = bitmap->Height;
    if (bitmap->Pixels.GetSize() < bw * bh) {
        LastError = Error_NoOutline;
        return nullptr;
    }
    const double m = (key.Height / 16.0) / size;
    double by = key.BlurY / 16.0 * m * request.SizeScale;
    double bx = key.BlurX / 16.0 * m * request.SizeScale;
    const double budget = double(Params.MaxSlotHeight) * EffectSizeFactor - 2.0 * Margin;
    const double need = 2.0 * by + double(bh);
    if (!std::isfinite(bx) || !std::isfinite(by) || bx < 0 || by < 0 || !(budget > 0)) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    double c = 1.0;
    if (budget <= need) {
        c = budget / need;
        bx *= c;
        by *= c;
    }
    const double ex = Margin + std::ceil(bx), ey = Margin + std::ceil(by);
    const double ww = double(bw) + 2.0 * ex + 1.0, hw = double(bh) + 2.0 * Margin + 2.0 * std::ceil(by) + 1.0;
    // The work buffer is made before the slot: keep a hostile bitmap from asking for gigabytes.
    if (ww > 0xffff || hw > 0xffff || ww * hw > double(1u << 24)) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    const uint32_t Ww = uint32_t(ww), Hw = uint32_t(hw), Ex = uint32_t(ex), Ey = uint32_t(ey);
    const uint32_t Wo = uint32_t(std::ceil(ww * c));
    const uint32_t Ho = std::min(SlotHeightLimit, uint32_t(std::ceil(hw * c)));
    GlyphNode* node = AllocateNode(provider, key, Wo, Ho);
    if (!node) return nullptr;
    node->OriginX = ToOrigin((-16.0 * ex - 16.0 * bitmap->OriginX) * Wo / ww);
    node->OriginY = ToOrigin((-16.0 * bitmap->OriginY - 16.0 * ey) * Ho / hw);
    node->Scale = float((hw / Ho + ww / Wo) * 0.5);
    if (!Work.Resize(size_t(Ww) * Hw) || !ResizeCoverage(Wo, Ho)) return node;
    std::memset(Work.GetData(), 0, Work.GetSize());
    if (Ww >= 2 && Hw >= 2) {
        for (uint32_t i = 0; i < bh && Ey + i < Hw; ++i)
            std::memcpy(Work.GetData() + size_t(Ey + i) * Ww + Ex, bitmap->Pixels.GetData() + size_t(i) * bw, bw);
        const CoverageRect r{Work.GetData(), Ww, 0, 0, Ww, Hw};
        const bool knockout = (key.Flags & GlyphKey::Knockout) && Filters.SaveKnockout(r);
        int pivot = 0;
        if (bx > 0 || by > 0) {
            Filters.BlurCoverage(r, float(bx), float(by));
            pivot = 8;
        }
        const float strength = key.Strength / 16.0f;
        GlyphCoverageFilters::ApplyStrength(r, strength, strength <= 1.0f ? 0 : pivot);
        if (knockout) Filters.Knockout(r);
    }
    if (Wo != Ww || Ho != Hw)
        ResizeImageBilinear(Coverage.GetData(), Wo, Ho, Wo, Work.GetData(), Ww, Hw, Ww, 4);
    else
        std::memcpy(Coverage.GetData(), Work.GetData(), size_t(Ww) * Hw);
    UploadGlyph(node);
    return node;
}

GlyphNode* GlyphCache::CopyBitmapGlyph(const GlyphRenderRequest& request, TextMeshProvider* provider,
                                       const GlyphKey& key)
{
    const GlyphRaster* bitmap = request.pBitmap;
    const uint64_t bw = bitmap->Width, bh = bitmap->Height;
    if (bitmap->Pixels.GetSize() < bw * bh) {
        LastError = Error_NoOutline;
        return nullptr;
    }
    if (bh + 2 * Margin >= SlotHeightLimit && request.pOutline && !request.pOutline->IsEmpty()) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    uint64_t H = bh + 2 * Margin + 1;
    if (H > SlotHeightLimit) {
        if (WarnTooBig && pLog)
            pLog->LogMessageById(LogCategory, "Warning: Raster glyph is too big - increase GlyphCacheParams.MaxSlotHeight");
        WarnTooBig = false;
        H = SlotHeightLimit;
    }
    const uint64_t W = bw + 2 * Margin + 1;
    if (W > 0xffff || H == 0) {
        LastError = Error_TooLarge;
        return nullptr;
    }
    GlyphNode* node = AllocateNode(provider, key, uint32_t(W), uint32_t(H));
    if (!node) return nullptr;
    node->OriginX = ToOrigin((-double(bitmap->OriginX) - Margin) * 16);
    node->OriginY = ToOrigin((-double(bitmap->OriginY) - Margin) * 16);
    node->Scale = 1.0f;
    if (!ResizeCoverage(uint32_t(W), uint32_t(H))) return node;
    for (uint64_t i = 0; i < bh && Margin + i < H; ++i)
        std::memcpy(Coverage.GetData() + (Margin + i) * W + Margin, bitmap->Pixels.GetData() + i * bw, bw);
    UploadGlyph(node);
    return node;
}

const ImagePlane* GlyphCache::MapTexture(TextureSlot& slot)
{
    if (slot.Kind == Upload_Staged) return nullptr;
    if (!slot.Mapped) {
        const bool mapped = slot.Kind == Upload_Mapped ? slot.pImage && slot.pImage->MapPixels(slot.Mapping, 0, 1)
                                                       : slot.pRaw && slot.pRaw->MapPixels(slot.Mapping, 0, 0);
        if (!mapped) return nullptr;
        slot.Mapped = true;
    }
    return slot.Mapping.PlaneCount ? &slot.Mapping.Planes[0] : nullptr;
}

bool GlyphCache::UploadGlyph(const GlyphNode* node)
{
    const uint32_t index = node->pSlot->GetTextureIndex();
    if (index >= TextureCount) return false;
    TextureSlot& slot = Slots[index];
    if (!slot.Valid) CreateTexture(index);
    if (!slot.Valid) return false;
    if (pRegistration) pRegistration->Mask |= PendingMark;
    if (Mode == Upload_Staged) return StageGlyph(node);
    const ImagePlane* plane = MapTexture(slot);
    if (!plane || !plane->Data) return false;
    const uint32_t w = node->Width, h = node->Height;
    if (uint64_t(node->X) + w > plane->Width || uint64_t(node->Y) + h > plane->Height) return false;
    for (uint32_t j = 0; j < h; ++j)
        std::memcpy(plane->Data + (node->Y + j) * plane->Pitch + node->X, Coverage.GetData() + size_t(j) * CoveragePitch, w);
    return true;
}

bool GlyphCache::StageGlyph(const GlyphNode* node)
{
    if (!pStaging) return false;
    const uint32_t w = node->Width, h = node->Height;
    const auto fits = [&](uint32_t x, uint32_t y) {
        return uint64_t(x) + w <= StagingWidth && uint64_t(y) + h <= StagingHeight;
    };
    uint32_t x, y;
    if (fits(CursorX, CursorY)) {
        x = CursorX;
        y = CursorY;
        CursorX += w;
        RowHeight = std::max(RowHeight, h);
    } else {
        CursorY += RowHeight;
        if (!fits(0, CursorY)) {
            FlushStagedUpdates();
            if (!fits(0, 0)) return false;
        }
        x = 0;
        y = CursorY;
        CursorX = w;
        RowHeight = h;
    }
    if (!Staged.PushBack({x, y, node->X, node->Y, w, h, node->pSlot->GetTextureIndex()})) return false;
    const ImagePlane& plane = pStaging->GetData().Planes[0];
    for (uint32_t j = 0; j < h; ++j)
        std::memcpy(plane.Data + (y + j) * plane.Pitch + x, Coverage.GetData() + size_t(j) * CoveragePitch, w);
    ++Slots[node->pSlot->GetTextureIndex()].StagedCount;
    return true;
}

void GlyphCache::FlushStagedUpdates()
{
    if (pStaging) {
        const ImagePlane& staging = pStaging->GetData().Planes[0];
        for (uint32_t t = 0; t < TextureCount; ++t) {
            TextureSlot& slot = Slots[t];
            if (!slot.StagedCount) continue;
            size_t n = 0;
            for (size_t i = 0; i < Staged.GetSize(); ++i) n += Staged[i].Texture == t;
            if (UpdatePlanes.GetSize() < n && (!UpdatePlanes.Resize(n + 32) || !UpdateRegions.Resize(n + 32))) {
                slot.StagedCount = 0;
                continue;
            }
            size_t k = 0;
            for (size_t i = 0; i < Staged.GetSize(); ++i) {
                const StagedRecord& r = Staged[i];
                if (r.Texture != t) continue;
                // Each region reads only its own rectangle of the staging image.
                ImagePlane& p = UpdatePlanes[k];
                p.Width = r.Width;
                p.Height = r.Height;
                p.Pitch = staging.Pitch;
                p.Data = staging.Data + r.SourceY * staging.Pitch + r.SourceX;
                p.DataSize = r.Height ? (r.Height - 1) * staging.Pitch + r.Width : 0;
                TextureUpdateRegion& region = UpdateRegions[k];
                region = TextureUpdateRegion{};
                region.Source = &p;
                region.X = r.DestX;
                region.Y = r.DestY;
                region.Width = r.Width;
                region.Height = r.Height;
                ++k;
            }
            if (slot.Kind == Upload_Staged && slot.pImage) {
                if (Texture* texture = slot.pImage->GetTexture(pTextureManager))
                    texture->UpdateRegions(UpdateRegions.GetData(), unsigned(k));
            }
            slot.StagedCount = 0;
        }
    }
    Staged.Resize(0);
    CursorX = CursorY = RowHeight = 0;
}

void GlyphCache::CommitUploads()
{
    if (Mode == Upload_Staged) FlushStagedUpdates();
    for (uint32_t t = 0; t < TextureCount; ++t) {
        TextureSlot& slot = Slots[t];
        if (!slot.Mapped) continue;
        if (slot.Kind == Upload_Mapped && slot.pImage) {
            slot.pImage->UnmapPixels();
        } else if (slot.Kind == Upload_CpuImage && slot.pRaw) {
            slot.pRaw->UnmapPixels();
            if (Texture* texture = slot.pRaw->GetTexture(pTextureManager)) texture->Update();
        }
        slot.Mapped = false;
        slot.Mapping.Clear();
    }
    if (pRegistration) pRegistration->Mask &= ~PendingMark;
}

PrimitiveFill* GlyphCache::GetFill(uint32_t layerKind, uint32_t textureIndex) const
{
    if (layerKind > 13) return nullptr;
    if (layerKind >= 2 && layerKind <= 4) return textureIndex < TextureCount ? Slots[textureIndex].pFill : nullptr;
    if (layerKind >= 5 && layerKind <= 7) return nullptr;
    if (layerKind == 11) return pMaskFill;
    return pSolidFill;
}

Image* GlyphCache::GetTextureImage(uint32_t textureIndex) const
{
    if (textureIndex >= MaxTextures) return nullptr;
    const TextureSlot& slot = Slots[textureIndex];
    if (slot.pRaw) return slot.pRaw;
    return slot.pImage;
}

FontCacheHandle* GlyphCache::GetFontCacheHandle(Font* font)
{
    if (!pHandles && pHAL && pHAL->IsInitialized()) Rebuild();
    return pHandles ? pHandles->GetHandle(font) : nullptr;
}

void GlyphCache::PurgeFontHandles()
{
    if (!pHandles && pHAL && pHAL->IsInitialized()) Rebuild();
    if (pHandles) pHandles->PurgeReleased();
}

void GlyphCache::EvictTexture(uint32_t textureIndex)
{
    if (textureIndex >= MaxTextures) return;
    Queue.EvictTexture(textureIndex);
    size_t kept = 0;
    for (size_t i = 0; i < Staged.GetSize(); ++i)
        if (Staged[i].Texture != textureIndex) Staged[kept++] = Staged[i];
    Staged.Resize(kept);
    TextureSlot& slot = Slots[textureIndex];
    slot.Valid = false;
    slot.StagedCount = 0;
    if (slot.Mapped) {
        slot.Mapped = false;
        slot.Mapping.Clear();
    }
}

void GlyphCache::RemoveFont(FontCacheHandle* handle)
{
    Notifier.BeforeEvict(0, 0);
    Notifier.FreeIdle();
    Queue.RemoveFont(handle);
    for (ListNode<VectorGlyphShape>* n = VectorList.Next; n != &VectorList;) {
        ListNode<VectorGlyphShape>* next = n->Next;
        if (n->Self()->Id.pHandle == handle) RemoveVectorShape(n->Self());
        n = next;
    }
}

void GlyphCache::RemoveVectorShape(VectorGlyphShape* shape)
{
    shape->Unlink();
    VectorTable.Remove(shape->Id);
    shape->Release();
}

void GlyphCache::ClearVectorShapes()
{
    while (!VectorList.IsEmptyHead()) RemoveVectorShape(VectorList.Next->Self());
    VectorTable.Clear();
}

void GlyphCache::TrimVectorShapes()
{
    const size_t limit = Params.MaxVectorShapes, count = VectorTable.GetSize();
    if (count <= limit) return;
    size_t budget = std::min(limit, count - limit);
    for (ListNode<VectorGlyphShape>* n = VectorList.Next; n != &VectorList && budget; --budget) {
        ListNode<VectorGlyphShape>* next = n->Next;
        // Only the table's reference left: no mesh key draws it any more.
        if (n->Self()->GetRefCount() == 1) RemoveVectorShape(n->Self());
        n = next;
    }
}

VectorGlyphShape* GlyphCache::GetVectorGlyphShape(GlyphRenderRequest* request, uint16_t glyphIndex, float size,
                                                  bool bold, bool italic, uint32_t outlineSteps, bool force)
{
    GlyphRenderRequest& r = *request;
    r.OutlineSize = r.BitmapSize = 0;
    r.pOutline = nullptr;
    r.pBitmap = nullptr;
    r.GlyphBounds[0] = r.GlyphBounds[1] = r.GlyphBounds[2] = r.GlyphBounds[3] = 0;
    Font* font = r.pFont;
    if (!font) return nullptr;
    r.UnitsPerEm = font->GetNominalGlyphHeight();
    r.NominalSize = font->GetNominalGlyphWidth();
    if (glyphIndex == Font::MissingGlyph) return nullptr;

    uint8_t sized = 0, bitmapSize = 0;
    if ((font->Flags & Font::SizeSpecific) && size != 0 && size >= 1 && size < 256) {
        const unsigned s = unsigned(size);
        if (font->HasSizeSpecificOutline(glyphIndex, float(s))) sized = uint8_t(s);
        if (font->HasGlyphBitmap(glyphIndex, float(s))) bitmapSize = uint8_t(s);
    }
    const uint16_t style = uint16_t((bold ? VectorGlyphShape::Style_Bold : 0) | (italic ? VectorGlyphShape::Style_Italic : 0));
    const uint16_t steps = uint16_t(outlineSteps & 0xff);
    GlyphBox box;
    if (!style && !sized && !bitmapSize && !steps && !force) {
        r.pOutline = font->GetGlyphShape(glyphIndex);
        r.ResolutionOverride = 0;
        if (r.pOutline) {
            font->GetGlyphBounds(glyphIndex, &box);
            r.GlyphBounds[0] = box.X1;
            r.GlyphBounds[1] = box.Y1;
            r.GlyphBounds[2] = box.X2;
            r.GlyphBounds[3] = box.Y2;
            return nullptr;
        }
    }

    const VectorGlyphShape::Key key{r.pHandle, glyphIndex, sized, bitmapSize, style, steps};
    VectorGlyphShape* shape = nullptr;
    if (VectorGlyphShape** found = VectorTable.Find(key)) {
        shape = *found;
        shape->Unlink();
        VectorList.PushBack(shape);
        shape->AddRef();
    } else {
        TrimVectorShapes();
        shape = new (pHeap) VectorGlyphShape(this, key);
        if (!shape) return nullptr;
        shape->pShape = new (pHeap) GlyphShape();
        if (bitmapSize) shape->pRaster = new (pHeap) GlyphRaster();
        if (!shape->pShape || (bitmapSize && !shape->pRaster)) {
            shape->Release();
            return nullptr;
        }
        const float pivot = font->ItalicPivot;
        if (!sized) {
            if (const ShapeDataInterface* outline = font->GetGlyphShape(glyphIndex)) {
                font->GetGlyphBounds(glyphIndex, &box);
                shape->Bounds[0] = box.X1;
                shape->Bounds[1] = box.Y1;
                shape->Bounds[2] = box.X2;
                shape->Bounds[3] = box.Y2;
                BuildGlyphShape(shape, outline, bold, italic, steps, pivot, r.UnitsPerEm);
            }
        } else if (style || steps) {
            if (GlyphShape* temp = new (pHeap) GlyphShape()) {
                font->BuildGlyphShape(glyphIndex, sized, temp);
                ComputeShapeBounds(shape, temp, font);
                BuildGlyphShape(shape, temp, bold, italic, steps, pivot, r.UnitsPerEm);
                shape->pShape->Resolution = temp->Resolution;
                temp->Release();
            }
        } else {
            shape->pShape->Data.Resize(0);
            font->BuildGlyphShape(glyphIndex, sized, shape->pShape);
            ComputeShapeBounds(shape, shape->pShape, font);
        }
        if (bitmapSize) {
            font->GetGlyphBitmap(glyphIndex, bitmapSize, shape->pRaster);
            shape->pRaster->PixelSize = bitmapSize;
        }
        VectorList.PushBack(shape);
        // The table's own reference; the caller keeps the one the record was made with.
        shape->AddRef();
        if (!VectorTable.Add(shape)) {
            shape->Unlink();
            shape->Release();
        }
    }
    r.GlyphBounds[0] = shape->Bounds[0];
    r.GlyphBounds[1] = shape->Bounds[1];
    r.GlyphBounds[2] = shape->Bounds[2];
    r.GlyphBounds[3] = shape->Bounds[3];
    r.OutlineSize = shape->Id.SizedShapeSize;
    r.BitmapSize = shape->Id.BitmapSize;
    r.pOutline = shape->pShape;
    r.pBitmap = shape->pRaster;
    r.ResolutionOverride = shape->pShape->Resolution;
    return shape;
}

bool GlyphCache::GetShapeOrientation(const ShapeDataInterface* source)
{
    float run[4] = {1e10f, 1e10f, -1e10f, -1e10f};
    float kept[4] = {1e10f, 1e10f, -1e10f, -1e10f};
    bool result = true;
    const auto grow = [&](float x, float y) {
        run[0] = std::min(run[0], x);
        run[1] = std::min(run[1], y);
        run[2] = std::max(run[2], x);
        run[3] = std::max(run[3], y);
    };
    ShapeReadState st(source->FirstPathPosition());
    float start[2], pts[6];
    uint32_t styles[3];
    while (source->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End) {
        if (styles[0] == styles[1]) {
            source->SkipPathEdges(&st);
            continue;
        }
        double sum = 0;
        float px = start[0], py = start[1];
        const auto step = [&](float x, float y) {
            sum += double(y) * px - double(x) * py;
            px = x;
            py = y;
            grow(x, y);
        };
        int kind;
        while ((kind = source->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End) {
            for (int i = 0; i < kind; ++i) step(pts[2 * i], pts[2 * i + 1]);
        }
        if (px != start[0] || py != start[1]) {
            sum += double(start[1]) * px - double(start[0]) * py;
            grow(start[0], start[1]);
        }
        if (run[0] < kept[0] || run[1] < kept[1] || run[2] > kept[2] || run[3] > kept[3]) {
            std::copy(run, run + 4, kept);
            result = sum > 0;
        }
    }
    return result;
}

void GlyphCache::ComputeShapeBounds(VectorGlyphShape* record, const ShapeDataInterface* outline, Font* font)
{
    const auto fromFont = [&] {
        GlyphBox box;
        font->GetGlyphBounds(record->Id.GlyphIndex, &box);
        record->Bounds[0] = box.X1;
        record->Bounds[1] = box.Y1;
        record->Bounds[2] = box.X2;
        record->Bounds[3] = box.Y2;
    };
    const auto fromPaths = [&] {
        RectF r{1e30f, 1e30f, -1e30f, -1e30f};
        ShapeReadState st(outline->FirstPathPosition());
        float start[2];
        uint32_t styles[3];
        while (outline->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End)
            ShapeDataInterface::ExpandPathBounds(*outline, Matrix2x4(), &st, start, &r);
        if (r.x1 > r.x2) r = RectF{};
        record->Bounds[0] = r.x1;
        record->Bounds[1] = r.y1;
        record->Bounds[2] = r.x2;
        record->Bounds[3] = r.y2;
    };
    if (record->Id.SizedShapeSize) {
        if (outline->IsEmpty()) fromFont();
        else fromPaths();
        return;
    }
    fromFont();
    const bool empty = record->Bounds[0] >= record->Bounds[2] || record->Bounds[1] >= record->Bounds[3];
    if (empty && !outline->IsEmpty()) fromPaths();
}

void GlyphCache::BuildGlyphShape(VectorGlyphShape* record, const ShapeDataInterface* source, bool bold, bool italic,
                                 uint32_t outlineSteps, float pivot, float unitsPerEm)
{
    if (!source || source->IsEmpty()) return;
    GlyphShape* out = record->pShape;
    out->Data.Resize(0);
    PackedShapeWriter w(out);
    ToleranceParams tol;
    tol.CurveTolerance = tol.CollinearityTolerance = unitsPerEm / 64.0f;
    const float skew = italic ? std::tan(Params.ItalicSkewAngle) : 0.0f;
    const auto lean = [&](float x, float y, float* ox, float* oy) {
        *ox = x - skew * (y + pivot);
        *oy = y;
    };
    float start[2], pts[6], a[2], b[2];
    uint32_t styles[3], flags = 0;

    if (!bold && !outlineSteps) {
        ShapeReadState st(source->FirstPathPosition());
        int header;
        while ((header = source->ReadPathHeader(&st, start, styles, &flags)) != ShapeDataInterface::Header_End) {
            if (styles[0] == styles[1]) {
                source->SkipPathEdges(&st);
                continue;
            }
            // Outlines read from a movie's font carry no path flags; a packed path written with
            // none would read as the end of the shape, so it takes the kind of its header.
            if (!flags) flags = header == ShapeDataInterface::Header_NewSubShape ? 2 : 1;
            PackedPen pen;
            lean(start[0], start[1], &a[0], &a[1]);
            w.StartPath(&pen, flags, styles[0], styles[1], styles[2], a[0], a[1]);
            const int32_t firstX = pen.X, firstY = pen.Y;
            int kind;
            while ((kind = source->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End) {
                if (kind == ShapeDataInterface::Edge_Quad) {
                    lean(pts[0], pts[1], &a[0], &a[1]);
                    lean(pts[2], pts[3], &b[0], &b[1]);
                    const int32_t cx = w.Store(a[0]), cy = w.Store(a[1]), ax = w.Store(b[0]), ay = w.Store(b[1]);
                    w.Curve(cx - pen.LastX, cy - pen.LastY, ax - cx, ay - cy);
                    pen.X = pen.LastX = ax;
                    pen.Y = pen.LastY = ay;
                } else {
                    const float* end = kind == ShapeDataInterface::Edge_Cubic ? pts + 4 : pts;
                    lean(end[0], end[1], &a[0], &a[1]);
                    pen.X = w.Store(a[0]);
                    pen.Y = w.Store(a[1]);
                    w.LineToPen(&pen);
                }
            }
            if (pen.LastX != firstX || pen.LastY != firstY) {
                pen.X = firstX;
                pen.Y = firstY;
                w.LineToPen(&pen);
            }
            w.EndPath();
        }
        w.EndShape();
        return;
    }

    // Bold: stroke each contour on its outer side in a space stretched 1000 times vertically, so
    // the stroke widens stems and leaves the height alone.
    const bool orientation = GetShapeOrientation(source);
    ShapeStroker.Clear();
    StrokedPath.Clear();
    ShapeStroker.LineJoin = StrokerTypes::Join_Round;
    ShapeStroker.SetToleranceParams(tol);
    ShapeStroker.Width = (bold ? Params.BoldStrokeFactor * unitsPerEm : 0.0f) * 0.5f;
    StrokeScaler scaler(&ShapeStroker, 1.0f, 1000.0f);
    ShapeReadState st(source->FirstPathPosition());
    while (source->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End) {
        if (styles[0] == styles[1]) {
            source->SkipPathEdges(&st);
            continue;
        }
        lean(start[0], start[1], &a[0], &a[1]);
        scaler.LineTo(a[0], a[1]);
        int kind;
        while ((kind = source->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End) {
            if (kind == ShapeDataInterface::Edge_Quad) {
                lean(pts[0], pts[1], &a[0], &a[1]);
                lean(pts[2], pts[3], &b[0], &b[1]);
                TessellateQuadCurve(&scaler, tol, a[0], a[1], b[0], b[1]);
            } else {
                const float* end = kind == ShapeDataInterface::Edge_Cubic ? pts + 4 : pts;
                lean(end[0], end[1], &a[0], &a[1]);
                scaler.LineTo(a[0], a[1]);
            }
        }
        ShapeStroker.ClosePath();
        ShapeStroker.GenerateOneSide(StrokedPath, !orientation);
    }
    for (uint64_t i = 0; i < StrokedPath.Vertices.GetSize(); ++i) StrokedPath.Vertices[i].y *= 0.001f;

    VertexPath* result = &StrokedPath;
    if (outlineSteps) {
        OutlinedPath.Clear();
        ShapeStroker.Clear();
        ShapeStroker.SetToleranceParams(tol);
        ShapeStroker.LineJoin = StrokerTypes::Join_Miter;
        ShapeStroker.Width = float(outlineSteps) * Params.OutlineStrokeFactor * unitsPerEm * 0.5f;
        for (uint64_t c = 0; c < StrokedPath.Spans.GetSize(); ++c) {
            const VertexSpan span = StrokedPath.Spans[c];
            if (span.Count <= 2) continue;
            for (uint32_t i = 0; i < span.Count; ++i) {
                const TessPoint& p = StrokedPath.Vertices[span.Start + i];
                ShapeStroker.AddVertex(p.x, p.y);
            }
            ShapeStroker.ClosePath();
            ShapeStroker.GenerateStroke(OutlinedPath);
        }
        result = &OutlinedPath;
    }
    bool firstPath = true;
    for (uint64_t c = 0; c < result->Spans.GetSize(); ++c) {
        const VertexSpan span = result->Spans[c];
        if (span.Count <= 2) continue;
        PackedPen pen;
        const TessPoint& first = result->Vertices[span.Start];
        w.StartPath(&pen, firstPath ? 2 : 1, 1, 0, 0, first.x, first.y);
        firstPath = false;
        const int32_t firstX = pen.X, firstY = pen.Y;
        for (uint32_t i = 1; i < span.Count; ++i) {
            const TessPoint& p = result->Vertices[span.Start + i];
            pen.X = w.Store(p.x);
            pen.Y = w.Store(p.y);
            w.LineToPen(&pen);
        }
        if (pen.LastX != firstX || pen.LastY != firstY) {
            pen.X = firstX;
            pen.Y = firstY;
            w.LineToPen(&pen);
        }
        w.EndPath();
    }
    w.EndShape();
    ShapeStroker.Clear();
    // The paths forget their pages before the heap lets them go.
    for (VertexPath* path : {&StrokedPath, &OutlinedPath}) {
        path->Clear();
        path->Vertices.Reset();
        path->Spans.Reset();
    }
    PathHeap.ClearAndRelease();
}

void GlyphCache::AppendToNotifyList(TextMeshProvider* provider) { NotifyList.PushBack(provider); }

bool GlyphCache::IsInNotifyList(const TextMeshProvider* provider) const
{
    for (const ListNode<TextMeshProvider>* n = NotifyList.Next; n != &NotifyList; n = n->Next)
        if (n == provider) return true;
    return false;
}

bool GlyphCache::IsInFlight(const TextMeshProvider* provider) const
{
    for (const ListNode<TextMeshProvider>* n = InFlightList.Next; n != &InFlightList; n = n->Next)
        if (n == provider) return true;
    return false;
}

void GlyphCache::EvictNotifier::NotifyEvict(TextMeshProvider* provider)
{
    if (provider) provider->DropMeshes();
}

void GlyphCache::EvictNotifier::BeforeEvict(uint32_t, uint32_t)
{
    while (!pCache->NotifyList.IsEmptyHead()) {
        TextMeshProvider* p = pCache->NotifyList.Next->Self();
        p->SetFlags(0, TextMeshProvider::Flag_Notify);
        p->LockSlots();
        p->Unlink();
        pCache->InFlightList.PushBack(p);
        p->SetFlags(TextMeshProvider::Flag_InFlight, 0);
    }
}

bool GlyphCache::EvictNotifier::FreeIdle()
{
    bool any = false;
    for (ListNode<TextMeshProvider>* n = pCache->InFlightList.Next; n != &pCache->InFlightList;) {
        ListNode<TextMeshProvider>* next = n->Next;
        TextMeshProvider* p = n->Self();
        if (p->UseState() < 4) {
            p->SetFlags(0, TextMeshProvider::Flag_InFlight);
            p->ReleaseSlots();
            p->UnlinkFromList();
            any = true;
        }
        n = next;
    }
    return any;
}

} // namespace Vantorium::Render
