#include "ui/render/text/TextMeshProvider.h"

#include "ui/render/core/Mesh.h"
#include "ui/render/core/MeshCache.h"
#include "ui/render/core/PrimitiveFill.h"
#include "ui/render/core/PrimitiveFillManager.h"
#include "ui/render/core/RenderSync.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/core/MatrixPool.h"
#include "ui/render/image/Image.h"
#include "ui/render/shapes/MeshKeyManager.h"
#include "ui/render/shapes/TessSort.h"
#include "ui/render/shapes/Tessellator.h"
#include "ui/render/shapes/StrokerAA.h"
#include "ui/render/text/Font.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphRaster.h"
#include "ui/render/text/GlyphRenderRequest.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextPrimitiveBundle.h"
#include "ui/render/text/TextVertexFormats.h"
#include "ui/render/text/TextureGlyph.h"
#include "ui/render/text/VectorGlyphShape.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

namespace {

constexpr uint32_t FenceType = 0;
constexpr uint32_t kQuadBatch = 64;
constexpr uint32_t kTessBatch = 64;

int16_t ToI16(float v)
{
    const float r = std::trunc(v + (v < 0 ? -0.5f : 0.5f));
    if (!(r == r)) return 0;
    return int16_t(std::clamp(r, -32768.0f, 32767.0f));
}

// Box corners in quad order.
void QuadCorners(const float q[4], float out[4][2])
{
    out[0][0] = q[0], out[0][1] = q[1];
    out[1][0] = q[2], out[1][1] = q[1];
    out[2][0] = q[2], out[2][1] = q[3];
    out[3][0] = q[0], out[3][1] = q[3];
}

} // namespace

struct TextMeshProvider::Build {
    explicit Build(MemoryHeap* heap) : Entries(heap, 68) {}
    GlyphRenderRequest Request;
    ArrayData<TextMeshEntry> Entries;
    bool Snap = false;
};

TextMeshProvider::TextMeshProvider(GlyphCache* cache)
    : pCache(cache), Pins(cache ? cache->GetHeap() : nullptr, 68), Entries(cache ? cache->GetHeap() : nullptr, 68),
      Layers(cache ? cache->GetHeap() : nullptr, 68)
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
    if (pOwnerBundle) {
        TextPrimitiveBundle* bundle = pOwnerBundle;
        pOwnerBundle = nullptr;
        bundle->ForgetProvider(this, pOwnerEntry);
    }
    pOwnerEntry = nullptr;
    ReleaseContent();
}

void TextMeshProvider::LowerBuildPins()
{
    for (size_t i = 0; i < Pins.GetSize(); ++i)
        if (Pins[i]->pSlot->PinCount) --Pins[i]->pSlot->PinCount;
}

void TextMeshProvider::ReleaseContent()
{
    // Dropped while building: the counts the build raised would otherwise keep the slots forever.
    if (Flags & Flag_Building) {
        LowerBuildPins();
        Flags &= ~Flag_Building;
    }
    for (size_t i = 0; i < Pins.GetSize(); ++i) pCache->GetQueue().RemovePin(Pins[i]);
    Pins.Resize(0);
    for (size_t i = Entries.GetSize(); i-- > 0;) {
        TextMeshEntry& e = Entries[i];
        if (e.pFont) e.pFont->Release();
        if (e.pFill) e.pFill->Release();
        e.pFont = nullptr;
        e.pFill = nullptr;
    }
    Entries.Resize(0);
    Flags &= ~(Flag_Built | Flag_VectorLayers | Flag_Underlines | Flag_Mask);
    for (size_t i = Layers.GetSize(); i-- > 0;) {
        TextMeshLayer& layer = Layers[i];
        if (layer.pFill) layer.pFill->Release();
        layer.Matrix.Release();
        if (layer.pShape) layer.pShape->Release();
        if (layer.pKey) MeshKeyManager::ReleaseKey(layer.pKey);
        if (layer.pMesh) layer.pMesh->Release();
        layer.pFill = nullptr;
        layer.pShape = nullptr;
        layer.pKey = nullptr;
        layer.pMesh = nullptr;
    }
    Layers.Resize(0);
}

float TextMeshProvider::ComputeTextPixelScale(const HMatrix& nodeMatrix, const View3D& view)
{
    float ax, ay, bx, by;
    if (nodeMatrix.Is3D()) {
        const Matrix3x4 m = nodeMatrix.GetMatrix3D();
        ax = m.M[0][0], ay = m.M[1][0], bx = m.M[0][1], by = m.M[1][1];
        if (view.pViewProjection && view.Width > 0 && view.Height > 0) {
            // The unit box through world and view-projection onto a viewport measured in the
            // node's units (twips under a render tree, as the 2D scale is); three corners give
            // the box's two sides on the screen.
            Matrix4x4 wvp;
            Matrix4x4::SetProduct(&wvp, *view.pViewProjection, m);
            float c[8];
            Matrix4x4::ProjectCorners(wvp, RectF{0, 0, 1, 1}, view.Width * 20, view.Height * 20, c);
            ax = c[2] - c[0], ay = c[3] - c[1], bx = c[4] - c[2], by = c[5] - c[3];
        }
        const float s = std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
        return s < 0.00001f || !std::isfinite(s) ? 1.0f : s;
    }
    const Matrix2x4 m = nodeMatrix.GetMatrix2D();
    ax = m.M[0][0], ay = m.M[1][0], bx = m.M[0][1], by = m.M[1][1];
    double d;
    if (ax == 0 && ay == 0) d = std::hypot(double(bx), double(by));
    else d = (double(ax) * by - double(ay) * bx) / std::hypot(double(ax), double(ay));
    d = std::fabs(d);
    return d < 1e-8 || !std::isfinite(d) ? 1.0f : float(d);
}

bool TextMeshProvider::NeedsRebuild(const HMatrix& nodeMatrix, uint16_t keyFlags, const View3D& view) const
{
    const float s = ComputeTextPixelScale(nodeMatrix, view) * TreeUnitPixels;
    const float f = (keyFlags & GlyphKey::QuarterPixelSizes) ? 0.99f : 0.85f;
    return PixelScale * f > s || s > PixelScale / f;
}

HMatrix TextMeshProvider::UpdateMaskMatrix(HMatrix nodeMatrix)
{
    Matrix2x4 box = Matrix2x4::Scaling(MaskBounds.x2 - MaskBounds.x1, MaskBounds.y2 - MaskBounds.y1);
    box.M[0][3] = MaskBounds.x1;
    box.M[1][3] = MaskBounds.y1;
    if (nodeMatrix.Is3D()) {
        Matrix3x4 m = nodeMatrix.GetMatrix3D();
        // The 2D box transform acts first.
        Matrix3x4 out = m;
        for (int r = 0; r < 3; ++r) {
            out.M[r][0] = m.M[r][0] * box.M[0][0] + m.M[r][1] * box.M[1][0];
            out.M[r][1] = m.M[r][0] * box.M[0][1] + m.M[r][1] * box.M[1][1];
            out.M[r][3] = m.M[r][0] * box.M[0][3] + m.M[r][1] * box.M[1][3] + m.M[r][3];
        }
        if (MaskMatrix.IsNull() && pRenderer && pRenderer->GetMatrixPool())
            MaskMatrix = pRenderer->GetMatrixPool()->CreateMatrix(out);
        else
            MaskMatrix.SetMatrix3D(out);
    } else {
        Matrix2x4 out;
        out.SetToProduct(box, nodeMatrix.GetMatrix2D());
        if (MaskMatrix.IsNull() && pRenderer && pRenderer->GetMatrixPool())
            MaskMatrix = pRenderer->GetMatrixPool()->CreateMatrix(out);
        else
            MaskMatrix.SetMatrix2D(out);
    }
    nodeMatrix.Release();
    return MaskMatrix;
}

float TextMeshProvider::SnapX(const Build& b, float x, float y) const
{
    float dx, dy, ox, oy;
    b.Request.NodeMatrix.TransformPoint(x, y, &dx, &dy);
    b.Request.InverseNodeMatrix.TransformPoint(std::floor(dx + 0.5f), dy, &ox, &oy);
    return ox;
}

float TextMeshProvider::SnapY(const Build& b, float x, float y) const
{
    float dx, dy, ox, oy;
    b.Request.NodeMatrix.TransformPoint(x, y, &dx, &dy);
    b.Request.InverseNodeMatrix.TransformPoint(dx, std::floor(dy + 0.5f), &ox, &oy);
    return oy;
}

bool TextMeshProvider::AddEntry(Build& b, TextMeshEntry& e)
{
    e.Sequence = int32_t(b.Entries.GetSize());
    if (b.Entries.PushBack(e)) return true;
    if (e.pFill) e.pFill->Release();
    if (e.pFont) e.pFont->Release();
    return false;
}

void TextMeshProvider::AddBoxEntry(Build& b, uint32_t color, const float box[4], uint16_t kind)
{
    TextMeshEntry e;
    e.Kind = kind;
    e.Value = color;
    std::copy(box, box + 4, e.Box);
    e.pFill = pCache->GetFill(kind, 0);
    if (e.pFill) e.pFill->AddRef();
    AddEntry(b, e);
}

void TextMeshProvider::AddRasterGlyphEntry(Build& b, uint16_t kind, uint32_t color, GlyphNode* node, float pixels,
                                           bool snap, float divisor)
{
    const GlyphRenderRequest& r = b.Request;
    float x = r.PenX;
    const uint16_t keyFlags = node->Key.Flags;
    if (snap && ((r.pFont && (r.pFont->Flags & Font::PixelSnap)) ||
                 ((keyFlags & GlyphKey::QuarterPixelSizes) && !(keyFlags & GlyphKey::WideRendering))))
        x = SnapX(b, x, r.PenY);
    const float w = node->Width, h = node->Height;
    if (w < 2 || h < 2) return;
    const float H = std::max(node->Key.Height / 16.0f, 0.00001f);
    const float v = pixels * node->Scale / H / PixelScale;
    const float u = v / divisor;
    const float ox = node->OriginX / 16.0f + 1, oy = node->OriginY / 16.0f + 1;
    const float dx = kind == TextLayer_Shadow ? r.Params.ShadowOffsetX : 0.0f;
    const float dy = kind == TextLayer_Shadow ? r.Params.ShadowOffsetY : 0.0f;
    TextMeshEntry e;
    e.Kind = kind;
    e.Extra = node->pSlot->GetTextureIndex();
    e.Value = color;
    e.pFill = pCache->GetFill(kind, e.Extra);
    if (e.pFill) e.pFill->AddRef();
    e.Box[0] = x + dx + ox * u;
    e.Box[1] = r.PenY + dy + oy * v;
    e.Box[2] = x + dx + (w + ox - 2) * u;
    e.Box[3] = r.PenY + dy + (h + oy - 2) * v;
    e.pItem = node;
    AddEntry(b, e);
}

void TextMeshProvider::AddTextureGlyphEntry(Build& b, TextureGlyph* glyph, uint32_t color)
{
    const GlyphRenderRequest& r = b.Request;
    Image* image = glyph->GetImage();
    const float k = r.TextureGlyphSize > 0 ? r.FontSize / r.TextureGlyphSize : 0.0f;
    const ImageSize size = image->GetDimensions();
    const float W = float(size.Width), H = float(size.Height);
    TextMeshEntry e;
    e.Box[0] = r.PenX + (glyph->UvBox[0] - glyph->UvOrigin[0]) * W * k;
    e.Box[1] = r.PenY + (glyph->UvBox[1] - glyph->UvOrigin[1]) * H * k;
    e.Box[2] = r.PenX + (glyph->UvBox[2] - glyph->UvOrigin[0]) * W * k;
    e.Box[3] = r.PenY + (glyph->UvBox[3] - glyph->UvOrigin[1]) * H * k;
    PrimitiveFillData data;
    data.FillMode0 = 3;
    data.pTexture0 = image->GetTexture(pCache->GetTextureManager());
    if (r.pFont && (r.pFont->Flags & Font::TextureFill13)) {
        data.Type = 13;
        data.pFormat = &VertexXYColorUV;
        e.Kind = TextLayer_TextureGlyphEx;
        Flags |= Flag_TextureGlyphsEx;
    } else if ((image->GetPixelFormat() & ImageFormat_CodeMask) == Image_A8) {
        data.Type = 12;
        data.pFormat = &VertexXYColorUV;
        e.Kind = TextLayer_TextureGlyph;
    } else {
        data.Type = 11;
        data.pFormat = &VertexXYUV;
        e.Kind = TextLayer_TextureGlyph;
    }
    PrimitiveFillManager* fills = pCache->GetFillManager();
    e.pFill = fills ? fills->CreateFill(data) : nullptr;
    e.Value = color;
    e.pItem = glyph;
    AddEntry(b, e);
}

void TextMeshProvider::AddImageEntry(Build& b, Image* image, float scaleX, float scaleY, float baseLine, bool snap)
{
    if (!image) return;
    const GlyphRenderRequest& r = b.Request;
    float x = r.PenX;
    if (snap) x = SnapX(b, x, r.PenY);
    const ImageSize size = image->GetDimensions();
    TextMeshEntry e;
    e.Kind = TextLayer_Image;
    e.Box[0] = x;
    e.Box[1] = r.PenY - scaleY * baseLine;
    e.Box[2] = x + float(size.Width) * scaleX;
    e.Box[3] = e.Box[1] + float(size.Height) * scaleY;
    PrimitiveFillData data;
    data.Type = 11;
    data.FillMode0 = 3;
    data.pTexture0 = image->GetTexture(pCache->GetTextureManager());
    data.pFormat = &VertexXYUV;
    PrimitiveFillManager* fills = pCache->GetFillManager();
    e.pFill = fills ? fills->CreateFill(data) : nullptr;
    e.pItem = image;
    AddEntry(b, e);
}

void TextMeshProvider::AddVectorGlyphEntry(Build& b, uint32_t color, Font* font, uint16_t glyph, uint16_t keyFlags)
{
    TextMeshEntry e;
    e.Kind = TextLayer_VectorGlyph;
    e.Value = color;
    e.pFill = pCache->GetFill(TextLayer_VectorGlyph, 0);
    if (e.pFill) e.pFill->AddRef();
    e.pFont = font;
    if (font) font->AddRef();
    e.GlyphIndex = glyph;
    e.KeyFlags = keyFlags;
    e.FontSize = b.Request.FontSize;
    e.PenX = b.Request.PenX;
    e.PenY = b.Request.PenY;
    AddEntry(b, e);
}

bool TextMeshProvider::AddGlyph(Build& b, uint16_t glyph, bool bold, bool italic, bool snap, uint32_t buildFlags)
{
    GlyphRenderRequest& r = b.Request;
    Font* font = r.pFont;
    if (!font) return true;
    const GlyphCacheParams& params = pCache->GetParams();
    const float P = PixelScale * r.FontSize;
    bool tooLarge = false;
    if (TextureGlyph* tg = font->GetTextureGlyph(glyph)) {
        if ((font->Flags & Font::AlwaysTextureGlyphs) || params.RasterOversizeFactor * r.TextureGlyphSize >= P) {
            if (tg->GetImage()) AddTextureGlyphEntry(b, tg, r.Color);
            return true;
        }
        tooLarge = true;
    }
    // A font the cache has no handle for (another renderer's cache holds it) cannot key raster
    // glyphs: it is drawn with vectors rather than failing as if the cache were full.
    const bool noRaster = (buildFlags & Build_MaskMode) || tooLarge || !r.pHandle;
    const GlyphKey& plain = r.Params.Glyph;
    const bool isBold = bold || (plain.Flags & GlyphKey::BoldGlyph);
    const bool isItalic = italic || (plain.Flags & GlyphKey::ItalicGlyph);
    VectorGlyphShape* shape = pCache->GetVectorGlyphShape(&r, glyph, P, isBold, isItalic, plain.Flags >> 12, false);
    struct ShapeRef {
        VectorGlyphShape* p;
        ~ShapeRef()
        {
            if (p) p->Release();
        }
    } keep{shape};

    GlyphKey key = plain;
    key.pHandle = r.pHandle;
    key.GlyphIndex = glyph;
    key.Flags = uint16_t((key.Flags & ~(GlyphKey::BoldGlyph | GlyphKey::ItalicGlyph | GlyphKey::WideRendering)) |
                         (isBold ? GlyphKey::BoldGlyph : 0) | (isItalic ? GlyphKey::ItalicGlyph : 0));
    const auto toHeight = [](float snapped) {
        const float h = std::floor(snapped * 16.0f);
        return uint16_t(std::isfinite(h) ? std::clamp(h, 0.0f, 65535.0f) : 0.0f);
    };
    key.Height = toHeight(pCache->SnapRasterHeight(key, P, r.pBitmap != nullptr));
    if (r.BitmapSize) key.Flags |= GlyphKey::FromBitmap;
    else key.Flags &= uint16_t(~GlyphKey::FromBitmap);
    if ((key.Flags & GlyphKey::QuarterPixelSizes) && !(key.Flags & 0x100) && !r.OutlineSize && !r.BitmapSize &&
        !(font->Flags & Font::PixelSnap) && key.BlurX / 16 == 0 && key.BlurY / 16 == 0 && r.UnitsPerEm > 0 &&
        float(params.MaxSlotHeight) > 3.0f * (font->GetAdvance(glyph) * P / r.UnitsPerEm))
        key.Flags |= GlyphKey::WideRendering;
    const bool fit = params.EnableGridFit && snap && !(key.Flags & 0xF000) && (key.Flags & GlyphKey::QuarterPixelSizes) &&
                     (key.Flags & GlyphKey::GridFitWanted) && P > 6 && (font->Flags & (Font::GridFitAlt | Font::GridFit));
    if (!fit) key.Flags &= uint16_t(~GlyphKey::GridFitWanted);

    bool vector = false;
    if (!(r.Params.Shadow.Flags & GlyphKey::Knockout)) {
        if (noRaster) {
            vector = true;
        } else {
            const float divisor = (key.Flags & GlyphKey::WideRendering) ? 2.5f : 1.0f;
            GlyphNode* node = pCache->FindRasterGlyph(this, key);
            if (!node)
                node = key.BlurX == 0 && key.BlurY == 0 ? pCache->RasterizeGlyph(r, this, key)
                                                        : pCache->RasterizeEffectGlyph(r, this, key, P, r.pBitmap);
            if (node) {
                AddRasterGlyphEntry(b, TextLayer_RasterGlyph, r.Color, node, P, snap, divisor);
            } else {
                switch (pCache->LastError) {
                case 2: {
                    const float s = r.FontSize;
                    const float box[4] = {r.PenX + 0.125f * s, r.PenY - 0.625f * s, r.PenX + 0.375f * s,
                                          r.PenY - 0.125f * s};
                    AddBoxEntry(b, r.Color, box, TextLayer_Mark);
                    return true;
                }
                case 1: return true;
                case 5:
                    if (!params.VectorWhenFull) return false;
                    vector = true;
                    break;
                case 3:
                case 4: vector = true; break;
                default: break;
                }
            }
        }
    } else if (noRaster) {
        vector = true;
    }
    if (vector && r.pOutline && !r.pOutline->IsEmpty()) {
        AddVectorGlyphEntry(b, r.Color, font, glyph, key.Flags);
        Flags |= Flag_VectorLayers;
    }
    if (r.Params.ShadowColor == 0 || tooLarge || !r.pHandle) return true;
    GlyphKey shadow = r.Params.Shadow;
    shadow.pHandle = r.pHandle;
    shadow.GlyphIndex = glyph;
    shadow.Flags = uint16_t((shadow.Flags & ~(GlyphKey::QuarterPixelSizes | GlyphKey::GridFitWanted | GlyphKey::BoldGlyph |
                                              GlyphKey::ItalicGlyph)) |
                            (isBold ? GlyphKey::BoldGlyph : 0) | (isItalic ? GlyphKey::ItalicGlyph : 0));
    shadow.Height = toHeight(pCache->SnapEffectHeight(P, r.pBitmap));
    GlyphNode* node = pCache->FindRasterGlyph(this, shadow);
    if (!node) node = pCache->RasterizeEffectGlyph(r, this, shadow, P, r.pBitmap);
    if (node) AddRasterGlyphEntry(b, TextLayer_Shadow, r.Params.ShadowColor, node, P, snap, 1.0f);
    else if (pCache->LastError == GlyphCache::Error_NoRoom) return false;
    return true;
}

void TextMeshProvider::BuildLayers(Build& b)
{
    ArrayData<TextMeshEntry>& src = b.Entries;
    const uint64_t n = src.GetSize();
    QuickSortRange(src, 0, n, [](const TextMeshEntry& a, const TextMeshEntry& c) {
        if (a.Kind != c.Kind) return a.Kind < c.Kind;
        if (a.pFill != c.pFill) return uintptr_t(a.pFill) < uintptr_t(c.pFill);
        return a.Sequence < c.Sequence;
    });
    struct Range {
        uint32_t Kind, First, Count;
    };
    ArrayData<Range> ranges(nullptr, 68);
    for (uint64_t i = 0; i < n;) {
        uint64_t j = i;
        while (j < n && src[j].Kind == src[i].Kind && src[j].pFill == src[i].pFill) ++j;
        const uint32_t kind = src[i].Kind;
        if (kind == TextLayer_Image || kind == TextLayer_VectorGlyph || kind == TextLayer_MaskedVectorGlyph) {
            for (uint64_t k = i; k < j; ++k) ranges.PushBack({kind, uint32_t(k), 1});
        } else if (kind == TextLayer_RasterGlyph && ranges.GetSize() &&
                   (ranges[ranges.GetSize() - 1].Kind == TextLayer_Shadow ||
                    ranges[ranges.GetSize() - 1].Kind == TextLayer_ShadowAndGlyph) &&
                   src[ranges[ranges.GetSize() - 1].First].pFill == src[i].pFill) {
            Range& last = ranges[ranges.GetSize() - 1];
            last.Kind = TextLayer_ShadowAndGlyph;
            last.Count += uint32_t(j - i);
        } else {
            for (uint64_t k = i; k < j; k += MaxLayerEntries)
                ranges.PushBack({kind, uint32_t(k), uint32_t(std::min<uint64_t>(MaxLayerEntries, j - k))});
        }
        i = j;
    }
    if (!Entries.Resize(n)) {
        for (uint64_t i = 0; i < n; ++i) {
            if (src[i].pFill) src[i].pFill->Release();
            if (src[i].pFont) src[i].pFont->Release();
        }
        src.Resize(0);
        return;
    }
    // The references move with the records.
    for (uint64_t i = 0; i < n; ++i) Entries[i] = src[i];
    src.Resize(0);
    if (!Layers.Resize(ranges.GetSize())) return;
    for (size_t i = 0; i < ranges.GetSize(); ++i) {
        TextMeshLayer& layer = Layers[i];
        layer.Kind = ranges[i].Kind;
        layer.FirstEntry = ranges[i].First;
        layer.EntryCount = ranges[i].Count;
        layer.pFill = Entries[ranges[i].First].pFill;
        if (layer.pFill) layer.pFill->AddRef();
        layer.GlyphScale = 1.0f;
    }
}

bool TextMeshProvider::BuildFromLayout(const TextLayout* layout, Renderer2DImpl* renderer, const HMatrix& nodeMatrix,
                                       uint32_t buildFlags, const View3D& view3D)
{
    if (Entries.GetSize() || Layers.GetSize() || Pins.GetSize()) DropMeshes();
    pRenderer = renderer;
    Flags &= ~(Flag_Built | Flag_VectorLayers | Flag_Underlines);
    if (!layout) {
        Flags |= Flag_Built;
        return true;
    }
    Build b(nullptr);
    GlyphRenderRequest& r = b.Request;
    r.Params = layout->GetRasterParams();
    const RectF& bounds = layout->GetBounds();
    r.Bounds[0] = bounds.x1, r.Bounds[1] = bounds.y1, r.Bounds[2] = bounds.x2, r.Bounds[3] = bounds.y2;
    r.NodeMatrix = nodeMatrix.GetMatrix2D();
    for (auto& row : r.NodeMatrix.M)
        for (float& v : row) v *= TreeUnitPixels;
    r.InverseNodeMatrix.SetInverse(r.NodeMatrix);
    const bool is3D = nodeMatrix.Is3D();
    b.Snap = !is3D && !(std::fabs(r.NodeMatrix.M[0][0]) > 1e-6f && std::fabs(r.NodeMatrix.M[1][0]) > 1e-6f);
    PixelScale = ComputeTextPixelScale(nodeMatrix, view3D) * TreeUnitPixels;
    r.PixelScale = PixelScale;
    if (is3D) {
        r.Params.Glyph.Flags &= uint16_t(~(GlyphKey::QuarterPixelSizes | GlyphKey::GridFitWanted));
        r.Params.Shadow.Flags &= uint16_t(~(GlyphKey::QuarterPixelSizes | GlyphKey::GridFitWanted));
    }
    LayoutBounds = bounds;
    ClipBox = layout->GetClipBox();
    if (ClipBox.x1 < ClipBox.x2 && ClipBox.y1 < ClipBox.y2) Flags |= Flag_HasClip;
    else Flags &= ~Flag_HasClip;
    Flags = (Flags & ~Flag_CacheFull) | Flag_Building;

    const auto snapPenY = [&] { r.PenY = SnapY(b, r.PenX, r.PenY); };
    LayoutRecord rec;
    for (uint64_t at = 0, next; (next = layout->ReadRecord(at, &rec)) != 0; at = next) {
        switch (rec.Kind()) {
        case LayoutRecordKind::Glyph: {
            const uint8_t gf = rec.GlyphFlags();
            bool ok = true;
            if (!(gf & GlyphHidden))
                ok = AddGlyph(b, rec.GlyphIndex(), gf & GlyphBold, gf & GlyphItalic, b.Snap, buildFlags);
            r.PenX += rec.GlyphAdvance();
            if (!ok) {
                next = 0;
                Flags |= Flag_CacheFull;
            }
            break;
        }
        case LayoutRecordKind::TextColor: r.Color = rec.Color(); break;
        case LayoutRecordKind::FieldFrame: {
            TextMeshEntry e;
            e.Kind = TextLayer_Frame;
            e.Value = rec.U32(4);
            e.Border = rec.U32(8);
            std::copy(r.Bounds, r.Bounds + 4, e.Box);
            e.pFill = pCache->GetFill(TextLayer_Frame, 0);
            if (e.pFill) e.pFill->AddRef();
            AddEntry(b, e);
            break;
        }
        case LayoutRecordKind::PenMove:
            r.PenX = rec.PenX();
            r.PenY = rec.PenY();
            if (b.Snap && ((r.pFont && (r.pFont->Flags & Font::PixelSnap)) ||
                           (r.Params.Glyph.Flags & GlyphKey::QuarterPixelSizes)))
                snapPenY();
            break;
        case LayoutRecordKind::FontSwitch: {
            r.FontSize = rec.F32(4);
            r.pFont = static_cast<Font*>(rec.Pointer(8));
            r.pHandle = r.pFont ? pCache->GetFontCacheHandle(r.pFont) : nullptr;
            r.TextureGlyphSize = r.pFont ? r.pFont->GetTextureGlyphHeight() : 0;
            if (b.Snap && r.pFont && (r.pFont->Flags & Font::PixelSnap)) snapPenY();
            break;
        }
        case LayoutRecordKind::MarkBox:
        case LayoutRecordKind::CaretBox: {
            const float box[4] = {rec.Box(0), rec.Box(1), rec.Box(2), rec.Box(3)};
            AddBoxEntry(b, rec.Color(), box,
                        rec.Kind() == LayoutRecordKind::MarkBox ? TextLayer_Mark : TextLayer_Caret);
            break;
        }
        case LayoutRecordKind::UnderlineSpan: {
            TextMeshEntry e;
            e.Kind = TextLayer_Underline;
            e.Value = rec.UnderlineColor();
            e.Border = rec.UnderlineStyle();
            e.Box[0] = rec.F32(4);
            e.Box[1] = rec.F32(8);
            e.Box[2] = rec.F32(12);
            e.pFill = pCache->GetFill(TextLayer_Underline, 0);
            if (e.pFill) e.pFill->AddRef();
            AddEntry(b, e);
            Flags |= Flag_Underlines;
            break;
        }
        case LayoutRecordKind::InlineImage:
            AddImageEntry(b, static_cast<Image*>(rec.Pointer(8)), rec.F32(16), rec.F32(20), rec.F32(24), b.Snap);
            r.PenX += rec.F32(28);
            break;
        default: break;
        }
        if (next == 0) break;
    }

    if ((Flags & Flag_HasClip) && (Flags & (Flag_VectorLayers | Flag_Underlines))) {
        const float clip[4] = {ClipBox.x1, ClipBox.y1, ClipBox.x2, ClipBox.y2};
        AddBoxEntry(b, 0, clip, TextLayer_Mask);
        MaskBounds = RectF{};
        bool any = false;
        const auto join = [&](float x1, float y1, float x2, float y2) {
            if (!(x1 < x2 && y1 < y2)) return;
            if (!any) MaskBounds = RectF{x1, y1, x2, y2};
            else MaskBounds.Union(RectF{x1, y1, x2, y2});
            any = true;
        };
        for (size_t i = 0; i < b.Entries.GetSize(); ++i) {
            TextMeshEntry& e = b.Entries[i];
            if (e.Kind == TextLayer_RasterGlyph || e.Kind == TextLayer_TextureGlyph || e.Kind == TextLayer_Image) {
                join(e.Box[0], e.Box[1], e.Box[2], e.Box[3]);
            } else if (e.Kind == TextLayer_VectorGlyph) {
                GlyphBox box;
                e.pFont->GetGlyphBounds(e.GlyphIndex, &box);
                const float em = e.pFont->GetNominalGlyphHeight();
                const float k = em > 0 ? e.FontSize / em : 0.0f;
                join(e.PenX + box.X1 * k, e.PenY + box.Y1 * k, e.PenX + box.X2 * k, e.PenY + box.Y2 * k);
                e.Kind = TextLayer_MaskedVectorGlyph;
            } else if (e.Kind == TextLayer_Underline) {
                e.Kind = TextLayer_MaskedUnderline;
            }
        }
        Flags |= Flag_Mask;
        const float widen = 1.0f / PixelScale;
        MaskBounds.x1 -= widen, MaskBounds.y1 -= widen, MaskBounds.x2 += widen, MaskBounds.y2 += widen;
    }

    LowerBuildPins();
    Flags &= ~Flag_Building;
    BuildLayers(b);
    const Matrix2x4 view = nodeMatrix.GetMatrix2D();
    MemoryHeap* heap = pCache->GetHeap() ? pCache->GetHeap() : GlobalHeap;
    for (size_t i = 0; i < Layers.GetSize(); ++i) {
        TextMeshLayer& layer = Layers[i];
        if (layer.Kind == TextLayer_VectorGlyph || layer.Kind == TextLayer_MaskedVectorGlyph) {
            if (renderer) BuildVectorLayer(uint32_t(i), renderer, nodeMatrix, buildFlags);
            Flags |= Flag_VectorLayers;
            continue;
        }
        layer.Matrix = nodeMatrix;
        if (!renderer) continue;
        Mesh* mesh = new (heap) Mesh(renderer, this, view, 0.0f, uint32_t(i), buildFlags);
        if (layer.pMesh) layer.pMesh->Release();
        layer.pMesh = mesh;
    }
    Flags |= Flag_Built;
    return true;
}

uint32_t TextMeshProvider::SetVectorLayerMatrix(TextMeshLayer& layer, const TextMeshEntry& entry,
                                                const Matrix2x4& keyScale, float glyphScale, const HMatrix& nodeMatrix,
                                                Renderer2DImpl* renderer, uint32_t buildFlags, float keyValues[4])
{
    Matrix2x4 m;
    m.SetToProduct3(Matrix2x4::Scaling(glyphScale, glyphScale), Matrix2x4::Translation(entry.PenX, entry.PenY),
                    nodeMatrix.Is3D() ? Matrix2x4() : nodeMatrix.GetMatrix2D());
    // Every vertex takes the entry colour, then the node's colour transform applies.
    const Cxform node = nodeMatrix.IsNull() ? Cxform() : nodeMatrix.GetCxform();
    const uint32_t c = entry.Value;
    const float channel[4] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                              float(c & 0xFF) / 255.0f, float(c >> 24) / 255.0f};
    Cxform cx;
    for (int i = 0; i < 4; ++i) {
        cx.Mul[i] = 0;
        cx.Add[i] = node.Add[i] + channel[i] * node.Mul[i];
    }
    if (nodeMatrix.Is3D()) {
        Matrix3x4 n = nodeMatrix.GetMatrix3D(), out = n;
        for (int r = 0; r < 3; ++r) {
            out.M[r][0] = n.M[r][0] * m.M[0][0] + n.M[r][1] * m.M[1][0];
            out.M[r][1] = n.M[r][0] * m.M[0][1] + n.M[r][1] * m.M[1][1];
            out.M[r][3] = n.M[r][0] * m.M[0][3] + n.M[r][1] * m.M[1][3] + n.M[r][3];
        }
        if (layer.Matrix.IsNull()) layer.Matrix = renderer->GetMatrixPool()->CreateMatrix(out, cx, HMatrix::Has_3D | HMatrix::Has_Cxform);
        else {
            layer.Matrix.SetMatrix3D(out);
            layer.Matrix.SetCxform(cx);
        }
    } else if (layer.Matrix.IsNull()) {
        layer.Matrix = renderer->GetMatrixPool()->CreateMatrix(m, cx, HMatrix::Has_Cxform);
    } else {
        layer.Matrix.SetMatrix2D(m);
        layer.Matrix.SetCxform(cx);
    }
    uint32_t flags = MeshKey_Fill + 64 * (buildFlags & 3);
    if (!MeshKeyManager::ComputeKeyValues(keyScale, keyValues, nullptr)) flags |= MeshKey_NoKeyValues;
    keyValues[3] = 0;
    return flags;
}

void TextMeshProvider::BuildVectorLayer(uint32_t layerIndex, Renderer2DImpl* renderer, const HMatrix& nodeMatrix,
                                        uint32_t buildFlags)
{
    TextMeshLayer& layer = Layers[layerIndex];
    const TextMeshEntry& entry = Entries[layer.FirstEntry];
    GlyphRenderRequest r;
    r.pFont = entry.pFont;
    r.pHandle = entry.pFont ? pCache->GetFontCacheHandle(entry.pFont) : nullptr;
    r.FontSize = entry.FontSize;
    r.Color = entry.Value;
    r.PenX = entry.PenX;
    r.PenY = entry.PenY;
    r.PixelScale = PixelScale;
    VectorGlyphShape* shape = pCache->GetVectorGlyphShape(&r, entry.GlyphIndex, 0, entry.KeyFlags & GlyphKey::BoldGlyph,
                                                          entry.KeyFlags & GlyphKey::ItalicGlyph, entry.KeyFlags >> 12, true);
    if (!shape) return;
    const float g = r.UnitsPerEm > 0 ? entry.FontSize / r.UnitsPerEm : 0.0f;
    const Matrix2x4 keyScale = Matrix2x4::Scaling(g * PixelScale, g * PixelScale);
    float values[4] = {};
    const uint32_t flags = SetVectorLayerMatrix(layer, entry, keyScale, g, nodeMatrix, renderer, buildFlags, values);
    MeshKey* key = MeshKeyManager::FindOrCreateKey(renderer->GetMeshKeyManager(), shape, 0, flags, values,
                                                   renderer->GetTolerances());
    if (layer.pKey) MeshKeyManager::ReleaseKey(layer.pKey);
    layer.pKey = key;
    if (layer.pShape) layer.pShape->Release();
    layer.pShape = shape; // the reference made for this call
    layer.GlyphScale = g;
    if (!key) return;
    if (!key->pMesh) {
        MemoryHeap* heap = renderer->GetHeap();
        Mesh* mesh = new (heap) Mesh(renderer, key->pSet, keyScale, 0.0f, 0, buildFlags);
        if (!mesh) return;
        key->SetMesh(mesh);
        mesh->Release();
    }
    if (layer.pMesh) layer.pMesh->Release();
    layer.pMesh = static_cast<Mesh*>(key->pMesh);
    layer.pMesh->AddRef();
}

// Mesh data.

void TextMeshProvider::LayerFillData(FillData* out, uint32_t layerIndex, uint32_t, uint32_t meshGenFlags)
{
    *out = FillData{};
    if (layerIndex >= Layers.GetSize()) return;
    const TextMeshLayer& layer = Layers[layerIndex];
    const uint32_t kind = layer.Kind;
    if (kind > TextLayer_MaskedUnderline) return;
    if ((meshGenFlags & Build_MaskMode) || kind == TextLayer_Mask) {
        out->FillKind = FillData::Kind_Mask;
        out->FillType = 1;
        out->pFormat = &VertexXY16;
        return;
    }
    if (kind <= TextLayer_Mark || kind == TextLayer_VectorGlyph || kind == TextLayer_Underline ||
        kind == TextLayer_Caret || kind >= TextLayer_MaskedVectorGlyph) {
        out->FillKind = FillData::Kind_VertexColor;
        out->FillType = 3;
        out->pFormat = &VertexXY16ColorFactors;
        return;
    }
    const TextMeshEntry& first = Entries[layer.FirstEntry];
    out->FillKind = FillData::Kind_Image;
    out->FillMode = 3;
    if (kind <= TextLayer_RasterGlyph) {
        out->Value = reinterpret_cast<uintptr_t>(pCache->GetTextureImage(first.Extra));
        out->FillType = 12;
        out->pFormat = &VertexXYColorUV;
    } else if (kind == TextLayer_Image) {
        out->Value = reinterpret_cast<uintptr_t>(first.pItem);
        out->FillType = 11;
        out->pFormat = &VertexXYUV;
    } else {
        Image* image = static_cast<TextureGlyph*>(first.pItem)->GetImage();
        out->Value = reinterpret_cast<uintptr_t>(image);
        if (kind == TextLayer_TextureGlyphEx) out->FillType = 13;
        else out->FillType = (image->GetPixelFormat() & ImageFormat_CodeMask) == Image_A8 ? 12 : 11;
        out->pFormat = out->FillType == 11 ? &VertexXYUV : &VertexXYColorUV;
    }
}

void TextMeshProvider::ClipQuad(float q[4], float uv[4]) const
{
    if (!(Flags & Flag_HasClip)) return;
    const float cx1 = ClipBox.x1, cy1 = ClipBox.y1, cx2 = ClipBox.x2, cy2 = ClipBox.y2;
    const float x1 = std::max(q[0], cx1), y1 = std::max(q[1], cy1);
    const float x2 = std::min(q[2], cx2), y2 = std::min(q[3], cy2);
    if (q[3] < cy1 || q[1] > cy2 || q[0] > cx2 || q[2] < cx1 || !(x1 < x2) || !(y1 < y2)) {
        q[0] = q[2] = cx1;
        q[1] = q[3] = cy1;
        uv[2] = uv[0];
        uv[3] = uv[1];
        return;
    }
    const float ds = uv[2] - uv[0], dt = uv[3] - uv[1];
    const float w = q[2] - q[0], h = q[3] - q[1];
    const float s1 = uv[0] + (x1 - q[0]) * ds / w, t1 = uv[1] + (y1 - q[1]) * dt / h;
    const float s2 = uv[2] - (q[2] - x2) * ds / w, t2 = uv[3] - (q[3] - y2) * dt / h;
    uv[0] = s1, uv[1] = t1, uv[2] = s2, uv[3] = t2;
    q[0] = x1, q[1] = y1, q[2] = x2, q[3] = y2;
}

bool TextMeshProvider::WriteEmptyMesh(VertexOutput* output)
{
    const TextVertexXY16ColorFactors zero{};
    return WriteEmptyLayerMesh(output, &VertexXY16ColorFactors, &zero);
}

bool TextMeshProvider::EmitQuads(const TextMeshLayer& layer, VertexOutput* output, uint32_t)
{
    const uint32_t n = layer.EntryCount;
    if (n == 0 || uint64_t(layer.FirstEntry) + n > Entries.GetSize()) return WriteEmptyMesh(output);
    const uint32_t kind = layer.Kind;
    const TextMeshEntry& first = Entries[layer.FirstEntry];
    bool colored = true;
    if (kind == TextLayer_Image) colored = false;
    else if (kind == TextLayer_TextureGlyph)
        colored = (static_cast<TextureGlyph*>(first.pItem)->GetImage()->GetPixelFormat() & ImageFormat_CodeMask) == Image_A8;
    VertexOutputFill fill;
    fill.VertexCount = 4 * n;
    fill.IndexCount = 6 * n;
    fill.pFormat = colored ? &VertexXYColorUV : &VertexXYUV;
    if (!output->BeginOutput(&fill, 1, Matrix2x4())) return false;

    TextVertexXYColorUV colorVerts[4 * kQuadBatch];
    TextVertexXYUV plainVerts[4 * kQuadBatch];
    uint16_t indices[6 * kQuadBatch];
    const float rw = pCache->GetInvTextureWidth(), rh = pCache->GetInvTextureHeight();
    for (uint32_t done = 0; done < n;) {
        const uint32_t count = std::min(kQuadBatch, n - done);
        for (uint32_t i = 0; i < count; ++i) {
            const TextMeshEntry& e = Entries[layer.FirstEntry + done + i];
            float q[4] = {e.Box[0], e.Box[1], e.Box[2], e.Box[3]};
            float uv[4];
            if (kind <= TextLayer_RasterGlyph) {
                const GlyphNode* node = static_cast<const GlyphNode*>(e.pItem);
                uv[0] = (node->X + 1) * rw;
                uv[1] = (node->Y + 1) * rh;
                uv[2] = uv[0] + (node->Width - 2) * rw;
                uv[3] = uv[1] + (node->Height - 2) * rh;
            } else if (kind == TextLayer_Image) {
                Image* image = static_cast<Image*>(e.pItem);
                Matrix2x4 N;
                image->ComputeNormalizedTextureMatrix(&N, pCache->GetTextureManager());
                const float w = q[2] - q[0], h = q[3] - q[1];
                float ax, ay, bx, by;
                N.TransformPoint(0, 0, &uv[0], &uv[1]);
                N.TransformPoint(1, 1, &uv[2], &uv[3]);
                N.TransformPoint(0, 0, &ax, &ay);
                N.TransformPoint(w, h, &bx, &by);
                const float x1 = q[0], y1 = q[1];
                q[0] = x1 + ax, q[1] = y1 + ay, q[2] = x1 + bx, q[3] = y1 + by;
            } else {
                const TextureGlyph* g = static_cast<const TextureGlyph*>(e.pItem);
                std::copy(g->UvBox, g->UvBox + 4, uv);
            }
            ClipQuad(q, uv);
            float corners[4][2];
            QuadCorners(q, corners);
            const float tex[4][2] = {{uv[0], uv[1]}, {uv[2], uv[1]}, {uv[2], uv[3]}, {uv[0], uv[3]}};
            for (int c = 0; c < 4; ++c) {
                if (colored)
                    colorVerts[4 * i + c] = {corners[c][0], corners[c][1], e.Value, tex[c][0], tex[c][1]};
                else
                    plainVerts[4 * i + c] = {corners[c][0], corners[c][1], tex[c][0], tex[c][1]};
            }
            const uint16_t base = uint16_t(4 * (done + i));
            const uint16_t order[6] = {0, 1, 2, 2, 3, 0};
            const uint16_t single[6] = {0, 1, 2, 0, 2, 3};
            for (int k = 0; k < 6; ++k) indices[6 * i + k] = uint16_t(base + (n == 1 ? single[k] : order[k]));
        }
        output->SetVertices(0, 4 * done, colored ? static_cast<const void*>(colorVerts) : plainVerts, 4 * count);
        output->SetIndices(0, 6 * done, indices, 6 * count);
        done += count;
    }
    output->EndOutput();
    return true;
}

bool TextMeshProvider::EmitMaskQuad(const TextMeshLayer& layer, VertexOutput* output)
{
    if (layer.EntryCount == 0) return WriteEmptyMesh(output);
    const float* box = Entries[layer.FirstEntry].Box;
    VertexOutputFill fill;
    fill.VertexCount = 4;
    fill.IndexCount = 6;
    fill.pFormat = &VertexXY16;
    Matrix2x4 m = Matrix2x4::Scaling((box[2] - box[0]) / 65528.0f, (box[3] - box[1]) / 65528.0f);
    m.M[0][3] = box[0] + 32764.0f * m.M[0][0];
    m.M[1][3] = box[1] + 32764.0f * m.M[1][1];
    if (!output->BeginOutput(&fill, 1, m)) return false;
    const TextVertexXY16 v[4] = {{-32764, -32764}, {32764, -32764}, {32764, 32764}, {-32764, 32764}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    output->SetVertices(0, 0, v, 4);
    output->SetIndices(0, 0, indices, 6);
    output->EndOutput();
    return true;
}

bool TextMeshProvider::WriteTessellated(TessBase& generator, const Matrix2x4& inverse, const uint32_t* colors,
                                        uint32_t colorCount, VertexOutput* output)
{
    if (generator.GetVertexCount() == 0 || generator.GetMeshCount() == 0) return WriteEmptyMesh(output);
    generator.Transform(inverse);
    const Matrix2x4 vertexMatrix = generator.StretchTo(-32764, -32764, 32764, 32764);
    ArrayData<VertexOutputFill> fills(nullptr, 68);
    for (uint32_t m = 0; m < generator.GetMeshCount(); ++m) {
        const uint32_t vertices = generator.GetMeshVertexCount(m), triangles = generator.GetMeshTriangleCount(m);
        if (vertices == 0 || triangles == 0) continue;
        VertexOutputFill fill;
        fill.VertexCount = vertices;
        fill.IndexCount = 3 * triangles;
        fill.pFormat = &VertexXY16ColorFactors;
        fill.MeshIndex = m;
        if (!fills.PushBack(fill)) return WriteEmptyMesh(output);
    }
    if (fills.GetSize() == 0) return WriteEmptyMesh(output);
    if (!output->BeginOutput(fills.GetData(), uint32_t(fills.GetSize()), vertexMatrix)) return false;
    const auto colorOf = [&](uint32_t style) {
        if (!colors) return 0xFFFFFFFFu;
        return style >= 1 && style <= colorCount ? colors[style - 1] : 0u;
    };
    TessVertex in[kTessBatch];
    TextVertexXY16ColorFactors out[kTessBatch];
    uint16_t indices[3 * kTessBatch];
    for (uint32_t f = 0; f < fills.GetSize(); ++f) {
        const VertexOutputFill& fill = fills[f];
        TessMesh cursor;
        generator.GetMesh(fill.MeshIndex, &cursor);
        for (uint32_t done = 0; done < fill.VertexCount;) {
            const uint32_t got = generator.GetVertices(&cursor, in, std::min(kTessBatch, fill.VertexCount - done));
            if (got == 0) break;
            for (uint32_t i = 0; i < got; ++i) {
                const TessVertex& v = in[i];
                TextVertexXY16ColorFactors& o = out[i];
                o.x = ToI16(v.x);
                o.y = ToI16(v.y);
                if (v.Flags & 0x10) o.Color = ((colorOf(v.Styles[0]) | colorOf(v.Styles[1])) >> 1) & 0x7F7F7F7F;
                else o.Color = colorOf((v.Flags & 0x20) ? v.Styles[1] : v.Styles[0]);
                o.Factors[0] = VertexAlpha(v.Flags);
                o.Factors[1] = kFactorCodes[(v.Flags >> 2) & 3];
                o.Pad[0] = o.Pad[1] = 0;
            }
            output->SetVertices(f, done, out, got);
            done += got;
        }
        const uint32_t triangles = fill.IndexCount / 3;
        for (uint32_t t = 0; t < triangles; t += kTessBatch) {
            const uint32_t count = std::min(kTessBatch, triangles - t);
            generator.GetTrianglesI16(fill.MeshIndex, indices, t, count);
            output->SetIndices(f, 3 * t, indices, 3 * count);
        }
    }
    output->EndOutput();
    return true;
}

bool TextMeshProvider::EmitShapes(const TextMeshLayer& layer, MeshBase* mesh, VertexOutput* output,
                                  uint32_t meshGenFlags)
{
    Renderer2DImpl* renderer = mesh && mesh->GetRenderer() ? mesh->GetRenderer() : pRenderer;
    if (!renderer || layer.EntryCount == 0) return WriteEmptyMesh(output);
    TessellationWorkspace& ws = renderer->GetWorkspace();
    const ToleranceParams& tol = renderer->GetTolerances();
    const bool aa = (meshGenFlags & Build_EdgeAA) && !(meshGenFlags & Build_MaskMode);
    const float s = PixelScale;
    const auto reset = [&] {
        ws.Tess.Clear();
        ws.StrokeAA.Clear();
    };
    reset();
    ArrayData<uint32_t> colors(nullptr, 68);
    const Matrix2x4 unscale = Matrix2x4::Scaling(1.0f / s, 1.0f / s);
    const uint32_t kind = layer.Kind;
    bool result;
    if (kind == TextLayer_Underline || kind == TextLayer_MaskedUnderline) {
        StrokerAA& st = ws.StrokeAA;
        st.SetToleranceParams(tol);
        st.LineJoin = StrokerTypes::Join_Miter;
        st.StartCap = st.EndCap = StrokerTypes::Cap_None;
        for (uint32_t k = 0; k < layer.EntryCount; ++k) {
            const TextMeshEntry& e = Entries[layer.FirstEntry + k];
            colors.PushBack(e.Value);
            const uint32_t style = e.Border;
            float W, F;
            switch (style) {
            case 0:
            case 2: W = aa ? 0.0f : 0.5f, F = aa ? 0.96f : 0.0f; break;
            case 1:
            case 3: W = 1.0f, F = aa ? 0.96f : 0.0f; break;
            case 4: W = aa ? 0.0f : 0.5f, F = aa ? 0.5f : 0.0f; break;
            case 5: W = aa ? 0.25f : 0.75f, F = aa ? 0.96f : 0.0f; break;
            default: continue;
            }
            st.SolidWidthLeft = st.SolidWidthRight = W;
            st.EdgeWidthLeft = st.EdgeWidthRight = F;
            st.LeftStyle = st.RightStyle = int32_t(k + 1);
            const float ax = e.Box[0] * s, ay = e.Box[1] * s, bx = (e.Box[0] + e.Box[2]) * s, by = e.Box[1] * s;
            if (style <= 1) {
                st.AddVertex(ax, std::floor(ay) + 0.5f);
                st.AddVertex(bx, std::floor(by) + 0.5f);
                st.FinalizePath(0, 0, false, false);
            } else if (style <= 3) {
                for (float u = std::floor(ax) - 0.5f; u <= std::floor(bx) + 0.5f; u += 5) {
                    st.AddVertex(u, std::floor(ay) + 0.5f);
                    st.AddVertex(u + 2, std::floor(by) + 0.5f);
                    st.FinalizePath(0, 0, false, false);
                }
            } else {
                const float a = style == 4 ? 0.75f : 1.25f, p = style == 4 ? 4.0f : 6.0f;
                for (float t = std::floor(ax); t <= std::floor(bx) + 1; t += p) {
                    st.AddVertex(t, std::floor(ay) + a);
                    st.AddVertex(t + p / 2, std::floor(by) - a);
                }
                st.FinalizePath(0, 0, false, false);
            }
        }
        st.LeftStyle = st.RightStyle = 1;
        result = WriteTessellated(st, unscale, colors.GetData(), uint32_t(colors.GetSize()), output);
    } else {
        Tessellator& tess = ws.Tess;
        tess.SetToleranceParams(tol);
        tess.SetEdgeAAWidth(aa ? tol.EdgeAAScale * 0.5f : 0.0f);
        const auto path = [&](const float pts[][2], int count, uint32_t left, uint32_t right) {
            for (int i = 0; i < count; ++i) tess.AddVertex(pts[i][0] * s, pts[i][1] * s);
            tess.ClosePath();
            tess.FinalizePath(left, right, false, false);
        };
        if (kind == TextLayer_Mark) {
            const RectF clip = (Flags & Flag_HasClip) ? ClipBox : LayoutBounds;
            for (uint32_t k = 0; k < layer.EntryCount; ++k) {
                const TextMeshEntry& e = Entries[layer.FirstEntry + k];
                colors.PushBack(e.Value);
                const float x1 = std::max(e.Box[0], clip.x1), y1 = std::max(e.Box[1], clip.y1);
                const float x2 = std::min(e.Box[2], clip.x2), y2 = std::min(e.Box[3], clip.y2);
                if (x1 < x2 && y1 < y2) {
                    const float pts[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
                    path(pts, 4, 0, k + 1);
                }
            }
        } else {
            const TextMeshEntry& e = Entries[layer.FirstEntry];
            const uint32_t fillColor = e.Value, border = kind == TextLayer_Frame ? e.Border : 0;
            colors.PushBack(fillColor);
            colors.PushBack(border);
            // A border is a one-pixel line along each edge of the box, drawn on the pixels right of
            // and below the edge: its right and bottom lines lie just outside the box.
            const float in = 1.0f / s;
            const float box[4] = {e.Box[0], e.Box[1], e.Box[2] + (border ? in : 0), e.Box[3] + (border ? in : 0)};
            float corners[4][2];
            QuadCorners(box, corners);
            if (fillColor) path(corners, 4, 0, 1);
            if (border) {
                path(corners, 4, 0, 2);
                // The box is axis-aligned, so the edges never run parallel at a corner.
                const float x1 = e.Box[0] + in, y1 = e.Box[1] + in, x2 = e.Box[2], y2 = e.Box[3];
                const float inner[4][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
                path(inner, 4, 0, 2);
            }
        }
        tess.Tessellate(false);
        result = WriteTessellated(tess, unscale, colors.GetData(), uint32_t(colors.GetSize()), output);
    }
    reset();
    return result;
}

bool TextMeshProvider::BuildLayerMesh(MeshBase* mesh, VertexOutput* output, uint32_t meshGenFlags)
{
    const uint32_t index = mesh ? mesh->GetLayer() : 0;
    if (index >= Layers.GetSize()) return false;
    const TextMeshLayer& layer = Layers[index];
    switch (layer.Kind) {
    case TextLayer_Frame:
    case TextLayer_Caret:
    case TextLayer_Mark:
    case TextLayer_Underline:
    case TextLayer_MaskedUnderline: return EmitShapes(layer, mesh, output, meshGenFlags);
    case TextLayer_Shadow:
    case TextLayer_ShadowAndGlyph:
    case TextLayer_RasterGlyph:
    case TextLayer_TextureGlyph:
    case TextLayer_TextureGlyphEx:
    case TextLayer_Image: return EmitQuads(layer, output, meshGenFlags);
    case TextLayer_Mask: return EmitMaskQuad(layer, output);
    default: return false;
    }
}

} // namespace Vantorium::Render
