#include "ui/player/FilterListReader.h"

#include "ui/player/Stream.h"
#include "ui/render/image/BevelFilter.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/ConvolutionFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/GradientFilter.h"
#include "ui/render/image/ShadowFilter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Vantorium::Wqo {

namespace {

using Render::BlurMode_Bevel;
using Render::BlurMode_Full;
using Render::BlurMode_HideObject;
using Render::BlurMode_Inner;
using Render::BlurMode_Knockout;

float ReadFixed(Stream& in) { return float(int32_t(in.ReadU32())) / 65536.0f; }
float ReadFixed8(Stream& in) { return float(int16_t(in.ReadU16())) / 256.0f; }
float ReadFloat(Stream& in)
{
    const float v = std::bit_cast<float>(in.ReadU32());
    return std::isfinite(v) ? v : 0.0f;
}

// Blur sizes (pixels in the file, twips in the filter).
void ReadBlur(Stream& in, Render::BlurFilterParams& p)
{
    p.BlurX = Render::DrawnBlurSize(ReadFixed(in) * 20.0f);
    p.BlurY = Render::DrawnBlurSize(ReadFixed(in) * 20.0f);
}

// The flag byte of the shadow, glow and bevel kinds: inner, knockout, composite source, then the
// passes in the low bits (passBits of them). With four pass bits the bit above them asks for the
// effect on top of the object over its whole area (the "full" type).
void ReadModeByte(Stream& in, Render::BlurFilterParams& p, unsigned passBits)
{
    const uint32_t b = in.ReadU8();
    if (b & 0x80) p.Mode |= BlurMode_Inner;
    if (b & 0x40) p.Mode |= BlurMode_Knockout;
    if (!(b & 0x20)) p.Mode |= BlurMode_HideObject;
    if (passBits == 4 && (b & 0x10)) p.Mode |= BlurMode_Full;
    p.Passes = Render::DrawnBlurPasses(b & ((1u << passBits) - 1));
}

// One filter of the given kind whose size is known to fit in the tag; null for kinds the
// renderer does not draw.
Render::Filter* ReadFilter(Stream& in, uint32_t kind)
{
    Render::BlurFilterParams p;
    switch (kind) {
    case 0: { // drop shadow
        p.Mode = Render::FilterKind_Shadow;
        p.Color = in.ReadRgba();
        ReadBlur(in, p);
        const float angle = ReadFixed(in), distance = ReadFixed(in);
        p.Strength = ReadFixed8(in);
        ReadModeByte(in, p, 5);
        return new Render::ShadowFilter(p, angle, distance);
    }
    case 1: // blur
        p.Mode = Render::FilterKind_Blur;
        p.Color = 0xFF000000u;
        ReadBlur(in, p);
        p.Passes = Render::DrawnBlurPasses(in.ReadU8() >> 3);
        return new Render::BlurFilter(p);
    case 2: // glow
        p.Mode = Render::FilterKind_Glow;
        p.Color = in.ReadRgba();
        ReadBlur(in, p);
        p.Strength = ReadFixed8(in);
        ReadModeByte(in, p, 5);
        return new Render::GlowFilter(p);
    case 3: { // bevel: shadow colour, then highlight colour (the filter keeps them the other way)
        p.Mode = Render::FilterKind_Bevel | BlurMode_Bevel;
        p.Color2 = in.ReadRgba();
        p.Color = in.ReadRgba();
        ReadBlur(in, p);
        const float angle = ReadFixed(in), distance = ReadFixed(in);
        p.Strength = ReadFixed8(in);
        ReadModeByte(in, p, 4);
        return new Render::BevelFilter(p, angle, distance);
    }
    case 4:   // gradient glow
    case 7: { // gradient bevel: colours, then their ratios
        const uint32_t n = in.ReadU8();
        Render::GradientRecord stops[255];
        for (uint32_t i = 0; i < n; ++i) stops[i].SetARGB(in.ReadRgba());
        for (uint32_t i = 0; i < n; ++i) stops[i].Ratio = in.ReadU8();
        ReadBlur(in, p);
        const float angle = ReadFixed(in), distance = ReadFixed(in);
        p.Strength = ReadFixed8(in);
        const auto filterKind = kind == 4 ? Render::FilterKind_GradientGlow : Render::FilterKind_GradientBevel;
        p.Mode = filterKind;
        ReadModeByte(in, p, 4);
        auto* f = new Render::GradientFilter(filterKind, p, angle, distance);
        if (f && !f->SetStops(stops, n))
            in.LogError("A gradient filter in file %s has %u colours; the first %u are drawn",
                          in.GetFileName().ToCStr(), n, Render::GradientFilter::kMaxStops);
        return f;
    }
    case 6: { // colour matrix: 4 x 5 row by row, each row's fifth value an offset from 0 to 255
        auto* f = new Render::ColorMatrixFilter();
        if (!f) return nullptr;
        for (uint32_t i = 0; i < 20; ++i) {
            const float v = ReadFloat(in);
            f->Matrix[i % 5 < 4 ? 4 * (i / 5) + i % 5 : 16 + i / 5] = i % 5 < 4 ? v : v / 255.0f;
        }
        return f;
    }
    case 5: { // convolution: columns, rows, divisor, bias, the kernel row by row, colour, flags
        const uint32_t x = in.ReadU8(), y = in.ReadU8();
        const float divisor = ReadFloat(in), bias = ReadFloat(in);
        // Kernels past what the format's own players draw only cost time: passed over.
        if (x == 0 || y == 0 || x > Render::ConvolutionFilter::kMaxSide || y > Render::ConvolutionFilter::kMaxSide)
            return nullptr;
        float kernel[Render::ConvolutionFilter::kMaxSide * Render::ConvolutionFilter::kMaxSide];
        for (uint32_t i = 0; i < x * y; ++i) kernel[i] = ReadFloat(in);
        auto* f = new Render::ConvolutionFilter();
        if (!f) return nullptr;
        f->SetMatrix(x, y, kernel);
        f->Divisor = divisor;
        f->Bias = bias / 255.0f;
        f->Color = in.ReadRgba();
        const uint32_t flags = in.ReadU8();
        f->Clamp = (flags & 0x02) != 0;
        f->PreserveAlpha = (flags & 0x01) != 0;
        return f;
    }
    default: return nullptr;
    }
}

} // namespace

bool ReadFilterList(Stream& in, Ptr<Render::FilterSet>* out)
{
    if (out) *out = nullptr;
    if (in.BytesLeftInTag() == 0) return false;
    const uint32_t count = in.ReadU8();
    Ptr<Render::FilterSet> set;
    for (uint32_t i = 0; i < count; ++i) {
        if (in.BytesLeftInTag() == 0) return false;
        const uint32_t kind = in.ReadU8();
        // The filter's size from what it announces, checked against the tag before it is read.
        uint64_t size;
        switch (kind) {
        case 0: size = 23; break;
        case 1: size = 9; break;
        case 2: size = 15; break;
        case 3: size = 27; break;
        case 4:
        case 7: {
            if (in.BytesLeftInTag() == 0) return false;
            const uint64_t start = in.Tell();
            size = uint64_t(in.ReadU8()) * 5 + 20;
            in.SetPosition(start);
            break;
        }
        case 5: {
            if (in.BytesLeftInTag() < 2) return false;
            const uint64_t start = in.Tell();
            const uint64_t x = in.ReadU8(), y = in.ReadU8();
            size = 2 + 8 + x * y * 4 + 5;
            in.SetPosition(start);
            break;
        }
        case 6: size = 80; break;
        default: return false;
        }
        if (size > in.BytesLeftInTag()) return false;
        const uint64_t end = in.Tell() + size;
        if (out) {
            Ptr<Render::Filter> filter = Ptr<Render::Filter>::Adopt(ReadFilter(in, kind));
            if (filter) {
                if (!set) set = Ptr<Render::FilterSet>::Adopt(new Render::FilterSet());
                if (!set || !set->AddFilter(filter.Get())) return false;
            }
        }
        in.SetPosition(end);
    }
    if (set && set->GetDrawnFilterCount() < set->GetFilterCount())
        in.LogError("A filter list in file %s costs more than %u passes; its last %zu filters are not drawn",
                    in.GetFileName().ToCStr(), Render::kMaxFilterSetPasses,
                    set->GetFilterCount() - set->GetDrawnFilterCount());
    if (out) *out = set;
    return true;
}

} // namespace Vantorium::Wqo
