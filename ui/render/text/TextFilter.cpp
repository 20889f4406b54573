#include "ui/render/text/TextFilter.h"

#include "ui/render/image/BlurFilterImpl.h"
#include "ui/render/text/RasterParams.h"

#include <cmath>

namespace Vantorium::Render::Text {

namespace {

constexpr float QuarterPi = 0.7853982f;

uint16_t Round16(float v) { return uint16_t(int32_t(v * 16.0f + 0.5f)); }

} // namespace

TextFilter::TextFilter() { ResetTextFilter(this); }

void ResetTextFilter(TextFilter* f)
{
    f->BlurX = f->BlurY = 0;
    f->Strength = 1;
    f->ShadowBlurX = f->ShadowBlurY = 0;
    f->ShadowStrength = 1;
    f->ShadowColor = 0;
    f->ShadowFlags = TextFilter::ShadowPasses;
    f->ShadowAngle = QuarterPi;
    f->ShadowDistance = 4;
    f->ShadowOffsetX = 4 * std::cos(QuarterPi);
    f->ShadowOffsetY = 4 * std::sin(QuarterPi);
    f->ShadowAlpha = 255;
    f->ShadowMode = 0;
}

void LoadRasterParams(RasterParams* p, const TextFilter& f)
{
    p->Glyph.Flags = 0x80;
    p->Glyph.BlurX = Round16(f.BlurX);
    p->Glyph.BlurY = Round16(f.BlurY);
    p->Glyph.Strength = Round16(f.Strength);
    if (f.ShadowFlags & TextFilter::NoShadow) return;
    p->Shadow.Flags = uint16_t(f.ShadowFlags & ~TextFilter::NoShadow);
    p->Shadow.BlurX = Round16(f.ShadowBlurX);
    p->Shadow.BlurY = Round16(f.ShadowBlurY);
    p->Shadow.Strength = Round16(f.ShadowStrength);
    p->ShadowColor = f.ShadowColor;
    p->ShadowOffsetX = f.ShadowOffsetX;
    p->ShadowOffsetY = f.ShadowOffsetY;
}

void ApplyFilterDesc(TextFilter* f, const Filter& desc)
{
    if (desc.Kind != FilterKind_Blur && desc.Kind != FilterKind_Shadow && desc.Kind != FilterKind_Glow) return;
    const auto& d = static_cast<const BlurFilterImpl&>(desc);
    if (desc.Kind == FilterKind_Blur) {
        f->BlurX = d.Params.BlurX;
        f->BlurY = d.Params.BlurY;
        f->Strength = d.Params.Strength;
        return;
    }
    if (f->ShadowColor != 0 && f->ShadowDistance != 0) return;
    uint16_t flags = 0;
    if (d.Params.Mode & 0x10) flags |= TextFilter::ShadowMode10;
    if (d.Params.Mode & 0x40) flags |= TextFilter::ShadowMode40;
    if (d.Params.Passes >= 1) flags |= TextFilter::ShadowPasses;
    f->ShadowFlags = flags;
    f->ShadowMode = 0;
    f->ShadowBlurX = d.Params.BlurX;
    f->ShadowBlurY = d.Params.BlurY;
    f->ShadowStrength = d.Params.Strength;
    f->ShadowColor = d.Params.Color;
    f->ShadowColor2 = d.Params.Color2;
    f->ShadowAlpha = uint8_t(d.Params.Color >> 24);
    f->ShadowAngle = d.Angle;
    f->ShadowDistance = d.Distance;
    f->ShadowOffsetX = std::cos(d.Angle) * d.Distance;
    f->ShadowOffsetY = std::sin(d.Angle) * d.Distance;
}

bool ShadowEquals(const TextFilter& a, const TextFilter& b)
{
    return a.ShadowMode == b.ShadowMode && a.ShadowPass == b.ShadowPass && a.ShadowBlurX == b.ShadowBlurX &&
           a.ShadowBlurY == b.ShadowBlurY && a.ShadowOffsetX == b.ShadowOffsetX &&
           a.ShadowOffsetY == b.ShadowOffsetY && a.ShadowStrength == b.ShadowStrength &&
           a.ShadowColor == b.ShadowColor && a.ShadowColor2 == b.ShadowColor2;
}

} // namespace Vantorium::Render::Text
