// The Player's blend modes worked out on the CPU over pictures of colours weighted by alpha.
#pragma once

#include "tests/ui/render/d3d1x/PixelModel.h"

#include "ui/render/core/Cxform.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace BackEndTest {

// The Player's blend modes worked out on the CPU. A separable mode B mixes the object's plain
// colour cs with the backdrop's cb where both are, keeps each where only it is, and lays the
// result over by coverage: co = as ab B(cs, cb) + as (1 - ab) cs + ab (1 - as) cb, alpha as over
// ab. Multiply, add, subtract and invert are the device's blend equations on the colours as held
// (weighted by alpha), which agree with the formulas where the backdrop is opaque. Alpha and erase
// keep or drop the backdrop by the alpha of what is drawn.
struct ModeCase {
    uint32_t Mode;
    const char* Name;
    std::function<double(double s, double d)> Formula = nullptr;
};

inline const ModeCase kModes[] = {
    {1, "normal", [](double s, double) { return s; }},
    {2, "layer", [](double s, double) { return s; }},
    {3, "multiply", [](double s, double d) { return s * d; }},
    {4, "screen", [](double s, double d) { return s + d - s * d; }},
    {5, "lighten", [](double s, double d) { return std::max(s, d); }},
    {6, "darken", [](double s, double d) { return std::min(s, d); }},
    {7, "difference", [](double s, double d) { return std::fabs(s - d); }},
    {8, "add"},
    {9, "subtract"},
    {10, "invert"},
    {11, "alpha"},
    {12, "erase"},
    {13, "overlay", [](double s, double d) { return d <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); }},
    {14, "hardlight", [](double s, double d) { return s <= 0.5 ? 2 * s * d : 1 - 2 * (1 - s) * (1 - d); }},
};

inline Px Blend(const ModeCase& m, const Px& s, const Px& d)
{
    const double as = s.a, ab = d.a, ao = as + ab - as * ab;
    const auto each = [](const Px& p, const Px& q, auto f) { return Px{f(p.r, q.r), f(p.g, q.g), f(p.b, q.b), 0}; };
    Px o;
    switch (m.Mode) {
    case 3: o = each(s, d, [&](double x, double y) { return x * y + y * (1 - as); }), o.a = as * as + ab * (1 - as); break;
    case 8: o = each(s, d, [](double x, double y) { return std::min(1.0, x + y); }), o.a = ab; break;
    case 9: o = each(s, d, [](double x, double y) { return std::max(0.0, y - x); }), o.a = ab; break;
    case 10: o = each(s, d, [&](double, double y) { return as * (1 - y) + (1 - as) * y; }), o.a = as * as + ab * (1 - as); break;
    case 11: o = Scale(d, as); break;
    case 12: o = Scale(d, 1 - as); break;
    default:
        o = each(s, d, [&](double x, double y) {
            const double cs = as > 0 ? x / as : 0, cb = ab > 0 ? y / ab : 0;
            return as * ab * std::clamp(m.Formula(cs, cb), 0.0, 1.0) + x * (1 - ab) + y * (1 - as);
        });
        o.a = ao;
        break;
    }
    return o;
}

// A colour transform on a picture of weighted colours: on the plain colours, then weighted again.
inline Px Transform(const Px& p, const Cxform& cx)
{
    if (p.a <= 0) return {};
    const double a = std::clamp(p.a * cx.Mul[3] + cx.Add[3], 0.0, 1.0);
    const auto c = [&](double v, int i) { return std::clamp(v / p.a * cx.Mul[i] + cx.Add[i], 0.0, 1.0) * a; };
    return {c(p.r, 0), c(p.g, 1), c(p.b, 2), a};
}

} // namespace BackEndTest
