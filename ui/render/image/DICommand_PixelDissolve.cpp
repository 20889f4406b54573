#include "ui/render/image/DICommand_PixelDissolve.h"

#include "ui/render/image/DICommand_SourceRect.h"
#include "ui/render/image/DIPixelCursor.h"
#include "ui/render/image/DrawableImage.h"

#include <algorithm>

namespace Vantorium::Render {

namespace {

// Full-period feedback masks of registers of b + 1 bits, indexed by b. Past 2^23 pixels the table
// goes on with full-period masks up to 32 bits.
constexpr uint32_t TapTable[32] = {
    0x1,       0x3,       0x6,       0xC,       0x14,       0x30,      0x60,       0xB8,
    0x110,     0x240,     0x500,     0xE08,     0x1C80,     0x3802,    0x6000,     0xB400,
    0x12000,   0x20400,   0x72000,   0x90000,   0x140000,   0x300000,  0x420000,   0xE10000,
    0x1200000, 0x2000023, 0x4000013, 0x9000000, 0x14000000, 0x20000029, 0x48000000, 0x80200003,
};

} // namespace

DICommand_PixelDissolve::DICommand_PixelDissolve(DrawableImage* image, Image* source, const DIRect& rect,
                                                 const DIPoint& point, int32_t seed, uint32_t pixelCount,
                                                 uint32_t fillColor, int32_t* result)
    : DICommandImpl(image), Source(source), SourceRect(rect), DestPoint(point), Seed(seed), PixelCount(pixelCount),
      FillColor(fillColor), Result(result)
{
    if (Source) Source->AddRef();
}

DICommand_PixelDissolve::DICommand_PixelDissolve(const DICommand_PixelDissolve& o)
    : DICommandImpl(o), Source(o.Source), SourceRect(o.SourceRect), DestPoint(o.DestPoint), Seed(o.Seed),
      PixelCount(o.PixelCount), FillColor(o.FillColor), Result(o.Result)
{
    if (Source) Source->AddRef();
}

DICommand_PixelDissolve::~DICommand_PixelDissolve()
{
    if (Source) Source->Release();
}

unsigned DICommand_PixelDissolve::GetSourceImages(Image** out) const
{
    if (!Source) return 0;
    out[0] = Source;
    return 1;
}

uint32_t DICommand_PixelDissolve::Taps(uint64_t count)
{
    unsigned b = 0;
    while (b < 64 && (uint64_t(1) << b) < count) ++b;
    return b < 32 ? TapTable[b] : 0;
}

uint32_t DICommand_PixelDissolve::Step(uint32_t state, uint32_t taps)
{
    // For the states of the cycle (1 to 2^31 - 1) the logical shift is the arithmetic one.
    return (state >> 1) ^ ((state & 1) ? taps : 0);
}

void DICommand_PixelDissolve::ExecuteCPU(const DICommandContext& context, ImageData& dest, ImageData* const* sources)
{
    DIPixelCursor out(context, dest);
    const bool self = Source == pImage;
    DIRect r;
    int64_t ox = 0, oy = 0;
    ImageData* sourceData = sources ? sources[0] : nullptr;
    if (self) {
        const int64_t w = out.Width, h = out.Height;
        if (h < SourceRect.y1 || SourceRect.y2 < 0 || SourceRect.x2 < 0 || w < SourceRect.x1) return;
        r = DIRect{std::max(SourceRect.x1, 0), std::max(SourceRect.y1, 0), int32_t(std::min<int64_t>(w, SourceRect.x2)),
                   int32_t(std::min<int64_t>(h, SourceRect.y2))};
    } else {
        if (!sourceData) return;
        DIPixelCursor probe(context, *sourceData);
        DIRegion region;
        if (!DICommand_SourceRect::ComputeRegion(probe.Width, probe.Height, out.Width, out.Height, SourceRect, DestPoint,
                                                 &region))
            return;
        r = region.Rect;
        ox = region.OffsetX, oy = region.OffsetY;
    }
    const int64_t cw = int64_t(r.x2) - r.x1, ch = int64_t(r.y2) - r.y1;
    if (cw <= 0 || ch <= 0) return;
    const uint64_t count = uint64_t(cw) * uint64_t(ch);
    const uint32_t taps = Taps(count);
    if (!taps) return;
    // The register's period is all values of its width; seeds the register cannot use (0, and
    // negative ones, whose sign an arithmetic shift would keep for ever) are taken into it.
    const uint64_t width = uint64_t(1) << (64 - __builtin_clzll(taps)); // 2^(b + 1)
    uint32_t state = Seed > 0 ? uint32_t(Seed) : uint32_t(uint64_t(uint32_t(Seed)) % (width - 1) + 1);

    DIPixelCursor src(context, sourceData && !self ? *sourceData : dest);
    auto next = [&]() -> uint64_t {
        do {
            state = Step(state, taps);
            if (state == 0) state = 1; // only a state outside the cycle can fall to 0
        } while (state > count);
        return state - 1;
    };
    auto place = [&](uint64_t index) {
        const int32_t x = r.x1 + int32_t(index % uint64_t(cw)), y = r.y1 + int32_t(index / uint64_t(cw));
        if (self) {
            out.SetAt(uint32_t(x), uint32_t(y), FillColor);
        } else {
            src.SetRow(uint32_t(y - oy));
            const uint32_t p = src.Get(uint32_t(x - ox));
            out.SetAt(uint32_t(x), uint32_t(y), p);
        }
    };
    // After count picks every pixel has been replaced and the states repeat with period count:
    // only the remainder needs stepping.
    uint64_t picks = PixelCount;
    if (picks > count) {
        for (uint64_t i = 0; i < count; ++i) place(next());
        picks = (picks - count) % count;
        for (uint64_t i = 0; i < picks; ++i) next();
    } else {
        for (uint64_t i = 0; i < picks; ++i) place(next());
    }
    if (Result) *Result = int32_t(state);
}

} // namespace Vantorium::Render
