#include "ui/player/FilterListReader.h"

#include "ui/player/Stream.h"
#include "ui/render/image/BevelFilter.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/ColorMatrixFilter.h"
#include "ui/render/image/ConvolutionFilter.h"
#include "ui/render/image/FilterSet.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/ShadowFilter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Vantorium::Wqo {

namespace {

// The mode bits the blur family's filters share with their script objects.
enum : uint32_t { Mode_Knockout = 0x10, Mode_Inner = 0x20, Mode_HideObject = 0x40, Mode_Bevel = 0x80 };

// Blur sizes past what the format's own players draw only cost time: 255 pixels at most.
constexpr float kMaxBlur = 255.0f * 20.0f;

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
    p.BlurX = std::clamp(ReadFixed(in) * 20.0f, 0.0f, kMaxBlur);
    p.BlurY = std::clamp(ReadFixed(in) * 20.0f, 0.0f, kMaxBlur);
}

// The flag byte of the shadow, glow and bevel kinds: inner, knockout, composite source, then the
// passes in the low bits (passBits of them).
void ReadModeByte(Stream& in, Render::BlurFilterParams& p, unsigned passBits)
{
    const uint32_t b = in.ReadU8();
    if (b & 0x80) p.Mode |= Mode_Inner;
    if (b & 0x40) p.Mode |= Mode_Knockout;
    if (!(b & 0x20)) p.Mode |= Mode_HideObject;
    p.Passes = std::min<uint32_t>(b & ((1u << passBits) - 1), 15);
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
        p.Passes = std::min<uint32_t>(in.ReadU8() >> 3, 15);
        return new Render::BlurFilter(p);
    case 2: // glow
        p.Mode = Render::FilterKind_Glow;
        p.Color = in.ReadRgba();
        ReadBlur(in, p);
        p.Strength = ReadFixed8(in);
        ReadModeByte(in, p, 5);
        return new Render::GlowFilter(p);
    case 3: { // bevel: shadow colour, then highlight colour (the filter keeps them the other way)
        p.Mode = Render::FilterKind_Bevel | Mode_Bevel;
        p.Color2 = in.ReadRgba();
        p.Color = in.ReadRgba();
        ReadBlur(in, p);
        const float angle = ReadFixed(in), distance = ReadFixed(in);
        p.Strength = ReadFixed8(in);
        ReadModeByte(in, p, 4);
        return new Render::BevelFilter(p, angle, distance);
    }
    case 4:   // gradient glow
    case 7: { // gradient bevel
        // The gradient's ends stand for it: the glow takes its outer colour, the bevel its
        // highlight (first stop, the filter's first colour) and shadow (last stop).
        const uint32_t n = in.ReadU8();
        uint32_t first = 0, last = 0;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t c = in.ReadRgba();
            if (i == 0) first = c;
            last = c;
        }
        for (uint32_t i = 0; i < n; ++i) in.ReadU8();
        ReadBlur(in, p);
        const float angle = ReadFixed(in), distance = ReadFixed(in);
        p.Strength = ReadFixed8(in);
        if (kind == 4) {
            p.Mode = Render::FilterKind_Glow;
            p.Color = last;
            ReadModeByte(in, p, 4);
            return new Render::GlowFilter(p);
        }
        p.Mode = Render::FilterKind_Bevel | Mode_Bevel;
        p.Color = first;
        p.Color2 = last;
        ReadModeByte(in, p, 4);
        return new Render::BevelFilter(p, angle, distance);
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
    if (out) *out = set;
    return true;
}

} // namespace Vantorium::Wqo
