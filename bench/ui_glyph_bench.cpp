// Glyph rasterising, the glyph cache, coverage blur and text meshes. The outline is a ring with
// curved sides (an "O" of quadratic arcs, outer and inner contours), rasterised at 12, 24 and 44
// pixels, next to FreeType's outline rasteriser on the same ring; glyph cache hits run next to
// std::unordered_map on the same keys, and a churn asks for more glyphs than the texture holds;
// the blur of a 48-pixel glyph with radius 5 runs next to a direct separable Gaussian on the same
// coverage; a 5,000-glyph layout is built into layers and its meshes written.
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/kernel/SysAllocMalloc.h"
#include "ui/kernel/System.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/text/GlyphCoverageFilters.h"
#include "ui/render/core/MatrixPool.h"
#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/text/Font.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphRenderRequest.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/PackedShapeWriter.h"
#include "ui/render/text/Rasterizer.h"
#include "ui/render/text/TextLayout.h"
#include "ui/render/text/TextLayoutWriter.h"
#include "ui/render/text/TextMeshProvider.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <cmath>
#include <unordered_map>
#include <vector>

using namespace Vantorium;
using namespace Vantorium::Render;

namespace {

struct Kernel {
    Kernel() { System::Init(SysAllocMalloc::GetSystemSingleton()); }
};
Kernel& KernelOnce()
{
    static Kernel k;
    return k;
}

// One closed ellipse of four quadratic arcs around (cx, cy); reversed for the hole.
void Ellipse(Rasterizer& r, const ToleranceParams& tol, float cx, float cy, float rx, float ry, bool reverse)
{
    const float s = reverse ? -1.0f : 1.0f;
    r.MoveTo(cx + rx, cy);
    TessellateQuadCurve(&r, tol, cx + rx, cy + s * ry, cx, cy + s * ry);
    TessellateQuadCurve(&r, tol, cx - rx, cy + s * ry, cx - rx, cy);
    TessellateQuadCurve(&r, tol, cx - rx, cy - s * ry, cx, cy - s * ry);
    TessellateQuadCurve(&r, tol, cx + rx, cy - s * ry, cx + rx, cy);
    r.ClosePath();
}

// Gives the raster's width; out holds its rows.
size_t RasteriseRing(Rasterizer& r, float px, std::vector<uint8_t>& out)
{
    static const ToleranceParams tol;
    r.Clear();
    Ellipse(r, tol, px * 0.5f, px * 0.5f, px * 0.4f, px * 0.45f, false);
    Ellipse(r, tol, px * 0.5f, px * 0.5f, px * 0.25f, px * 0.3f, true);
    if (!r.Finish()) return 0;
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    const size_t w = size_t(x2 - x1 + 1);
    out.assign(w * r.GetRowCount(), 0);
    for (uint32_t row = 0; row < r.GetRowCount(); ++row) r.SweepScanline(row, out.data() + row * w, 1, 0);
    return w;
}

void BM_RasteriseRing(benchmark::State& state)
{
    KernelOnce();
    Rasterizer r;
    std::vector<uint8_t> out;
    for (auto _ : state) {
        RasteriseRing(r, float(state.range(0)), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_RasteriseRing)->Arg(12)->Arg(24)->Arg(44);

std::vector<uint8_t> Glyph48()
{
    Rasterizer r;
    std::vector<uint8_t> cov;
    const size_t w = RasteriseRing(r, 48, cov);
    const size_t h = w ? cov.size() / w : 0;
    std::vector<uint8_t> padded(64 * 64, 0);
    for (size_t j = 0; j < h && j < 48; ++j)
        for (size_t i = 0; i < w && i < 48; ++i) padded[(j + 8) * 64 + i + 8] = cov[j * w + i];
    return padded;
}

void BM_BlurRecursive(benchmark::State& state)
{
    KernelOnce();
    GlyphCoverageFilters f;
    const std::vector<uint8_t> src = Glyph48();
    std::vector<uint8_t> b;
    for (auto _ : state) {
        b = src;
        f.BlurCoverage({b.data(), 64, 0, 0, 64, 64}, 5.0f, 5.0f);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_BlurRecursive);

// The yardstick: a direct separable Gaussian with sigma 2.5 (radius 5) and a kernel of 3 sigma.
void BM_BlurDirectSeparable(benchmark::State& state)
{
    KernelOnce();
    const std::vector<uint8_t> src = Glyph48();
    const float sigma = 2.5f;
    const int half = int(std::ceil(3 * sigma));
    std::vector<float> k(size_t(2 * half + 1));
    float sum = 0;
    for (int i = -half; i <= half; ++i) sum += k[size_t(i + half)] = std::exp(-float(i * i) / (2 * sigma * sigma));
    for (float& v : k) v /= sum;
    std::vector<float> tmp(64 * 64);
    std::vector<uint8_t> b(64 * 64);
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float a = 0;
                for (int i = -half; i <= half; ++i)
                    if (x + i >= 0 && x + i < 64) a += k[size_t(i + half)] * src[size_t(y * 64 + x + i)];
                tmp[size_t(y * 64 + x)] = a;
            }
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float a = 0;
                for (int i = -half; i <= half; ++i)
                    if (y + i >= 0 && y + i < 64) a += k[size_t(i + half)] * tmp[size_t((y + i) * 64 + x)];
                b[size_t(y * 64 + x)] = uint8_t(a + 0.5f);
            }
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_BlurDirectSeparable);

// The same ring through FreeType: conic arcs in 26.6 fixed point, y up, rendered to 8-bit grey.
void BM_RasteriseRingFreeType(benchmark::State& state)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        state.SkipWithError("no FreeType");
        return;
    }
    const float px = float(state.range(0));
    FT_Outline outline;
    FT_Outline_New(lib, 16, 2, &outline);
    const auto ellipse = [&](int at, float cx, float cy, float rx, float ry, bool reverse) {
        const float s = reverse ? -1.0f : 1.0f;
        const float p[8][2] = {{cx + rx, cy},     {cx + rx, cy + s * ry}, {cx, cy + s * ry}, {cx - rx, cy + s * ry},
                               {cx - rx, cy},     {cx - rx, cy - s * ry}, {cx, cy - s * ry}, {cx + rx, cy - s * ry}};
        for (int i = 0; i < 8; ++i) {
            outline.points[at + i].x = FT_Pos(p[i][0] * 64);
            outline.points[at + i].y = FT_Pos(p[i][1] * 64);
            outline.tags[at + i] = (i & 1) ? FT_CURVE_TAG_CONIC : FT_CURVE_TAG_ON;
        }
    };
    ellipse(0, px * 0.5f, px * 0.5f, px * 0.4f, px * 0.45f, false);
    ellipse(8, px * 0.5f, px * 0.5f, px * 0.25f, px * 0.3f, true);
    outline.contours[0] = 7;
    outline.contours[1] = 15;
    const unsigned w = unsigned(px) + 2, h = unsigned(px) + 2;
    std::vector<uint8_t> pixels(size_t(w) * h);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.rows = h;
    bitmap.width = w;
    bitmap.pitch = int(w);
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0);
        FT_Outline_Get_Bitmap(lib, &outline, &bitmap);
        benchmark::DoNotOptimize(pixels.data());
    }
    FT_Outline_Done(lib, &outline);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_RasteriseRingFreeType)->Arg(12)->Arg(24)->Arg(44);

GlyphShape* SquareOutline()
{
    auto* shape = new GlyphShape();
    PackedShapeWriter w(shape);
    PackedPen pen;
    w.StartPath(&pen, 2, 1, 0, 0, 40, -600);
    const float corners[][2] = {{480, -600}, {480, 0}, {40, 0}, {40, -600}};
    for (const auto& c : corners) {
        pen.X = w.Store(c[0]);
        pen.Y = w.Store(c[1]);
        w.LineToPen(&pen);
    }
    w.EndPath();
    w.EndShape();
    return shape;
}

// A HAL without a device, a glyph cache of one texture over it and a square glyph outline.
struct CacheRig {
    explicit CacheRig(uint32_t textureSize = 1024)
    {
        KernelOnce();
        Hal = new RecordingHAL();
        Hal->Quiet = true;
        Hal->Initialize(HALInitParams{});
        Renderer = new Renderer2DImpl(Hal);
        Cache = new GlyphCache();
        GlyphCacheParams p;
        p.TexturePixelWidth = p.TexturePixelHeight = textureSize;
        Cache->SetParams(p);
        Cache->Initialize(Hal, Renderer->GetFillManager());
        Outline = SquareOutline();
        Request.pOutline = Outline;
        Request.GlyphBounds[1] = -600;
        Request.GlyphBounds[2] = 480;
    }
    ~CacheRig()
    {
        Outline->Release();
        Cache->Release();
        delete Renderer;
        Hal->Release();
    }
    GlyphKey Key(uint32_t i) const
    {
        return GlyphKey{reinterpret_cast<FontCacheHandle*>(uintptr_t(64 + 64 * (i / 200))), uint16_t(i % 200),
                        16 * 16, 0, 0, 0, 16};
    }
    RecordingHAL* Hal;
    Renderer2DImpl* Renderer;
    GlyphCache* Cache;
    GlyphShape* Outline;
    GlyphRenderRequest Request;
};

constexpr uint32_t kHitKeys = 512;

void BM_GlyphCacheHits(benchmark::State& state)
{
    CacheRig rig;
    for (uint32_t i = 0; i < kHitKeys; ++i) rig.Cache->RasterizeGlyph(rig.Request, nullptr, rig.Key(i));
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.Cache->FindRasterGlyph(nullptr, rig.Key(i)));
        i = (i + 7) % kHitKeys;
    }
}
BENCHMARK(BM_GlyphCacheHits);

struct KeyHash {
    size_t operator()(const GlyphKey& k) const { return size_t(k.Hash()); }
};

// The yardstick: the same keys in std::unordered_map.
void BM_UnorderedMapHits(benchmark::State& state)
{
    CacheRig rig;
    std::unordered_map<GlyphKey, GlyphNode*, KeyHash> map;
    std::vector<GlyphNode> nodes(kHitKeys);
    for (uint32_t i = 0; i < kHitKeys; ++i) map[rig.Key(i)] = &nodes[i];
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(rig.Key(i)));
        i = (i + 7) % kHitKeys;
    }
}
BENCHMARK(BM_UnorderedMapHits);

// A 256 x 256 texture holds a few hundred of these glyphs; 2,000 keys in turn evict all the time.
void BM_GlyphCacheChurn(benchmark::State& state)
{
    CacheRig rig(256);
    uint32_t i = 0;
    for (auto _ : state) {
        const GlyphKey key = rig.Key(i);
        if (!rig.Cache->FindRasterGlyph(nullptr, key)) rig.Cache->RasterizeGlyph(rig.Request, nullptr, key);
        i = (i + 1) % 2000;
    }
    rig.Cache->CommitUploads();
}
BENCHMARK(BM_GlyphCacheChurn);

// A font of square glyphs for the layout benchmark.
class SquareFont : public Font {
public:
    SquareFont() : Square(SquareOutline()) {}
    ~SquareFont() override { Square->Release(); }
    const char* GetName() const override { return "Square"; }
    int GetGlyphIndex(uint16_t code) override { return code; }
    float GetAdvance(unsigned) const override { return 512; }
    float GetKerningAdjustment(unsigned, unsigned) const override { return 0; }
    float GetGlyphWidth(unsigned) const override { return 512; }
    float GetGlyphHeight(unsigned) const override { return 1024; }
    GlyphBox& GetGlyphBounds(unsigned, GlyphBox* box) const override
    {
        *box = {40, -600, 480, 0};
        return *box;
    }
    ShapeDataInterface* GetGlyphShape(unsigned) const override { return Square; }
    uint32_t GetGlyphShapeCount() const override { return 95; }
    bool HasGlyphs() const override { return true; }
    GlyphShape* Square;
};

// Discards everything written.
class NullOutput : public VertexOutput {
public:
    bool BeginOutput(const VertexOutputFill*, uint32_t, const Matrix2x4&) override { return true; }
    void EndOutput() override {}
    void SetVertices(uint32_t, uint32_t, const void* v, uint32_t) override { benchmark::DoNotOptimize(v); }
    void SetIndices(uint32_t, uint32_t, const uint16_t* i, uint32_t) override { benchmark::DoNotOptimize(i); }
};

// 5,000 glyphs in 100 lines of 50, every glyph already in the cache after the first round: the
// build (record walk, placement, sort, layers) and the writing of every layer's mesh.
void BM_LayoutMeshes5k(benchmark::State& state)
{
    CacheRig rig;
    auto* font = new SquareFont();
    Text::TextLayoutWriter w;
    w.Bounds = RectF{0, 0, 20000, 40000};
    w.SetFont(font, 320);
    w.AddTextColor(0xFF000000);
    for (int line = 0; line < 100; ++line) {
        w.AddPenMove(0, 400.0f * float(line + 1));
        for (int g = 0; g < 50; ++g) w.AddGlyph(33 + g, 200, false, false, false);
    }
    TextLayout* layout = TextLayout::Create(w);
    HMatrix node = rig.Renderer->GetMatrixPool()->CreateMatrix(Matrix2x4::Scaling(0.05f, 0.05f));
    NullOutput out;
    {
        TextMeshProvider p(rig.Cache);
        for (auto _ : state) {
            p.BuildFromLayout(layout, rig.Renderer, node, 1);
            for (size_t i = 0; i < p.GetLayers().GetSize(); ++i)
                if (Mesh* m = p.GetLayers()[i].pMesh) p.BuildLayerMesh(m, &out, 1);
        }
    }
    node.Release();
    layout->Release();
    font->Release();
}
BENCHMARK(BM_LayoutMeshes5k);

} // namespace

BENCHMARK_MAIN();
