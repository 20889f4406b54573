#include "ui/player/FontGlyphPacker.h"

#include "ui/player/FontData.h"
#include "ui/player/FontResource.h"
#include "ui/player/ImageResource.h"
#include "ui/player/TextureGlyphData.h"
#include "ui/render/image/RawImage.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/shapes/ShapeData.h"
#include "ui/render/shapes/ToleranceParams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantorium::Wqo {

using Render::ShapeDataInterface;

namespace {

// Glyphs are measured at nominal size per this many outline units.
constexpr float kOutlineUnits = 1536.0f;

template <typename T> void MixBytes(uint32_t& h, const T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t i = sizeof(T); i-- > 0;) h = (h * 33) ^ bytes[i];
}

int EdgePointCount(int kind)
{
    return kind == ShapeDataInterface::Edge_Line ? 2 : kind == ShapeDataInterface::Edge_Quad ? 4 : 6;
}

uint32_t Clamp(uint32_t v, uint32_t lo, uint32_t hi) { return std::min(std::max(v, lo), hi); }

// The texture side for a used extent: the smallest power of two holding it when that is at most
// half the configured side.
uint32_t ShrinkSide(uint32_t used, uint32_t configured)
{
    if (used > configured / 2) return configured;
    uint32_t side = 1;
    while (side < used) side <<= 1;
    return side;
}

} // namespace

FontGlyphPacker::FontGlyphPacker(const FontPackParams& params, uint32_t* nextTextureId, MemoryHeap* heap)
    : SeparateTextures(params.SeparateTextures), GlyphCountLimit(params.GlyphCountLimit), pNextTextureId(nextTextureId), pHeap(heap), Packer(heap), Raster(heap)
{
    NominalSize = Clamp(params.NominalSize, 1, FontPackParams::kMaxNominalSize);
    Margin = std::min(params.Margin, FontPackParams::kMaxMargin);
    TextureWidth = Clamp(params.TextureWidth, 1, FontPackParams::kMaxTextureSize);
    TextureHeight = Clamp(params.TextureHeight, 1, FontPackParams::kMaxTextureSize);
    Packer.PageWidth = int32_t(TextureWidth);
    Packer.PageHeight = int32_t(TextureHeight);
}

void FontGlyphPacker::PackFonts(const FontPackParams* params, const ArrayData<FontResource*>& fonts,
                                uint32_t* nextTextureId, MemoryHeap* heap)
{
    if (!params || !nextTextureId) return;
    auto packer = Ptr<FontGlyphPacker>::Adopt(new FontGlyphPacker(*params, nextTextureId, heap));
    packer->Pack(fonts);
}

void FontGlyphPacker::Pack(const ArrayData<FontResource*>& fonts)
{
    ArrayData<FontData*> taking;
    size_t total = 0;
    for (size_t i = 0; i < fonts.GetSize(); ++i) {
        // Only the player's outline fonts are drawn here; other kinds keep drawing from outlines.
        auto* font = fonts[i] ? dynamic_cast<FontData*>(fonts[i]->GetFont()) : nullptr;
        if (!font || font->GetTextureGlyphData()) continue;
        const uint32_t count = font->GetGlyphShapeCount();
        if (GlyphCountLimit != 0 && count > GlyphCountLimit) continue;
        if (!taking.PushBack(font)) return;
        total += count;
    }
    Records.Resize(0);
    Records.Reserve(total);
    Outlines.clear();
    for (size_t i = 0; i < taking.GetSize(); ++i) CollectGlyphs(taking[i]);
    const uint32_t textures = ArrangeRecords();
    for (uint32_t t = 0; t < textures; ++t) RenderTexture(t);
}

void FontGlyphPacker::CollectGlyphs(FontData* font)
{
    const uint32_t n = font->GetGlyphShapeCount();
    if (n == 0) return;
    auto data = Ptr<TextureGlyphData>::Adopt(new TextureGlyphData(n, 0));
    data->NominalSize = NominalSize;
    data->Margin = Margin;
    data->TextureWidth = TextureWidth;
    data->TextureHeight = TextureHeight;
    font->SetTextureGlyphData(data.Get());

    const float s = float(NominalSize) / kOutlineUnits;
    const float m = float(Margin);
    for (uint32_t i = 0; i < n; ++i) {
        if (data->GetTextureGlyph(i)->GetImage()) continue;
        const ShapeDataInterface* outline = font->GetGlyphShape(i);
        if (!outline || outline->IsEmpty()) continue;
        Render::RectF b = Render::OpenBounds();
        Render::ShapeReadState st(outline->FirstPathPosition());
        float start[2];
        uint32_t styles[3];
        while (outline->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End)
            ShapeDataInterface::ExpandPathBounds(*outline, Render::Matrix2x4(), &st, start, &b);
        if (!(b.x2 - b.x1 > 0) || !(b.y2 - b.y1 > 0)) continue;
        const float x1 = b.x1 * s - m, y1 = b.y1 * s - m, x2 = b.x2 * s + m, y2 = b.y2 * s + m;
        // A rectangle wider or taller than a texture never gets a place; keeping it out here also
        // keeps its integer size from overflowing.
        if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) continue;
        if (!(x2 - x1 > 0) || !(y2 - y1 > 0)) continue;
        if (x2 - x1 > float(TextureWidth) + 2 || y2 - y1 > float(TextureHeight) + 2) continue;
        if (std::fabs(x1) > Render::Rasterizer::MaxCoordinate || std::fabs(y1) > Render::Rasterizer::MaxCoordinate)
            continue;
        const uint32_t index = uint32_t(Records.GetSize());
        int32_t duplicateOf = -1;
        const OutlineKey key{font, outline, HashOutline(*outline)};
        auto [it, inserted] = Outlines.try_emplace(key, index);
        if (!inserted) duplicateOf = int32_t(it->second);
        if (!Records.PushBack({font, i, duplicateOf, 0, x1, y1, x2, y2, 0, 0, false})) return;
    }
}

uint32_t FontGlyphPacker::ArrangeRecords()
{
    if (!SeparateTextures) return ArrangeRun(0, Records.GetSize(), 0);
    uint32_t textures = 0;
    for (size_t first = 0; first < Records.GetSize();) {
        size_t end = first + 1;
        while (end < Records.GetSize() && Records[end].pFont == Records[first].pFont) ++end;
        textures += ArrangeRun(first, end, textures);
        first = end;
    }
    return textures;
}

uint32_t FontGlyphPacker::ArrangeRun(size_t first, size_t end, uint32_t firstTexture)
{
    Packer.Init();
    for (size_t i = first; i < end; ++i) {
        const GlyphRecord& r = Records[i];
        if (r.DuplicateOf != -1) continue;
        const int32_t w = int32_t(std::ceil(r.X2) - std::floor(r.X1));
        const int32_t h = int32_t(std::ceil(r.Y2) - std::floor(r.Y1));
        if (w <= 0 || h <= 0 || w > Packer.PageWidth || h > Packer.PageHeight) continue;
        if (!Packer.AddRect(w, h, uint32_t(i))) return 0;
    }
    Packer.Pack();
    const size_t pages = Packer.GetPageCount();
    for (size_t t = 0; t < pages; ++t) {
        const uint64_t page = Packer.GetPage(t);
        const size_t at = size_t(page & 0xFFFFFFFFu), count = size_t(page >> 32);
        for (size_t k = at; k < at + count && k < Packer.Placements.GetSize(); ++k) {
            const Render::RectPacker::Placement& p = Packer.Placements[k];
            GlyphRecord& r = Records[p.Id & ~Render::RectPacker::PlacedBit];
            const float w = std::ceil(r.X2) - std::floor(r.X1), h = std::ceil(r.Y2) - std::floor(r.Y1);
            r.OriginX = float(p.X) - r.X1;
            r.OriginY = float(p.Y) - r.Y1;
            r.X1 = float(p.X);
            r.Y1 = float(p.Y);
            r.X2 = float(p.X) + w;
            r.Y2 = float(p.Y) + h;
            r.TextureIndex = firstTexture + uint32_t(t);
            r.Placed = true;
        }
    }
    return uint32_t(pages);
}

void FontGlyphPacker::RenderTexture(uint32_t index)
{
    uint32_t usedW = 0, usedH = 0;
    for (size_t i = 0; i < Records.GetSize(); ++i) {
        const GlyphRecord& r = Records[i];
        if (r.DuplicateOf != -1 || !r.Placed || r.TextureIndex != index) continue;
        usedW = std::max(usedW, uint32_t(std::ceil(r.X2)));
        usedH = std::max(usedH, uint32_t(std::ceil(r.Y2)));
    }
    const uint32_t width = ShrinkSide(usedW, TextureWidth), height = ShrinkSide(usedH, TextureHeight);
    auto image = Ptr<Render::RawImage>::Adopt(
        Render::RawImage::Create(Render::Image_A8, 1, {width, height}, 2, pHeap));
    if (!image) return;
    Render::ImagePlane plane;
    image->GetData().GetPlane(0, &plane);
    if (!plane.Data) return;
    std::memset(plane.Data, 0, size_t(plane.DataSize));

    for (size_t i = 0; i < Records.GetSize(); ++i) {
        const GlyphRecord& r = Records[i];
        if (r.DuplicateOf == -1 && r.Placed && r.TextureIndex == index)
            RasteriseGlyph(r, plane.Data, plane.Pitch, plane.Width, plane.Height);
    }

    const Render::ImageSize size = image->GetDimensions();
    const float w = float(size.Width), h = float(size.Height);
    const uint32_t textureId = (*pNextTextureId)++;
    auto resource = Ptr<ImageResource>::Adopt(new ImageResource(image.Get(), ImageResource::Use_FontTexture));
    for (size_t i = 0; i < Records.GetSize(); ++i) {
        const GlyphRecord& r = Records[i];
        const GlyphRecord& src = r.DuplicateOf == -1 ? r : Records[size_t(r.DuplicateOf)];
        if (!src.Placed || src.TextureIndex != index) continue;
        auto* data = static_cast<TextureGlyphData*>(r.pFont->GetTextureGlyphData());
        if (!data) continue;
        Render::TextureGlyph glyph;
        image->AddRef();
        glyph.SetImage(image.Get());
        glyph.UvBox[0] = src.X1 / w;
        glyph.UvBox[1] = src.Y1 / h;
        glyph.UvBox[2] = src.X2 / w;
        glyph.UvBox[3] = src.Y2 / h;
        glyph.UvOrigin[0] = src.OriginX / w;
        glyph.UvOrigin[1] = src.OriginY / h;
        data->SetTextureGlyph(r.GlyphIndex, glyph);
        data->AddTexture(textureId, resource.Get());
    }
}

void FontGlyphPacker::RasteriseGlyph(const GlyphRecord& record, uint8_t* pixels, uint64_t pitch, uint32_t width,
                                     uint32_t height)
{
    const ShapeDataInterface* outline = record.pFont->GetGlyphShape(record.GlyphIndex);
    if (!outline || outline->IsEmpty()) return;
    const float s = float(NominalSize) / kOutlineUnits;
    const Render::ToleranceParams tol;
    Raster.Clear();
    Render::ShapeReadState st(outline->FirstPathPosition());
    float start[2], pts[6];
    uint32_t styles[3];
    while (outline->ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End) {
        Raster.MoveTo(start[0] * s, start[1] * s);
        int kind;
        while ((kind = outline->ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End) {
            if (kind == ShapeDataInterface::Edge_Quad)
                Render::TessellateQuadCurve(&Raster, tol, pts[0] * s, pts[1] * s, pts[2] * s, pts[3] * s);
            else
                Raster.LineTo(pts[EdgePointCount(kind) - 2] * s, pts[EdgePointCount(kind) - 1] * s);
        }
        Raster.ClosePath();
    }
    if (!Raster.Finish()) return;
    int32_t cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    Raster.GetCellBounds(&cx1, &cy1, &cx2, &cy2);
    const uint32_t rowWidth = uint32_t(int64_t(cx2) - cx1 + 1);
    if (!RowBuffer.Resize(rowWidth)) return;
    const uint64_t col = uint64_t(Margin) + uint64_t(std::floor(record.X1));
    const uint64_t row0 = uint64_t(Margin) + uint64_t(std::floor(record.Y1));
    if (col >= width) return;
    // Coverage spilling past the texture (a glyph drawn without margin) is cut off.
    const size_t copy = size_t(std::min<uint64_t>(rowWidth, width - col));
    for (uint32_t i = 0; i < Raster.GetRowCount(); ++i) {
        if (row0 + i >= height) break;
        std::memset(RowBuffer.GetData(), 0, rowWidth);
        Raster.SweepScanline(i, RowBuffer.GetData(), 1, 0);
        uint8_t* dst = pixels + (row0 + i) * pitch + col;
        for (size_t k = 0; k < copy; ++k) dst[k] = std::max(dst[k], RowBuffer[k]);
    }
}

uint32_t FontGlyphPacker::HashOutline(const ShapeDataInterface& outline)
{
    uint32_t h = 5381;
    Render::ShapeReadState st(outline.FirstPathPosition());
    float start[2], pts[6];
    uint32_t styles[3];
    bool first = true;
    int header;
    while ((header = outline.ReadPathHeader(&st, start, styles)) != ShapeDataInterface::Header_End) {
        if (!first && header == ShapeDataInterface::Header_NewSubShape) break;
        first = false;
        for (uint32_t v : styles) MixBytes(h, v);
        MixBytes(h, start[0]);
        MixBytes(h, start[1]);
        int kind;
        while ((kind = outline.ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End)
            for (int k = 0; k < EdgePointCount(kind); ++k) MixBytes(h, pts[k]);
    }
    return h;
}

bool FontGlyphPacker::EqualOutlines(const ShapeDataInterface& a, const ShapeDataInterface& b)
{
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
    Render::ShapeReadState sa(a.FirstPathPosition()), sb(b.FirstPathPosition());
    float startA[2], startB[2], pa[6], pb[6];
    uint32_t stylesA[3], stylesB[3];
    for (;;) {
        const int ha = a.ReadPathHeader(&sa, startA, stylesA), hb = b.ReadPathHeader(&sb, startB, stylesB);
        if (ha != hb) return false;
        if (ha == ShapeDataInterface::Header_End) return true;
        if (std::memcmp(stylesA, stylesB, sizeof stylesA) != 0 || startA[0] != startB[0] || startA[1] != startB[1])
            return false;
        for (;;) {
            const int ea = a.ReadPathEdge(&sa, pa), eb = b.ReadPathEdge(&sb, pb);
            if (ea != eb) return false;
            if (ea == ShapeDataInterface::Edge_End) break;
            for (int k = 0; k < EdgePointCount(ea); ++k)
                if (pa[k] != pb[k]) return false;
        }
    }
}

bool FontGlyphPacker::OutlineKey::operator==(const OutlineKey& o) const
{
    return pFont == o.pFont && Hash == o.Hash && (pOutline == o.pOutline || EqualOutlines(*pOutline, *o.pOutline));
}

size_t FontGlyphPacker::OutlineKeyHash::operator()(const OutlineKey& k) const
{
    const auto address = reinterpret_cast<uintptr_t>(k.pFont);
    return size_t((address >> 6) ^ k.Hash ^ address);
}

} // namespace Vantorium::Wqo
