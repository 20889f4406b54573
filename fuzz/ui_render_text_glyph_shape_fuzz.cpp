// Bytes -> a glyph shape as a font would hand it over: byte 0 bit 0 picks the coordinate scale
// (1 or 16), the rest are the shape's packed bytes. The outline is read as the glyph cache reads
// it: its box is taken first, and an outline with points that are not finite or a box too large
// for a glyph slot at 48 pixels is refused; the rest is rasterised at 48 pixels (curves flattened)
// and at 12 pixels through the glyph fitter, and every row is swept into a buffer as wide as the
// raster. Reading must end, and no sweep may write outside its row. The outline then goes
// through the glyph cache as a font would hand it over, with its own box and with a box that lies
// about its size: plain at 12 and 48 pixels, blurred, and built bold, leaning and outlined.
#include "UiKernelFuzz.h"
#include "tests/ui/render/core/RecordingBackEnd.h"

#include "ui/render/core/Renderer2DImpl.h"
#include "ui/render/shapes/CurveMath.h"
#include "ui/render/text/GlyphCache.h"
#include "ui/render/text/GlyphRenderRequest.h"
#include "ui/render/text/VectorGlyphShape.h"
#include "ui/render/text/GlyphFitter.h"
#include "ui/render/text/GlyphShape.h"
#include "ui/render/text/Rasterizer.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace Vantorium;
using namespace Vantorium::Render;

// Fuzzing runs stay cheap: outlines longer than this are cut.
constexpr uint32_t kMaxEdges = 2048;
constexpr float kSlotPixels = 256;

template <typename Visit> void Walk(const GlyphShape& shape, Visit&& visit)
{
    ShapeReadState st;
    float start[2], pts[6];
    uint32_t styles[3];
    uint32_t edges = 0;
    while (shape.ReadPathHeader(&st, start, styles) != ShapeDataInterface::Header_End) {
        const bool filled = styles[0] != styles[1];
        visit(0, start, filled);
        int kind;
        while ((kind = shape.ReadPathEdge(&st, pts)) != ShapeDataInterface::Edge_End) {
            if (++edges > kMaxEdges) return;
            visit(kind, pts, filled);
        }
        visit(-1, pts, filled);
    }
}

void Sweep(Rasterizer& r)
{
    if (!r.Finish()) return;
    int32_t x1, y1, x2, y2;
    r.GetCellBounds(&x1, &y1, &x2, &y2);
    const int64_t width = int64_t(x2) - x1 + 1;
    if (width <= 0 || width > 4 * int64_t(kSlotPixels) || r.GetRowCount() > 4 * kSlotPixels) std::abort();
    std::vector<uint8_t> row(size_t(width) + 1, 0);
    for (uint32_t y = 0; y <= r.GetRowCount(); ++y) {
        row.back() = 0xA5;
        r.SweepScanline(y, row.data(), 1, 0);
        if (row.back() != 0xA5) std::abort();
    }
}

// Feeds every filled path, scaled, into a sink with the sink's own MoveTo.
template <typename Sink> void Feed(const GlyphShape& shape, Sink& sink, float sx, float sy, const ToleranceParams& tol)
{
    Walk(shape, [&](int kind, const float* p, bool filled) {
        if (!filled) return;
        if (kind == 0) sink.MoveTo(p[0] * sx, p[1] * sy);
        else if (kind == ShapeDataInterface::Edge_Line) sink.LineTo(p[0] * sx, p[1] * sy);
        else if (kind == ShapeDataInterface::Edge_Quad)
            TessellateQuadCurve(&sink, tol, p[0] * sx, p[1] * sy, p[2] * sx, p[3] * sy);
        else if (kind == -1) sink.ClosePath();
    });
}

// One small glyph cache for the whole run, over a HAL without a device.
struct CacheRig {
    CacheRig()
    {
        Hal = new RecordingHAL();
        Hal->Initialize(HALInitParams{});
        Renderer = new Renderer2DImpl(Hal);
        Cache = new GlyphCache();
        GlyphCacheParams p;
        p.TexturePixelWidth = p.TexturePixelHeight = 128;
        Cache->SetParams(p);
        Cache->Initialize(Hal, Renderer->GetFillManager());
    }
    ~CacheRig()
    {
        Cache->Release();
        delete Renderer;
        Hal->Release();
    }
    RecordingHAL* Hal;
    Renderer2DImpl* Renderer;
    GlyphCache* Cache;
};

void ThroughTheCache(const GlyphShape& shape, const float box[4])
{
    static CacheRig rig;
    GlyphCache* cache = rig.Cache;
    auto* handle = reinterpret_cast<FontCacheHandle*>(uintptr_t(64));
    const float lying[4] = {0, -10, 10, 0};
    for (const float* bounds : {box, lying}) {
        GlyphRenderRequest r;
        r.pOutline = &shape;
        std::copy(bounds, bounds + 4, r.GlyphBounds);
        for (uint16_t px : {12, 48}) cache->RasterizeGlyph(r, nullptr, GlyphKey{handle, 1, uint16_t(px * 16), 0, 0, 0, 16});
        cache->RasterizeEffectGlyph(r, nullptr, GlyphKey{handle, 2, 24 * 16, GlyphKey::Knockout, 48, 48, 24}, 24.0f,
                                    nullptr);
        cache->ClearCache();
    }
    VectorGlyphShape::Key key{handle, 1, 0, 0, 3, 1};
    auto* record = new VectorGlyphShape(cache, key);
    record->pShape = new GlyphShape();
    cache->BuildGlyphShape(record, &shape, true, true, 1, 100.0f, 1024.0f);
    record->Release();
    cache->CommitUploads();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartUiKernelOnce();
    if (size < 1) return 0;
    GlyphShape shape;
    shape.CoordinateScale = (data[0] & 1) ? 16.0f : 1.0f;
    if (!shape.Data.Resize(size - 1)) return 0;
    for (size_t i = 1; i < size; ++i) shape.Data[i - 1] = data[i];

    // The box of every point read, as the cache measures a glyph before giving it a slot.
    float box[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    bool finite = true;
    Walk(shape, [&](int kind, const float* p, bool) {
        const int n = kind == ShapeDataInterface::Edge_Quad ? 2 : kind >= 0 ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            const float x = p[2 * i], y = p[2 * i + 1];
            finite = finite && std::isfinite(x) && std::isfinite(y);
            box[0] = std::fmin(box[0], x);
            box[1] = std::fmin(box[1], y);
            box[2] = std::fmax(box[2], x);
            box[3] = std::fmax(box[3], y);
        }
    });
    // The cache takes whatever the font says, so it sees the outline before any check here.
    ThroughTheCache(shape, box);
    const float e = 48.0f / 1024.0f;
    if (!finite || box[0] > box[2]) return 0;
    if ((box[2] - box[0]) * e > kSlotPixels || (box[3] - box[1]) * e > kSlotPixels) return 0;
    const ToleranceParams tol;
    {
        Rasterizer r;
        Feed(shape, r, e, e, tol);
        // The outline may lie far from the origin: the cell bounds then lie there too, and the
        // sweep writes relative to them.
        Sweep(r);
    }
    {
        const int32_t resolution = 768; // 12 pixels at 64 units a pixel
        GlyphFitter fitter(resolution);
        ToleranceParams fitTol;
        fitTol.CurveTolerance = fitTol.CollinearityTolerance = float(resolution) * 0.5f / 12.0f;
        const float l = float(resolution) / 1024.0f;
        if ((box[2] - box[0]) * l < 32767 && (box[3] - box[1]) * l < 32767) {
            Feed(shape, fitter, l, -l, fitTol);
            if (fitter.Fit(12, 0, 0, 0)) {
                Rasterizer r;
                fitter.EmitFitted(&r, 1.0f);
                Sweep(r);
            }
        }
    }
    return 0;
}
