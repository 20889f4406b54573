#include "ui/render/shapes/StrokerAA.h"

#include "ui/render/shapes/MeshVertexOps.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

using Pt = StrokerAA::Pt;

namespace {


Pt Add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt Sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt Mul(Pt a, float s) { return {a.x * s, a.y * s}; }
float Len(Pt a) { return std::sqrt(a.x * a.x + a.y * a.y); }
float Cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
// a + (b - a) t
Pt Lerp(Pt a, Pt b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
float SafeDiv(float n, float d) { return n / (d != 0 ? d : 1.0f); }

// The steps of an arc whose inner points move out so that its chords hold its area
// (ArcPointScale), and that scale. Moved out, a point passes the circle by about twice what the
// chords' middles fall inside it, and the pixel there draws that much too heavy: the count is
// set by how far the rim, the middle of the ramp, passes its circle at a point, not by the outer
// ring's chords (a 2 pixel round cap took three steps and passed its rim by 0.15).
uint32_t HeldArcSteps(float sweep, float rim, float tolerance, float* scale)
{
    const float most = tolerance / 20;
    uint32_t k = std::min(ArcStepCount(sweep, std::sqrt(12 * most / rim)) + 1, StrokerTypes::kMaxArcSteps);
    *scale = ArcPointScale(k, sweep / float(k));
    while (k < StrokerTypes::kMaxArcSteps && rim * (*scale - 1) > most) {
        ++k;
        *scale = ArcPointScale(k, sweep / float(k));
    }
    return k;
}

// A round join's steps. Joins come at every vertex, and held steps nearly double those of a
// join that turns back (a third more time stroking a spiky path): they are taken where the
// join's pixels are mostly fringe, the solid core not much wider than the smoothing (strokes up
// to about 3 pixels). A wider join keeps the count of its outer ring's chords; a cap, counted
// once per width, is always held.
uint32_t JoinArcSteps(float sweep, float solid, float total, float tolerance, float* scale)
{
    if (solid < 1.25f * (total - solid)) return HeldArcSteps(sweep, (solid + total) / 2, tolerance, scale);
    const float step = std::acos(total / (total + tolerance / 4));
    const uint32_t k = std::min(ArcStepCount(sweep, 2 * step) + 1, StrokerTypes::kMaxArcSteps);
    *scale = ArcPointScale(k, sweep / float(k));
    return k;
}

// The points of an arc from a unit direction, turning by one angle a step: rotated in doubles,
// so that even 64 steps drift by nothing a pixel shows, with one cosine and sine for the arc.
struct ArcTurns {
    double c, s, x, y;
    ArcTurns(Pt from, float step) : c(std::cos(double(step))), s(std::sin(double(step))), x(from.x), y(from.y) {}
    Pt Next(float scale)
    {
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
        return {float(x * scale), float(y * scale)};
    }
};

// The angle from unit direction a to b, counterclockwise in [0, 2 pi) or clockwise.
float TurnAngle(Pt a, Pt b, bool clockwise)
{
    const float t = std::atan2(Cross(a, b), a.x * b.x + a.y * b.y);
    return clockwise ? (t <= 0 ? -t : StrokerTypes::kTwoPi - t) : (t >= 0 ? t : t + StrokerTypes::kTwoPi);
}

// An outline's side: the points q with n . q <= c lie inside it (n unit).
struct HalfPlane {
    Pt n;
    float c;
};

// The share of a pixel centred at p that lies inside all three sides, the pixel a unit square
// turned by each of four angles in a quarter turn and the shares averaged, as a pixel meets an
// outline at any angle. Where sides lie closer together than the pixel is wide, it loses its
// corners past both, which the ramps of straight sides cannot show.
[[gnu::noinline, gnu::cold]] float PixelShare(Pt p, const HalfPlane (&sides)[3])
{
    float sum = 0;
    for (int turn = 0; turn < 4; ++turn) {
        const float a = float(turn) * (3.14159265f / 8);
        const Pt u = Mul({std::cos(a), std::sin(a)}, 0.5f), v = {-u.y, u.x};
        Pt poly[8] = {Sub(Sub(p, u), v), Sub(Add(p, u), v), Add(Add(p, u), v), Add(Sub(p, u), v)};
        int count = 4;
        for (const HalfPlane& h : sides) {
            Pt kept[8];
            int k = 0;
            for (int i = 0; i < count; ++i) {
                const Pt s = poly[i], e = poly[(i + 1) % count];
                const float ds = h.n.x * s.x + h.n.y * s.y - h.c, de = h.n.x * e.x + h.n.y * e.y - h.c;
                if (ds <= 0 && k < 8) kept[k++] = s;
                if ((ds < 0) != (de < 0) && ds != de && k < 8) kept[k++] = Lerp(s, e, ds / (ds - de));
            }
            count = k;
            std::copy(kept, kept + k, poly);
        }
        float area = 0;
        for (int i = 0; i < count; ++i) area += Cross(Sub(poly[i], p), Sub(poly[(i + 1) % count], p));
        sum += std::fabs(area) / 2;
    }
    return std::clamp(sum / 4, 0.0f, 1.0f);
}

} // namespace

struct StrokerAA::Widths {
    float solidL, solidR, solidAvg, totalL, totalR, totalAvg, ratio, ratioL, ratioR;
    float miterL, miterR, miterTL, miterTR;
    float solidCutL, solidCutR; // a mitre cut by its limit: its solid part's cut (round joins: none)
    bool hasSolidL, hasSolidR, hasEdgeL, hasEdgeR, hasSolid, leftNarrower;
};

// The join at one path vertex: its incoming and outgoing right normals (unit), the outer points
// L and R at the total widths and their solid counterparts, and the mean offsets.
struct StrokerAA::Geom {
    Pt P, ni, no;
    Pt L, R, SL, SR;
    float lenL, lenR, lenSL, lenSR;
    float meanSL, meanSR, meanTL, meanTR;
    float eps, lenIn, lenOut;
    bool leftOuter, limitedL, limitedR;
    float half; // the cosine of half the turn
    // Turning by more than 45 degrees: the fringes overlap inside the join.
    bool Sharp() const { return half < 0.92388f; }
    // Turning by more than a right angle: the inner fringes cross beyond both solid edges.
    bool Obtuse() const { return half < 0.7071f; }
};

StrokerAA::StrokerAA(LinearHeap* heap) : Path(heap), Vertices(heap), Triangles(heap) {}

void StrokerAA::SetToleranceParams(const ToleranceParams& p)
{
    CurveTolerance = p.CurveTolerance;
    IntersectionEpsilon = p.IntersectionEpsilon;
}

void StrokerAA::Clear()
{
    // The arena is shared, so no page is trusted after a Clear; it is given back here too, as the
    // plain stroker does, or a workspace that only strokes soft edges grows with every layer.
    if (LinearHeap* heap = Path.GetHeap()) heap->ClearAndRelease();
    Path.Reset();
    Vertices.Reset();
    Triangles.Reset();
    Closed = false;
    Bounds[0] = Bounds[1] = 1e30f;
    Bounds[2] = Bounds[3] = -1e30f;
}

float StrokerAA::GetLastX() const { return Path.IsEmpty() ? 0.0f : Path[Path.GetSize() - 1].x; }
float StrokerAA::GetLastY() const { return Path.IsEmpty() ? 0.0f : Path[Path.GetSize() - 1].y; }

void StrokerAA::AddVertex(float x, float y) { AppendStrokeVertex(Path, x, y); }

bool StrokerAA::ClosingTest() { return CloseStrokePath(Path); }

void StrokerAA::ClosePath()
{
    ClosingTest();
    Closed = true;
}

int32_t StrokerAA::V(Pt p, int32_t style, bool opaque)
{
    const uint64_t index = Vertices.GetSize();
    if (index >= 0x7FFFFFFF || !Vertices.Push({p.x, p.y, uint16_t(style), uint16_t(opaque ? 1 : 0)})) {
        Failed = true;
        return 0;
    }
    return int32_t(index);
}

void StrokerAA::T(int32_t a, int32_t b, int32_t c)
{
    if (!Triangles.Push({{uint32_t(a), uint32_t(b), uint32_t(c)}})) Failed = true;
}

int32_t StrokerAA::Apex(Pt p, int32_t style, uint16_t alpha)
{
    const uint64_t at = Vertices.GetSize();
    const int32_t c = V(p, style, true);
    if (Vertices.GetSize() > at) Vertices[at].opaque = alpha;
    return c;
}

// A pixel centred on a corner of the outline is covered by the corner's angle over a full turn.
uint16_t StrokerAA::ApexAlpha(float angle)
{
    return uint16_t(std::clamp(int(angle * (255 / (2 * 3.14159265f)) + 0.5f), 1, 255) << 8);
}

void StrokerAA::FinalizePath(uint32_t, uint32_t, bool, bool)
{
    const bool closed = Closed || ClosingTest();
    const bool finite = std::isfinite(SolidWidthLeft) && std::isfinite(SolidWidthRight) &&
                        std::isfinite(EdgeWidthLeft) && std::isfinite(EdgeWidthRight) && std::isfinite(MiterLimit);
    if (finite) {
        const uint64_t firstVertex = Vertices.GetSize(), firstTriangle = Triangles.GetSize();
        Failed = false;
        StrokePath(closed);
        if (Failed) {
            // Half a path would leave indices to vertices that were never stored.
            Vertices.Truncate(firstVertex);
            Triangles.Truncate(firstTriangle);
            Failed = false;
        } else {
            // Once per path rather than in every V: the points stay where they were put.
            float x0 = Bounds[0], y0 = Bounds[1], x1 = Bounds[2], y1 = Bounds[3];
            Vertices.ForEachRun(firstVertex, Vertices.GetSize() - firstVertex, [&](const AAVertex* run, uint64_t count) {
                for (uint64_t i = 0; i < count; ++i) {
                    x0 = std::min(x0, run[i].x);
                    y0 = std::min(y0, run[i].y);
                    x1 = std::max(x1, run[i].x);
                    y1 = std::max(y1, run[i].y);
                }
            });
            Bounds[0] = x0;
            Bounds[1] = y0;
            Bounds[2] = x1;
            Bounds[3] = y1;
        }
    }
    Path.Truncate(0);
    Closed = false;
}

void StrokerAA::StrokePath(bool closed)
{
    const uint32_t n = uint32_t(Path.GetSize());
    Widths w;
    w.solidL = SolidWidthLeft > 0 ? SolidWidthLeft : 0;
    w.solidR = SolidWidthRight > 0 ? SolidWidthRight : 0;
    const float edgeL = EdgeWidthLeft > 0 ? EdgeWidthLeft : 0, edgeR = EdgeWidthRight > 0 ? EdgeWidthRight : 0;
    w.solidAvg = (w.solidL + w.solidR) / 2;
    w.totalL = w.solidL + edgeL;
    w.totalR = w.solidR + edgeR;
    w.totalAvg = (w.totalL + w.totalR) / 2;
    const float larger = std::max(w.totalL, w.totalR);
    w.ratio = larger > 0 ? std::min(w.totalL, w.totalR) / larger : 1.0f;
    w.ratioL = w.totalL > 0 ? w.solidL / w.totalL : 1.0f;
    w.ratioR = w.totalR > 0 ? w.solidR / w.totalR : 1.0f;
    w.miterL = w.solidL * MiterLimit;
    w.miterR = w.solidR * MiterLimit;
    w.miterTL = w.totalL * MiterLimit;
    w.miterTR = w.totalR * MiterLimit;
    w.solidCutL = LineJoin == Join_Miter ? (w.miterL + w.miterTL - edgeL) / 2 : 1e30f;
    w.solidCutR = LineJoin == Join_Miter ? (w.miterR + w.miterTR - edgeR) / 2 : 1e30f;
    w.hasSolidL = w.solidL > 0;
    w.hasSolidR = w.solidR > 0;
    w.hasEdgeL = edgeL > 0;
    w.hasEdgeR = edgeR > 0;
    w.hasSolid = w.hasSolidL || w.hasSolidR || (LeftStyle & 0xFFFF) != (RightStyle & 0xFFFF);
    w.leftNarrower = w.totalL < w.totalR;
    W = &w;
    LeftSolidIndex = -4;
    RightSolidIndex = -3;
    LeftEdgeIndex = -2;
    RightEdgeIndex = -1;

    auto pt = [&](uint32_t i) { return Pt{Path[i].x, Path[i].y}; };
    if (closed) {
        if (n <= 2) return;
        const uint64_t firstTriangle = Triangles.GetSize();
        Geom prev, cur;
        ComputeGeom(prev, pt(n - 1), pt(0), pt(1), Path[n - 1].len, Path[0].len, Path[1].len);
        {
            Geom last;
            ComputeGeom(last, pt(n - 2), pt(n - 1), pt(0), Path[n - 2].len, Path[n - 1].len, Path[0].len);
            bool prevTwisted = Twisted(last, prev);
            for (uint32_t i = 1; i <= n; ++i) {
                const uint32_t k = i % n;
                ComputeGeom(cur, pt(i - 1), pt(k), pt((k + 1) % n), Path[i - 1].len, Path[k].len,
                            Path[(k + 1) % n].len);
                const bool twisted = Twisted(prev, cur);
                EmitJoin(prev, !twisted && !prevTwisted, cur);
                prevTwisted = twisted;
                prev = cur;
            }
        }
        // The first cross-section was joined to placeholders: close the band onto the last one.
        const int32_t rails[4] = {LeftSolidIndex, RightSolidIndex, LeftEdgeIndex, RightEdgeIndex};
        for (uint64_t t = firstTriangle; t < Triangles.GetSize(); ++t)
            for (uint32_t& v : Triangles[t].V)
                if (int32_t(v) < 0 && int32_t(v) >= -4) v = uint32_t(rails[int32_t(v) + 4]);
        return;
    }
    if (n < 2) return;

    // A flat cap ramps from its solid cross-section out over the edge width, so that ramp has to
    // straddle where the stroke ends: square caps lengthen the path by the mean solid width, and
    // caps without an end shorten it by half the edge width (less than half a short segment, so
    // the two ends of one segment never pass each other).
    const float halfEdge = ((w.totalL - w.solidL) + (w.totalR - w.solidR)) / 4;
    const float startReach = FlatCapReach(StartCap, w.solidAvg, halfEdge, Path[0].len);
    const float endReach = FlatCapReach(EndCap, w.solidAvg, halfEdge, Path[n - 2].len);
    if (startReach != 0) {
        const Pt d = Mul(Sub(pt(1), pt(0)), 1 / Path[0].len);
        Path[0].x -= d.x * startReach;
        Path[0].y -= d.y * startReach;
        Path[0].len += startReach;
    }
    if (endReach != 0) {
        const Pt d = Mul(Sub(pt(n - 1), pt(n - 2)), 1 / Path[n - 2].len);
        Path[n - 1].x += d.x * endReach;
        Path[n - 1].y += d.y * endReach;
        Path[n - 2].len += endReach;
    }

    {
        const Pt p = pt(0), d = Mul(Sub(pt(1), p), 1 / Path[0].len);
        const Pt u = {-d.x, -d.y}, nr = {d.y, -d.x};
        if (StartCap == Cap_Round) RoundCap(p, u, nr, true);
        else FlatCap(p, u, nr, true);
    }
    if (n > 2) {
        Geom prev, cur, next;
        PlainGeom(prev, pt(0), pt(1), Path[0].len);
        ComputeGeom(cur, pt(0), pt(1), pt(2), Path[0].len, Path[1].len, n > 3 ? Path[2].len : Path[1].len);
        bool prevTwisted = Twisted(prev, cur);
        for (uint32_t i = 1; i + 1 < n; ++i) {
            if (i + 1 == n - 1) {
                // A phantom vertex past the end: the last join sees a straight continuation.
                const Pt last = pt(n - 1), before = pt(n - 2);
                const Pt phantom = {2 * last.x - before.x, 2 * last.y - before.y};
                ComputeGeom(next, before, last, phantom, Path[n - 2].len, Path[n - 2].len, Path[n - 2].len);
            } else {
                ComputeGeom(next, pt(i), pt(i + 1), pt(i + 2), Path[i].len, Path[i + 1].len,
                            i + 3 < n ? Path[i + 2].len : Path[i + 1].len);
            }
            const bool twisted = Twisted(cur, next);
            EmitJoin(cur, !twisted && !prevTwisted, next);
            prevTwisted = twisted;
            prev = cur;
            cur = next;
        }
    }
    const Pt p = pt(n - 1), d = Mul(Sub(p, pt(n - 2)), 1 / Path[n - 2].len);
    const Pt nr = {d.y, -d.x};
    Section(Sub(p, Mul(nr, w.solidL)), Sub(p, Mul(nr, w.totalL)), Add(p, Mul(nr, w.solidR)), Add(p, Mul(nr, w.totalR)));
    if (EndCap == Cap_Round) RoundCap(p, d, nr, false);
    else FlatCap(p, d, nr, false);
}

void StrokerAA::PlainGeom(Geom& g, Pt p, Pt pp, float lenOut) const
{
    const Widths& w = *W;
    const Pt d = Mul(Sub(pp, p), 1 / lenOut);
    g.P = p;
    g.ni = g.no = {d.y, -d.x};
    g.L = Sub(p, Mul(g.no, w.totalL));
    g.R = Add(p, Mul(g.no, w.totalR));
    g.lenL = w.totalL;
    g.lenR = w.totalR;
    g.SL = Lerp(p, g.L, w.ratioL);
    g.SR = Lerp(p, g.R, w.ratioR);
    g.lenSL = g.lenL * w.ratioL;
    g.lenSR = g.lenR * w.ratioR;
    g.meanTL = w.totalL;
    g.meanTR = w.totalR;
    g.meanSL = w.solidL;
    g.meanSR = w.solidR;
    g.eps = 2 * lenOut * IntersectionEpsilon;
    g.lenIn = g.lenOut = lenOut;
    g.leftOuter = g.limitedL = g.limitedR = false;
    g.half = 1;
}

void StrokerAA::ComputeGeom(Geom& g, Pt pm, Pt p, Pt pp, float lenIn, float lenOut, float lenAfter) const
{
    const Widths& w = *W;
    g.P = p;
    g.ni = {(p.y - pm.y) / lenIn, -(p.x - pm.x) / lenIn};
    g.no = {(pp.y - p.y) / lenOut, -(pp.x - p.x) / lenOut};
    const float half = Len(Add(g.ni, g.no)) / 2;
    g.half = half;
    if (w.leftNarrower) {
        g.meanTR = w.totalR * half;
        g.meanSR = g.meanTR * w.ratioR;
        g.meanTL = g.meanTR * w.ratio;
        g.meanSL = g.meanTL * w.ratioL;
    } else {
        g.meanTL = w.totalL * half;
        g.meanSL = g.meanTL * w.ratioL;
        g.meanTR = g.meanTL * w.ratio;
        g.meanSR = g.meanTR * w.ratioR;
    }
    g.eps = (lenOut + lenAfter) * IntersectionEpsilon;
    g.lenIn = lenIn;
    g.lenOut = lenOut;
    g.limitedL = g.limitedR = false;
    g.leftOuter = (pp.x - p.x) * (p.y - pm.y) - (p.x - pm.x) * (pp.y - p.y) > 0;

    const Pt TRi = Mul(g.ni, w.totalR), TRo = Mul(g.no, w.totalR);
    const Pt TLi = Mul(g.ni, w.totalL), TLo = Mul(g.no, w.totalL);
    Pt x;
    bool hit;
    if (w.leftNarrower) {
        const Pt a1 = Add(pm, TRi), a2 = Add(p, TRi), b1 = Add(p, TRo), b2 = Add(pp, TRo);
        hit = IntersectLines(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, g.eps, &x.x, &x.y);
        if (hit) {
            g.R = x;
            g.lenR = Len(Sub(x, p));
            g.lenL = g.lenR * w.ratio;
            g.L = Sub(p, Mul(Sub(x, p), w.ratio));
        }
    } else {
        const Pt a1 = Sub(pm, TLi), a2 = Sub(p, TLi), b1 = Sub(p, TLo), b2 = Sub(pp, TLo);
        hit = IntersectLines(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, g.eps, &x.x, &x.y);
        if (hit) {
            g.L = x;
            g.lenL = Len(Sub(x, p));
            g.lenR = g.lenL * w.ratio;
            g.R = Sub(p, Mul(Sub(x, p), w.ratio));
        }
    }
    if (!hit) {
        const Pt o = w.leftNarrower ? Add(p, TRi) : Sub(p, TLi);
        const float s1 = (o.x - pp.x) * (pp.y - p.y) - (pp.x - p.x) * (o.y - pp.y);
        const float s2 = (p.y - pm.y) * (o.x - p.x) - (p.x - pm.x) * (o.y - p.y);
        if ((s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0)) {
            // The path turns back: the outer point goes far out, the inner side is limited.
            const Pt f = Add(p, Mul(Sub(p, Mul(Add(pm, pp), 0.5f)), 1024));
            if (g.leftOuter) {
                g.R = Add(p, TRi);
                g.lenR = w.miterTR;
                g.limitedR = true;
                g.L = f;
                g.lenL = Len(Sub(f, p));
            } else {
                g.L = Sub(p, TLi);
                g.lenL = w.miterTL;
                g.limitedL = true;
                g.R = f;
                g.lenR = Len(Sub(f, p));
            }
        } else {
            g.L = Sub(p, TLi);
            g.lenL = w.miterTL;
            g.R = Add(p, TRi);
            g.lenR = w.miterTR;
        }
    }
    g.SL = Lerp(p, g.L, w.ratioL);
    g.SR = Lerp(p, g.R, w.ratioR);
    g.lenSL = g.lenL * w.ratioL;
    g.lenSR = g.lenR * w.ratioR;
}

bool StrokerAA::Twisted(const Geom& g, const Geom& next) const
{
    if (g.leftOuter ? g.limitedR : g.limitedL) return true;
    const Pt d1 = Sub(g.R, g.L), d2 = Sub(next.R, next.L);
    const float c = Cross(d1, d2);
    if (!(std::fabs(c) >= g.eps)) return true;
    const Pt e = Sub(next.L, g.L);
    const float t = Cross(e, d2) / c, u = Cross(e, d1) / c;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

void StrokerAA::Section(Pt f, Pt l, Pt m, Pt o)
{
    const Widths& w = *W;
    const int32_t fi = V(f, LeftStyle, true);
    const int32_t li = w.hasEdgeL ? V(l, LeftStyle, false) : fi;
    const int32_t mi = w.hasSolid ? V(m, RightStyle, true) : fi;
    const int32_t oi = w.hasEdgeR ? V(o, RightStyle, false) : mi;
    if (w.hasSolidL || w.hasSolidR) {
        T(LeftSolidIndex, mi, fi);
        T(LeftSolidIndex, RightSolidIndex, mi);
    }
    if (w.hasEdgeL) {
        T(LeftEdgeIndex, LeftSolidIndex, fi);
        T(LeftEdgeIndex, fi, li);
    }
    if (w.hasEdgeR) {
        T(RightSolidIndex, oi, mi);
        T(RightSolidIndex, RightEdgeIndex, oi);
    }
    LeftSolidIndex = fi;
    LeftEdgeIndex = li;
    RightSolidIndex = mi;
    RightEdgeIndex = oi;
}

void StrokerAA::ReplaceInnerRails(const Geom& g) { ReplaceInnerRailsAt(g, g.P); }

[[gnu::always_inline]] inline void StrokerAA::ReplaceInnerRailsAt(const Geom& g, Pt p)
{
    const Widths& w = *W;
    if (g.leftOuter) {
        if (w.hasSolid) RightSolidIndex = V(Add(p, Mul(g.no, w.solidR)), RightStyle, true);
        RightEdgeIndex = w.hasEdgeR && !InnerFringeCut ? V(Add(p, Mul(g.no, w.totalR)), RightStyle, false)
                                                       : RightSolidIndex;
    } else {
        if (w.hasSolid) LeftSolidIndex = V(Sub(p, Mul(g.no, w.solidL)), LeftStyle, true);
        LeftEdgeIndex = w.hasEdgeL && !InnerFringeCut ? V(Sub(p, Mul(g.no, w.totalL)), LeftStyle, false)
                                                      : LeftSolidIndex;
    }
}

// On the inside of a join that turns by more than 45 degrees, one mitred ramp round the corner
// gave the corner pixel the larger of the two sides' shares (0.5 where a right angle's inner
// corner sits on a pixel's centre, which is 0.75 covered). Each side's fringe runs on instead up
// to the other side's solid edge, so that the two ramps overlap in the corner and blend there as
// the two edges of one pixel do. InnerEdge gives the inner edge point of the cross-section that
// ends the incoming side, across from the inner solid point, for the inner point of the mitred
// cross-section.
Pt StrokerAA::InnerEdge(const Geom& g, Pt inner) const
{
    const Widths& w = *W;
    return g.leftOuter ? Add(Lerp(g.P, inner, w.ratioR), Mul(g.ni, w.totalR - w.solidR))
                       : Sub(Lerp(g.P, inner, w.ratioL), Mul(g.ni, w.totalL - w.solidL));
}

// The outgoing side's fringe starts across from the inner solid point.
void StrokerAA::StartInnerEdge(const Geom& g)
{
    const Widths& w = *W;
    if (g.leftOuter) {
        if (w.hasEdgeR) RightEdgeIndex = V(Add(Lerp(g.P, g.R, w.ratioR), Mul(g.no, w.totalR - w.solidR)), RightStyle, false);
    } else if (w.hasEdgeL) {
        LeftEdgeIndex = V(Sub(Lerp(g.P, g.L, w.ratioL), Mul(g.no, w.totalL - w.solidL)), LeftStyle, false);
    }
}

// The inner edge point of the cross-section that ends the incoming side at the joint.
inline Pt StrokerAA::JointInnerEdge(const Geom& g, Pt inner, bool untwisted) const
{
    if (untwisted) return g.Sharp() ? InnerEdge(g, inner) : inner;
    return InnerFringeCut ? Lerp(g.P, inner, g.leftOuter ? W->ratioR : W->ratioL) : inner;
}

// A join that turns nearly back is drawn with both sides running on to the joint, and there each
// side's inner fringe lies along the other side's outer one: the two ramps blended drew a pixel
// there up to a quarter too heavy, where only the outer edge cuts it. From the joint out to here
// each inner fringe lies within the other side's body, wholly inside its solid core at this
// distance, where the fringe steps without showing. 0 where there is no such place.
[[gnu::noinline]] float StrokerAA::InnerFringeCover(const Geom& g, const Geom& next) const
{
    const Widths& w = *W;
    // A point t back along the incoming side and y out on its inner side lies t s - y c out on
    // the outgoing side's inner side; the same the other way round.
    const float s = (g.leftOuter ? -1 : 1) * Cross(g.ni, g.no), c = -(g.ni.x * g.no.x + g.ni.y * g.no.y);
    if (!(s > 0) || !(c > 0)) return 0;
    const float innerSolid = g.leftOuter ? w.solidR : w.solidL, innerTotal = g.leftOuter ? w.totalR : w.totalL;
    const float outerSolid = g.leftOuter ? w.solidL : w.solidR;
    // The step lies at least (innerTotal c - outerSolid) / s out: nearly straight back, farther
    // than the sides run or than the next join starts.
    const float least = innerTotal * c - outerSolid;
    const Pt out = {-g.no.y, g.no.x};
    const auto beyond = [&](Pt q) { return ((q.x - g.P.x) * out.x + (q.y - g.P.y) * out.y) * s > least; };
    if (!(least < s * std::min(g.lenIn, g.lenOut)) || !beyond(next.L) || !beyond(next.R)) return 0;
    if (!(g.leftOuter ? w.hasEdgeR : w.hasEdgeL)) return 0;
    const float from = least / s, to = innerSolid * (1 + c) / s;
    // Both sides have to run on far enough that each lies across the other's step.
    const float reach = std::max(from, from * c + innerTotal * s);
    if (!(from > 0 && from < to && reach < std::min(g.lenIn, g.lenOut))) return 0;
    const Pt in = {-g.ni.y, g.ni.x};
    const auto ahead = [&](Pt q) { return (q.x - g.P.x) * out.x + (q.y - g.P.y) * out.y > reach; };
    // The next join's cross-sections lie between its joint and its outer points.
    return RailsBehind(g.P, in, reach) && ahead(next.P) && ahead(next.L) && ahead(next.R) ? from : 0;
}

// Whether the rails so far all end behind the point `along` before p on direction d.
bool StrokerAA::RailsBehind(Pt p, Pt d, float along) const
{
    for (const int32_t r : {LeftSolidIndex, RightSolidIndex, LeftEdgeIndex, RightEdgeIndex}) {
        if (r < 0 || uint64_t(r) >= Vertices.GetSize()) return false;
        const AAVertex& v = Vertices[uint64_t(r)];
        if (!((v.x - p.x) * d.x + (v.y - p.y) * d.y < -along)) return false;
    }
    return true;
}

// A step in the inner rails `along` from p on direction d (normal n), where the inner fringe
// ends (its edge rail then runs on the solid one) or starts again.
void StrokerAA::InnerFringeStep(Pt p, Pt d, Pt n, float along, bool innerRight, bool starting)
{
    const Widths& w = *W;
    const Pt q = Add(p, Mul(d, along));
    const float side = innerRight ? 1.0f : -1.0f;
    InnerRailStep(Add(q, Mul(n, side * (innerRight ? w.solidR : w.solidL))),
                  Add(q, Mul(n, side * (innerRight ? w.totalR : w.totalL))), innerRight, starting);
}

// The inner rails stepped to solid point sp and edge point ep, the fringe between drawn unless
// it starts there; an ending fringe leaves its edge rail on the solid one. Gives the edge point.
int32_t StrokerAA::InnerRailStep(Pt sp, Pt ep, bool innerRight, bool starting)
{
    // The inner side's rails; the left one lies against the normal.
    int32_t& solid = innerRight ? RightSolidIndex : LeftSolidIndex;
    int32_t& edge = innerRight ? RightEdgeIndex : LeftEdgeIndex;
    const auto style = innerRight ? RightStyle : LeftStyle;
    const int32_t s = V(sp, style, true);
    const int32_t e = V(ep, style, false);
    T(LeftSolidIndex, RightSolidIndex, s);
    if (!starting) {
        if (innerRight) {
            T(solid, e, s);
            T(solid, edge, e);
        } else {
            T(edge, solid, s);
            T(edge, s, e);
        }
    }
    solid = s;
    edge = starting ? e : s;
    return e;
}

// Turning by more than a right angle, the two inner fringes overlap in a rhombus between the
// inner solid corner and the corner of their edges, and blended there (two ramps multiplied)
// they gave the pixel on the outline's inner corner three quarters, right only for a right
// angle: the outline's reflex corner covers (pi + turn) / 2 pi of it, and the pixels inside a
// turn of 135-150 degrees drew up to a sixth too light. Each side's fringe ends instead on the
// other side's edge line, and a fan round the outline's corner (apex, halfway between the two
// corners) fills the rhombus, as a convex corner is split. Here the incoming fringe ends, its
// rails left on its solid line.
[[gnu::noinline]] bool StrokerAA::InnerCornerIn(const Geom& g)
{
    const Widths& w = *W;
    const bool right = g.leftOuter;
    const float sine = std::fabs(Cross(g.ni, g.no)), cosine = g.ni.x * g.no.x + g.ni.y * g.no.y;
    if (!(sine > 0.2f) || !w.hasSolid || !(right ? w.hasEdgeR : w.hasEdgeL)) return false;
    const Pt edge = right ? g.R : g.L, solid = Lerp(g.P, edge, right ? w.ratioR : w.ratioL);
    // Along one side, the distance from the other side's line changes by sine a unit.
    const float run = (right ? w.totalR - w.solidR : w.totalL - w.solidL) / sine;
    const Pt back = Sub(solid, Mul({-g.ni.y, g.ni.x}, run));
    CornerEdge = InnerRailStep(back, edge, right, false);
    CornerBack = right ? RightSolidIndex : LeftSolidIndex;
    CornerApex = Apex(Lerp(solid, edge, 0.5f), right ? RightStyle : LeftStyle, ApexAlpha(kPi + std::acos(cosine)));
    CornerAhead = Add(solid, Mul({-g.no.y, g.no.x}, run));
    return true;
}

// The fan round the rhombus from the joint's inner solid point, and the outgoing fringe starting
// on the incoming side's edge line. The joint's cross-section put its inner edge point across
// from its solid one, ending a fringe that is not there: moved onto the solid point, it draws
// nothing.
[[gnu::noinline]] void StrokerAA::InnerCornerOut(const Geom& g)
{
    const bool right = g.leftOuter;
    int32_t& solid = right ? RightSolidIndex : LeftSolidIndex;
    const int32_t edge = right ? RightEdgeIndex : LeftEdgeIndex;
    if (uint64_t(edge) < Vertices.GetSize() && uint64_t(solid) < Vertices.GetSize()) {
        Vertices[uint64_t(edge)].x = Vertices[uint64_t(solid)].x;
        Vertices[uint64_t(edge)].y = Vertices[uint64_t(solid)].y;
    }
    const int32_t ahead = V(CornerAhead, right ? RightStyle : LeftStyle, true);
    T(CornerBack, CornerApex, solid);
    T(CornerBack, CornerEdge, CornerApex);
    T(LeftSolidIndex, RightSolidIndex, ahead);
    T(solid, ahead, CornerApex);
    T(CornerApex, ahead, CornerEdge);
    solid = ahead;
    (right ? RightEdgeIndex : LeftEdgeIndex) = CornerEdge;
}

inline void StrokerAA::JoinShape(const Geom& g, bool untwisted)
{
    switch (LineJoin) {
    case Join_Miter:
    case Join_MiterBevel: MiterJoin(g, untwisted, LineJoin); break;
    case Join_Round: RoundJoin(g, untwisted); break;
    default: BevelJoin(g, untwisted, Join_Bevel); break;
    }
}

// A twisted join with its inner fringes stepped off either side of the joint.
[[gnu::noinline]] void StrokerAA::CutJoin(const Geom& g, float cover)
{
    InnerFringeCut = true;
    InnerFringeCutAt = cover;
    InnerFringeStep(g.P, {-g.ni.y, g.ni.x}, g.ni, -cover, g.leftOuter, false);
    JoinShape(g, false);
    InnerFringeStep(g.P, {-g.no.y, g.no.x}, g.no, cover, g.leftOuter, true);
    InnerFringeCut = false;
}

[[gnu::always_inline]] inline void StrokerAA::EmitJoin(const Geom& g, bool untwisted, const Geom& next)
{
    if (!untwisted && g.Sharp())
        if (const float cover = InnerFringeCover(g, next); cover > 0) return CutJoin(g, cover);
    if (!untwisted || !g.Sharp()) return JoinShape(g, untwisted);
    const bool corner = g.Obtuse() && InnerCornerIn(g);
    JoinShape(g, true);
    if (corner) InnerCornerOut(g);
    else StartInnerEdge(g);
}

void StrokerAA::MiterJoin(const Geom& g, bool untwisted, StrokerTypes::LineJoin type)
{
    const Widths& w = *W;
    CornerSplit corner;
    if (g.leftOuter) {
        if (g.lenL > w.miterTL) {
            if (!untwisted || !CutTip(g, true)) BevelJoin(g, untwisted, type);
            return;
        }
        const Pt i = untwisted ? g.R : Add(g.P, Mul(g.ni, w.totalR));
        const bool split = untwisted && SplitMitre(g, true, &corner);
        Section(Lerp(g.P, g.L, w.ratioL), split ? corner.first : g.L, Lerp(g.P, i, w.ratioR),
                JointInnerEdge(g, i, untwisted));
        if (split) SplitFan(true, g.L, corner);
    } else {
        if (g.lenR > w.miterTR) {
            if (!untwisted || !CutTip(g, false)) BevelJoin(g, untwisted, type);
            return;
        }
        const Pt i = untwisted ? g.L : Sub(g.P, Mul(g.ni, w.totalL));
        const bool split = untwisted && SplitMitre(g, false, &corner);
        Section(Lerp(g.P, i, w.ratioL), JointInnerEdge(g, i, untwisted), Lerp(g.P, g.R, w.ratioR),
                split ? corner.first : g.R);
        if (split) SplitFan(false, g.R, corner);
    }
    if (!untwisted) ReplaceInnerRails(g);
}

// One mitred ramp round the outside of a corner gives its corner pixel one side's share, not the
// two sides' shares multiplied (0.5 where a right angle's corner sits on a pixel's centre, which
// is a quarter covered). Between the solid corner and the edge corner the corner gets instead
// the corner of each side's ramp: the incoming side's ramp ends across from the solid corner on
// the outgoing side's solid line (first), the outgoing one starts on the incoming side's (last),
// and a fan round the corner of the outline (apex, halfway between the two corners) closes the
// square between them, the apex with alpha angle / 2 pi as a pixel centred there is covered.
// Only for corners of 30 to 150 degrees, or a mitre's sharper tip, whose sides hold the square.
bool StrokerAA::SplitCorner(const Corner& c, CornerSplit* s)
{
    if (!(c.rampIn > 0) || !(c.rampOut > 0)) return false;
    const float cosine = -(c.in.x * c.out.x + c.in.y * c.out.y), sine = std::fabs(Cross(c.in, c.out));
    if (!(sine > 0.5f || (c.pointed && cosine > 0)) || !(c.side * sine >= 2 * c.total)) return false;
    // Along one side only the distance from the other side's line changes, by sine a unit.
    s->first = Sub(c.edge, Mul(c.in, std::min(c.rampOut / sine, c.reachIn)));
    s->last = Add(c.edge, Mul(c.out, std::min(c.rampIn / sine, c.reachOut)));
    s->apex = Lerp(c.solid, c.edge, 0.5f);
    s->alpha = ApexAlpha(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
    return true;
}

// The outer side's corner of a mitre, between its solid and edge mitres.
bool StrokerAA::SplitMitre(const Geom& g, bool left, CornerSplit* s) const
{
    const Widths& w = *W;
    // Turning by less than 30 degrees: no corner to split (most joins of a curve).
    if (!(left ? w.hasEdgeL : w.hasEdgeR) || !(g.half < 0.966f)) return false;
    Corner c;
    c.solid = left ? g.SL : g.SR;
    c.edge = left ? g.L : g.R;
    c.in = {-g.ni.y, g.ni.x};
    c.out = {-g.no.y, g.no.x};
    c.rampIn = c.rampOut = left ? w.totalL - w.solidL : w.totalR - w.solidR;
    c.total = left ? w.totalL : w.totalR;
    c.side = std::min(g.lenIn, g.lenOut);
    c.pointed = true;
    return SplitCorner(c, s);
}

// A mitre cut by the limit within half the smoothing of its tip: the solid part ends at its own
// point well short of the cut, so the clipped join's ramp from there out to the cut drew the
// pixels round the tip up to 0.15 heavy. The tip is split as the whole mitre's, its edge corner
// moved in to the middle of the cut (the slivers it leaves out beside it are all but
// transparent), and the apex on the middle of the outline's cut holds the corner's share and
// half the cut's width. Where the split square reaches past the cut, or the cut is wider than a
// third of the smoothing (turning by 100-120 degrees the apex took more than half a pixel and the
// pixels at the cut's corners drew up to 0.2 heavy), the cut is further back (CutShort). Rare,
// and kept out of the joins' way.
[[gnu::cold]] bool StrokerAA::CutTip(const Geom& g, bool left)
{
    const Widths& w = *W;
    CornerSplit s;
    // A round join drawn as its mitre keeps the clipped one.
    if (LineJoin != Join_Miter || !SplitMitre(g, left, &s)) return false;
    const BevelPoints cut = BevelSide(g, left, true, Join_Miter);
    const Pt edge = left ? g.L : g.R, mid = Mul(Sub(edge, g.P), 1 / std::max(Len(Sub(edge, g.P)), 1e-6f));
    const auto out = [&](Pt q) { return (q.x - g.P.x) * mid.x + (q.y - g.P.y) * mid.y; };
    const float edgeAt = out(cut.edgeA), tip = out(s.apex);
    const float ramp = left ? w.totalL - w.solidL : w.totalR - w.solidR, at = edgeAt - ramp / 2;
    // g.half is the sine of half the corner.
    const float h = std::min(g.half, 0.9999f), corner = 2 * std::asin(h);
    const float cutWidth = 2 * (tip - at) * h / std::sqrt(1 - h * h);
    if (!(out(s.first) <= edgeAt && out(s.last) <= edgeAt) || cutWidth > ramp / 3) return CutShort(g, left, cut);
    s.apex = Add(g.P, Mul(mid, at));
    s.alpha = ApexAlpha(corner + kPi * std::max(cutWidth, 0.0f));
    const Pt inner = left ? g.R : g.L;
    if (left) {
        Section(g.SL, s.first, Lerp(g.P, inner, w.ratioR), JointInnerEdge(g, inner, true));
    } else {
        Section(Lerp(g.P, inner, w.ratioL), JointInnerEdge(g, inner, true), g.SR, s.first);
    }
    SplitFan(left, Lerp(cut.edgeA, cut.edgeB, 0.5f), s);
    return true;
}

// A mitre cut further back by its limit. The clipped join's ramp from its solid part out to the
// cut ignored the sides' ramps, which overlap there once the mitre is thinner than the smoothing:
// where its solid point fell short of the cut's ramp (cut at 0.7-0.8 of its reach, turning by
// 140 degrees or more) it stopped the solid part halfway to the solid mitre's limit and the
// pixels at the cut drew up to 0.25 light; cut short of that, the pixels at its corners drew up
// to 0.2 heavy. The cut is drawn as a bevel, its ramp centred on it and its corners split round
// the outline's corners, the squares reaching back from where the sides' solid lines meet the
// cut's inner side. Where they meet past each other the solid part keeps its own point and the
// sides' ramps run on up to the cut's inner side, to its middle, where they overlap: a pixel
// there is covered by the stroke's width, the sum of the sides' shares less one. A cut narrower
// than a pixel's diagonal takes its shares from the pixel itself (PixelShare). False where the
// corners cannot be split.
[[gnu::cold]] bool StrokerAA::CutShort(const Geom& g, bool left, const BevelPoints& cut)
{
    const Widths& w = *W;
    const float solid = left ? w.solidL : w.solidR, total = left ? w.totalL : w.totalR;
    const float lenS = left ? g.lenSL : g.lenSR, meanS = left ? g.meanSL : g.meanSR;
    const float solidCut = left ? w.solidCutL : w.solidCutR, ramp = total - solid;
    if (!(solid > 0) || !(ramp > 0) || !(lenS > meanS) || !(g.half > 0)) return false;
    const Pt solidEnd = left ? g.SL : g.SR;
    const float sign = left ? -1.0f : 1.0f; // the left side lies against the normal
    const float cross = (solidCut - meanS) / (lenS - meanS);
    const Pt crossA = Lerp(Add(g.P, Mul(g.ni, sign * solid)), solidEnd, cross);
    const Pt crossB = Lerp(Add(g.P, Mul(g.no, sign * solid)), solidEnd, cross);
    CornerSplit a, b;
    if (!SplitBevel(g, left, crossA, cut.edgeA, crossB, cut.edgeB, &a, &b)) return false;
    // A side's share at a point on the middle, which lies out from the side by the sine of half
    // the corner (g.half) a unit back from the outline's tip.
    const float rimTip = (lenS + (left ? g.lenL : g.lenR)) / 2;
    const auto share = [&](float along) { return std::min(0.5f + (rimTip - along) * g.half / ramp, 1.0f); };
    const bool crossed = lenS <= solidCut;
    const int32_t style = left ? LeftStyle : RightStyle;
    const Pt inner = left ? g.R : g.L;
    if (left) Section(crossed ? solidEnd : crossA, a.first, Lerp(g.P, inner, w.ratioR), JointInnerEdge(g, inner, true));
    else Section(Lerp(g.P, inner, w.ratioL), JointInnerEdge(g, inner, true), crossed ? solidEnd : crossA, a.first);
    int32_t& solidRail = left ? LeftSolidIndex : RightSolidIndex;
    int32_t& edgeRail = left ? LeftEdgeIndex : RightEdgeIndex;
    const int32_t innerSolid = left ? RightSolidIndex : LeftSolidIndex;
    // A cut narrower than a pixel's diagonal: a pixel near it meets both sides and the cut, and
    // loses its own corners past them, which ramps summed or multiplied do not show (0.13 heavy
    // inside the middle of the cut, 0.12 light outside its corners). Its points, and one more on
    // each corner's fan, hold the share of the pixel centred on them.
    const Pt mid = Mul(Sub(left ? g.L : g.R, g.P), 1 / std::max(left ? g.lenL : g.lenR, 1e-6f));
    const float cutAt = (cut.edgeA.x - g.P.x) * mid.x + (cut.edgeA.y - g.P.y) * mid.y - ramp / 2;
    const float tangent = g.half / std::sqrt(std::max(1 - g.half * g.half, 1e-6f));
    const bool narrow = 2 * (rimTip - cutAt) * tangent < 1.4143f;
    const float rim = (solid + total) / 2;
    const HalfPlane sides[3] = {{Mul(g.ni, sign), sign * (g.ni.x * g.P.x + g.ni.y * g.P.y) + rim},
                                {Mul(g.no, sign), sign * (g.no.x * g.P.x + g.no.y * g.P.y) + rim},
                                {mid, mid.x * g.P.x + mid.y * g.P.y + cutAt}};
    const auto held = [&](Pt p, uint16_t alpha) { return narrow ? ApexAlpha(kTwoPi * PixelShare(p, sides)) : alpha; };
    // The narrow cut's own points, out of line so that the joins keep theirs inlined.
    const auto narrowPoint = [&](Pt p) __attribute__((noinline)) { return Apex(p, style, held(p, 0)); };
    const uint16_t rimAlpha = ApexAlpha(kPi);
    const Pt rimA = Lerp(crossA, a.first, 0.5f), rimB = Lerp(crossB, b.last, 0.5f);
    const int32_t point = solidRail, ra = Apex(rimA, style, held(rimA, rimAlpha));
    int32_t sa = point, sb, railB = point;
    if (crossed) {
        const Pt at = Lerp(crossA, crossB, 0.5f);
        sa = sb = Apex(at, style, held(at, ApexAlpha(kTwoPi * (2 * share(solidCut) - 1))));
        T(point, edgeRail, ra);
        T(point, ra, sa);
    } else {
        // Past the body's corners the rails keep their own opaque points.
        railB = V(crossB, style, true);
        sa = narrow ? narrowPoint(crossA) : point;
        sb = narrow ? narrowPoint(crossB) : railB;
        // Held at the cut, the body faded all the way from the joint: its pixels stay whole until
        // their corners reach a side or the cut, half a diagonal from it.
        const float wholeAt = std::min(cutAt - 0.7071f, rimTip - 0.7071f / std::max(g.half, 1e-6f));
        if (narrow && wholeAt > 0 && wholeAt < solidCut) {
            const auto body = [&](int32_t m) __attribute__((noinline)) {
                T(innerSolid, sb, m);
                T(sb, sa, m);
                T(sa, innerSolid, m);
            };
            body(narrowPoint(Add(g.P, Mul(mid, wholeAt))));
        } else {
            T(innerSolid, sb, sa);
        }
    }
    // A pixel on the middle of the outline's cut holds the cut's width out to half the smoothing
    // inside it, which widens by twice the tangent of half the corner a unit (in ramps here).
    const float k = 2 * tangent;
    const float c = std::max(rimTip - solidCut - ramp / 2, 0.0f) * k / ramp, full = (1 - c) / k;
    const float middleShare = c >= 1 ? 0.5f : full >= 0.5f ? c / 2 + k / 8 : c * full + k * full * full / 2 + 0.5f - full;
    const Pt middleAt = Lerp(a.apex, b.apex, 0.5f);
    const int32_t middle = Apex(middleAt, style, held(middleAt, ApexAlpha(kTwoPi * middleShare)));
    const int32_t ca = Apex(a.apex, style, held(a.apex, a.alpha)), ea = V(cut.edgeA, style, false), la = V(a.last, style, false);
    // A corner's fan from its apex over its outer side's points r, e and x. Outside a side near a
    // narrow cut's corner the fan gave the side's share times the cut's, as at a right angle; the
    // corner is blunter and the pixel keeps more: q, halfway from e to the apex, holds it.
    const auto outerFan = [&](int32_t r, int32_t e, int32_t x, int32_t apex, int32_t q) __attribute__((noinline)) {
        T(r, e, q);
        T(e, x, q);
        if (q != apex) {
            T(r, q, apex);
            T(q, x, apex);
        }
    };
    T(sa, ra, ca);
    outerFan(ra, edgeRail, ea, ca, narrow ? narrowPoint(Lerp(a.first, a.apex, 0.5f)) : ca);
    T(ea, la, ca);
    T(la, middle, ca);
    T(middle, sa, ca);
    if (!crossed) T(sa, sb, middle);
    int32_t fb = la;
    if (!(a.last.x == b.first.x && a.last.y == b.first.y)) {
        fb = V(b.first, style, false);
        T(la, fb, middle);
    }
    const int32_t rb = Apex(rimB, style, held(rimB, rimAlpha));
    const int32_t cb = Apex(b.apex, style, held(b.apex, b.alpha)), eb = V(cut.edgeB, style, false), lb = V(b.last, style, false);
    T(middle, fb, cb);
    T(fb, eb, cb);
    outerFan(eb, lb, rb, cb, narrow ? narrowPoint(Lerp(b.last, b.apex, 0.5f)) : cb);
    T(rb, sb, cb);
    T(sb, middle, cb);
    if (crossed) {
        T(point, sb, rb);
        T(point, rb, lb);
        solidRail = point;
    } else {
        solidRail = railB;
    }
    edgeRail = lb;
    return true;
}

// The fan round the apex of a split corner, from the outer side's rails; its edge rail goes on
// from last.
void StrokerAA::SplitFan(bool left, Pt mitre, const CornerSplit& s)
{
    const int32_t style = left ? LeftStyle : RightStyle;
    const int32_t solid = left ? LeftSolidIndex : RightSolidIndex, first = left ? LeftEdgeIndex : RightEdgeIndex;
    const int32_t m = V(mitre, style, false), l = V(s.last, style, false);
    const int32_t c = Apex(s.apex, style, s.alpha);
    T(solid, first, c);
    T(first, m, c);
    T(m, l, c);
    T(l, solid, c);
    (left ? LeftEdgeIndex : RightEdgeIndex) = l;
}

// A bevel's two corners are each a convex corner turning by about half the join's angle: each
// is split as a mitre is, the first between the incoming side and the bevel, the second between
// the bevel and the outgoing side. A bevel too short to hold both squares gives each the half of
// it on its side, and the two meet at its middle.
bool StrokerAA::SplitBevel(const Geom& g, bool left, Pt solidA, Pt edgeA, Pt solidB, Pt edgeB, CornerSplit* a,
                           CornerSplit* b) const
{
    const Widths& w = *W;
    if (!(left ? w.hasEdgeL : w.hasEdgeR)) return false;
    const Pt chord = Sub(edgeB, edgeA);
    const float length = Len(chord);
    if (!(length > 0)) return false;
    Corner c;
    const float ramp = left ? w.totalL - w.solidL : w.totalR - w.solidR;
    // Across the bevel, from its solid chord to its edge chord.
    const float across = std::fabs(Cross(chord, Sub(solidA, edgeA))) / length;
    c.total = left ? w.totalL : w.totalR;
    c.solid = solidA;
    c.edge = edgeA;
    c.in = {-g.ni.y, g.ni.x};
    c.out = Mul(chord, 1 / length);
    c.rampIn = ramp;
    c.rampOut = across;
    c.side = g.lenIn;
    c.reachOut = length / 2;
    if (!SplitCorner(c, a)) return false;
    c.solid = solidB;
    c.edge = edgeB;
    c.in = c.out;
    c.out = {-g.no.y, g.no.x};
    c.rampIn = across;
    c.rampOut = ramp;
    c.side = g.lenOut;
    c.reachIn = c.reachOut;
    c.reachOut = 1e30f;
    if (!SplitCorner(c, b)) return false;
    // Both the same point when both reach the middle: one vertex, and no ramp between them.
    if (Len(Sub(b->first, a->last)) < length * 1e-4f) b->first = a->last;
    return true;
}

// The points of one side's bevel: its solid and edge corners on the incoming and outgoing
// sides, and their splits when the bevel is split.
StrokerAA::BevelPoints StrokerAA::BevelSide(const Geom& g, bool left, bool untwisted, StrokerTypes::LineJoin type) const
{
    const Widths& w = *W;
    const bool clipped = type == Join_Miter;
    const float miter = left ? w.miterL : w.miterR, miterT = left ? w.miterTL : w.miterTR;
    const float total = left ? w.totalL : w.totalR, solid = left ? w.solidL : w.solidR;
    const float meanS = left ? g.meanSL : g.meanSR, meanT = left ? g.meanTL : g.meanTR;
    const float lenS = left ? g.lenSL : g.lenSR, lenT = left ? g.lenL : g.lenR;
    const Pt edge = left ? g.L : g.R, solidEnd = left ? g.SL : g.SR;
    const float sign = left ? -1.0f : 1.0f; // the left side lies against the normal
    // A mitre cut by its limit well back from its tip is a bevel at the cut: its solid part has
    // a cut of its own half the ramp inside it, so that the ramp lies centred on the cut. It
    // stopped halfway between its own point and the solid mitre's limit, up to 0.21 off. Cut
    // nearer its tip (the solid point short of that) it keeps that, and so does a round join
    // drawn as its mitre (no solid cut).
    const float solidCut = left ? w.solidCutL : w.solidCutR;
    const bool cutBack = clipped && lenS > solidCut;
    const float gs = cutBack ? SafeDiv(solidCut - meanS, lenS - meanS)
                             : SafeDiv(miter - meanS + std::min(lenS - meanS, miterT - meanS - total + solid),
                                       2 * (lenS - meanS));
    // A bevel cuts across halfway between the solid and edge mean offsets, as the stroke's
    // outline does; its ramp lies half on each side of that. Turning far, the cut comes within
    // half the ramp of the joint and the solid part ends behind it: held at the joint, the
    // pixels at the tip of a join turning nearly back drew up to 0.45 too heavy.
    const float bevel = (meanS + meanT) / 2, edgeAt = bevel + (total - solid) / 2;
    const float h = clipped ? SafeDiv(miter - meanT + total - solid + (miterT - meanT), 2 * (lenT - meanT))
                            : SafeDiv(edgeAt - meanT, lenT - meanT);
    const Pt cornerA = Add(g.P, Mul(g.ni, sign * solid)), cornerB = Add(g.P, Mul(g.no, sign * solid));
    float gb = clipped ? gs : SafeDiv(bevel - (total - solid) / 2 - meanS, lenS - meanS);
    if (!clipped) {
        // No further back than half the shorter side, so that the band never folds over itself
        // (lenS + solid is no shorter than the solid side's run to its mitre).
        const float back = std::min(g.lenIn, g.lenOut) / 2, run = lenS + solid;
        if (gb * run < -back) gb = -back / run;
    }
    BevelPoints p;
    p.edgeA = Lerp(Add(g.P, Mul(g.ni, sign * total)), edge, h);
    p.edgeB = Lerp(Add(g.P, Mul(g.no, sign * total)), edge, h);
    p.solidA = Lerp(cornerA, solidEnd, gb);
    p.solidB = Lerp(cornerB, solidEnd, gb);
    p.bevelled = total - meanT > CurveTolerance / 16;
    // Such a cut's two corners are split as a bevel's.
    p.split = untwisted && p.bevelled && (!clipped || cutBack) && SplitBevel(g, left, p.solidA, p.edgeA, p.solidB, p.edgeB, &p.a, &p.b);
    return p;
}

// A bevel of a join whose sides both run on to the joint, one over the other: its cut lies
// across both, and each side's inner solid point steps back to it along its own side, though
// not past where its inner fringe stepped off. Its corners are split as an untwisted bevel's.
[[gnu::noinline]] void StrokerAA::CutBevel(const Geom& g, BevelPoints* p) const
{
    const Widths& w = *W;
    const float sign = g.leftOuter ? -1.0f : 1.0f; // the left side lies against the normal
    const Pt across = Add(g.ni, g.no);
    const Pt m = Mul(across, sign / std::max(Len(across), 1e-6f));
    // How far out along the join's middle the cut lies, from the joint.
    const float solidAt = (p->solidA.x - g.P.x) * m.x + (p->solidA.y - g.P.y) * m.y;
    const float innerSolid = g.leftOuter ? w.solidR : w.solidL;
    const auto behind = [&](Pt n, Pt d) {
        const float at = -sign * innerSolid * (n.x * m.x + n.y * m.y), dm = d.x * m.x + d.y * m.y;
        return dm < 0 && solidAt < at ? std::min((solidAt - at) / dm, InnerFringeCutAt) : 0.0f;
    };
    const float back = behind(g.ni, {g.ni.y, -g.ni.x}), ahead = behind(g.no, {-g.no.y, g.no.x});
    p->innerBack = Mul({g.ni.y, -g.ni.x}, back);
    p->innerAhead = Add(g.P, Mul({-g.no.y, g.no.x}, ahead));
    p->split = p->bevelled && SplitBevel(g, g.leftOuter, p->solidA, p->edgeA, p->solidB, p->edgeB, &p->a, &p->b);
}

void StrokerAA::BevelJoin(const Geom& g, bool untwisted, StrokerTypes::LineJoin type)
{
    // The cut's own code apart, so that other joins do not pay for it.
    if (type != Join_Miter && InnerFringeCut) return Bevel<true>(g, untwisted, type);
    Bevel<false>(g, untwisted, type);
}

template <bool Cut> void StrokerAA::Bevel(const Geom& g, bool untwisted, StrokerTypes::LineJoin type)
{
    const Widths& w = *W;
    Pt ahead = g.P; // where the outgoing side's inner rails start across from
    if (g.leftOuter) {
        BevelPoints bp = BevelSide(g, true, untwisted, type);
        if constexpr (Cut) {
            CutBevel(g, &bp);
            ahead = bp.innerAhead;
        }
        const Pt &solidA = bp.solidA, &solidB = bp.solidB, &edgeA = bp.edgeA, &edgeB = bp.edgeB;
        const CornerSplit &a = bp.a, &b = bp.b;
        const bool bevelled = bp.bevelled, split = bp.split;
        const Pt i = untwisted ? g.R : Add(g.P, Mul(g.ni, w.totalR));
        Pt is = Lerp(g.P, i, w.ratioR), ie = JointInnerEdge(g, i, untwisted);
        if constexpr (Cut) {
            is = Add(is, bp.innerBack);
            ie = Add(ie, bp.innerBack);
        }
        Section(solidA, split ? a.first : edgeA, is, ie);
        if (split) SplitFan(true, edgeA, a);
        if (bevelled) {
            const int32_t f2 = w.hasSolid ? V(solidB, LeftStyle, true) : LeftSolidIndex;
            const bool shared = split && a.last.x == b.first.x && a.last.y == b.first.y;
            const int32_t r2 = !w.hasEdgeL ? f2 : shared ? LeftEdgeIndex : V(split ? b.first : edgeB, LeftStyle, false);
            if (w.hasSolidL) T(RightSolidIndex, f2, LeftSolidIndex);
            if (w.hasEdgeL) {
                T(LeftSolidIndex, f2, LeftEdgeIndex);
                if (!shared) T(LeftEdgeIndex, f2, r2);
            }
            LeftSolidIndex = f2;
            LeftEdgeIndex = r2;
            if (split) SplitFan(true, edgeB, b);
        }
    } else {
        BevelPoints bp = BevelSide(g, false, untwisted, type);
        if constexpr (Cut) {
            CutBevel(g, &bp);
            ahead = bp.innerAhead;
        }
        const Pt &solidA = bp.solidA, &solidB = bp.solidB, &edgeA = bp.edgeA, &edgeB = bp.edgeB;
        const CornerSplit &a = bp.a, &b = bp.b;
        const bool bevelled = bp.bevelled, split = bp.split;
        const Pt i = untwisted ? g.L : Sub(g.P, Mul(g.ni, w.totalL));
        // The mirrored cross-section: right side first.
        const int32_t fi = V(solidA, RightStyle, true);
        const int32_t li = w.hasEdgeR ? V(split ? a.first : edgeA, RightStyle, false) : fi;
        Pt is = Lerp(g.P, i, w.ratioL), ie = JointInnerEdge(g, i, untwisted);
        if constexpr (Cut) {
            is = Add(is, bp.innerBack);
            ie = Add(ie, bp.innerBack);
        }
        const int32_t mi = w.hasSolid ? V(is, LeftStyle, true) : fi;
        const int32_t oi = w.hasEdgeL ? V(ie, LeftStyle, false) : mi;
        if (w.hasSolidL || w.hasSolidR) {
            T(RightSolidIndex, fi, mi);
            T(RightSolidIndex, mi, LeftSolidIndex);
        }
        if (w.hasEdgeR) {
            T(RightEdgeIndex, fi, RightSolidIndex);
            T(RightEdgeIndex, li, fi);
        }
        if (w.hasEdgeL) {
            T(LeftSolidIndex, mi, oi);
            T(LeftSolidIndex, oi, LeftEdgeIndex);
        }
        RightSolidIndex = fi;
        RightEdgeIndex = li;
        LeftSolidIndex = mi;
        LeftEdgeIndex = oi;
        if (split) SplitFan(false, edgeA, a);
        if (bevelled) {
            const int32_t f2 = w.hasSolid ? V(solidB, RightStyle, true) : RightSolidIndex;
            const bool shared = split && a.last.x == b.first.x && a.last.y == b.first.y;
            const int32_t r2 = !w.hasEdgeR ? f2 : shared ? RightEdgeIndex : V(split ? b.first : edgeB, RightStyle, false);
            if (w.hasSolidR) T(LeftSolidIndex, RightSolidIndex, f2);
            if (w.hasEdgeR) {
                T(RightSolidIndex, RightEdgeIndex, f2);
                if (!shared) T(RightEdgeIndex, r2, f2);
            }
            RightSolidIndex = f2;
            RightEdgeIndex = r2;
            if (split) SplitFan(false, edgeB, b);
        }
    }
    if (!untwisted) ReplaceInnerRailsAt(g, ahead);
}

void StrokerAA::RoundJoin(const Geom& g, bool untwisted)
{
    const Widths& w = *W;
    const float tol8 = CurveTolerance / 8;
    // A join that hardly turns is drawn as its mitre while the mitre's tip reaches no further
    // past the round rim than half the outer fringe, so that its ramp's middle stays within the
    // rim's ramp; further out (a thin stroke turning sharply) it laid a tip the round join has not.
    const auto mitred = [&](float innerSolid, float innerMean, float outerLen, float outerTotal, float outerSolid) {
        return tol8 > 2 * innerSolid - innerMean && outerLen - outerTotal <= (outerTotal - outerSolid) / 2;
    };
    if (g.leftOuter) {
        if (mitred(w.solidR, g.meanTR, g.lenL, w.totalL, w.solidL)) return MiterJoin(g, untwisted, Join_Miter);
        const Pt i = untwisted ? g.R : Add(g.P, Mul(g.ni, w.totalR));
        Section(Sub(g.P, Mul(g.ni, w.solidL)), Sub(g.P, Mul(g.ni, w.totalL)), Lerp(g.P, i, w.ratioR),
                JointInnerEdge(g, i, untwisted));
        const float sweep = TurnAngle(g.ni, g.no, true);
        float out;
        const uint32_t k = JoinArcSteps(sweep, w.solidL, w.totalL, CurveTolerance, &out);
        ArcTurns turns({-g.ni.x, -g.ni.y}, -sweep / float(k));
        for (uint32_t j = 1; j <= k; ++j) {
            const Pt dir = j < k ? turns.Next(out) : Pt{-g.no.x, -g.no.y};
            const int32_t f = w.hasSolid ? V(Add(g.P, Mul(dir, w.solidL)), LeftStyle, true) : LeftSolidIndex;
            const int32_t e = w.hasEdgeL ? V(Add(g.P, Mul(dir, w.totalL)), LeftStyle, false) : f;
            if (w.hasSolidL) T(RightSolidIndex, f, LeftSolidIndex);
            if (w.hasEdgeL) {
                T(LeftSolidIndex, f, LeftEdgeIndex);
                T(LeftEdgeIndex, f, e);
            }
            LeftSolidIndex = f;
            LeftEdgeIndex = e;
        }
    } else {
        if (mitred(w.solidL, g.meanTL, g.lenR, w.totalR, w.solidR)) return MiterJoin(g, untwisted, Join_Miter);
        const Pt i = untwisted ? g.L : Sub(g.P, Mul(g.ni, w.totalL));
        Section(Lerp(g.P, i, w.ratioL), JointInnerEdge(g, i, untwisted), Add(g.P, Mul(g.ni, w.solidR)),
                Add(g.P, Mul(g.ni, w.totalR)));
        const float sweep = TurnAngle(g.ni, g.no, false);
        float out;
        const uint32_t k = JoinArcSteps(sweep, w.solidR, w.totalR, CurveTolerance, &out);
        ArcTurns turns(g.ni, sweep / float(k));
        for (uint32_t j = 1; j <= k; ++j) {
            const Pt dir = j < k ? turns.Next(out) : g.no;
            const int32_t f = w.hasSolid ? V(Add(g.P, Mul(dir, w.solidR)), RightStyle, true) : RightSolidIndex;
            const int32_t e = w.hasEdgeR ? V(Add(g.P, Mul(dir, w.totalR)), RightStyle, false) : f;
            if (w.hasSolidR) T(LeftSolidIndex, RightSolidIndex, f);
            if (w.hasEdgeR) {
                T(RightSolidIndex, RightEdgeIndex, f);
                T(RightEdgeIndex, e, f);
            }
            RightSolidIndex = f;
            RightEdgeIndex = e;
        }
    }
    if (!untwisted) ReplaceInnerRails(g);
}

void StrokerAA::FlatCap(Pt p, Pt u, Pt n, bool start)
{
    const Widths& w = *W;
    if (start) {
        LeftSolidIndex = V(Sub(p, Mul(n, w.solidL)), LeftStyle, true);
        LeftEdgeIndex = w.hasEdgeL ? V(Sub(p, Mul(n, w.totalL)), LeftStyle, false) : LeftSolidIndex;
        RightSolidIndex = w.hasSolid ? V(Add(p, Mul(n, w.solidR)), RightStyle, true) : LeftSolidIndex;
        RightEdgeIndex = w.hasEdgeR ? V(Add(p, Mul(n, w.totalR)), RightStyle, false) : RightSolidIndex;
    } else {
        std::swap(LeftSolidIndex, RightSolidIndex);
        std::swap(LeftEdgeIndex, RightEdgeIndex);
    }
    if (!w.hasEdgeL && !w.hasEdgeR) return;
    const Pt e = Mul(u, ((w.totalL - w.solidL) + (w.totalR - w.solidR)) / 2);
    // The first side is the left half at the start and the right half at the end.
    const Pt firstSolid = start ? Sub(p, Mul(n, w.solidL)) : Add(p, Mul(n, w.solidR));
    const Pt secondSolid = start ? Add(p, Mul(n, w.solidR)) : Sub(p, Mul(n, w.solidL));
    const Pt firstTotal = start ? Sub(p, Mul(n, w.totalL)) : Add(p, Mul(n, w.totalR));
    const Pt secondTotal = start ? Add(p, Mul(n, w.totalR)) : Sub(p, Mul(n, w.totalL));
    const bool firstEdge = start ? w.hasEdgeL : w.hasEdgeR, secondEdge = start ? w.hasEdgeR : w.hasEdgeL;
    const int32_t v = V(Add(firstSolid, e), LeftStyle, false);
    const int32_t r = w.hasSolid ? V(Add(secondSolid, e), RightStyle, false) : v;
    const int32_t t = firstEdge ? V(Add(firstTotal, e), LeftStyle, false) : v;
    const int32_t q = secondEdge ? V(Add(secondTotal, e), RightStyle, false) : r;
    if (w.hasSolidL || w.hasSolidR) {
        T(v, r, LeftSolidIndex);
        T(LeftSolidIndex, r, RightSolidIndex);
    }
    // Each corner of the end is a square where the side's ramp meets the end's: split round its
    // middle, which gets a quarter of the ink, it draws the product of the two ramps as a pixel
    // there is covered. Split along a diagonal it drew one ramp's share (a quarter of a pixel too
    // heavy at the flat end of a line a pixel wide, whose two corners make up the whole end).
    const uint16_t quarter = ApexAlpha(kPi / 2);
    if (firstEdge) {
        const int32_t a = Apex(Lerp(firstSolid, Add(firstTotal, e), 0.5f), LeftStyle, quarter);
        T(LeftSolidIndex, LeftEdgeIndex, a);
        T(LeftEdgeIndex, t, a);
        T(t, v, a);
        T(v, LeftSolidIndex, a);
    }
    if (secondEdge) {
        const int32_t a = Apex(Lerp(secondSolid, Add(secondTotal, e), 0.5f), RightStyle, quarter);
        T(RightSolidIndex, r, a);
        T(r, q, a);
        T(q, RightEdgeIndex, a);
        T(RightEdgeIndex, RightSolidIndex, a);
    }
}

void StrokerAA::RoundCap(Pt p, Pt u, Pt n, bool start)
{
    (void)u; // the arc passes through u by construction: it turns from one side to the other
    const Widths& w = *W;
    const bool anyEdge = w.hasEdgeL || w.hasEdgeR;
    // Every cap of one width and tolerance has the same steps: most strokes share one, and its
    // turns from the first side, so that a cap only rotates them to its own normal.
    const float rim = (w.solidAvg + w.totalAvg) / 2;
    if (!(CapWidth == rim && CapTolerance == CurveTolerance)) {
        float out;
        CapSteps = HeldArcSteps(kPi, rim, CurveTolerance, &out);
        for (uint32_t j = 1; j < CapSteps; ++j) {
            const float a = float(j) * kPi / float(CapSteps);
            CapTurns[j] = Mul({std::cos(a), std::sin(a)}, out);
        }
        CapTurns[CapSteps] = {-1, 0};
        CapWidth = rim;
        CapTolerance = CurveTolerance;
    }
    const uint32_t k = CapSteps;
    const Pt solidCentre = Add(p, Mul(n, (w.solidR - w.solidL) / 2));
    const Pt edgeCentre = Add(p, Mul(n, (w.totalR - w.totalL) / 2));
    const Pt from = start ? Pt{-n.x, -n.y} : n;
    const int32_t style = start ? RightStyle : LeftStyle;
    if (start) {
        LeftSolidIndex = RightSolidIndex = V(Sub(p, Mul(n, w.solidL)), LeftStyle, true);
        LeftEdgeIndex = RightEdgeIndex = anyEdge ? V(Sub(p, Mul(n, w.totalL)), LeftStyle, false) : LeftSolidIndex;
    } else {
        LeftSolidIndex = RightSolidIndex;
        LeftEdgeIndex = RightEdgeIndex;
    }
    for (uint32_t j = 1; j <= k; ++j) {
        const Pt t = CapTurns[j];
        const Pt dir = {t.x * from.x - t.y * from.y, t.y * from.x + t.x * from.y};
        const int32_t fixed = start ? LeftSolidIndex : RightSolidIndex;
        int32_t& moving = start ? RightSolidIndex : LeftSolidIndex;
        int32_t& movingEdge = start ? RightEdgeIndex : LeftEdgeIndex;
        const int32_t h = w.hasSolid ? V(Add(solidCentre, Mul(dir, w.solidAvg)), style, true) : (start ? fixed : moving);
        const int32_t i = anyEdge ? V(Add(edgeCentre, Mul(dir, w.totalAvg)), style, false) : h;
        if (start) {
            if (w.hasSolidL || w.hasSolidR) T(fixed, moving, h);
            if (anyEdge) {
                T(moving, movingEdge, i);
                T(moving, i, h);
            }
        } else {
            if (w.hasSolidL || w.hasSolidR) T(moving, h, fixed);
            if (anyEdge) {
                T(moving, movingEdge, i);
                T(moving, i, h);
            }
        }
        moving = h;
        movingEdge = i;
    }
}

void StrokerAA::Transform(const Matrix2x4& m) { TransformMeshVertices(Vertices, m, Bounds); }

Matrix2x4 StrokerAA::StretchTo(float x1, float y1, float x2, float y2)
{
    return StretchMeshVertices(Vertices, Bounds, x1, y1, x2, y2);
}

void StrokerAA::GetMesh(uint32_t, TessMesh* out) const
{
    *out = TessMesh();
    out->MeshIdx = 0;
    out->Style1 = 1;
    out->VertexCount = uint32_t(Vertices.GetSize());
}

uint32_t StrokerAA::GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit)
{
    const uint64_t from = cursor->VertexScan, size = Vertices.GetSize();
    const uint32_t n = from < size ? uint32_t(std::min<uint64_t>(limit, size - from)) : 0;
    Vertices.ForEachRun(from, n, [&](const AAVertex* run, uint64_t count) {
        for (uint64_t k = 0; k < count; ++k, ++out) {
            const AAVertex& v = run[k];
            out->x = v.x;
            out->y = v.y;
            out->Idx = 0;
            out->Styles[0] = v.style;
            out->Styles[1] = 0;
            out->Flags = v.opaque ? uint16_t(2 | (v.opaque & kThinAlphaMask)) : 0;
        }
    });
    cursor->VertexScan = uint32_t(from + n);
    return n;
}

void StrokerAA::GetTrianglesI16(uint32_t, uint16_t* out, uint32_t first, uint32_t count) const
{
    const uint64_t size = Triangles.GetSize();
    if (first >= size) return;
    Triangles.ForEachRun(first, std::min<uint64_t>(count, size - first), [&](const AATriangle* run, uint64_t n) {
        for (uint64_t t = 0; t < n; ++t, out += 3) {
            out[0] = uint16_t(run[t].V[0]);
            out[1] = uint16_t(run[t].V[1]);
            out[2] = uint16_t(run[t].V[2]);
        }
    });
}

} // namespace Vantorium::Render
