// The exact share of every pixel that a filled polygon covers (the polygon clipped to the pixel's
// square), and the edge-smoothing test shapes measured against it: a star whose spikes narrow
// from 2 pixels to a tenth of one, slivers at several angles, rectangles off the pixel grid,
// circles, ellipses and rounded rectangles from 1 to 50 pixels, strokes and hairlines, glyph-like
// letters with small counters and serifs, shapes turned and scaled, triangles with corners of 14
// to 53 degrees, thin spikes leaving wider bodies, and fills of different colours that share
// sides. Pixel units throughout.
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

// A filled polygon of one colour (0xRRGGBB) in a test scene, with holes inside it.
struct Fill {
    std::vector<ShapePt> Points;
    uint32_t Color;
    std::vector<std::vector<ShapePt>> Holes = {};
};

// A stroke along a polyline (closed when its last point is its first): round joins and caps, or
// mitred or bevelled joins and no caps. Strokes thinner than a pixel draw a pixel wide. Opaque
// unless given an alpha below 255; a gradient stroke draws its colour through a gradient fill.
struct Stroke {
    std::vector<ShapePt> Points;
    float Width; // 0: a hairline
    bool Miter;
    uint32_t Color;
    bool Bevel = false; // bevelled joins instead of mitred ones
    uint32_t Alpha = 0xFF;
    bool Gradient = false;
    float MiterLimit = 3; // past it a mitre is cut across its middle at this many half widths out
};

struct Scene {
    std::string Name;
    std::vector<Fill> Fills; // all in one shape, sharing their edges
    std::vector<Stroke> Strokes = {}; // drawn over the fills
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

// A star of n points reaching out to radius r and in to inner x r between them, clockwise.
inline std::vector<ShapePt> RegularStar(double cx, double cy, double r, double inner, int n)
{
    std::vector<ShapePt> pts;
    for (int k = 0; k < 2 * n; ++k) {
        const double a = kPi * k / n + 0.21, at = k % 2 ? r * inner : r;
        pts.push_back({float(cx + at * std::cos(a)), float(cy + at * std::sin(a))});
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

// An ellipse of radii rx, ry turned by the given angle (degrees), flattened into sides about a
// pixel long as curves are, clockwise.
inline std::vector<ShapePt> Ellipse(double cx, double cy, double rx, double ry, double degrees = 0)
{
    const int sides = std::max(12, int(std::ceil(2 * kPi * std::max(rx, ry))));
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    std::vector<ShapePt> pts;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides, x = rx * std::cos(a), y = ry * std::sin(a);
        pts.push_back({float(cx + x * c - y * s), float(cy + x * s + y * c)});
    }
    return pts;
}

// A rectangle with quarter circles of radius r at its corners, clockwise.
inline std::vector<ShapePt> RoundedRect(double x0, double y0, double x1, double y1, double r)
{
    const int steps = std::max(3, int(std::ceil(kPi * r / 2)));
    const double cx[] = {x1 - r, x1 - r, x0 + r, x0 + r}, cy[] = {y0 + r, y1 - r, y1 - r, y0 + r};
    std::vector<ShapePt> pts;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= steps; ++i) {
            const double a = kPi / 2 * (k - 1 + double(i) / steps);
            pts.push_back({float(cx[k] + r * std::cos(a)), float(cy[k] + r * std::sin(a))});
        }
    return pts;
}

// The points scaled by (sx, sy) and turned by the given angle (degrees) about (cx, cy).
inline std::vector<ShapePt> Turned(std::vector<ShapePt> pts, double cx, double cy, double sx, double sy, double degrees)
{
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    for (ShapePt& p : pts) {
        const double x = (p.x - cx) * sx, y = (p.y - cy) * sy;
        p = {float(cx + x * c - y * s), float(cy + x * s + y * c)};
    }
    return pts;
}

inline std::vector<ShapePt> Reversed(std::vector<ShapePt> pts)
{
    std::reverse(pts.begin(), pts.end());
    return pts;
}

// A triangle whose apex at (cx, cy) has the given inside angle (degrees), its two sides of the
// given length, pointing along the direction (degrees).
inline std::vector<ShapePt> Corner(double cx, double cy, double length, double degrees, double direction)
{
    const double half = degrees * kPi / 360, d = direction * kPi / 180;
    return {{float(cx), float(cy)},
            {float(cx - length * std::cos(d - half)), float(cy - length * std::sin(d - half))},
            {float(cx - length * std::cos(d + half)), float(cy - length * std::sin(d + half))}};
}

// A square body w wide whose right side sends out a spike of the given base width and length,
// turned by the given angle (degrees) about the body's centre.
inline std::vector<ShapePt> SpikedBody(double cx, double cy, double w, double base, double length, double degrees)
{
    const double h = w / 2;
    return Turned({{float(cx - h), float(cy - h)},
                   {float(cx + h), float(cy - h)},
                   {float(cx + h), float(cy - base / 2)},
                   {float(cx + h + length), float(cy)},
                   {float(cx + h), float(cy + base / 2)},
                   {float(cx + h), float(cy + h)},
                   {float(cx - h), float(cy + h)}},
                  cx, cy, 1, 1, degrees);
}

// A large fill round (cx, cy) with a notch cut into it there: the notch opens by the given angle
// (degrees) towards the direction (degrees), its sides the given length, clockwise. Its corner
// at (cx, cy) is an inner corner of the fill, far from every other corner.
inline std::vector<ShapePt> Notch(double cx, double cy, double length, double degrees, double direction)
{
    const double d = direction * kPi / 180, half = degrees * kPi / 360;
    std::vector<ShapePt> pts{{float(cx), float(cy)}};
    const int steps = 8;
    for (int k = 0; k <= steps; ++k) {
        const double a = d + half + (2 * kPi - 2 * half) * k / steps;
        pts.push_back({float(cx + length * std::cos(a)), float(cy + length * std::sin(a))});
    }
    return pts;
}

// Letters about text size, clockwise, their counters as holes: an o, a serif I, an H with a thin
// bar, and a D-like box round a counter one pixel wide.
inline Fill LetterO(double cx, double cy, double size)
{
    return {Ellipse(cx, cy, 0.36 * size, 0.42 * size), 0xFFFFFF, {Reversed(Ellipse(cx, cy, 0.2 * size, 0.27 * size))}};
}

inline Fill SerifI(double x, double y, double size)
{
    const double stem = 0.12 * size, serif = 0.45 * size, foot = 0.08 * size, height = size;
    const double sx = x + (serif - stem) / 2;
    const std::vector<ShapePt> pts = {{float(x), float(y)},
                                      {float(x + serif), float(y)},
                                      {float(x + serif), float(y + foot)},
                                      {float(sx + stem), float(y + foot)},
                                      {float(sx + stem), float(y + height - foot)},
                                      {float(x + serif), float(y + height - foot)},
                                      {float(x + serif), float(y + height)},
                                      {float(x), float(y + height)},
                                      {float(x), float(y + height - foot)},
                                      {float(sx), float(y + height - foot)},
                                      {float(sx), float(y + foot)},
                                      {float(x), float(y + foot)}};
    return {pts, 0xFFFFFF};
}

inline Fill LetterH(double x, double y, double size)
{
    const double w = 0.6 * size, stem = 0.14 * size, bar = 0.07 * size, mid = y + 0.48 * size;
    const std::vector<ShapePt> pts = {
        {float(x), float(y)},
        {float(x + stem), float(y)},
        {float(x + stem), float(mid)},
        {float(x + w - stem), float(mid)},
        {float(x + w - stem), float(y)},
        {float(x + w), float(y)},
        {float(x + w), float(y + size)},
        {float(x + w - stem), float(y + size)},
        {float(x + w - stem), float(mid + bar)},
        {float(x + stem), float(mid + bar)},
        {float(x + stem), float(y + size)},
        {float(x), float(y + size)}};
    return {pts, 0xFFFFFF};
}

inline Fill LetterD(double x, double y, double size)
{
    const double w = 0.55 * size, stem = 0.2 * size;
    return {RoundedRect(x, y, x + w, y + size, 0.25 * size), 0xFFFFFF,
            {Reversed(Square(float(x + stem), float(y + stem), float(x + w - stem), float(y + size - stem)))}};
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
    // Circles and ellipses of radius 1 to 50, flattened as curves are, and rounded rectangles.
    scenes.push_back({"small curves",
                      {{Ellipse(4.3, 4.6, 1, 1), 0xFFFFFF},
                       {Ellipse(10.7, 4.4, 1.5, 1.5), 0xFFFFFF},
                       {Ellipse(18.2, 5.1, 2, 2), 0xFFFFFF},
                       {Ellipse(27.6, 5.3, 3, 3), 0xFFFFFF},
                       {Ellipse(40.3, 6.2, 4.5, 4.5), 0xFFFFFF},
                       {Ellipse(54.6, 9.1, 7, 7), 0xFFFFFF},
                       {Ellipse(12.2, 16.7, 6, 2.5), 0xFFFFFF},
                       {Ellipse(30.4, 22.6, 3, 9), 0xFFFFFF},
                       {Ellipse(49.8, 31.1, 10, 4, 35), 0xFFFFFF},
                       {Ellipse(14.6, 45.2, 11, 11), 0xFFFFFF},
                       {RoundedRect(32.3, 40.4, 60.6, 59.7, 5), 0xFFFFFF},
                       {RoundedRect(3.4, 58.3, 28.1, 63.1, 2), 0xFFFFFF}}});
    scenes.push_back({"large curves",
                      {{Ellipse(64.3, 64.6, 50, 50), 0xFFFFFF},
                       {Ellipse(16.1, 15.8, 15, 15), 0xFFFFFF},
                       {RoundedRect(2.2, 36.3, 11.7, 61.6, 4), 0xFFFFFF},
                       {RoundedRect(36.4, 2.3, 61.8, 11.6, 3), 0xFFFFFF}}});
    // Widths from a hairline to 3 pixels, round and mitred, along lines, zigzags and closed loops.
    Scene strokes{"strokes", {}};
    const float strokeWidths[] = {0, 0.5f, 1, 1.5f, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const float w = strokeWidths[i], y = 5.3f + 10.4f * i;
        strokes.Strokes.push_back({{{3.2f, y - 2}, {17.6f, y + 1.3f}}, w, false, 0xFFFFFF});
        strokes.Strokes.push_back(
            {{{21.3f, y + 2}, {25.1f, y - 2.5f}, {29.4f, y + 2.2f}, {33.6f, y - 2.1f}}, w, i % 2 == 1, 0xFFFFFF});
        strokes.Strokes.push_back(
            {{{38.4f, y - 2.6f}, {48.7f, y - 1.9f}, {43.1f, y + 2.8f}, {38.4f, y - 2.6f}}, w, true, 0xFFFFFF});
        strokes.Strokes.push_back({Square(52.2f, y - 2.7f, 60.8f, y + 2.4f), w, i % 2 == 0, 0xFFFFFF});
        strokes.Strokes.back().Points.push_back(strokes.Strokes.back().Points[0]); // closed
    }
    scenes.push_back(strokes);
    scenes.push_back({"glyphs",
                      {LetterO(5.2, 6.1, 8), LetterO(16.7, 6.6, 11), LetterO(30.2, 7.4, 15), SerifI(40.3, 1.6, 10),
                       SerifI(50.6, 1.2, 14), LetterH(3.1, 17.4, 10), LetterH(14.6, 17.7, 13), LetterD(26.3, 18.2, 9),
                       LetterD(36.6, 17.9, 12), LetterO(54.3, 23.6, 12), SerifI(2.4, 34.1, 7), LetterH(9.3, 33.8, 8),
                       LetterD(18.2, 34.4, 8), LetterO(31.1, 38.4, 9), LetterH(39.7, 34.1, 11), SerifI(50.2, 37.3, 12),
                       LetterO(6.3, 53.6, 10), LetterD(14.1, 48.2, 11), LetterH(24.4, 49.6, 9), SerifI(33.3, 49.1, 9),
                       LetterO(45.3, 56.2, 11), LetterD(54.5, 51.3, 10)}});
    // Shapes turned and scaled unevenly: a rounded rectangle, a bar, a star and letters.
    Scene turned{"turned", {}};
    turned.Fills.push_back({Turned(RoundedRect(4, 4, 26, 16, 3), 15, 10, 1, 1, 23), 0xFFFFFF});
    turned.Fills.push_back({Turned(Square(36, 4, 58, 16), 47, 10, 0.7, 0.4, 61), 0xFFFFFF});
    turned.Fills.push_back({Turned(Star(16.4, 42.7, 3, 9.5, 8), 16.4, 42.7, 1.3, 0.8, 17), 0xFFFFFF});
    for (int k = 0; k < 3; ++k) {
        const Fill o = LetterO(36.3 + 9.4 * k, 31.2, 12 - 3 * k), h = LetterH(31.3 + 9.6 * k, 46.6, 12 - 3 * k);
        const double turn = 11 + 29 * k, scale = 1 - 0.2 * k;
        turned.Fills.push_back({Turned(o.Points, 36.3 + 9.4 * k, 31.2, scale, scale, turn), 0xFFFFFF,
                                {Turned(o.Holes[0], 36.3 + 9.4 * k, 31.2, scale, scale, turn)}});
        turned.Fills.push_back({Turned(h.Points, 34.3 + 9.6 * k, 51.6, scale, 1.2 * scale, turn), 0xFFFFFF});
    }
    scenes.push_back(turned);
    // Triangles with corners of 14 to 53 degrees, upright and turned.
    Scene corners{"corners", {}};
    const double cornerAngles[] = {14, 17, 21, 26, 32, 39, 46, 53};
    for (int k = 0; k < 8; ++k)
        corners.Fills.push_back({Corner(7.3 + 15.5 * (k % 4) + 0.37 * (k / 4), k < 4 ? 2.4 : 33.1, 14, cornerAngles[k],
                                        k < 4 ? -93 : 88),
                                 0xFFFFFF});
    for (int k = 0; k < 4; ++k)
        corners.Fills.push_back({Corner(15.9 + 15.5 * k, 47.2 + 2.1 * k, 13.5, cornerAngles[2 * k + 1], 17 + 11 * k),
                                 0xFFFFFF});
    scenes.push_back(corners);
    Scene bodies{"spike bodies", {}};
    // Level, nearly level and turned spikes, 0.15 to 1.1 pixels wide where they leave the body.
    const double bases[] = {0.15, 0.15, 0.3, 0.8, 1.1, 0.4}, turns[] = {0, 0.5, 0, 0, 19, 19};
    for (int k = 0; k < 6; ++k)
        bodies.Fills.push_back(
            {SpikedBody(7.4 + 31.3 * (k % 2), 7.6 + 21.2 * (k / 2), 9, bases[k], 17, turns[k]), 0xFFFFFF});
    scenes.push_back(bodies);
    return scenes;
}

// Per pixel of an n x n grid, the share a stroke covers, sampled 16 x 16 times a pixel off the
// lattice: within half its width (a pixel at least) of a segment, and with mitres inside the
// mitred joins (bevels, the mitre cut across between the two sides' corners, inside bevelled
// ones; a mitre reaching past its limit is cut across there). Unhinted strokes are drawn a
// quarter pixel down and right.
inline std::vector<double> StrokeCoverage(const Stroke& st, int n)
{
    constexpr int kSub = 16;
    const double h = std::max(1.0, double(st.Width)) / 2;
    struct Seg {
        double x, y, dx, dy, len;
    };
    std::vector<Seg> segs;
    for (size_t i = 0; i + 1 < st.Points.size(); ++i) {
        const double x = st.Points[i].x + 0.25, y = st.Points[i].y + 0.25;
        const double dx = st.Points[i + 1].x + 0.25 - x, dy = st.Points[i + 1].y + 0.25 - y;
        const double len = std::hypot(dx, dy);
        segs.push_back({x, y, dx / len, dy / len, len});
    }
    const bool closed = st.Points.front().x == st.Points.back().x && st.Points.front().y == st.Points.back().y;
    // Mitres: at each join, the quadrilaterals from the joint out to both miter points.
    // Each with the unit direction of its middle and how far out along it the mitre is cut.
    std::vector<std::array<double, 11>> mitres;
    const bool joined = st.Miter || st.Bevel;
    if (joined)
        for (size_t i = 0; i < segs.size(); ++i) {
            if (i + 1 == segs.size() && !closed) break;
            const Seg &a = segs[i], &b = segs[(i + 1) % segs.size()];
            const double px = b.x, py = b.y, n1x = -a.dy, n1y = a.dx, n2x = -b.dy, n2y = b.dx;
            const double k = st.Bevel ? h / 2 : h / (1 + n1x * n2x + n1y * n2y);
            const double mid = std::hypot(n1x + n2x, n1y + n2y);
            // The mitre reaches 2 h / mid out.
            const double cut = st.Miter && 2 > st.MiterLimit * mid ? st.MiterLimit * h : 1e30;
            for (double side : {1.0, -1.0})
                mitres.push_back({px, py, px + side * h * n1x, py + side * h * n1y, px + side * k * (n1x + n2x),
                                  py + side * k * (n1y + n2y), px + side * h * n2x, py + side * h * n2y,
                                  side * (n1x + n2x) / std::max(mid, 1e-12), side * (n1y + n2y) / std::max(mid, 1e-12),
                                  cut});
        }
    auto inside = [&](double x, double y) {
        for (const Seg& g : segs) {
            const double t = (x - g.x) * g.dx + (y - g.y) * g.dy, d = (x - g.x) * g.dy - (y - g.y) * g.dx;
            if (std::fabs(d) <= h && t >= 0 && t <= g.len) return true;
            if (!joined && (std::hypot(x - g.x, y - g.y) <= h || std::hypot(t - g.len, d) <= h)) return true;
        }
        for (const auto& m : mitres) {
            if ((x - m[0]) * m[8] + (y - m[1]) * m[9] > m[10]) continue;
            int sign = 0;
            bool in = true;
            for (int k = 0; k < 4 && in; ++k) {
                const double ax = m[2 * k], ay = m[2 * k + 1], bx = m[(2 * k + 2) % 8], by = m[(2 * k + 3) % 8];
                const double c = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
                const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
                if (s != 0 && sign != 0 && s != sign) in = false;
                if (s != 0) sign = s;
            }
            if (in) return true;
        }
        return false;
    };
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (const ShapePt& p : st.Points) {
        x0 = std::min(x0, double(p.x)), y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x)), y1 = std::max(y1, double(p.y));
    }
    const double reach = 4 * h + 1;
    const int i0 = std::max(0, int(x0 - reach)), i1 = std::min(n - 1, int(x1 + reach));
    const int j0 = std::max(0, int(y0 - reach)), j1 = std::min(n - 1, int(y1 + reach));
    std::vector<double> out(size_t(n) * n, 0.0);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
            for (int sj = 0; sj < kSub; ++sj)
                for (int si = 0; si < kSub; ++si)
                    if (inside(i + (si + 0.4371) / kSub, j + (sj + 0.5629) / kSub))
                        out[size_t(j) * n + i] += 1.0 / (kSub * kSub);
    return out;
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
        std::vector<double> cover = ExactCoverage(f.Points, n, n);
        for (size_t h = 0; h <= f.Holes.size(); ++h) {
            const std::vector<ShapePt>& outline = h == 0 ? f.Points : f.Holes[h - 1];
            std::vector<ShapePt> scaled;
            for (const ShapePt& p : outline) scaled.push_back({p.x * scale, p.y * scale});
            Polygon(s, style, 0, 0, scaled);
            if (h == 0) continue;
            const std::vector<double> hole = ExactCoverage(outline, n, n);
            for (size_t i = 0; i < cover.size(); ++i) cover[i] -= hole[i];
        }
        for (size_t i = 0; i < cover.size(); ++i)
            for (int c = 0; c < 3; ++c) want[i][c] += cover[i] * ((f.Color >> (16 - 8 * c)) & 255) / 255.0;
    }
    for (const Stroke& st : scene.Strokes) {
        Vantorium::Render::StrokeStyle ss;
        ss.Width = st.Width * scale;
        ss.Color = st.Alpha << 24 | st.Color;
        if (st.Gradient) ss.pFill = Vantorium::Ptr<Vantorium::Render::ComplexFill>::Adopt(new Vantorium::Render::ComplexFill);
        ss.Flags = st.Bevel ? 0x10 | 0x40 | 0x100 : st.Miter ? 0x20 | 0x40 | 0x100 : 0;
        ss.MiterLimit = st.MiterLimit;
        s.AddStrokeStyle(ss);
        s.StartPath(0, 0, uint32_t(s.StrokeStyleCount()));
        s.MoveTo(st.Points[0].x * scale, st.Points[0].y * scale);
        for (size_t i = 1; i < st.Points.size(); ++i) s.LineTo(st.Points[i].x * scale, st.Points[i].y * scale);
        s.EndPath();
        const std::vector<double> cover = StrokeCoverage(st, n);
        const double alpha = st.Alpha / 255.0;
        for (size_t i = 0; i < cover.size(); ++i)
            for (int c = 0; c < 3; ++c)
                want[i][c] = want[i][c] * (1 - alpha * cover[i]) +
                             alpha * cover[i] * ((st.Color >> (16 - 8 * c)) & 255) / 255.0;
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
// their tips, slivers theirs, and the wide shapes keep their edges. Curves, letters and turned
// shapes miss most at their corners and where a counter or a bar is about as thin as the
// smoothing; strokes at their joins and where a hairline runs along the pixel grid; and a thin
// spike most where it leaves its body.
inline CoverageError Bound(const std::string& scene)
{
    static const struct {
        const char* Name;
        CoverageError Most;
    } bounds[] = {{"star", {0.5, 21.8}},            {"slivers", {0.2, 8.5}},     {"rectangle", {0.1, 3.2}},
                  {"circle", {0.06, 2.85}},      {"abutting", {0.15, 4.4}},    {"small curves", {0.1, 9.1}},
                  {"large curves", {0.06, 5.25}}, {"strokes", {0.17, 23.6}},   {"glyphs", {0.29, 22.3}},
                  {"turned", {0.4, 12.7}},    {"corners", {0.26, 8}},       {"spike bodies", {0.62, 7.9}}};
    for (const auto& b : bounds)
        if (scene == b.Name) return b.Most;
    return {0, 0}; // a scene without a bound fails
}

} // namespace CoverageReference
