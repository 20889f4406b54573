// What the back end's filters draw, worked out on the CPU from a filter's settings as scripts and
// timelines give them, for the back end's and the player's filter tests.
#pragma once

#include "tests/ui/render/d3d1x/PixelModel.h"

#include "ui/render/image/BevelFilter.h"
#include "ui/render/image/BlurFilter.h"
#include "ui/render/image/GlowFilter.h"
#include "ui/render/image/GradientFilter.h"
#include "ui/render/image/ShadowFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace BackEndTest {

// What each filter should draw, worked out on the CPU from the filter's script-level settings:
// a box blur whose texels each take the share of the box that covers them, transparent past the
// image, then the effect laid over an opaque background.
// One box pass of width size pixels along x (dx 1) or y.
inline Model Box(const Model& in, double size, int dx, int dy)
{
    if (size <= 1) return in;
    Model out = in;
    const int reach = int(std::ceil(size / 2 - 0.5));
    for (int y = 0; y < int(in.H); ++y)
        for (int x = 0; x < int(in.W); ++x) {
            Px sum;
            for (int i = -reach; i <= reach; ++i) {
                const double share = std::clamp(std::min(i + 0.5, size / 2) - std::max(i - 0.5, -size / 2), 0.0, 1.0);
                sum = Add(sum, Scale(in.Get(x + i * dx, y + i * dy), share));
            }
            out.At(x, y) = Scale(sum, 1 / size);
        }
    return out;
}

inline Model Blurred(Model m, double blurX, double blurY, uint32_t quality)
{
    for (uint32_t q = 0; q < quality; ++q) m = Box(Box(m, blurX, 1, 0), blurY, 0, 1);
    return m;
}

// How the settings of a case are written, as a script or a timeline gives them.
struct Effect {
    const char* Name;
    FilterKind Kind;
    double BlurX = 0, BlurY = 0; // pixels
    uint32_t Quality = 1;
    double Angle = 0, Distance = 0; // degrees, pixels
    double Strength = 1;
    uint32_t Color = 0xFF000000, Color2 = 0; // a bevel: highlight, then shadow
    bool Inner = false, Knockout = false, Hide = false, Full = false;
    uint32_t Shape = 0xFFFF8000;
    std::vector<std::pair<uint8_t, uint32_t>> Stops = {}; // a gradient's ratios and colours
    // A ramp's steep parts turn one step of the 8-bit blurred alpha into several of colour.
    int Tolerance = Stops.empty() ? 4 : 6;
};

// The gradient's colour at ratio i: straight colours blended between the stops around it.
inline uint32_t RampAt(const Effect& e, int i)
{
    const auto& s = e.Stops;
    if (i <= s.front().first) return s.front().second;
    for (size_t k = 1; k < s.size(); ++k)
        if (i <= s[k].first) {
            const double t = double(i - s[k - 1].first) / (s[k].first - s[k - 1].first);
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const double a = (s[k - 1].second >> shift) & 255, b = (s[k].second >> shift) & 255;
                out |= uint32_t(std::lround(a + (b - a) * t)) << shift;
            }
            return out;
        }
    return s.back().second;
}
inline Px Ramp(const Effect& e, double v) { return Weigh(RampAt(e, int(std::lround(std::clamp(v, 0.0, 1.0) * 255)))); }

inline Filter* MakeFilter(const Effect& e)
{
    BlurFilterParams p;
    p.Mode = uint32_t(e.Kind) | (e.Inner ? BlurMode_Inner : 0) | (e.Knockout ? BlurMode_Knockout : 0) |
             (e.Hide ? BlurMode_HideObject : 0) | (e.Full ? BlurMode_Full : 0);
    p.Passes = e.Quality;
    p.BlurX = float(e.BlurX * 20);
    p.BlurY = float(e.BlurY * 20);
    p.Strength = float(e.Strength);
    p.Color = e.Color;
    p.Color2 = e.Color2;
    const float angle = float(e.Angle * M_PI / 180);
    if (!e.Stops.empty()) {
        auto* f = new GradientFilter(e.Kind, p, angle, float(e.Distance));
        std::vector<GradientRecord> stops(e.Stops.size());
        for (size_t i = 0; i < stops.size(); ++i) {
            stops[i].Ratio = e.Stops[i].first;
            stops[i].SetARGB(e.Stops[i].second);
        }
        f->SetStops(stops.data(), unsigned(stops.size()));
        return f;
    }
    switch (e.Kind) {
    case FilterKind_Blur: return new BlurFilter(p);
    case FilterKind_Glow: return new GlowFilter(p);
    case FilterKind_Shadow: return new ShadowFilter(p, angle, float(e.Distance));
    default: p.Mode |= BlurMode_Bevel; return new BevelFilter(p, angle, float(e.Distance));
    }
}

// The filtered square (before it is laid over the background).
inline Model Expected(const Effect& e, const Model& src)
{
    const Model blurred = Blurred(src, e.BlurX, e.BlurY, e.Quality);
    if (e.Kind == FilterKind_Blur) return blurred;
    // Offsets along the angle: y grows downwards, so 90 degrees points down.
    const double ox = e.Distance * std::cos(e.Angle * M_PI / 180), oy = e.Distance * std::sin(e.Angle * M_PI / 180);
    Model out = src;
    for (int y = 0; y < int(src.H); ++y)
        for (int x = 0; x < int(src.W); ++x) {
            const Px s = src.Get(x, y);
            Px fx;
            const bool bevel = e.Kind == FilterKind_Bevel || e.Kind == FilterKind_GradientBevel;
            if (bevel) {
                // Light comes from against the offset: the highlight where the shape lies behind
                // the pixel along it, the shadow where it lies before.
                const double behind = blurred.Alpha(x + ox / 2, y + oy / 2), before = blurred.Alpha(x - ox / 2, y - oy / 2);
                // A gradient runs from the highlight (ratio 0) through the flat middle to the shadow.
                fx = !e.Stops.empty()
                         ? Ramp(e, 0.5 + 0.5 * std::clamp((before - behind) * e.Strength, -1.0, 1.0))
                         : Add(Scale(Weigh(e.Color), std::clamp((behind - before) * e.Strength, 0.0, 1.0)),
                               Scale(Weigh(e.Color2), std::clamp((before - behind) * e.Strength, 0.0, 1.0)));
            } else {
                const double a = blurred.Alpha(x - ox, y - oy);
                const bool inner = e.Inner && !e.Full;
                const double v = std::clamp((inner ? 1 - a : a) * e.Strength, 0.0, 1.0);
                fx = e.Stops.empty() ? Scale(Weigh(e.Color), v) : Ramp(e, v); // the object's edge at ratio 255
            }
            const bool gone = e.Knockout || e.Hide;
            Px r;
            if (e.Full) {
                r = gone ? fx : Add(fx, Scale(s, 1 - fx.a));
            } else if (e.Inner) {
                const Px in = Scale(fx, s.a); // source-atop
                r = gone ? in : Px{s.r * (1 - in.a) + in.r, s.g * (1 - in.a) + in.g, s.b * (1 - in.a) + in.b, s.a};
            } else if (bevel) {
                const Px out = Scale(fx, 1 - s.a); // an outer bevel lies around the shape
                r = gone ? out : Add(s, out);
            } else {
                r = e.Knockout ? Scale(fx, 1 - s.a) : e.Hide ? fx : Add(s, Scale(fx, 1 - s.a));
            }
            out.At(x, y) = r;
        }
    return out;
}

} // namespace BackEndTest
