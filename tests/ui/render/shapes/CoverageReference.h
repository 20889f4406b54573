// The exact share of every pixel that a filled polygon covers (the polygon clipped to the pixel's
// square), and the edge-smoothing test shapes measured against it: a star whose spikes narrow
// from 2 pixels to a tenth of one, slivers at several angles, a rectangle off the pixel grid, a
// circle and two squares of different colours that share a side. Pixel units throughout.
#pragma once

#include "tests/ui/render/shapes/ShapeBuilders.h"

#include "ui/render/shapes/ShapeData.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace CoverageReference {

// Twice the signed area of a polygon.
inline double TwiceArea(const std::vector<ShapePt>& pts)
{
    double a = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const ShapePt &p = pts[i], &q = pts[(i + 1) % pts.size()];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a;
}

// Per pixel of a w x h grid, the area of a simple polygon inside it: the polygon clipped to the
// pixel's square by each of its four sides in turn.
inline std::vector<double> ExactCoverage(const std::vector<ShapePt>& polygon, int w, int h)
{
    std::vector<double> out(size_t(w) * h, 0.0);
    if (polygon.size() < 3) return out;
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const ShapePt& p : polygon) {
        x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
    }
    struct P {
        double x, y;
    };
    std::vector<P> a, b;
    // Keeps the part where (p.x or p.y) * sign <= limit * sign.
    auto clip = [&](bool onX, double limit, double sign) {
        b.clear();
        for (size_t i = 0; i < a.size(); ++i) {
            const P &p = a[i], &q = a[(i + 1) % a.size()];
            const double dp = ((onX ? p.x : p.y) - limit) * sign, dq = ((onX ? q.x : q.y) - limit) * sign;
            if (dp <= 0) b.push_back(p);
            if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
                const double t = dp / (dp - dq);
                b.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
            }
        }
        a.swap(b);
    };
    const int i0 = std::max(0, int(std::floor(x0))), i1 = std::min(w - 1, int(std::floor(x1)));
    const int j0 = std::max(0, int(std::floor(y0))), j1 = std::min(h - 1, int(std::floor(y1)));
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            a.clear();
            for (const ShapePt& p : polygon) a.push_back({p.x, p.y});
            clip(true, i, -1);
            clip(true, i + 1, 1);
            clip(false, j, -1);
            clip(false, j + 1, 1);
            double area = 0;
            for (size_t k = 0; k < a.size(); ++k) {
                const P &p = a[k], &q = a[(k + 1) % a.size()];
                area += p.x * q.y - q.x * p.y;
            }
            out[size_t(j) * w + i] = std::fabs(area) / 2;
        }
    return out;
}

// A filled polygon of one colour (0xRRGGBB) in a test scene.
struct Fill {
    std::vector<ShapePt> Points;
    uint32_t Color;
};

struct Scene {
    std::string Name;
    std::vector<Fill> Fills; // all in one shape, sharing their edges
};

constexpr double kPi = 3.14159265358979323846;

// A star of spikes round a core, clockwise on screen: spike k of n is 2 x 1.9^-k ... pixels wide
// where it leaves the core, from 2 down to 0.1, and reaches out to radius r1.
inline std::vector<ShapePt> Star(double cx, double cy, double r0, double r1, int n)
{
    std::vector<ShapePt> pts;
    for (int k = 0; k < n; ++k) {
        const double width = 2 * std::pow(0.05, double(k) / (n - 1)); // 2 down to 0.1
        const double a = 2 * kPi * k / n + 0.21, half = std::asin(width / (2 * r0));
        auto at = [&](double angle, double r) {
            pts.push_back({float(cx + r * std::cos(angle)), float(cy + r * std::sin(angle))});
        };
        at(a - half, r0);
        at(a, r1);
        at(a + half, r0);
        // The core's arc to the next spike.
        const double next = 2 * kPi * (k + 1) / n + 0.21;
        for (int s = 1; s < 4; ++s) at(a + half + (next - a - half) * s / 4, r0);
    }
    return pts;
}

// A bar of the given width and length centred on (cx, cy) at an angle (degrees), clockwise.
inline std::vector<ShapePt> Bar(double cx, double cy, double length, double width, double degrees)
{
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    auto at = [&](double along, double across) {
        return ShapePt{float(cx + along * c - across * s), float(cy + along * s + across * c)};
    };
    return {at(-length / 2, -width / 2), at(length / 2, -width / 2), at(length / 2, width / 2),
            at(-length / 2, width / 2)};
}

// A thin wedge from a base of the given width to a point, at an angle (degrees), clockwise.
inline std::vector<ShapePt> Wedge(double cx, double cy, double length, double width, double degrees)
{
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    auto at = [&](double along, double across) {
        return ShapePt{float(cx + along * c - across * s), float(cy + along * s + across * c)};
    };
    return {at(-length / 2, -width / 2), at(length / 2, 0), at(-length / 2, width / 2)};
}

inline std::vector<ShapePt> Circle(double cx, double cy, double r, int sides)
{
    std::vector<ShapePt> pts;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides;
        pts.push_back({float(cx + r * std::cos(a)), float(cy + r * std::sin(a))});
    }
    return pts;
}

// The scenes on a 64 x 64 pixel grid.
inline std::vector<Scene> Scenes()
{
    std::vector<Scene> scenes;
    scenes.push_back({"star", {{Star(32.3, 31.6, 9, 29, 24), 0xFFFFFF}}});
    Scene slivers{"slivers", {}};
    const double widths[] = {0.1, 0.2, 0.35, 0.6};
    const double angles[] = {0, 14, 45, 71, 90, 123};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 6; ++j)
            slivers.Fills.push_back({Bar(6.3 + 10.2 * j, 6.7 + 10.1 * i, 7.5, widths[i], angles[j]), 0xFFFFFF});
    for (int j = 0; j < 6; ++j)
        slivers.Fills.push_back({Wedge(6.1 + 10.2 * j, 49.4 + 7.3 * (j % 2), 8.5, 0.3 + 0.4 * j, angles[j] + 7), 0xFFFFFF});
    scenes.push_back(slivers);
    scenes.push_back({"rectangle", {{Square(4.25f, 5.6f, 40.8f, 19.35f), 0xFFFFFF},
                                    {Square(10.1f, 30.45f, 53.7f, 58.9f), 0xFFFFFF}}});
    scenes.push_back({"circle", {{Circle(31.37, 32.81, 24.6, 96), 0xFFFFFF}}});
    // Two squares that share a side (one vertical, one slanted): red beside blue.
    scenes.push_back({"abutting", {{{{6.3f, 6.2f}, {30.55f, 6.2f}, {30.55f, 57.7f}, {6.3f, 57.7f}}, 0xFF0000},
                                   {{{30.55f, 6.2f}, {50.2f, 6.2f}, {41.4f, 57.7f}, {30.55f, 57.7f}}, 0x0000FF},
                                   {{{50.2f, 6.2f}, {58.9f, 6.2f}, {58.9f, 57.7f}, {41.4f, 57.7f}}, 0xFF0000}}});
    return scenes;
}

using Colours = std::vector<std::array<double, 3>>; // per pixel, 0-1 per channel

// Adds a scene's fills to a float shape, one fill style per colour (its units are pixels times
// scale), and gives the exact colour of every pixel of an n x n grid drawn on black.
inline Colours AddScene(Vantorium::Render::ShapeDataFloat& s, const Scene& scene, float scale, int n)
{
    std::vector<uint32_t> colours;
    Colours want(size_t(n) * n, {0, 0, 0});
    for (const Fill& f : scene.Fills) {
        const auto at = std::find(colours.begin(), colours.end(), f.Color);
        const uint32_t style = uint32_t(at - colours.begin()) + 1;
        if (at == colours.end()) {
            colours.push_back(f.Color);
            Vantorium::Render::FillStyle fs;
            fs.Color = 0xFF000000 | f.Color;
            s.AddFillStyle(fs);
        }
        std::vector<ShapePt> scaled;
        for (const ShapePt& p : f.Points) scaled.push_back({p.x * scale, p.y * scale});
        Polygon(s, style, 0, 0, scaled);
        const std::vector<double> cover = ExactCoverage(f.Points, n, n);
        for (size_t i = 0; i < cover.size(); ++i)
            for (int c = 0; c < 3; ++c) want[i][c] += cover[i] * ((f.Color >> (16 - 8 * c)) & 255) / 255.0;
    }
    return want;
}

// How far drawn colours lie from the exact ones: per pixel the largest difference of a channel,
// its largest value over the grid and its sum.
struct CoverageError {
    double Max = 0, Sum = 0;
};

inline CoverageError Compare(const Colours& got, const Colours& want)
{
    CoverageError e;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        double d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::fabs(got[i][c] - want[i][c]));
        e.Max = std::max(e.Max, d);
        e.Sum += d;
    }
    return e;
}

// What a scene's smoothed edges may miss by (the drawing samples each pixel at its centre, the
// smoothing's ramp is straight, so nothing is exact): spikes draw about their own width down to
// their tips, slivers theirs, and the wide shapes keep their edges.
inline CoverageError Bound(const std::string& scene)
{
    if (scene == "star") return {0.65, 30};
    if (scene == "slivers") return {0.3, 13};
    if (scene == "rectangle") return {0.2, 4};
    if (scene == "circle") return {0.32, 7};
    return {0.25, 5}; // abutting
}

} // namespace CoverageReference
