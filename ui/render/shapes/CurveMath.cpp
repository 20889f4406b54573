#include "ui/render/shapes/CurveMath.h"

#include <cmath>
#include <numbers>

namespace Vantorium::Render {

namespace {

struct P {
    float x, y;
};
P Mid(P a, P b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
float Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
P Sub(P a, P b) { return {a.x - b.x, a.y - b.y}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }

void FlattenQuad(TessBase* sink, float tol2, P p0, P q, P p1, int depth)
{
    for (;;) {
        const P v = Sub(p1, p0);
        const float h = Cross(Sub(q, p1), v);
        if (depth >= kCurveMaxDepth || Dot(v, v) * tol2 >= h * h) break;
        const P a = Mid(p0, q), b = Mid(q, p1), m = Mid(a, b);
        FlattenQuad(sink, tol2, p0, a, m, depth + 1);
        p0 = m;
        q = b;
        ++depth;
    }
    sink->AddVertex(p1.x, p1.y);
}

float Angle(P a, P b)
{
    float d = std::fabs(std::atan2(b.y, b.x) - std::atan2(a.y, a.x));
    if (d >= float(std::numbers::pi)) d = float(2 * std::numbers::pi) - d;
    return d;
}

float SegmentDistance2(P q, P a, P b)
{
    const P ab = Sub(b, a);
    const float l = Dot(ab, ab);
    const float t = l > 0 ? Dot(Sub(q, a), ab) / l : 0;
    P c = a;
    if (t >= 1) c = b;
    else if (t > 0) c = {a.x + t * ab.x, a.y + t * ab.y};
    const P d = Sub(q, c);
    return Dot(d, d);
}

bool CubicFlat(float tol2, P p0, P p1, P p2, P p3)
{
    const P chord = Sub(p3, p0);
    const float d1 = std::fabs(Cross(Sub(p1, p3), chord));
    const float d2 = std::fabs(Cross(Sub(p2, p3), chord));
    const float l = Dot(chord, chord);
    const bool off1 = d1 > 1e-10f, off2 = d2 > 1e-10f;
    if (off1 && off2)
        return (d1 + d2) * (d1 + d2) <= tol2 * l &&
               Angle(Sub(p1, p0), Sub(p2, p1)) + Angle(Sub(p2, p1), Sub(p3, p2)) < 0.25f;
    if (off2) return d2 * d2 <= tol2 * l && Angle(Sub(p2, p1), Sub(p3, p2)) < 0.25f;
    if (off1) return d1 * d1 <= tol2 * l && Angle(Sub(p1, p0), Sub(p2, p1)) < 0.25f;
    if (l != 0) {
        const float t1 = Dot(Sub(p1, p0), chord) / l, t2 = Dot(Sub(p2, p0), chord) / l;
        if (t1 > 0 && t1 < 1 && t2 > 0 && t2 < 1) return true;
        return SegmentDistance2(p1, p0, p3) < tol2 || SegmentDistance2(p2, p0, p3) < tol2;
    }
    return Dot(Sub(p1, p0), Sub(p1, p0)) < tol2 || Dot(Sub(p2, p3), Sub(p2, p3)) < tol2;
}

void FlattenCubic(TessBase* sink, float tol2, P p0, P p1, P p2, P p3, int depth)
{
    for (;;) {
        // A piece that never flattens still ends where it should: at the limit it adds its end.
        if (depth >= kCurveMaxDepth || CubicFlat(tol2, p0, p1, p2, p3)) {
            sink->AddVertex(p3.x, p3.y);
            return;
        }
        const P a = Mid(p0, p1), b = Mid(p1, p2), c = Mid(p2, p3);
        const P ab = Mid(a, b), bc = Mid(b, c), m = Mid(ab, bc);
        FlattenCubic(sink, tol2, p0, a, ab, m, depth + 1);
        p0 = m;
        p1 = bc;
        p2 = c;
        ++depth;
    }
}

} // namespace

void TessellateQuadCurve(TessBase* sink, const ToleranceParams& tol, float cx, float cy, float ex, float ey)
{
    const P p0{sink->GetLastX(), sink->GetLastY()}, q{cx, cy}, p1{ex, ey};
    const P v = Sub(p1, p0);
    const float vv = Dot(v, v);
    const float h = Cross(Sub(q, p1), v);
    const float c = 0.25f * tol.CollinearityTolerance;
    if (c * c * vv >= h * h) {
        if (vv != 0) {
            const float t = Dot(Sub(q, p0), v) / vv;
            if (t >= 0 && t <= 1) {
                sink->AddVertex(p1.x, p1.y);
                return;
            }
        }
        const float a = std::sqrt(Dot(Sub(q, p0), Sub(q, p0)));
        const float s = a + std::sqrt(Dot(Sub(p1, q), Sub(p1, q)));
        if (s != 0) {
            const float t = a / s, u = 1 - t;
            sink->AddVertex(u * u * p0.x + 2 * u * t * q.x + t * t * p1.x, u * u * p0.y + 2 * u * t * q.y + t * t * p1.y);
        }
        sink->AddVertex(p1.x, p1.y);
        return;
    }
    if (h == 0) {
        sink->AddVertex(p1.x, p1.y);
        return;
    }
    const float t = 0.25f * tol.CurveTolerance;
    FlattenQuad(sink, t * t, p0, q, p1, 0);
}

void TessellateCubicCurve(TessBase* sink, const ToleranceParams& tol, float c1x, float c1y, float c2x, float c2y,
                          float ex, float ey)
{
    const float t = 0.25f * tol.CurveTolerance;
    FlattenCubic(sink, t * t, {sink->GetLastX(), sink->GetLastY()}, {c1x, c1y}, {c2x, c2y}, {ex, ey}, 0);
}

void CubicExtremes(float x0, float x1, float x2, float x3, float* t1, float* t2)
{
    const float k3 = x3 - 3 * x2 + 3 * x1 - x0, k2 = x2 - 2 * x1 + x0, k1 = x1 - x0;
    *t1 = *t2 = -1;
    if (std::fabs(k3) > 0.001f) {
        const float disc = k2 * k2 - k1 * k3;
        if (disc > 0) {
            const float r = std::sqrt(disc);
            *t1 = (-k2 + r) / k3;
            *t2 = (-k2 - r) / k3;
        } else if (disc == 0) {
            *t1 = -k2 / k3;
        }
    } else if (std::fabs(k2) > 0.001f) {
        *t1 = -k1 / (2 * k2);
    }
}

namespace {

struct Cubic {
    P p[4];
};

void Split(const Cubic& c, float t, Cubic* a, Cubic* b)
{
    auto lerp = [t](P u, P v) { return P{u.x + (v.x - u.x) * t, u.y + (v.y - u.y) * t}; };
    const P ab = lerp(c.p[0], c.p[1]), bc = lerp(c.p[1], c.p[2]), cd = lerp(c.p[2], c.p[3]);
    const P abc = lerp(ab, bc), bcd = lerp(bc, cd), m = lerp(abc, bcd);
    *a = {{c.p[0], ab, abc, m}};
    *b = {{m, bcd, cd, c.p[3]}};
}

bool ApproximatePart(Cubic c, PagedArray<QuadPiece>& out, int depth)
{
    for (;;) {
        const P* p = c.p;
        const auto len = [](P v) { return std::sqrt(Dot(v, v)); };
        const float tol = 0.005f * (len(Sub(p[1], p[0])) + len(Sub(p[2], p[1])) + len(Sub(p[3], p[2])));
        P q = Mid(p[1], p[2]);
        if (!(std::fabs(Cross(Sub(p[3], p[2]), Sub(p[1], p[0]))) < tol))
            IntersectLines(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, 1e-30f, &q.x, &q.y);
        Cubic a, b;
        Split(c, 0.5f, &a, &b);
        const P em{(p[0].x + 2 * q.x + p[3].x) * 0.25f, (p[0].y + 2 * q.y + p[3].y) * 0.25f};
        const P mc = a.p[3];
        const float err =
            std::fabs(std::fabs(PointLineDistance(p[0].x, p[0].y, p[3].x, p[3].y, em.x, em.y)) -
                      std::fabs(PointLineDistance(p[0].x, p[0].y, p[3].x, p[3].y, mc.x, mc.y))) +
            std::fabs(PointLineDistance(a.p[2].x, a.p[2].y, b.p[1].x, b.p[1].y, em.x, em.y));
        // The same depth bound as the flatteners: a piece that never converges is taken as it is.
        if (err < tol || depth >= kCurveMaxDepth || !(err == err))
            return out.Push({q.x, q.y, p[3].x, p[3].y});
        if (!ApproximatePart(a, out, depth + 1)) return false;
        c = b;
        ++depth;
    }
}

} // namespace

bool ApproximateCubicByQuads(const float pts[8], PagedArray<QuadPiece>& out)
{
    Cubic c{{{pts[0], pts[1]}, {pts[2], pts[3]}, {pts[4], pts[5]}, {pts[6], pts[7]}}};
    const P* p = c.p;
    const P a{-p[0].x + 3 * p[1].x - 3 * p[2].x + p[3].x, -p[0].y + 3 * p[1].y - 3 * p[2].y + p[3].y};
    const P b{3 * (p[0].x - 2 * p[1].x + p[2].x), 3 * (p[0].y - 2 * p[1].y + p[2].y)};
    const P k{3 * (p[1].x - p[0].x), 3 * (p[1].y - p[0].y)};
    const float t = b.x * a.y - b.y * a.x;
    float roots[2];
    int n = 0;
    if (t != 0) {
        const float v = -(k.x * a.y - k.y * a.x) / (2 * t);
        const float u2 = v * v - (k.x * b.y - k.y * b.x) / (3 * t);
        if (u2 >= 0) {
            const float u = std::sqrt(u2);
            const float candidates[2] = {v - u, v + u};
            for (float r : candidates)
                if (r > 0 && r < 1) roots[n++] = r;
        }
    }
    if (n == 2 && roots[0] == roots[1]) n = 1;
    if (n == 0) return ApproximatePart(c, out, 0);
    Cubic first, rest;
    Split(c, roots[0], &first, &rest);
    if (!ApproximatePart(first, out, 0)) return false;
    if (n == 2) {
        Cubic second, third;
        Split(rest, (roots[1] - roots[0]) / (1 - roots[0]), &second, &third);
        if (!ApproximatePart(second, out, 0)) return false;
        rest = third;
    }
    return ApproximatePart(rest, out, 0);
}

} // namespace Vantorium::Render
