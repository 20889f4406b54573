#include "tests/ui/render/d3d1x/BackEndTestSupport.h"

#include <algorithm>
#include <cmath>

using namespace BackEndTest;

namespace {

// The blend table's equation for one colour channel or alpha, evaluated on the CPU the way the
// device does: max and min ignore their factors.
double Factor(uint8_t f, double s, double a, double d)
{
    switch (f) {
    case ShaderHAL::F_Zero: return 0;
    case ShaderHAL::F_One: return 1;
    case ShaderHAL::F_SrcAlpha: return a;
    case ShaderHAL::F_InvSrcAlpha: return 1 - a;
    case ShaderHAL::F_DestColor: return d;
    default: return 1 - d;
    }
    (void)s;
}

double Apply(uint8_t op, double s, double fs, double d, double fd)
{
    double r;
    switch (op) {
    case ShaderHAL::Op_RevSubtract: r = d * fd - s * fs; break;
    case ShaderHAL::Op_Max: r = std::max(s, d); break;
    case ShaderHAL::Op_Min: r = std::min(s, d); break;
    default: r = s * fs + d * fd; break;
    }
    return std::clamp(r, 0.0, 1.0);
}

// What a pixel of opaque destination colour becomes under a source colour in a blend mode. The
// fill shader first weights the colour by alpha for multiply and screen and turns alpha into the
// colour for invert.
Rgba Expected(uint32_t mode, uint32_t source, uint32_t dest)
{
    const double a = (source >> 24) / 255.0;
    double s[3] = {((source >> 16) & 255) / 255.0, ((source >> 8) & 255) / 255.0, (source & 255) / 255.0};
    const double d[4] = {((dest >> 16) & 255) / 255.0, ((dest >> 8) & 255) / 255.0, (dest & 255) / 255.0, 1.0};
    if (mode == 3 || mode == 4)
        for (double& c : s) c *= a;
    if (mode == 10)
        for (double& c : s) c = a;
    const ShaderHAL::BlendEquation e = ShaderHAL::GetBlendEquation(mode, false);
    uint8_t out[4];
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(std::lround(255 * Apply(e.Op, s[c], Factor(e.SrcColor, s[c], a, d[c]), d[c],
                                                 Factor(e.DestColor, s[c], a, d[c]))));
    // Alpha factors read the destination's alpha where the colour ones read its colour.
    out[3] = uint8_t(std::lround(255 * Apply(e.Op, a, Factor(e.SrcAlpha, a, a, d[3]), d[3],
                                             Factor(e.DestAlpha, a, a, d[3]))));
    return {out[0], out[1], out[2], out[3]};
}

} // namespace

TEST_F(BackEnd, EveryBlendModeFollowsItsEquation)
{
    const uint32_t background = 0xFF4080C0, source = 0xB4C86432;
    Root->SetBackgroundColor(background);
    for (uint32_t mode = 0; mode < ShaderHAL::BlendModeCount; ++mode) {
        TreeContainer* box = Keep(TreeContainer::Create(Context));
        box->SetBlendMode(mode);
        Root->Add(box);
        const float x = float(mode % 6) * 5 + 1, y = float(mode / 6) * 5 + 1;
        Shape(box, Rect(x, y, x + 4, y + 4, source));
    }
    const std::vector<Rgba> p = Frame();
    for (uint32_t mode = 0; mode < ShaderHAL::BlendModeCount; ++mode) {
        const Rgba want = Expected(mode, source, background);
        const Rgba got = At(p, (mode % 6) * 5 + 3, (mode / 6) * 5 + 3);
        EXPECT_NEAR(got.r, want.r, 2) << "mode " << mode;
        EXPECT_NEAR(got.g, want.g, 2) << "mode " << mode;
        EXPECT_NEAR(got.b, want.b, 2) << "mode " << mode;
        EXPECT_NEAR(got.a, want.a, 2) << "mode " << mode;
    }
    ExpectGolden("blend_modes", p);
}
