// The tessellator's anti-aliasing. Fills: every outline vertex of the pieces is split into an
// opaque inner vertex per covered sector (aaWidth into the sector) and a transparent outer vertex
// per uncovered gap (aaWidth out of the shape; three round a lighter apex at a convex corner, and
// at an inner corner two opaque points beside its one round a darker apex, see SplitCorner);
// pieces are triangulated on their inner vertices, every outline edge gets a two-triangle fringe
// from opaque to transparent, an edge between two styles a seam quad that blends them, and small
// fans close the gaps around each vertex. Stroke outlines keep their exact, opaque outline and
// get a transparent fringe outside their union.
#include "ui/render/shapes/Tessellator.h"

#include "ui/render/shapes/TessSort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace Vantorium::Render {

namespace {

struct Vec {
    float x, y;
};

// The length of (dx, dy) as the C library's hypotf gives it for finite values (squares summed
// in double), without a call: the fans of a large shape ask for it tens of thousands of times.
float Length(float dx, float dy) { return float(std::sqrt(double(dx) * dx + double(dy) * dy)); }

// Along a way (dx, dy) across a feature from a point on its side, whose far side has the normal
// (nx, ny): the direction along the side in which the feature widens, and how fast its width grows.
void SolidMiddleWay(float dx, float dy, float nx, float ny, float* rate, float* ux, float* uy)
{
    const float len = Length(dx, dy);
    *ux = -dy / len;
    *uy = dx / len;
    *rate = -(*ux * nx + *uy * ny);
    if (*rate < 0) *ux = -*ux, *uy = -*uy, *rate = -*rate;
}

// Whether the side (ax, ay)-(bx, by) that the way (dx, dy) crosses, all from the way's start,
// runs from a tip one to four spans away on the way's own side (its place along the way within
// slack) and the feature, width wide at the way, widens away from it to span before the side's
// other end (a thin spike's side, narrowing over many pixels, ends first). Out of line: the thin
// pass's way test runs for every inset, this seldom.
[[gnu::noinline]] bool WidensFromTip(float dx, float dy, float nx, float ny, float width, float span, float ax, float ay,
                                     float bx, float by, float slack)
{
    const float near = span * span, da = ax * ax + ay * ay, db = bx * bx + by * by;
    const bool tipA = std::fabs(ax * dx + ay * dy) <= slack && da >= near && da < 16 * near && db >= 16 * near;
    const bool tipB = std::fabs(bx * dx + by * dy) <= slack && db >= near && db < 16 * near && da >= 16 * near;
    if (tipA == tipB) return false;
    if (tipB) std::swap(ax, bx), std::swap(ay, by);
    float rate, ux, uy;
    SolidMiddleWay(dx, dy, nx, ny, &rate, &ux, &uy);
    return rate > 1.0f / 64 && ax * ux + ay * uy <= 0 && (span - width) / rate < bx * ux + by * uy;
}

// Direction order around a vertex: left, up, right, down (clockwise on screen), in [-1, 1].
float PseudoAngle(float dx, float dy)
{
    const float h = 2 * (dx * dx + dy * dy);
    if (!(h > 0)) return 0;
    float g = dx * dx / h;
    if (dx < 0) g = -g;
    return (dy > 0 ? 1 - g : g) - 0.5f;
}

// Whether the mitre X of the convex corner P0-P1-P2 (sides e and h long) stands over a side's
// far end. Out of line: it runs for every point whose mitre fits, and seldom holds.
[[gnu::noinline]] bool MitreOverSideEnd(Vec p0, Vec p1, Vec p2, Vec x, float e, float h)
{
    const float mx = x.x - p1.x, my = x.y - p1.y;
    return mx * (p0.x - p1.x) + my * (p0.y - p1.y) > e * e || mx * (p2.x - p1.x) + my * (p2.y - p1.y) > h * h;
}

// The point aaWidth inside the corner P0-P1-P2 (on the right of the way P0, P1, P2): where the
// two edges moved along their normals meet, limited at sharp corners. With wantSecond a corner
// past the limit gives two points, one on each moved edge. Cut tells whether the mitre of a
// point of less than some 75 degrees was cut back by its shorter side or stands over its end.
int InsetCorner(Vec p0, Vec p1, Vec p2, float w, float epsilon, bool wantSecond, Vec out[2], bool* cut = nullptr)
{
    const float e = Length(p1.x - p0.x, p1.y - p0.y), h = Length(p2.x - p1.x, p2.y - p1.y);
    out[0] = p1;
    if (!(e > 0) || !(h > 0)) return 1;
    const float l = TurnValue(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, e, h);
    const Vec n1{(p1.y - p0.y) / e, (p0.x - p1.x) / e}, n2{(p2.y - p1.y) / h, (p1.x - p2.x) / h};
    const Vec o1{p1.x + w * n1.x, p1.y + w * n1.y}, o2{p1.x + w * n2.x, p1.y + w * n2.y};
    if (std::fabs(l) < 0.125f) {
        out[0] = e > h ? o1 : o2;
        return 1;
    }
    Vec x;
    if (!IntersectLines(o1.x, o1.y, o1.x + (p1.x - p0.x), o1.y + (p1.y - p0.y), o2.x, o2.y, o2.x + (p2.x - p1.x),
                        o2.y + (p2.y - p1.y), epsilon * (e + h), &x.x, &x.y))
        return 1;
    const float f = Length(x.x - p1.x, x.y - p1.y);
    const float limit = l < 0 ? 4 * w : std::min(e, h) / std::fabs(l);
    if (f <= limit) {
        out[0] = x;
        if (cut && l > 0.625f) *cut = MitreOverSideEnd(p0, p1, p2, x, e, h);
        return 1;
    }
    if (cut) *cut = l > 0.625f;
    if (wantSecond) {
        const float k = l < 0 ? 2.0f : 0.0f;
        out[0] = {o1.x + k * w * (p1.x - p0.x) / e, o1.y + k * w * (p1.y - p0.y) / e};
        out[1] = {o2.x - k * w * (p2.x - p1.x) / h, o2.y - k * w * (p2.y - p1.y) / h};
        return 2;
    }
    out[0] = {p1.x + (x.x - p1.x) * (limit / f), p1.y + (x.y - p1.y) * (limit / f)};
    return 1;
}

// A corner the author drew (turning by more than 60 degrees; a curve flattened into segments
// turns less at each point) keeps the opacity its mitred fringe gives it: w^2 / 3 x tan(turn / 2)
// more than its fill's area at a convex corner, as much less at a concave one; 0 for others.
// The gap runs clockwise from the edge to p0 round to the edge to p2.
float MitreInk(Vec p0, Vec p1, Vec p2, float w)
{
    const float ux = p0.x - p1.x, uy = p0.y - p1.y, vx = p2.x - p1.x, vy = p2.y - p1.y;
    const float dot = ux * vx + uy * vy, lengths2 = (ux * ux + uy * uy) * (vx * vx + vy * vy);
    if (!(lengths2 > 0) || (dot < 0 && 4 * dot * dot >= lengths2)) return 0; // inside angle 120 degrees or more
    const float c = dot / std::sqrt(lengths2); // cosine of the inside angle
    const float ink = w * w / 3 * std::min(std::sqrt((1 + c) / std::max(1 - c, 1e-6f)), 4.0f);
    return ux * vy - uy * vx < 0 ? ink : -ink;
}

// A convex corner P0-P1-P2 of the shape (the gap, outside it, runs from the edge to p0 round to
// the edge to p2) whose pixel one mitred ramp would draw with one side's share, not the two
// sides' shares multiplied. In the frame of the two edges the corner's smoothing is the square
// P1 +- a w / sin(angle) +- b w / sin(angle) (a, b the edges' directions away from P1): its
// corners are the inset, the outer vertex of each edge and the outer mitre, and a fan round P1
// with alpha angle / 2 pi there (a pixel centred on the apex holds that share of it) draws the
// product of the two ramps to within a sixteenth, and its ink is the corner's own. Gives the
// outer vertex of the edge to p0, the mitre and the outer vertex of the edge to p2, and P1's
// alpha, or false for corners far from square and edges too short to hold the square.
// A concave corner (the gap opening by 30 to 150 degrees) is the same square seen from the gap:
// the shape is the union of the two sides' half planes, so the fan draws one less the product of
// their uncovered shares, with alpha 1 - gap / 2 pi at P1. Then the three points are the opaque
// vertex aaWidth in from the edge to p2, the gap's mitre and the one in from the edge to p0;
// the square need only end before the sides' next points (an inner corner's sides get one a
// smoothing's width along, or just past the square where a notch is sharper than 60 degrees).
bool SplitCorner(Vec p0, Vec p1, Vec p2, float w, bool concave, Vec out[3], float* apex)
{
    const float e = Length(p0.x - p1.x, p0.y - p1.y), h = Length(p2.x - p1.x, p2.y - p1.y);
    if (!(e > 0) || !(h > 0)) return false;
    const Vec a{(p0.x - p1.x) / e, (p0.y - p1.y) / e}, b{(p2.x - p1.x) / h, (p2.y - p1.y) / h};
    const float sine = b.x * a.y - b.y * a.x; // positive where the shape lies between a and b
    if (!((concave ? -sine : sine) > 0.5f)) return false; // 30 to 150 degrees
    const float r = w / sine;
    if (r > 0 && !(e >= 2 * r && h >= 2 * r)) return false;
    const float cosine = std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f);
    const float reach = InnerSquareReach(-sine, cosine, w);
    if (r < 0 && !(e >= reach && h >= reach)) return false;
    out[0] = {p1.x + r * (a.x - b.x), p1.y + r * (a.y - b.y)};
    out[1] = {p1.x - r * (a.x + b.x), p1.y - r * (a.y + b.y)};
    out[2] = {p1.x + r * (b.x - a.x), p1.y + r * (b.y - a.y)};
    const float share = std::acos(cosine) / (2 * 3.14159265f);
    *apex = r > 0 ? share : 1 - share;
    return true;
}

// Where the inset of an inner corner turning by 30 to 60 degrees (blunter than those that get
// an inner corner's inset by their turn alone) lies if its sides hold its square of smoothing
// (see SplitCorner) twice over: the square reaches up to four times the smoothing along them,
// and a close neighbour's would overlap it (the sides of a small polygon's hole, twelve round a
// radius of four, drew 5% heavy). That inset is the square's inner vertex, the mitre: turning
// by less than about 41 degrees, InsetCorner puts it aaWidth in from one side only, off the
// other's inner line, and the fill's triangles reached over that side's fringe (the pixels
// beyond the square drew up to 0.1 heavy).
bool BluntSquareInset(Vec p0, Vec p1, Vec p2, float w, Vec* inset)
{
    const float e = Length(p0.x - p1.x, p0.y - p1.y), h = Length(p2.x - p1.x, p2.y - p1.y);
    if (!(e > 0) || !(h > 0)) return false;
    const Vec a{(p0.x - p1.x) / e, (p0.y - p1.y) / e}, b{(p2.x - p1.x) / h, (p2.y - p1.y) / h};
    const float sine = std::fabs(b.x * a.y - b.y * a.x), r = w / sine;
    const float reach = r * Length(a.x - b.x, a.y - b.y);
    if (!(sine > 0.5f) || !(e >= 2 * reach && h >= 2 * reach)) return false;
    *inset = {p1.x - r * (a.x + b.x), p1.y - r * (a.y + b.y)};
    return true;
}

double Cross(const TessVertex& a, const TessVertex& b, const TessVertex& c)
{
    return double(b.x - a.x) * double(c.y - a.y) - double(b.y - a.y) * double(c.x - a.x);
}

} // namespace

uint32_t Tessellator::NewAAVertex(float x, float y, uint32_t style, uint32_t flags)
{
    if (OutVertices.GetSize() >= kMaxResultVertices) return kNone;
    TessVertex v;
    v.x = x;
    v.y = y;
    v.Styles[0] = v.Styles[1] = uint16_t(style);
    v.Flags = uint16_t(flags);
    v.Mesh = 0xFFFF;
    if (!OutVertices.Push(v) || (!StrokerMode && !Insets.Push({x, y, 0, 1e30f, false, false, false}))) return kNone;
    Bounds[0] = std::min(Bounds[0], x);
    Bounds[1] = std::min(Bounds[1], y);
    Bounds[2] = std::max(Bounds[2], x);
    Bounds[3] = std::max(Bounds[3], y);
    return uint32_t(OutVertices.GetSize() - 1);
}

bool Tessellator::FillAntiAlias()
{
    const uint64_t vertexCount = OutVertices.GetSize();
    FirstAdded = uint32_t(vertexCount);
    Insets.Truncate(0);
    SplitInners.Truncate(0);
    InnerCorners.Truncate(0);
    Closures.Truncate(0);
    CutTipPoints.Truncate(0);
    SpikeTips = SolidMiddles = false;
    if (!SlotStart.Resize(vertexCount + 1) || !SlotFill.Resize(vertexCount + 1)) return false;
    std::fill(SlotStart.GetData(), SlotStart.GetData() + vertexCount + 1, 0u);
    uint64_t total = 0;
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i)
        if (!PreparePiece(i, &total)) return false;
    if (total > 0xFFFFFFFFu || !EdgeSlots.Resize(total)) return false;
    // Each gap at a vertex takes two records and adds two fringe entries: room for them all.
    if (!Fringe.Resize(total)) return false;
    Fringe.Truncate(0);
    if (total) std::memset(static_cast<void*>(EdgeSlots.GetData()), 0, total * sizeof(EdgeRecord));
    uint32_t sum = 0;
    for (uint64_t v = 0; v <= vertexCount; ++v) {
        const uint32_t count = SlotStart[v];
        SlotStart[v] = SlotFill[v] = sum;
        sum += count;
    }
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i)
        if (Pieces[i].Head && !WriteRecords(Pieces[i])) return false;
    for (uint64_t v = 0; v < vertexCount; ++v) {
        if (SlotStart[v + 1] > SlotStart[v] && !PlaceFan(uint32_t(v))) return false;
        OutVertices[v].Idx = kNone;
        OutVertices[v].Mesh = 0xFFFF;
    }
    if (CutTipPoints.GetSize() && !ShareTipMitres()) return false;
    // Sorted now: settling tells the outline's edges from the sweep's cuts by it.
    TessSort(Fringe, 0, Fringe.GetSize(),
             [](const FringeEntry& a, const FringeEntry& b) { return FringeKey(a) < FringeKey(b); });
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i)
        if (!TriangulatePiece(Pieces[i])) return false;
    // Pulling an inset back towards its vertex keeps it inside every triangle it was inside:
    // only the pieces with an inset outside have anything to settle.
    if (!FlipSlivers() || !SplitLevelCorners()) return false;
    for (uint64_t i = 0; i < Unsettled.GetSize(); ++i) {
        const TessPiece& piece = Pieces[Unsettled[i]];
        if (!SettleInsets(piece.FirstTriangle, uint64_t(piece.FirstTriangle) + piece.TriangleCount)) return false;
    }
    if (!Untangle()) return false;
    if (!ShareCrossedInsets()) return false;
    return ThinInsets() && SplitInnerCorners() && GroupFeatures() && AssembleMeshes() && MatchFeatureInk();
}

// Where a spike thinner than the smoothing leaves a wider body (a many-pointed star's core), the
// mitred insets of its two inner corners cross: pulled back onto the outline, they took the
// body's fringe out beyond its side there and the base drew heavy. The two share one inset,
// midway between the mitred ones, on the body's own inset line (a hair apart in their corners'
// order). Two corners whose shared inset turns a triangle over keep where they were settled.
bool Tessellator::ShareCrossedInsets()
{
    const uint64_t count = InnerCorners.GetSize();
    if (count < 2) return true;
    // The corners by their x: the ways of two corners further apart than two of the longest
    // cannot cross, and the two of a spike's base lie close together in that order (a few looked
    // at past each corner bound the work on outlines with many corners in a column).
    float most = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const TessVertex& v = OutVertices[InnerCorners[i].Vertex];
        const PlacedInset& p = Insets[InnerCorners[i].Inset - FirstAdded];
        most = std::max(most, Length(p.x - v.x, p.y - v.y));
    }
    TessSort(InnerCorners, 0, count, [this](const InnerCorner& a, const InnerCorner& b) {
        return OutVertices[a.Vertex].x < OutVertices[b.Vertex].x;
    });
    constexpr uint64_t kLook = 16;
    if (!CountWork(kLook * count)) return false;
    bool any = false;
    for (uint64_t i = 0; i < count; ++i)
        for (uint64_t k = i + 1; k < count && k <= i + kLook && InnerCorners[i].Partner == kNone; ++k) {
            InnerCorner &a = InnerCorners[i], &b = InnerCorners[k];
            const TessVertex &va = OutVertices[a.Vertex], &vb = OutVertices[b.Vertex];
            if (vb.x - va.x > 2 * most) break;
            if (b.Partner != kNone || a.Blunt || b.Blunt) continue;
            PlacedInset &ia = Insets[a.Inset - FirstAdded], &ib = Insets[b.Inset - FirstAdded];
            // The ways from the corners to their mitred insets cross, in their nearer parts (a
            // bar or a spike thinner than the smoothing, not one just under it)...
            const double ax = ia.x - va.x, ay = ia.y - va.y, bx = ib.x - vb.x, by = ib.y - vb.y;
            const double d = ax * by - ay * bx;
            if (d == 0) continue;
            const double cx = double(vb.x) - va.x, cy = double(vb.y) - va.y;
            const double t = (cx * by - cy * bx) / d, u = (cx * ay - cy * ax) / d;
            if (!(t > 0 && t < 0.8 && u > 0 && u < 0.8)) continue;
            // ...both well into the body, on one side of the base between the corners.
            const double ca = cx * ay - cy * ax, cb = cx * by - cy * bx, base = std::sqrt(cx * cx + cy * cy);
            if (!(ca * cb > 0) || !(std::fabs(ca) > 0.5 * base * std::sqrt(ax * ax + ay * ay)) ||
                !(std::fabs(cb) > 0.5 * base * std::sqrt(bx * bx + by * by)))
                continue;
            TessVertex &pa = OutVertices[a.Inset], &pb = OutVertices[b.Inset];
            auto share = [](InnerCorner& c, uint64_t partner, const TessVertex& at, const PlacedInset& placed) {
                c.Partner = uint32_t(partner);
                c.x = at.x, c.y = at.y, c.PlacedX = placed.x, c.PlacedY = placed.y;
                c.Deep[0] = c.Deep[1] = kNone;
            };
            share(a, k, pa, ia);
            share(b, i, pb, ib);
            const float mx = (ia.x + ib.x) / 2, my = (ia.y + ib.y) / 2;
            const float hx = (va.x - vb.x) / 64, hy = (va.y - vb.y) / 64;
            pa.x = ia.x = mx + hx;
            pa.y = ia.y = my + hy;
            pb.x = ib.x = mx - hx;
            pb.y = ib.y = my - hy;
            any = true;
        }
    if (!any) return true;
    // The corners that share, by their inset, for the triangles to find.
    if (!SplitOf.Resize(Insets.GetSize())) return false;
    std::fill(SplitOf.GetData(), SplitOf.GetData() + Insets.GetSize(), kNone);
    for (uint64_t i = 0; i < count; ++i)
        if (InnerCorners[i].Partner != kNone) SplitOf[InnerCorners[i].Inset - FirstAdded] = uint32_t(i);
    auto undo = [&](uint32_t i) {
        for (const uint32_t c : {i, InnerCorners[i].Partner}) {
            InnerCorner& e = InnerCorners[c];
            OutVertices[e.Inset].x = e.x;
            OutVertices[e.Inset].y = e.y;
            Insets[e.Inset - FirstAdded].x = e.PlacedX;
            Insets[e.Inset - FirstAdded].y = e.PlacedY;
            SplitOf[e.Inset - FirstAdded] = kNone;
        }
    };
    // Each pass takes back at least one pair, or ends; a bound keeps it linear, and what is
    // still turned over then takes all back.
    constexpr int kPasses = 8;
    for (int pass = 0; pass <= kPasses; ++pass) {
        if (!CountWork(AATriangles.GetSize())) return false;
        bool changed = false;
        for (uint64_t k = 0; k < AATriangles.GetSize(); ++k) {
            const NodeTriangle& t = AATriangles[k];
            uint32_t at[3];
            bool shared = false;
            for (int j = 0; j < 3; ++j) {
                at[j] = uint32_t(t.N[j]->Aux) & kRefMask;
                shared |= at[j] >= FirstAdded && at[j] - FirstAdded < Insets.GetSize() && SplitOf[at[j] - FirstAdded] != kNone;
            }
            if (!shared || Cross(OutVertices[at[0]], OutVertices[at[1]], OutVertices[at[2]]) > 0) continue;
            for (int j = 0; j < 3; ++j)
                if (at[j] >= FirstAdded && at[j] - FirstAdded < Insets.GetSize() && SplitOf[at[j] - FirstAdded] != kNone)
                    undo(SplitOf[at[j] - FirstAdded]);
            changed = true;
        }
        if (!changed) return true;
        if (pass == kPasses)
            for (uint64_t i = 0; i < count; ++i)
                if (SplitOf[InnerCorners[i].Inset - FirstAdded] != kNone) undo(uint32_t(i));
    }
    return true;
}

// The fringe entry of the outline edge from a to b (its records run both ways), or none.
const Tessellator::FringeEntry* Tessellator::FindFringe(const TessNode* a, const TessNode* b) const
{
    return FindEdge(Fringe, a, b);
}

// The entry from a to b of a list sorted by FringeKey, or none.
const Tessellator::FringeEntry* Tessellator::FindEdge(const HeapArray<FringeEntry>& list, const TessNode* a,
                                                      const TessNode* b)
{
    const std::pair want{reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b)};
    uint64_t lo = 0, hi = list.GetSize();
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (FringeKey(list[mid]) < want) lo = mid + 1;
        else hi = mid;
    }
    return lo < list.GetSize() && FringeKey(list[lo]) == want ? &list[lo] : nullptr;
}

// A feature thinner than the smoothing (a hairline drawn as a fill, a speck) has no room for its
// insets: pulled back onto their outline, the whole fringe fell outside and the feature drew
// about a smoothing width too heavy. Where an inset's way meets the feature's far edge less than
// 2 x aaWidth away (the feature is D wide there), the inset goes where a box of the smoothing's
// width across the feature stops holding all of it, D - aaWidth in from its outline (outside it
// when D < aaWidth), with alpha D / (2 x aaWidth): the ramps out to the outer vertices and the
// flat top between the two sides add up to D, and the feature's inner triangles keep their
// turn. (Placed on the middle, a tent, the insets of a long thin spike lay on one line, and the
// least rounding turned the triangles between them over and took them all back.) A spike's tip
// has D = 0. Against another style a light middle would leave a gap in the seam: there the
// middle stays opaque, and the neighbours come closer instead (MakeRoomForMiddles). Insets that
// fit are untouched.
bool Tessellator::ThinInsets()
{
    const float span = 2 * AAWidth;
    auto inset = [this](const TessNode* n) { return uint32_t(n->Aux) & kRefMask; };
    auto moved = [&](const TessNode* n) {
        const uint32_t s = inset(n);
        if (s < FirstAdded || s - FirstAdded >= Insets.GetSize()) return false;
        const PlacedInset& p = Insets[s - FirstAdded];
        return OutVertices[s].x != p.x || OutVertices[s].y != p.y;
    };
    // Whether the way from n's vertex along its inset crosses the side a-b, and that side lies
    // nearer than best's width (which then takes it).
    auto cross = [&](const TessNode* n, const TessNode* a, const TessNode* b, PlacedInset& best) {
        const TessVertex &i = NodeVertex(n), &pa = NodeVertex(a), &pb = NodeVertex(b);
        const PlacedInset& p = Insets[inset(n) - FirstAdded];
        const float dx = p.x - i.x, dy = p.y - i.y, ex = pb.x - pa.x, ey = pb.y - pa.y;
        const float d = dx * ey - dy * ex;
        if (!(std::fabs(d) > Epsilon * (std::fabs(dx) + std::fabs(dy)) * (std::fabs(ex) + std::fabs(ey)))) return false;
        const float ax = pa.x - i.x, ay = pa.y - i.y;
        const float t = (ax * ey - ay * ex) / d, u = (ax * dy - ay * dx) / d;
        // A way through an end of the side counts, rounded either way: a spike's sides have
        // points at the same distances from its tip, so the way from one side's point runs
        // through a point of the other side, and missed both edges there by a hair (the spike
        // drew opaque at that point).
        if (!(t > 0 && u >= -0.02f && u <= 1.02f)) return false;
        const float len = Length(ex, ey), width = std::fabs(ax * ey - ay * ex) / len;
        // A side whose line runs through the vertex is the vertex's own side, met again past the
        // point the sweep's cut leaves on it (the slack reaches a share of a long side): taken as
        // the far side, it gave a star's inner corner a width of 0, and a transparent inset
        // there drew a dark band across the core.
        if ((u < 0 || u > 1) && !(width > AAWidth / 1024)) return false;
        if (!(width < best.Width)) return false;
        best.Along = t / 2;
        best.Width = width;
        const float sign = ax * ey - ay * ex > 0 ? 1.0f : -1.0f;
        best.Nx = sign * ey / len;
        best.Ny = -sign * ex / len;
        // A point the sweep's level cut leaves on a straight side (its way aaWidth long) just
        // short of a convex tip: the side across starts at the tip beside it and runs away
        // until the feature is wider than the smoothing. A thin inset there, joined to the
        // opaque insets at the point's base, drew the whole point light; the tip's own corner
        // already smooths it. (A spike that stays thinner than the smoothing keeps its thin
        // insets: its far side never gets that far.)
        const float way = dx * dx + dy * dy, shortest = AAWidth * (31.0f / 32), longest = AAWidth * (33.0f / 32);
        best.Tipped = best.Solid = false;
        if (way >= shortest * shortest && way <= longest * longest) {
            // How far each end of the side lies along the way: the tip beside the point, the
            // other end a span on.
            const float bx = pb.x - i.x, by = pb.y - i.y, ta = ax * dx + ay * dy, tb = bx * dx + by * dy;
            const float slack = SmoothingSlack() * AAWidth, on = span * AAWidth, near = span * span;
            const float da = ax * ax + ay * ay, db = bx * bx + by * by;
            best.Tipped = (std::fabs(ta) <= slack && tb >= on && da < near) || (std::fabs(tb) <= slack && ta >= on && db < near);
            // Further on, a pixel to four from the tip, on the side that runs from it: the far
            // side's fan can reach the feature's opaque middle (a bar's end lies across the bar,
            // off the point's side).
            if (!best.Tipped && (std::fabs(ta) <= slack || std::fabs(tb) <= slack))
                best.Solid = WidensFromTip(dx, dy, best.Nx, best.Ny, width, span, ax, ay, bx, by, slack);
        }
        return true;
    };
    // Whether a-b is an outline edge with a fringe or a seam; a seam marks the way.
    SeamEdges.Truncate(0);
    auto outline = [&](const TessNode* a, const TessNode* b, PlacedInset& way) {
        way.Seamed = false;
        if (FindFringe(a, b) || FindFringe(b, a)) return true;
        if (Seams.GetSize() && !SeamEdges.GetSize()) {
            if (!SeamEdges.Resize(2 * Seams.GetSize())) {
                SeamEdges.Truncate(0);
                return false;
            }
            for (uint64_t i = 0; i < Seams.GetSize(); ++i) {
                const EdgeRecord &r = EdgeSlots[Seams[i].R], &q = EdgeSlots[Seams[i].S];
                SeamEdges[2 * i] = {r.Self, r.Other, Seams[i].R, 0};
                SeamEdges[2 * i + 1] = {q.Self, q.Other, Seams[i].S, 0};
            }
            TessSort(SeamEdges, 0, SeamEdges.GetSize(),
                     [](const FringeEntry& p, const FringeEntry& q) { return FringeKey(p) < FringeKey(q); });
        }
        way.Seamed = FindEdge(SeamEdges, a, b) || FindEdge(SeamEdges, b, a);
        return way.Seamed;
    };
    constexpr uint64_t kReach = 16; // neighbours are clipped from one stack, close together
    // The flips look further: at the end of a thin bar cut into pieces by the sweep the triangle
    // across a side lay nine places away, and the middle that turned the one at the stem over
    // went back instead of taking the other diagonal.
    constexpr uint64_t kFlipReach = 16;
    constexpr int kHops = 4;
    // The triangle beyond a diagonal may lie in the next piece, across the sweep's cut, with nodes
    // of its own on the same vertices: a bar a little off level is cut at its inner corners'
    // levels, and the ways from its ends found no far side and drew opaque.
    bool any = false;
    for (uint64_t pi = 0; pi < Pieces.GetSize(); ++pi) {
        const TessPiece& piece = Pieces[pi];
        if (piece.FirstTriangle == kNone) continue;
        const uint64_t first = piece.FirstTriangle, end = first + piece.TriangleCount;
        for (uint64_t k = first; k < end; ++k) {
            const NodeTriangle& t = AATriangles[k];
            if (!moved(t.N[0]) && !moved(t.N[1]) && !moved(t.N[2])) continue;
            if (!CountWork(2 * kReach)) return false;
            for (int j = 0; j < 3; ++j) {
                const TessNode *n = t.N[j], *a = t.N[(j + 1) % 3], *b = t.N[(j + 2) % 3];
                const uint32_t s = inset(n);
                if (s < FirstAdded || s - FirstAdded >= Insets.GetSize()) continue;
                PlacedInset best{0, 0, 0, span, false, false, false}, near = best;
                // The way leaves the triangle across its far side: an outline edge the fringe runs
                // along, or a diagonal into the triangle beyond, whose other sides it may cross.
                if (!cross(n, a, b, near)) continue;
                if (outline(a, b, near)) {
                    best = near;
                } else {
                    // A fan from one end of a thin bar puts more diagonals across the way
                    // (the foot under a serif's stem): it walks on across the one it crosses.
                    const TessNode *da = a, *db = b;
                    uint64_t from = k;
                    for (int hop = 0; hop < kHops && da; ++hop) {
                        const TessNode *na = nullptr, *nb = nullptr;
                        uint64_t next = 0;
                        bool found = false;
                        for (uint64_t step = 1; step <= kReach && !found; ++step)
                            for (const uint64_t at : {from + step, from - step}) {
                                if (found || at >= AATriangles.GetSize()) continue;
                                const NodeTriangle& u = AATriangles[at];
                                for (int q = 0; q < 3 && !found; ++q)
                                    if (SameVertex(u.N[q], db) && SameVertex(u.N[(q + 1) % 3], da)) {
                                        found = true;
                                        const TessNode* c = u.N[(q + 2) % 3];
                                        PlacedInset side = best;
                                        const bool first = cross(n, da, c, side);
                                        if (first && outline(da, c, side)) best = side;
                                        side = best;
                                        const bool second = cross(n, c, db, side);
                                        if (second && outline(c, db, side)) best = side;
                                        // No outline yet: on across the diagonal the way crossed.
                                        if (!(best.Width < span) && first != second) {
                                            na = first ? da : c;
                                            nb = first ? c : db;
                                            next = at;
                                        }
                                    }
                            }
                        da = na;
                        db = nb;
                        from = next;
                    }
                }
                PlacedInset& placed = Insets[s - FirstAdded];
                if (best.Width < span && best.Width < placed.Width && !best.Tipped && !placed.Shared) {
                    placed.Along = best.Along;
                    placed.Width = best.Width;
                    placed.Nx = best.Nx;
                    placed.Ny = best.Ny;
                    placed.Seamed |= best.Seamed;
                    placed.Solid = best.Solid;
                    SolidMiddles |= best.Solid;
                    any = true;
                }
            }
        }
    }
    if (!any && !SpikeTips) return true;
    // A middle whose corner starts a seam meets another style there too.
    for (uint64_t i = 0; i < Seams.GetSize(); ++i)
        for (const uint32_t record : {Seams[i].R, Seams[i].S})
            for (const TessNode* n : {EdgeSlots[record].Self, EdgeSlots[record].Other}) {
                const uint32_t s = inset(n);
                if (s >= FirstAdded && s - FirstAdded < Insets.GetSize() && Insets[s - FirstAdded].Width < span)
                    Insets[s - FirstAdded].Seamed = true;
            }
    // Placed insets keep where the untangling left them, to go back there.
    bool seamed = false;
    auto place = [&](uint32_t s, float x, float y) {
        PlacedInset& p = Insets[s - FirstAdded];
        seamed |= p.Seamed;
        TessVertex& v = OutVertices[s];
        const float alpha = p.Width / span;
        if (!p.Seamed)
            v.Flags = uint16_t((v.Flags & ~kThinAlphaMask) | (std::clamp(int(alpha * 255 + 0.5f), 1, 255) << 8));
        // The rest stays: a way that reaches an opaque middle keeps its far side's normal to find
        // it again.
        p.x = v.x;
        p.y = v.y;
        p.Along = p.Width;
        p.Width = kInsetPlaced;
        v.x = x;
        v.y = y;
    };
    for (uint64_t k = 0; k < AATriangles.GetSize(); ++k)
        for (const TessNode* n : AATriangles[k].N) {
            const uint32_t s = inset(n);
            if (s < FirstAdded || s - FirstAdded >= Insets.GetSize()) continue;
            const PlacedInset& p = Insets[s - FirstAdded];
            if (!(p.Width >= 0 && p.Width < span) || (p.Tip && p.Seamed)) continue;
            const TessVertex& i = NodeVertex(n);
            const float reach = (p.x - i.x) * p.Nx + (p.y - i.y) * p.Ny;
            if (p.Seamed || !(p.Width > 0) || !(reach > 0)) {
                place(s, i.x + (p.x - i.x) * p.Along, i.y + (p.y - i.y) * p.Along);
                continue;
            }
            // Unseamed, the inset goes where the smoothing's box across the feature stops
            // covering all of it: Width - aaWidth in from its outline (out of it below aaWidth).
            // Along the far side it keeps the mitre's place, aaWidth in from the outline: the
            // way from the corner of a square end runs aslant, and the inset moved along it
            // went out past the end, so the end drew the bar's whole thickness out beyond it.
            // Ways nearly across the far side (a spike's sides) keep to the way.
            const float dx = p.x - i.x, dy = p.y - i.y;
            if (reach > 0.9f * Length(dx, dy)) {
                const float along = p.Along * 2 * (p.Width - AAWidth) / p.Width;
                place(s, i.x + dx * along, i.y + dy * along);
                continue;
            }
            const float mitre = AAWidth / reach, back = span - p.Width;
            place(s, i.x + dx * mitre - back * p.Nx, i.y + dy * mitre - back * p.Ny);
        }
    auto turnOf = [](const TessVertex& s0, const TessVertex& s1, const TessVertex& s2) {
        return (s2.x - s1.x) * (s1.y - s0.y) - (s1.x - s0.x) * (s2.y - s1.y);
    };
    // A triangle that the middles turned over is mended once per inset. A corner not yet placed
    // whose way crosses the line of its other two, placed, corners joins that line a little short
    // of crossing it (a piece cut off at a level across a feature's end has no far side of its
    // own). Where a feature bends, its middle line turns the triangles that span the bend over:
    // the middle nearest beyond an end of the other two's side goes onto that end, the bend.
    // Gives what moved: nothing, a corner that joined (kJoined) or a middle (kMerged).
    enum { kUnmoved, kJoined, kMerged };
    auto join = [&](const NodeTriangle& t) {
        uint32_t at[3];
        for (int q = 0; q < 3; ++q) {
            at[q] = inset(t.N[q]);
            if (at[q] < FirstAdded || at[q] - FirstAdded >= Insets.GetSize()) return kUnmoved;
        }
        auto placed = [&](int q) { return Insets[at[q % 3] - FirstAdded].Width == kInsetPlaced; };
        for (int j = 0; j < 3; ++j) {
            PlacedInset& p = Insets[at[j] - FirstAdded];
            if (p.Joined || !(p.Width >= 0) || !placed(j + 1) || !placed(j + 2)) continue;
            const PlacedInset &a = Insets[at[(j + 1) % 3] - FirstAdded], &b = Insets[at[(j + 2) % 3] - FirstAdded];
            const TessVertex& i = NodeVertex(t.N[j]);
            // The turn runs linearly along the way.
            TessVertex v[3] = {OutVertices[at[0]], OutVertices[at[1]], OutVertices[at[2]]};
            v[j].x = i.x;
            v[j].y = i.y;
            const float f0 = turnOf(v[0], v[1], v[2]);
            v[j].x = p.x;
            v[j].y = p.y;
            const float f1 = turnOf(v[0], v[1], v[2]);
            if ((f0 > 0) == (f1 > 0)) continue;
            const float cut = f0 / (f0 - f1), along = f0 > 0 ? cut + (1 - cut) / 64 : cut * (63.0f / 64);
            p.Joined = true;
            p.Width = std::min(a.Along, b.Along);
            p.Seamed |= a.Seamed || b.Seamed;
            place(at[j], i.x + (p.x - i.x) * along, i.y + (p.y - i.y) * along);
            JoinSolidMiddle(p, OutVertices[at[(j + 1) % 3]], a.Along, OutVertices[at[(j + 2) % 3]], b.Along);
            return kJoined;
        }
        int best = -1, onto = -1;
        float nearest = 1e30f;
        for (int j = 0; j < 3; ++j) {
            const PlacedInset& p = Insets[at[j] - FirstAdded];
            if (p.Joined || !placed(j) || !placed(j + 1) || !placed(j + 2)) continue;
            const TessVertex &m = OutVertices[at[j]], &a = OutVertices[at[(j + 1) % 3]],
                             &b = OutVertices[at[(j + 2) % 3]];
            const float ex = b.x - a.x, ey = b.y - a.y, e2 = ex * ex + ey * ey;
            const float u = e2 > 0 ? ((m.x - a.x) * ex + (m.y - a.y) * ey) / e2 : 0;
            if (u > 0 && u < 1) continue;
            const int end = u <= 0 ? (j + 1) % 3 : (j + 2) % 3;
            const TessVertex& e = OutVertices[at[end]];
            const float d = Length(m.x - e.x, m.y - e.y);
            if (d <= p.Along && d < nearest) {
                nearest = d;
                best = j;
                onto = end;
            }
        }
        if (best < 0) return kUnmoved;
        Insets[at[best] - FirstAdded].Joined = true;
        OutVertices[at[best]].x = OutVertices[at[onto]].x;
        OutVertices[at[best]].y = OutVertices[at[onto]].y;
        return kMerged;
    };
    // Where features narrow or widen, middles found across different edges can turn an inner
    // triangle over: its placed insets go back. Each pass mends or takes back at least one, so
    // this ends. Only a triangle with a placed inset can have turned over: the first pass lists
    // them and later ones look at the list, until a corner joins a middle line.
    auto placedAt = [&](const TessNode* n) {
        const uint32_t s = inset(n);
        return s >= FirstAdded && s - FirstAdded < Insets.GetSize() &&
               Insets[s - FirstAdded].Width == kInsetPlaced;
    };
    const uint64_t count = AATriangles.GetSize();
    // A triangle turned over whose neighbour makes a quad that fits with the other diagonal takes
    // that diagonal, its middles kept. At the end of a bar thinner than the smoothing, the
    // triangle from a middle to the two inner corners' insets in the stem turned over, and its
    // middle went back: the bar drew opaque a smoothing's width from the stem. Each flip leaves
    // two triangles that fit (the other one is looked at again); a bound keeps later take-backs
    // from flipping them for ever.
    uint64_t flips = 0;
    auto flip = [&](uint64_t k) -> uint64_t {
        auto turned = [&](const TessVertex& s0, const TessVertex& s1, const TessVertex& s2) {
            const float size = (s1.x - s0.x) * (s1.x - s0.x) + (s1.y - s0.y) * (s1.y - s0.y) +
                               (s2.x - s1.x) * (s2.x - s1.x) + (s2.y - s1.y) * (s2.y - s1.y);
            return turnOf(s0, s1, s2) > Epsilon * 1e-5f * size;
        };
        auto fits = [&](const TessNode* a, const TessNode* b, const TessNode* c) {
            return turnOf(NodeVertex(a), NodeVertex(b), NodeVertex(c)) < 0 &&
                   !turned(OutVertices[inset(a)], OutVertices[inset(b)], OutVertices[inset(c)]);
        };
        NodeTriangle& t = AATriangles[k];
        for (uint64_t step = 1; step <= kFlipReach; ++step)
            for (const uint64_t at : {k + step, k - step}) {
                if (at >= count) continue;
                NodeTriangle& u = AATriangles[at];
                for (int j = 0; j < 3; ++j)
                    for (int q = 0; q < 3; ++q) {
                        TessNode *a = t.N[j], *b = t.N[(j + 1) % 3], *c = t.N[(j + 2) % 3];
                        if (u.N[q] != c || u.N[(q + 1) % 3] != b) continue;
                        TessNode* d = u.N[(q + 2) % 3];
                        if (!fits(a, b, d) || !fits(a, d, c)) continue;
                        t = {{a, b, d}};
                        u = {{a, d, c}};
                        return at;
                    }
            }
        return count;
    };
    for (bool changed = true, listing = true; changed;) {
        changed = false;
        const bool relist = listing;
        listing = false;
        const uint64_t size = relist ? count : Mending.GetSize();
        if (relist) Mending.Truncate(0);
        if (!CountWork(size)) return false;
        for (uint64_t m = 0; m < size; ++m) {
            const uint64_t k = relist ? m : Mending[m];
            const NodeTriangle& t = AATriangles[k];
            if (relist) {
                if (!placedAt(t.N[0]) && !placedAt(t.N[1]) && !placedAt(t.N[2])) continue;
                if (!Mending.Push(uint32_t(k))) return false;
            }
            const TessVertex &s0 = OutVertices[inset(t.N[0])], &s1 = OutVertices[inset(t.N[1])],
                             &s2 = OutVertices[inset(t.N[2])];
            const float turn = turnOf(s0, s1, s2);
            const float size = (s1.x - s0.x) * (s1.x - s0.x) + (s1.y - s0.y) * (s1.y - s0.y) +
                               (s2.x - s1.x) * (s2.x - s1.x) + (s2.y - s1.y) * (s2.y - s1.y);
            if (!(turn > Epsilon * 1e-5f * size)) continue; // flat is fine: a middle line
            if (const int moved = join(t); moved != kUnmoved) {
                changed = true;
                listing |= moved == kJoined;
                continue;
            }
            if (const uint64_t other = flips < count ? flip(k) : count; other < count) {
                ++flips;
                changed = true;
                if (!Mending.Push(uint32_t(other))) return false;
                continue;
            }
            for (const TessNode* n : t.N) {
                const uint32_t s = inset(n);
                if (s < FirstAdded || s - FirstAdded >= Insets.GetSize()) continue;
                PlacedInset& p = Insets[s - FirstAdded];
                if (p.Width != kInsetPlaced) continue;
                TessVertex& v = OutVertices[s];
                v.x = p.x;
                v.y = p.y;
                v.Flags &= uint16_t(~kThinAlphaMask);
                p.Width = kInsetTakenBack;
                changed = true;
            }
        }
    }
    return !seamed || MakeRoomForMiddles();
}

// An opaque middle of a thin feature (one that meets another style) draws its colour out to the
// insets beyond its outline: a seam's to the neighbour's inset, a fringe's to the outer vertex,
// each aaWidth away, so the feature drew about a smoothing width too heavy. Along the edges at
// such a middle the other side comes as close as the middle lies, D / 2: the two ramps of a seam
// then give each style its own share and the fringe its half of the feature. What turns an inner
// triangle over goes back.
bool Tessellator::MakeRoomForMiddles()
{
    RoomMade.Truncate(0);
    auto inset = [this](const TessNode* n) { return uint32_t(n->Aux) & kRefMask; };
    // Half the width of the feature whose middle n's inset is, when an opaque one; else none.
    auto half = [&](const TessNode* n) {
        const uint32_t s = inset(n);
        if (s < FirstAdded || s - FirstAdded >= Insets.GetSize()) return 1e30f;
        const PlacedInset& p = Insets[s - FirstAdded];
        return p.Width == kInsetPlaced && p.Seamed ? p.Along / 2 : 1e30f;
    };
    // Moves vertex v towards the outline vertex at n (on the line n-m) until it lies no further
    // than d from that line; the first move of each keeps where it was.
    auto bring = [&](uint32_t v, const TessNode* n, const TessNode* m, float d) {
        if (v < FirstAdded || v - FirstAdded >= Insets.GetSize() || Insets[v - FirstAdded].Width == kInsetPlaced)
            return true;
        const TessVertex &i = NodeVertex(n), &j = NodeVertex(m);
        TessVertex& o = OutVertices[v];
        const float ex = j.x - i.x, ey = j.y - i.y;
        const float far = std::fabs(ex * (o.y - i.y) - ey * (o.x - i.x)) / std::sqrt(ex * ex + ey * ey);
        if (!(far > d)) return true;
        if (!RoomMade.GetSize()) {
            if (!MoveSlot.Resize(Insets.GetSize())) return false;
            std::fill(MoveSlot.GetData(), MoveSlot.GetData() + Insets.GetSize(), kNone);
        }
        uint32_t& slot = MoveSlot[v - FirstAdded];
        if (slot == kNone) {
            slot = uint32_t(RoomMade.GetSize());
            if (!RoomMade.Push({v, o.x, o.y})) return false;
        }
        const float f = d / far;
        o.x = i.x + (o.x - i.x) * f;
        o.y = i.y + (o.y - i.y) * f;
        return true;
    };
    bool any = false;
    for (uint64_t i = 0; i < Seams.GetSize(); ++i) {
        const EdgeRecord &r = EdgeSlots[Seams[i].R], &s = EdgeSlots[Seams[i].S];
        // The two ends of the edge: the records run from one end to the other, r and s alike.
        for (const auto& [a, b, am, bm] :
             {std::array{r.Self, s.Self, r.Other, s.Other}, std::array{r.Other, s.Other, r.Self, s.Self}}) {
            const float d = std::min(half(a), half(b));
            if (!(d < 1e30f)) continue;
            any = true;
            if (!bring(inset(a), a, am, d) || !bring(inset(b), b, bm, d)) return false;
        }
    }
    for (uint64_t i = 0; i < Fringe.GetSize(); ++i) {
        const FringeEntry& e = Fringe[i];
        const float d = half(e.Self);
        if (!(d < 1e30f)) continue;
        any = true;
        if (!bring(e.Outer & ~kFarEnd, e.Self, e.Other, d)) return false;
    }
    if (!any || !RoomMade.GetSize()) return true;
    // An inner triangle turned over by the insets that came closer takes them back.
    const uint64_t count = AATriangles.GetSize();
    if (!CountWork(count)) return false;
    for (uint64_t k = 0; k < count; ++k) {
        const NodeTriangle& t = AATriangles[k];
        const TessVertex &s0 = OutVertices[inset(t.N[0])], &s1 = OutVertices[inset(t.N[1])],
                         &s2 = OutVertices[inset(t.N[2])];
        const float turn = (s2.x - s1.x) * (s1.y - s0.y) - (s1.x - s0.x) * (s2.y - s1.y);
        const float size = (s1.x - s0.x) * (s1.x - s0.x) + (s1.y - s0.y) * (s1.y - s0.y) +
                           (s2.x - s1.x) * (s2.x - s1.x) + (s2.y - s1.y) * (s2.y - s1.y);
        if (!(turn > Epsilon * 1e-5f * size)) continue;
        for (const TessNode* n : t.N) {
            const uint32_t v = inset(n);
            if (v < FirstAdded || v - FirstAdded >= Insets.GetSize() || MoveSlot[v - FirstAdded] == kNone) continue;
            const MovedVertex& was = RoomMade[MoveSlot[v - FirstAdded]];
            OutVertices[v].x = was.x;
            OutVertices[v].y = was.y;
        }
    }
    return true;
}

// An inner corner whose square of smoothing was set up (see SplitCorner) draws it where its
// inset is still the mitre it was placed at and every node at its vertex shares it: its two
// sides' fringes start from the points beside the gap's vertex, and the square's fan fills the
// rest. (Their mitred ramps met on the corner's middle line: the pixel on a right-angled corner
// drew half its three quarters.) Moved, shared or split across a level cut, it keeps the mitre.
bool Tessellator::SplitInnerCorners()
{
    const uint64_t count = InnerCorners.GetSize();
    for (uint64_t i = 0; i < count; ++i) {
        InnerCorner& c = InnerCorners[i];
        c.Split = c.Outer != kNone && c.Partner == kNone && !InsetMoved(c.Inset - FirstAdded) &&
                  !(OutVertices[c.Inset].Flags & kThinAlphaMask);
        for (uint32_t k = SlotStart[c.Vertex]; k < SlotStart[c.Vertex + 1] && c.Split; ++k)
            c.Split = (uint32_t(EdgeSlots[k].Self->Aux) & kRefMask) == c.Inset;
    }
    // Two inner corners closer than two squares (the base of a spike, the ends of a bar) keep
    // their mitres, as those that share an inset do: the fan draws the two ramps' product only
    // to within a sixteenth, and beside a spike's base that drew the body's side heavier than
    // the mitres. The corners lie in the order of their x (ShareCrossedInsets). A square
    // blunter than 120 degrees spreads further: its own reach then counts.
    constexpr uint64_t kLook = 16;
    const float square = 2 * AAWidth;
    float most = square;
    for (uint64_t i = 0; i < count; ++i) {
        InnerCorner& c = InnerCorners[i];
        if (c.Outer == kNone) continue;
        const TessVertex &v = OutVertices[c.Vertex], &gap = OutVertices[c.Outer], &beside = OutVertices[c.Outer + 1];
        c.Reach = std::max(Length(gap.x - v.x, gap.y - v.y), Length(beside.x - v.x, beside.y - v.y));
        most = std::max(most, c.Reach);
    }
    for (uint64_t i = 0; i < count; ++i)
        for (uint64_t k = i + 1; k < count && k <= i + kLook; ++k) {
            const TessVertex &a = OutVertices[InnerCorners[i].Vertex], &b = OutVertices[InnerCorners[k].Vertex];
            const float dx = b.x - a.x, dy = b.y - a.y;
            if (dx > 2 * most) break;
            const float crowd = std::max(square, InnerCorners[i].Reach) + std::max(square, InnerCorners[k].Reach);
            if (dx * dx + dy * dy < crowd * crowd) InnerCorners[i].Split = InnerCorners[k].Split = false;
        }
    for (uint64_t i = 0; i < count; ++i) {
        const InnerCorner& c = InnerCorners[i];
        if (c.Outer == kNone) continue;
        if (c.Split) {
            for (const uint32_t r : c.Records) EdgeSlots[r].Tag |= kTagSplit;
            continue;
        }
        if (c.Ink != 0 && !Corners.Push({c.Inset, c.Ink})) return false;
    }
    return true;
}

// A blunt inner corner whose square fits its sides (see BluntSquareInset): an inner corner with
// no deep points, its inset on the square's inner vertex, kept out of the shared insets of thin
// spikes. Out of line: few corners turn so.
[[gnu::noinline]] bool Tessellator::AddBluntCorner(uint32_t vertex, uint32_t inset, uint32_t from, uint32_t to,
                                                   uint32_t* corner)
{
    const TessVertex &p0 = OutVertices[from], &p1 = OutVertices[vertex], &p2 = OutVertices[to];
    Vec at;
    if (!BluntSquareInset({p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, AAWidth, &at)) return true;
    OutVertices[inset].x = Insets[inset - FirstAdded].x = at.x;
    OutVertices[inset].y = Insets[inset - FirstAdded].y = at.y;
    InnerCorner c{vertex, inset, kNone, 0, 0, 0, 0, {kNone, kNone}};
    c.Blunt = true;
    if (!InnerCorners.Push(c)) return false;
    *corner = uint32_t(InnerCorners.GetSize() - 1);
    return true;
}

// The opaque point aaWidth behind a sharp inner corner (one with deep points) on its middle line,
// after its square's points. The square's fan faded from the inset to the corner's alpha, but
// behind a sharp gap the pixels are whole as soon as they clear its apex: one half a pixel
// behind a gap of 32 degrees drew 0.953. Out of line: such corners are few.
[[gnu::noinline]] bool Tessellator::AddSharpBack(const InnerCorner& c)
{
    const TessVertex &v = OutVertices[c.Vertex], &gap = OutVertices[c.Outer];
    const float dx = gap.x - v.x, dy = gap.y - v.y, len = Length(dx, dy), k = len > 0 ? AAWidth / len : 0;
    return NewAAVertex(v.x - k * dx, v.y - k * dy, OutVertices[c.Inset].Styles[0], 2) != kNone;
}

// The square of a split inner corner (see SplitInnerCorners): a fan round the corner from its
// inset through the point beside its last side, the gap's vertex and the point beside its first
// side; at a sharp one from its opaque point behind the corner, with the inset beyond that.
// Out of line: such corners are few.
[[gnu::noinline]] bool Tessellator::SplitSquare(const InnerCorner& c)
{
    const uint32_t style = OutVertices[c.Inset].Styles[0], mesh = GetStyleMesh(style);
    if (mesh == kNone) return false;
    const uint32_t opaque = Meshes[mesh].Style1 == style ? 10 : 2;
    const uint32_t centre = VertexForMeshPair(mesh, c.Vertex, style, style, opaque | uint32_t(c.Apex) << 8, true);
    const uint32_t inset = VertexForMesh(mesh, c.Inset, style, opaque);
    const uint32_t ring[4] = {c.Deep[0] != kNone ? VertexForMesh(mesh, c.Outer + 3, style, opaque) : inset,
                              VertexForMesh(mesh, c.Outer + 2, style, opaque), VertexForMesh(mesh, c.Outer, style, opaque & 8),
                              VertexForMesh(mesh, c.Outer + 1, style, opaque)};
    for (int k = 0; k < 4; ++k)
        if (!AppendTriangle(mesh, ring[k], ring[(k + 1) % 4], centre)) return false;
    if (ring[0] != inset && (!AppendTriangle(mesh, inset, ring[1], ring[0]) || !AppendTriangle(mesh, ring[3], inset, ring[0])))
        return false;
    return true;
}

// A feature no thicker than twice the smoothing (a dot, a hairline ring, a speck) is mostly
// fringe, and its mitred corners, its curves and the insets pulled back into its slivers each
// draw a little more than the outline holds: a dot of radius 0.5 drew nearly twice its area. The
// insets that the triangles of one style join make a feature; the area and the length of its
// fringed outline tell how thick it is.
bool Tessellator::GroupFeatures()
{
    const uint64_t count = Insets.GetSize();
    if (!Features.Resize(count) || !CountWork(Nodes.GetSize() + count + Fringe.GetSize())) return false;
    for (uint64_t k = 0; k < count; ++k) Features[k] = {uint32_t(k), 0, 0, 0, 0, 0, 0, 0, 0, {1e30f, 1e30f, -1e30f, -1e30f}};
    auto slot = [this](const TessNode* n) { return (uint32_t(n->Aux) & kRefMask) - FirstAdded; };
    auto find = [this](uint32_t k) {
        while (Features[k].Parent != k) k = Features[k].Parent = Features[Features[k].Parent].Parent;
        return k;
    };
    // A piece is one connected region: its insets join its first one's feature.
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i) {
        const TessNode* head = Pieces[i].Head;
        if (!head || slot(head) >= count) continue;
        uint32_t root = find(slot(head));
        for (const TessNode* n = head->Next; n; n = n->Next) {
            const uint32_t k = slot(n);
            if (k >= count) continue;
            const uint32_t other = find(k);
            if (other == root) continue;
            Features[std::max(root, other)].Parent = std::min(root, other);
            root = std::min(root, other);
        }
    }
    // A sharp inner corner's deep points, and a square one's points beside it, belong to its
    // inset's feature.
    for (uint64_t i = 0; i < InnerCorners.GetSize(); ++i) {
        const InnerCorner& c = InnerCorners[i];
        const uint32_t beside = c.Outer != kNone ? c.Outer + 1 : kNone;
        const uint32_t back = beside != kNone && c.Deep[0] != kNone ? beside + 2 : kNone;
        for (const uint32_t d : {c.Deep[0], c.Deep[1], beside, beside + 1, back})
            if (d != kNone && d - FirstAdded < count) Features[d - FirstAdded].Parent = find(c.Inset - FirstAdded);
    }
    // Parents come first: one pass in order leaves every feature naming its root.
    for (uint64_t k = 0; k < count; ++k) Features[k].Parent = Features[Features[k].Parent].Parent;
    // Insets that the pull-back, the untangling or the thin pass moved mark where the feature is
    // thinner than the smoothing. Outer vertices belong to no feature.
    for (uint64_t k = 0; k < count; ++k)
        if (OutVertices[FirstAdded + k].Flags & 3) {
            Feature& f = Features[Features[k].Parent];
            ++f.Insets;
            f.Moved += InsetMoved(k);
            if (Insets[k].Tip) f.Flags |= kFeatureSpiky;
        }
    for (uint64_t i = 0; i < Fringe.GetSize(); ++i) {
        const FringeEntry& e = Fringe[i];
        if ((e.Outer & kFarEnd) || slot(e.Self) >= count) continue; // every outline vertex starts an edge
        const TessVertex& a = NodeVertex(e.Self);
        Feature& f = Features[Features[slot(e.Self)].Parent];
        f.Box[0] = std::min(f.Box[0], a.x);
        f.Box[1] = std::min(f.Box[1], a.y);
        f.Box[2] = std::max(f.Box[2], a.x);
        f.Box[3] = std::max(f.Box[3], a.y);
    }
    for (uint64_t i = 0; i < Corners.GetSize(); ++i)
        if (Corners[i].Inset - FirstAdded < count) Features[Features[Corners[i].Inset - FirstAdded].Parent].Corners += Corners[i].Ink;
    for (uint64_t i = 0; i < Seams.GetSize(); ++i)
        for (const uint32_t record : {Seams[i].R, Seams[i].S})
            if (slot(EdgeSlots[record].Self) < count) Features[Features[slot(EdgeSlots[record].Self)].Parent].Flags |= kFeatureMixed;
    // The area and the length of the fringed outline of the features that may be thin.
    for (uint64_t i = 0; i < Fringe.GetSize(); ++i) {
        const FringeEntry& e = Fringe[i];
        if ((e.Outer & kFarEnd) || slot(e.Self) >= count) continue; // each edge once
        Feature& f = Features[Features[slot(e.Self)].Parent];
        if (!ThinCandidate(f)) continue;
        const TessVertex &a = NodeVertex(e.Self), &b = NodeVertex(e.Other);
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        f.Length += std::sqrt(dx * dx + dy * dy);
        f.Area += (double(a.x) * b.y - double(b.x) * a.y) / 2; // the fringed outline runs one way round
    }
    return true;
}

// A speck hardly wider than the smoothing, or a feature where nearly every inset had to move
// (they fit almost nowhere: a hairline ring), meeting no other style. A wide body under thin
// parts (a star's core) keeps its insets where they were placed.
bool Tessellator::ThinCandidate(const Feature& f) const
{
    return f.Insets && !(f.Flags & kFeatureMixed) && (Speck(f) || (4 * f.Moved >= 3 * f.Insets && !(f.Flags & kFeatureSpiky)));
}

bool Tessellator::Speck(const Feature& f) const
{
    return f.Box[2] - f.Box[0] <= 4.4f * AAWidth && f.Box[3] - f.Box[1] <= 4.4f * AAWidth;
}

bool Tessellator::InsetMoved(uint64_t k) const
{
    const PlacedInset& p = Insets[k];
    const TessVertex& v = OutVertices[FirstAdded + k];
    return p.Width < 0 || v.x != p.x || v.y != p.y;
}

// A thin feature that meets no other style and draws plainly more than its area (and what its
// drawn corners add; by more than 1/64: a hairline ring 20 units round drew 3% over) has the
// alpha of its insets scaled down so that it draws just that.
bool Tessellator::MatchFeatureInk()
{
    const uint64_t count = Features.GetSize();
    // A thin candidate no thicker than twice the smoothing on average.
    auto thin = [this](const Feature& f) {
        return ThinCandidate(f) && (Speck(f) || std::fabs(f.Area) < 2 * AAWidth * f.Length);
    };
    bool any = false;
    for (uint64_t k = 0; k < count && !any; ++k) any = Features[k].Parent == k && ThinCandidate(Features[k]);
    if (!any) return true;
    // Every copy the meshes made of an inset belongs to the inset's feature; outer vertices draw
    // nothing and the outline vertices in the junctions keep their alpha.
    const uint64_t vertices = OutVertices.GetSize() - FirstAdded;
    if (!FeatureOf.Resize(vertices) || !CountWork(count + vertices)) return false;
    std::fill(FeatureOf.GetData(), FeatureOf.GetData() + vertices, kNone);
    for (uint64_t k = 0; k < count; ++k) {
        if (!(OutVertices[FirstAdded + k].Flags & 3)) continue;
        const uint32_t root = Features[k].Parent;
        for (uint32_t v = FirstAdded + uint32_t(k);;) {
            FeatureOf[v - FirstAdded] = root;
            const uint32_t next = OutVertices[v].Idx;
            if (next == v || next == kNone) break;
            v = next;
        }
    }
    for (uint64_t m = 0; m < TriangleLists.GetSize(); ++m) {
        const TriangleList& list = TriangleLists[m];
        if (!CountWork(list.GetSize())) return false;
        for (uint64_t i = 0; i < list.GetSize(); ++i) {
            const TessTriangle& t = list[i];
            uint32_t root = kNone;
            for (const uint32_t v : t.V) {
                const uint32_t f = v >= FirstAdded ? FeatureOf[v - FirstAdded] : kNone;
                if (f == kNone) continue;
                if (root != kNone && f != root) {
                    Features[f].Flags |= kFeatureMixed;
                    Features[root].Flags |= kFeatureMixed;
                }
                root = f;
            }
            if (root == kNone || !ThinCandidate(Features[root])) continue;
            const TessVertex &a = OutVertices[t.V[0]], &b = OutVertices[t.V[1]], &c = OutVertices[t.V[2]];
            const double third = std::fabs(Cross(a, b, c)) * (1.0 / (6 * 255));
            for (const uint32_t v : t.V) {
                const bool scaled = v >= FirstAdded && FeatureOf[v - FirstAdded] != kNone;
                (scaled ? Features[root].Scaled : Features[root].Fixed) += third * VertexAlpha(OutVertices[v].Flags);
            }
        }
    }
    for (uint64_t k = 0; k < count; ++k) {
        if (!(OutVertices[FirstAdded + k].Flags & 3)) continue;
        const Feature& f = Features[Features[k].Parent];
        const double want = std::fabs(f.Area) + f.Corners;
        if (!thin(f) || !(f.Scaled > 0) || !(f.Fixed + f.Scaled > want * (1 + 1.0 / 64))) continue;
        const double scale = std::max(want - f.Fixed, 0.0) / f.Scaled;
        for (uint32_t v = FirstAdded + uint32_t(k);;) {
            TessVertex& c = OutVertices[v];
            if (c.Flags & 3) {
                const uint32_t alpha = c.Flags >> 8 ? c.Flags >> 8 : 255;
                const int scaled = std::clamp(int(alpha * scale + 0.5), 1, 255);
                c.Flags = uint16_t((c.Flags & ~kThinAlphaMask) | (scaled << 8));
            }
            if (c.Idx == v || c.Idx == kNone) break;
            v = c.Idx;
        }
    }
    return true;
}

// Drops leading nodes until three in a row name three vertices, counts two edge records per
// node, and cuts the piece where a node repeats the vertex before it; the rest becomes a piece of
// its own, prepared in turn.
bool Tessellator::PreparePiece(uint64_t index, uint64_t* total)
{
    TessPiece& piece = Pieces[index];
    auto vertex = [](const TessNode* n) { return uint32_t(n->Ref) & kRefMask; };
    TessNode* head = piece.Head;
    while (head && !(head->Next && head->Next->Next && vertex(head) != vertex(head->Next) &&
                     vertex(head->Next) != vertex(head->Next->Next) && vertex(head) != vertex(head->Next->Next)))
        head = head->Next;
    piece.Head = head;
    if (!head) {
        piece.Tail = nullptr;
        return true;
    }
    TessNode* prev = nullptr;
    for (TessNode* n = head; n; prev = n, n = n->Next) {
        if (!CountWork(1)) return false;
        if (prev && vertex(prev) == vertex(n)) {
            TessNode* tail = piece.Tail;
            prev->Next = nullptr;
            piece.Tail = prev;
            if (n->Next && n->Next->Next) {
                TessPiece* rest = Pieces.PushDefault();
                if (!rest) return false;
                *rest = {n, tail, Pieces[index].Style, kNone, 0, 0};
            }
            return true;
        }
        SlotStart[vertex(n)] += 2;
        *total += 2;
    }
    return true;
}

// Two records per node at its vertex, one towards each outline neighbour: the left side runs
// down, the bottom across, the right side up and the top back, so each outline edge is recorded
// once at each end. The record that starts the piece's sector at the vertex carries kTagSide.
bool Tessellator::WriteRecords(const TessPiece& piece)
{
    LeftList.Truncate(0);
    RightList.Truncate(0);
    for (TessNode* n = piece.Head; n; n = n->Next)
        if (!(n->Ref < 0 ? LeftList : RightList).Push(n)) return false;
    for (int side = 0; side < 2; ++side) {
        HeapArray<TessNode*>& list = side == 0 ? LeftList : RightList;
        HeapArray<TessNode*>& other = side == 0 ? RightList : LeftList;
        const uint32_t tag = piece.Style | (side == 0 ? kTagSide : 0);
        const uint64_t size = list.GetSize();
        for (uint64_t i = 0; i < size; ++i) {
            TessNode* node = list[i];
            TessNode* prev = i > 0 ? list[i - 1] : other.GetSize() ? other[0] : list[size - 1];
            TessNode* next = i + 1 < size ? list[i + 1] : other.GetSize() ? other[other.GetSize() - 1] : list[0];
            uint32_t& fill = SlotFill[uint32_t(node->Ref) & kRefMask];
            EdgeSlots[fill++] = {node, prev, tag, 0, 0};
            EdgeSlots[fill++] = {node, next, tag ^ kTagSide, 0, 0};
        }
    }
    return true;
}

// The sweep's level cuts leave points along a straight side, and a convex corner's mitre, limited
// by its shorter side, stopped at such a point a hair from the corner: at a point of some 15 to
// 25 degrees cut just short of its tip, an opaque inset lay a few tenths of a pixel from the tip
// where the point is a tenth of a pixel wide, and its fringes drew the tip up to 0.83 heavy. The
// limit looks on along the side's points to its own end; those points within the mitre's reach
// share the mitre (their own insets, straight across the side, lay beyond the point's far side),
// and the mitre may lie across the cut, in the triangle beyond (see SettleInsets). A mitre that
// fits stands over such a point as well when the cut passes closer to the tip than the mitre's
// foot (a point of some 72 degrees, a cut 0.58 pixels below its tip): the point's own inset lay
// past the mitre's line, the side's fringe folded back over the tip and, laid over the other
// side's, drew its pixel 0.96 for 0.35. Out of line: such mitres are few.
[[gnu::noinline]] bool Tessellator::InsetPastLevelCuts(uint32_t v, uint32_t first, uint32_t last, uint32_t inset)
{
    const TessVertex c = OutVertices[v];
    // A spike's tip is drawn thin (see SplitSpikeSides), its points along the sides its own.
    if (SpikeReach(OutVertices[first].x - c.x, OutVertices[first].y - c.y, OutVertices[last].x - c.x,
                   OutVertices[last].y - c.y) > 0)
        return true;
    uint32_t ends[2] = {first, last};
    uint32_t chain[2][8];
    int links[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        uint32_t from = v, next = ends[side];
        for (int hop = 0; hop < 8; ++hop) {
            const TessVertex &a = OutVertices[from], &b = OutVertices[next];
            const float dx = b.x - a.x, dy = b.y - a.y, d = Length(dx, dy);
            // Only where a cut leaves the side: two pieces meet at the point.
            if (SlotStart[next + 1] - SlotStart[next] <= 2) break;
            uint32_t on = kNone;
            for (uint32_t k = SlotStart[next]; k < SlotStart[next + 1] && on == kNone; ++k) {
                const uint32_t o = uint32_t(EdgeSlots[k].Other->Ref) & kRefMask;
                if (o == from || o == next) continue;
                const float ex = OutVertices[o].x - b.x, ey = OutVertices[o].y - b.y;
                if (dx * ex + dy * ey > 0 && std::fabs(dx * ey - dy * ex) <= (1.0f / 1024) * d * Length(ex, ey)) on = o;
            }
            if (on == kNone) break;
            chain[side][links[side]++] = next;
            from = next;
            next = on;
        }
        ends[side] = next;
    }
    if (!links[0] && !links[1]) return true;
    Vec out[2];
    InsetCorner({OutVertices[ends[0]].x, OutVertices[ends[0]].y}, {c.x, c.y},
                {OutVertices[ends[1]].x, OutVertices[ends[1]].y}, AAWidth, Epsilon, false, out);
    const float mx = out[0].x - c.x, my = out[0].y - c.y;
    OutVertices[inset].x = Insets[inset - FirstAdded].x = out[0].x;
    OutVertices[inset].y = Insets[inset - FirstAdded].y = out[0].y;
    Insets[inset - FirstAdded].PastCut = true;
    for (int side = 0; side < 2; ++side) {
        const TessVertex& e = OutVertices[ends[side]];
        const float ux = e.x - c.x, uy = e.y - c.y, u = Length(ux, uy);
        // Where the mitre stands over the side.
        const float over = (mx * ux + my * uy) / u;
        for (int k = 0; k < links[side]; ++k) {
            const TessVertex& q = OutVertices[chain[side][k]];
            if (Length(q.x - c.x, q.y - c.y) < over && !CutTipPoints.Push({chain[side][k], v, inset})) return false;
        }
    }
    return true;
}

// The points along a side within a cut-short mitre's reach (see InsetPastLevelCuts) take the
// mitre as their inset, once every fan is placed.
bool Tessellator::ShareTipMitres()
{
    for (uint64_t i = 0; i < CutTipPoints.GetSize(); ++i) {
        const uint32_t v = CutTipPoints[i].Point, mitre = CutTipPoints[i].Inset;
        const TessVertex &m = OutVertices[mitre], &c = OutVertices[CutTipPoints[i].Corner];
        // A hair further from the corner: the triangle from the corner to the point and across
        // the point keeps its turn.
        const float x = m.x + (m.x - c.x) / 64, y = m.y + (m.y - c.y) / 64;
        for (uint32_t k = SlotStart[v]; k < SlotStart[v + 1]; ++k) {
            const uint32_t s = uint32_t(EdgeSlots[k].Self->Aux) & kRefMask;
            if (s < FirstAdded || s - FirstAdded >= Insets.GetSize() || s == mitre) continue;
            OutVertices[s].x = Insets[s - FirstAdded].x = x;
            OutVertices[s].y = Insets[s - FirstAdded].y = y;
            Insets[s - FirstAdded].PastCut = Insets[s - FirstAdded].Shared = true;
        }
    }
    return true;
}

bool Tessellator::PlaceFan(uint32_t v)
{
    const uint32_t start = SlotStart[v], n = SlotStart[v + 1] - start;
    if (!CountWork(n)) return false;
    const TessVertex vp = OutVertices[v];
    auto far = [&](uint32_t k) { return uint32_t(EdgeSlots[start + k].Other->Ref) & kRefMask; };
    auto style = [&](uint32_t k) { return EdgeSlots[start + k].Tag & (kTagSide - 1); };
    for (uint32_t k = 0; k < n; ++k) {
        EdgeRecord& r = EdgeSlots[start + k];
        const TessVertex& o = OutVertices[far(k)];
        r.Angle = PseudoAngle(o.x - vp.x, o.y - vp.y);
    }
    TessSort(EdgeSlots, start, start + n, [](const EdgeRecord& a, const EdgeRecord& b) {
        return a.Angle < b.Angle || (a.Angle == b.Angle && a.Tag < b.Tag);
    });
    uint32_t rank = 0;
    for (uint32_t k = 0; k < n; ++k) {
        if (k == 0 || EdgeSlots[start + k].Angle != EdgeSlots[start + k - 1].Angle) ++rank;
        EdgeSlots[start + k].Rank = rank;
    }
    // Sector starts: a gap between two covered sectors, or a seam (one edge, a style each side).
    SectorStarts.Truncate(0);
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t a = j ? j - 1 : n - 1;
        const EdgeRecord &ra = EdgeSlots[start + a], &rb = EdgeSlots[start + j];
        const bool boundary = far(a) != far(j)
                                  ? !(ra.Tag & kTagSide) && (rb.Tag & kTagSide) && ra.Rank != rb.Rank
                                  : style(a) != style(j);
        if (boundary && !SectorStarts.Push(j)) return false;
    }
    const float w = AAWidth;
    if (SectorStarts.GetSize() == 0) {
        const uint32_t inner = NewAAVertex(vp.x, vp.y, style(0), 2);
        if (inner == kNone) return false;
        for (uint32_t k = 0; k < n; ++k) EdgeSlots[start + k].Self->Aux = int32_t(inner);
        return true;
    }
    const uint64_t junctionStart = Junctions.GetSize();
    const uint64_t sectors = SectorStarts.GetSize();
    auto at = [&](uint32_t k) {
        const TessVertex& o = OutVertices[far(k)];
        return Vec{o.x, o.y};
    };
    for (uint64_t q = 0; q < sectors; ++q) {
        const uint32_t s = SectorStarts[q];
        const uint32_t e = (SectorStarts[(q + 1) % sectors] + n - 1) % n;
        const uint32_t a = (s + n - 1) % n;
        // Inner vertex of the sector.
        Vec p[2] = {{vp.x, vp.y}, {vp.x, vp.y}};
        bool cut = false;
        if (far(s) != v && far(e) != v) InsetCorner(at(s), {vp.x, vp.y}, at(e), w, Epsilon, false, p, &cut);
        const uint32_t inner = NewAAVertex(p[0].x, p[0].y, style(s), 2);
        if (cut && inner != kNone && !InsetPastLevelCuts(v, far(s), far(e), inner)) return false;
        if (inner == kNone || !Junctions.Push({v, inner})) return false;
        uint32_t innerCorner = kNone;
        const float turn = sectors == 1 && far(s) != v && far(e) != v && far(s) != far(e)
                               ? TurnValue(at(s).x, at(s).y, vp.x, vp.y, at(e).x, at(e).y,
                                           Length(vp.x - at(s).x, vp.y - at(s).y), Length(at(e).x - vp.x, at(e).y - vp.y))
                               : 0.0f;
        if (turn <= -0.25f) {
            InnerCorner corner{v, inner, kNone, 0, 0, 0, 0, {kNone, kNone}};
            // The fringes of a sharp inner corner's two sides ramp on past the corner, down to
            // the deep mitre, and the body's pixels just beyond the corner drew light (16 points
            // 0.3 out: a pixel half a pixel below one 0.26). Beyond the two points aaWidth in
            // from the sides level with the corner the body is whole: an opaque triangle from
            // them to the mitre covers that.
            const float dx = p[0].x - vp.x, dy = p[0].y - vp.y;
            if (far(a) != far(s) && dx * dx + dy * dy > 4 * w * w)
                for (int k = 0; k < 2; ++k) {
                    const Vec o = at(k ? e : s);
                    const float ux = o.x - vp.x, uy = o.y - vp.y, u2 = ux * ux + uy * uy;
                    const float along = u2 > 0 ? (dx * ux + dy * uy) / u2 : 0;
                    corner.Deep[k] = NewAAVertex(p[0].x - along * ux, p[0].y - along * uy, style(s), 2);
                    if (corner.Deep[k] == kNone) return false;
                }
            if (!InnerCorners.Push(corner)) return false;
            innerCorner = uint32_t(InnerCorners.GetSize() - 1);
        } else if (turn <= -0.0625f && !AddBluntCorner(v, inner, far(s), far(e), &innerCorner)) {
            return false;
        }
        // An inner corner whose side the sweep's level cut carries on (the cross bar of an H
        // leaving its stem): the mitred inset lies in the stem, and the bar's triangles spanned
        // from one stem's inset to the other's, opaque however thin the bar. The node between
        // the cut and the side gets an inset across the side, for the thin pass to find the
        // bar's far side from.
        uint32_t level = kNone, levelSide = kNone;
        if (sectors == 1 && n >= 4 && (at(s).y == vp.y || at(e).y == vp.y) && far(s) != v && far(e) != v &&
            far(s) != far(e) &&
            TurnValue(at(s).x, at(s).y, vp.x, vp.y, at(e).x, at(e).y, Length(vp.x - at(s).x, vp.y - at(s).y),
                      Length(at(e).x - vp.x, at(e).y - vp.y)) < 0)
            for (const uint32_t side : {s, e}) {
                const TessNode* node = EdgeSlots[start + side].Self;
                uint32_t cut = kNone;
                for (uint32_t k = 0; k < n; ++k)
                    if (k != side && EdgeSlots[start + k].Self == node) cut = k;
                if (at(side).y != vp.y || cut == kNone || cut == s || cut == e) continue;
                const Vec u{at(side).x - vp.x, at(side).y - vp.y}, c{at(cut).x - vp.x, at(cut).y - vp.y};
                const float cross = u.x * c.y - u.y * c.x, dot = u.x * c.x + u.y * c.y;
                const float len = Length(u.x, u.y), sign = side == s ? 1.0f : -1.0f;
                if (!(dot < 0) || !(std::fabs(cross) <= 1e-4f * -dot) || !(len >= 4 * w)) continue;
                const Vec o{vp.x - sign * w * u.y / len, vp.y + sign * w * u.x / len};
                level = NewAAVertex(o.x, o.y, style(s), 2);
                if (level == kNone) return false;
                const uint32_t other = side == s ? e : s;
                const Vec d{at(other).x - vp.x, at(other).y - vp.y};
                const float towards = d.x * u.y - d.y * u.x;
                if (!SplitInners.Push({EdgeSlots[start + side].Self, EdgeSlots[start + other].Self,
                                       EdgeSlots[start + side].Other, vp.x, vp.y, d.x, d.y, towards > 0 ? 1.0f : -1.0f}))
                    return false;
                levelSide = side;
                break;
            }
        // The ring round the vertex runs from the sector's inset to its last side, through the
        // gap and back from its first side.
        if (level != kNone && levelSide == e && !Junctions.Push({v, level})) return false;
        // The tip of a spike is as thin as can be: its middle is the tip itself (see
        // SplitSpikeSides).
        if (far(s) != v && far(e) != v && far(s) != far(e)) {
            const Vec u = at(s), t = at(e);
            const float reach = SpikeReach(u.x - vp.x, u.y - vp.y, t.x - vp.x, t.y - vp.y);
            if (reach > 2 * w && TurnValue(u.x, u.y, vp.x, vp.y, t.x, t.y, Length(vp.x - u.x, vp.y - u.y),
                                           Length(t.x - vp.x, t.y - vp.y)) > 0)
            {
                PlacedInset& tip = Insets[inner - FirstAdded];
                tip.Width = tip.Along = 0;
                tip.Tip = SpikeTips = true;
            }
        }
        for (uint32_t k = s;; k = (k + 1) % n) {
            EdgeSlots[start + k].Self->Aux = int32_t(inner);
            if (k == e) break;
        }
        if (level != kNone) EdgeSlots[start + levelSide].Self->Aux = int32_t(level);
        if (far(a) != far(s)) {
            // A gap before the sector: outer vertices and the fringe entries of its two edges.
            int count = 1;
            p[0] = {vp.x, vp.y};
            Vec split[3];
            const Vec* outer = p;
            float apex = 0;
            const bool simple = n == 2 && far(a) != v && far(s) != v && style(a) == style(s);
            // An inner corner's square goes in only if its inset stays put (SplitInnerCorners):
            // its gap keeps the one mitred vertex, and the two opaque points follow it.
            const bool concave = innerCorner != kNone;
            const bool squared = (concave || simple) && SplitCorner(at(a), {vp.x, vp.y}, at(s), w, concave, split, &apex);
            const bool square = squared && concave;
            if (square) {
                InnerCorner& c = InnerCorners[innerCorner];
                c.Records[0] = start + a;
                c.Records[1] = start + s;
                c.Apex = uint8_t(std::clamp(int(apex * 255 + 0.5f), 1, 255));
                p[0] = split[1];
            } else if (squared) {
                count = 3;
                outer = split;
            } else if (far(a) != v && far(s) != v) {
                count = InsetCorner(at(a), {vp.x, vp.y}, at(s), w, Epsilon, true, p);
            }
            if (style(a) != style(s) && GetEdgeMesh(style(a), style(s)) == kNone) return false;
            uint32_t first = kNone, last = kNone;
            for (int k = 0; k < count; ++k) {
                last = NewAAVertex(outer[k].x, outer[k].y, k ? style(s) : style(a), 0);
                if (last == kNone || !Junctions.Push({v, last})) return false;
                if (!k) first = last;
            }
            if (square) {
                InnerCorners[innerCorner].Outer = first;
                for (const Vec& q : {split[2], split[0]})
                    if (NewAAVertex(q.x, q.y, style(s), 2) == kNone) return false;
                if (InnerCorners[innerCorner].Deep[0] != kNone && !AddSharpBack(InnerCorners[innerCorner])) return false;
            }
            const EdgeRecord &rs = EdgeSlots[start + s], &ra = EdgeSlots[start + a];
            if (!Fringe.Push({rs.Self, rs.Other, start + s, last}) || !Fringe.Push({ra.Self, ra.Other, start + a, first | kFarEnd}))
                return false;
            if (count == 3) {
                const uint8_t alpha = uint8_t(std::clamp(int(apex * 255 + 0.5f), 1, 255));
                for (uint64_t k = junctionStart; k < Junctions.GetSize(); ++k) Junctions[k].Apex = alpha;
            }
            // A split corner draws its own share: only mitred ones add or take ink (a square
            // inner corner's once it keeps its mitre, see SplitInnerCorners).
            const float corner = count != 3 && far(a) != v && far(s) != v ? MitreInk(at(a), {vp.x, vp.y}, at(s), w) : 0;
            if (square) InnerCorners[innerCorner].Ink = corner;
            else if (corner != 0 && !Corners.Push({inner, corner})) return false;
            if (level != kNone && levelSide == s && !Junctions.Push({v, level})) return false;
        } else if (v < far(s) && !Seams.Push({start + s, start + a})) {
            // A seam is taken from its end with the lower vertex index only.
            return false;
        }
    }
    if (Junctions.GetSize() - junctionStart < 3) Junctions.Truncate(junctionStart);
    return true;
}

// The triangles at a split inner corner (see PlaceFan) that lie on the far side of the corner's
// other side, in the stem, take the mitred inset's node; a quad across the side between them and
// the triangles that keep the level node's inset closes the gap between the two insets.
bool Tessellator::SplitLevelCorners()
{
    if (!SplitInners.GetSize()) return true;
    const uint64_t count = Insets.GetSize();
    if (!SplitOf.Resize(count) || !CountWork(count + AATriangles.GetSize())) return false;
    std::fill(SplitOf.GetData(), SplitOf.GetData() + count, kNone);
    auto slot = [this](const TessNode* n) { return (uint32_t(n->Aux) & kRefMask) - FirstAdded; };
    for (uint64_t i = 0; i < SplitInners.GetSize(); ++i)
        if (slot(SplitInners[i].Level) < count) SplitOf[slot(SplitInners[i].Level)] = uint32_t(i);
    // Only a bar between two such corners: a side from one to a plain corner (a serif's foot)
    // keeps the mitred inset, and the split one goes where that lies.
    for (uint64_t i = 0; i < SplitInners.GetSize(); ++i) {
        const SplitInner& c = SplitInners[i];
        const uint32_t far = slot(c.Far), at = slot(c.Level);
        if (far < count && SplitOf[far] != kNone) continue;
        if (at < count) SplitOf[at] = kNone;
    }
    for (uint64_t i = 0; i < SplitInners.GetSize(); ++i) {
        SplitInner& c = SplitInners[i];
        const uint32_t at = slot(c.Level);
        if (at >= count || SplitOf[at] != kNone) continue;
        const TessVertex mitred = OutVertices[uint32_t(c.Other->Aux) & kRefMask];
        OutVertices[FirstAdded + at].x = Insets[at].x = mitred.x;
        OutVertices[FirstAdded + at].y = Insets[at].y = mitred.y;
        c.Level->Aux = c.Other->Aux;
    }
    auto vertex = [](const TessNode* n) { return uint32_t(n->Ref) & kRefMask; };
    for (uint64_t pi = 0; pi < Pieces.GetSize(); ++pi) {
        const TessPiece& piece = Pieces[pi];
        if (piece.FirstTriangle == kNone) continue;
        Touches.Truncate(0);
        const uint64_t first = piece.FirstTriangle, end = first + piece.TriangleCount;
        for (uint64_t k = first; k < end; ++k)
            for (int j = 0; j < 3; ++j) {
                NodeTriangle& t = AATriangles[k];
                const uint32_t at = slot(t.N[j]);
                if (at >= count || SplitOf[at] == kNone) continue;
                const SplitInner& c = SplitInners[SplitOf[at]];
                auto side = [&](const TessNode* n) {
                    const TessVertex& q = NodeVertex(n);
                    return c.Side * (c.dx * (q.y - c.y) - c.dy * (q.x - c.x));
                };
                const float p = side(t.N[(j + 1) % 3]), q = side(t.N[(j + 2) % 3]);
                const bool level = p >= 0 && q >= 0 && (p > 0 || q > 0);
                if (!level) t.N[j] = c.Other;
                if (!Touches.Push(uint32_t(3 * (k - first) + uint32_t(j)) | (level ? 0x80000000u : 0))) return false;
            }
        // Pairs across one side: a triangle that kept the level node and one that took the other.
        const uint64_t touched = Touches.GetSize();
        if (!CountWork(touched * touched)) return false;
        for (uint64_t a = 0; a < touched; ++a) {
            if (!(Touches[a] & 0x80000000u)) continue;
            const uint32_t ka = Touches[a] & 0x7FFFFFFFu;
            const NodeTriangle& ta = AATriangles[first + ka / 3];
            const TessNode* levelNode = ta.N[ka % 3];
            for (uint64_t b = 0; b < touched; ++b) {
                if (Touches[b] & 0x80000000u) continue;
                const uint32_t kb = Touches[b];
                const NodeTriangle& tb = AATriangles[first + kb / 3];
                const TessNode* otherNode = tb.N[kb % 3];
                if (vertex(otherNode) != vertex(levelNode) || SplitInners[SplitOf[slot(levelNode)]].Other != otherNode)
                    continue;
                for (int i = 1; i < 3; ++i)
                    for (int j = 1; j < 3; ++j) {
                        const TessNode *za = ta.N[(ka % 3 + i) % 3], *zb = tb.N[(kb % 3 + j) % 3];
                        if (vertex(za) != vertex(zb)) continue;
                        // Split at both ends (the bar's two corners on one stem): the quad is
                        // taken once, and the two mitred insets, which cross where the bar is
                        // thinner than the smoothing, stop short of its middle.
                        if (za != zb) {
                            if (vertex(za) < vertex(levelNode)) continue;
                            const TessVertex &p = NodeVertex(levelNode), &q = NodeVertex(za);
                            const float dx = q.x - p.x, dy = q.y - p.y, far = Length(dx, dy);
                            for (const TessNode* n : {otherNode, zb}) {
                                const TessVertex& from = NodeVertex(n);
                                const uint32_t m = uint32_t(n->Aux) & kRefMask;
                                const float sign = n == otherNode ? 1.0f : -1.0f;
                                const float along = sign * ((OutVertices[m].x - from.x) * dx + (OutVertices[m].y - from.y) * dy) / far;
                                const float most = far * (31.0f / 64);
                                if (!(far > 0) || !(along > most) || m < FirstAdded || m - FirstAdded >= count) continue;
                                const float back = sign * (along - most) / far;
                                OutVertices[m].x = Insets[m - FirstAdded].x = OutVertices[m].x - back * dx;
                                OutVertices[m].y = Insets[m - FirstAdded].y = OutVertices[m].y - back * dy;
                            }
                        }
                        if (!Closures.Push({otherNode, zb, za, levelNode, uint32_t(pi)})) return false;
                    }
            }
        }
    }
    return true;
}

// Moves the inset vertex S (in place) so that the segment I-S stays on I's side of the line A-B:
// one eighth of the way back from where it crosses, or onto I.
void Tessellator::PullBack(const TessVertex& i, TessVertex& s, const TessVertex& a, const TessVertex& b) const
{
    const float d = (s.x - i.x) * (b.y - a.y) - (b.x - a.x) * (s.y - i.y);
    const float span = std::fabs(i.y - s.y) + std::fabs(i.x - s.x) + std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
    if (!(span * Epsilon <= std::fabs(d))) {
        s.x = i.x;
        s.y = i.y;
        return;
    }
    const float t = ((i.y - a.y) * (b.x - a.x) - (i.x - a.x) * (b.y - a.y)) / d;
    if (!(t > 0 && t < 1)) {
        s.x = i.x;
        s.y = i.y;
        return;
    }
    const float px = i.x + t * (s.x - i.x), py = i.y + t * (s.y - i.y);
    s.x = px + (i.x - px) * 0.125f;
    s.y = py + (i.y - py) * 0.125f;
}

bool Tessellator::AddTriangleAA(TessNode* a, TessNode* b, TessNode* c) { return AATriangles.Push({{a, b, c}}); }

// Ear clipping follows the sweep, so along a band that lies across it (the top and the bottom of
// a ring) it fans long slivers over many outline segments, and the sweep cuts such a band across
// at the levels where other outlines start. In a band not much wider than the smoothing the
// insets of its two sides lie close together: across a sliver they fall outside their triangle
// or turn it over, the pull-back and the untangling drag them onto the outline, and the whole
// fringe drew outside (a one-pixel ring a sixth too heavy). The triangles of the pieces with an
// inset outside have their diagonals flipped, across the cuts between pieces of one style too,
// until each pair is locally Delaunay: every triangle then joins near neighbours and the insets
// fit. Other pieces keep their triangles.
bool Tessellator::FlipSlivers()
{
    auto turned = [this](const NodeTriangle& t) {
        const TessVertex *s[3], *v[3];
        for (int j = 0; j < 3; ++j) {
            s[j] = &OutVertices[uint32_t(t.N[j]->Aux) & kRefMask];
            v[j] = &NodeVertex(t.N[j]);
        }
        return (Cross(*s[0], *s[1], *s[2]) > 0) != (Cross(*v[0], *v[1], *v[2]) > 0);
    };
    Flipping.Truncate(0);
    FlipStack.Truncate(0);
    Unsettled.Truncate(0);
    if (!CountWork(AATriangles.GetSize())) return false;
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i) {
        const TessPiece& piece = Pieces[i];
        if (piece.FirstTriangle == kNone) continue;
        const uint64_t first = piece.FirstTriangle, end = first + piece.TriangleCount;
        bool clean = true;
        for (uint64_t k = first; k < end && clean; ++k)
            for (int j = 0; j < 3 && clean; ++j) clean = !InsetOutside(AATriangles[k], j);
        if (!clean && !Unsettled.Push(uint32_t(i))) return false;
        for (uint64_t k = first; k < end && !clean; ++k) {
            // The flips start at the triangles with an inset outside or turned over, and spread
            // from there.
            const NodeTriangle& t = AATriangles[k];
            if (InsetOutside(t, 0) || InsetOutside(t, 1) || InsetOutside(t, 2) || turned(t))
                for (int j = 0; j < 3; ++j)
                    if (!FlipStack.Push(uint32_t(3 * Flipping.GetSize() + j))) return false;
            if (!Flipping.Push({uint32_t(k), piece.Style})) return false;
        }
    }
    const uint64_t count = Flipping.GetSize();
    if (count < 2 || count > 0x3FFFFFFF) return true;
    auto vertex = [](const TessNode* n) { return uint32_t(n->Ref) & kRefMask; };
    auto code = [](uint64_t l, int j) { return uint32_t(3 * l + uint64_t(j)); };
    // The sides by the vertex they start from (the triangles name outline vertices only), and
    // each side's partner among those that start where it ends.
    const uint32_t vertices = FirstAdded;
    if (!Sides.Resize(3 * count) || !Across.Resize(3 * count) || !SideStart.Resize(uint64_t(vertices) + 1) ||
        !CountWork(12 * count + vertices))
        return false;
    std::fill(SideStart.GetData(), SideStart.GetData() + vertices + 1, 0u);
    for (uint64_t l = 0; l < count; ++l)
        for (const TessNode* n : AATriangles[Flipping[l].Triangle].N) {
            if (vertex(n) >= vertices) return true;
            ++SideStart[vertex(n)];
        }
    for (uint32_t v = 0, sum = 0; v <= vertices; ++v) {
        const uint32_t c = SideStart[v];
        SideStart[v] = sum;
        sum += c;
    }
    for (uint64_t l = 0; l < count; ++l)
        for (int j = 0; j < 3; ++j) {
            const NodeTriangle& t = AATriangles[Flipping[l].Triangle];
            const uint32_t from = vertex(t.N[(j + 1) % 3]);
            Sides[SideStart[from]++] = {Flipping[l].Style, from, vertex(t.N[(j + 2) % 3]), code(l, j)};
        }
    // Each start now holds the end of its vertex's sides.
    for (uint64_t i = 0; i < 3 * count; ++i) {
        const Side& e = Sides[i];
        Across[e.Code] = kNone;
        for (uint32_t k = e.To ? SideStart[e.To - 1] : 0; k < SideStart[e.To]; ++k)
            if (Sides[k].To == e.From && Sides[k].Style == e.Style) {
                Across[e.Code] = Sides[k].Code;
                break;
            }
    }
    auto turn = [&](const TessNode* p, const TessNode* q, const TessNode* r) {
        return Cross(NodeVertex(p), NodeVertex(q), NodeVertex(r));
    };
    // The winding every triangle shares.
    double sign = 0;
    for (uint64_t l = 0; l < count && sign == 0; ++l) {
        const NodeTriangle& t = AATriangles[Flipping[l].Triangle];
        const double v = turn(t.N[0], t.N[1], t.N[2]);
        sign = v < 0 ? -1 : v > 0 ? 1 : 0;
    }
    // Whether d lies inside the circle through a, b and c, by more than rounding.
    auto inCircle = [&](const TessNode* a, const TessNode* b, const TessNode* c, const TessNode* d) {
        const TessVertex& pd = NodeVertex(d);
        double m[3][3];
        double scale = 0;
        const TessNode* corners[3] = {a, b, c};
        for (int i = 0; i < 3; ++i) {
            const double x = double(NodeVertex(corners[i]).x) - pd.x, y = double(NodeVertex(corners[i]).y) - pd.y;
            m[i][0] = x;
            m[i][1] = y;
            m[i][2] = x * x + y * y;
            scale += m[i][2];
        }
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        return sign * det > 1e-9 * scale * scale;
    };
    // Each flip makes the smallest angles of a pair larger; a bound stops rounding going round.
    for (uint64_t flips = 0; FlipStack.GetSize() && flips < 16 * count;) {
        if (!CountWork(1)) return false;
        const uint32_t c = FlipStack[FlipStack.GetSize() - 1];
        FlipStack.Truncate(FlipStack.GetSize() - 1);
        const uint32_t o = Across[c];
        if (o == kNone || Across[o] != c || o / 3 == c / 3) continue; // a side shared by more than two
        const uint64_t k = c / 3, m = o / 3;
        const int j = int(c % 3), q = int(o % 3);
        NodeTriangle &t = AATriangles[Flipping[k].Triangle], &u = AATriangles[Flipping[m].Triangle];
        TessNode *a = t.N[j], *b = t.N[(j + 1) % 3], *e = t.N[(j + 2) % 3], *d = u.N[q];
        if (!inCircle(a, b, e, d) || !(sign * turn(a, b, d) > 0) || !(sign * turn(a, d, e) > 0)) continue;
        const uint32_t ubd = Across[code(m, (q + 1) % 3)], ude = Across[code(m, (q + 2) % 3)];
        const uint32_t tea = Across[code(k, (j + 1) % 3)], tab = Across[code(k, (j + 2) % 3)];
        t = {{a, b, d}};
        u = {{a, d, e}};
        auto link = [&](uint32_t from, uint32_t to) {
            Across[from] = to;
            if (to != kNone) Across[to] = from;
        };
        link(code(k, 0), ubd);
        link(code(k, 1), code(m, 2));
        link(code(k, 2), tab);
        link(code(m, 0), ude);
        link(code(m, 1), tea);
        ++flips;
        for (const uint32_t side : {code(k, 0), code(k, 2), code(m, 0), code(m, 1)})
            if (!FlipStack.Push(side)) return false;
    }
    return true;
}

// Keeps every inset of a triangulated piece inside its triangles, in the order they were
// clipped. A triangle whose inset falls outside first tries the other diagonal of the quad it
// makes with its neighbour across that side: ear clipping leaves long slivers in bands as thin
// as the smoothing (a one-pixel border), and pulling a corner back into a sliver drags every
// fringe and seam that starts there, so the blend ran unevenly along the whole edge. An inset
// still outside is pulled back.
bool Tessellator::SettleInsets(uint64_t first, uint64_t end)
{
    auto outside = [&](const NodeTriangle& t) { return InsetOutside(t, 0) + InsetOutside(t, 1) + InsetOutside(t, 2); };
    // Whether a triangle winds as the clipped ones do, on its outline vertices and on its insets.
    auto wound = [](const TessVertex& s0, const TessVertex& s1, const TessVertex& s2) {
        return (s2.x - s1.x) * (s1.y - s0.y) - (s1.x - s0.x) * (s2.y - s1.y) < 0;
    };
    auto inset = [this](const TessNode* n) -> const TessVertex& { return OutVertices[uint32_t(n->Aux) & kRefMask]; };
    auto fits = [&](const NodeTriangle& t) {
        return wound(NodeVertex(t.N[0]), NodeVertex(t.N[1]), NodeVertex(t.N[2])) &&
               wound(inset(t.N[0]), inset(t.N[1]), inset(t.N[2]));
    };
    auto pullBack = [this](const NodeTriangle& t, int j) {
        PullBack(NodeVertex(t.N[j]), OutVertices[uint32_t(t.N[j]->Aux) & kRefMask], NodeVertex(t.N[(j + 1) % 3]),
                 NodeVertex(t.N[(j + 2) % 3]));
    };
    // Neighbours are clipped from one stack, close together, but along a long fan (a star's
    // core, a curve's band) the triangle across a side may lie more than eight places away.
    constexpr uint64_t kReach = 16;
    // The sweep cuts a fill at the level of each inner corner, and a plain inset near the corner
    // (the point a step along its side) crossed that cut by most of its way: pulled back to just
    // short of it, it drew its edge's pixels up to half a pixel heavy. Where the cut is no side of
    // the outline and the inset lies in the triangle beyond it, in the next piece, the inset
    // stays: the triangles of both pieces are opaque there alike. Only in a fill that meets no
    // other style (a seam there would take another style's share) and for an inset about the
    // smoothing's width from its vertex (not a spike's tip, not a deep mitre).
    auto keepable = [&](const NodeTriangle& t, int j, float most) {
        const TessNode *a = t.N[j], *b = t.N[(j + 1) % 3], *c = t.N[(j + 2) % 3];
        const TessVertex &p = NodeVertex(a), &s = inset(a);
        const float way = Length(s.x - p.x, s.y - p.y);
        return !Seams.GetSize() && way >= AAWidth / 2 && way <= most * AAWidth && !FindFringe(b, c) &&
               !FindFringe(c, b);
    };
    auto acrossCut = [&](const NodeTriangle& t, int j) {
        const TessVertex &p = NodeVertex(t.N[j]), &pb = NodeVertex(t.N[(j + 1) % 3]),
                         &pc = NodeVertex(t.N[(j + 2) % 3]);
        auto pastCut = [&] {
            const uint32_t s = uint32_t(t.N[j]->Aux) & kRefMask;
            return s >= FirstAdded && s - FirstAdded < Insets.GetSize() && Insets[s - FirstAdded].PastCut;
        };
        return pb.y == pc.y && std::fabs(p.y - pb.y) > SmoothingSlack() && (keepable(t, j, 1.5f) || pastCut());
    };
    // Ear clipping cuts a band along a convex arc into slivers whose chords the arc's insets
    // cross, often past the next sliver too: pulled back to short of the chord, each drew the
    // arc's pixels up to 0.4 heavy. An inset of a vertex that turns gently (about the smoothing's
    // width from it, not a corner's) stays where it lies in the piece's own triangles across
    // sides that are no outline. Matched by node, not by position: a triangle of another piece
    // on the same points lies elsewhere in the fill.
    constexpr int kHops = 16; // a small circle's bottom fans a dozen slivers under one way
    constexpr float kGentle = 1.1f; // a turn of up to about 50 degrees
    // Whether corner j's inset lies in the fill beyond the triangle's far side: the way from the
    // vertex walks on across the triangles there, up to a number of hops, while it leaves them by
    // a side that is no outline. Across a cut the triangle is found by position, in any piece.
    auto insideBeyond = [&](const NodeTriangle& t, int j, uint64_t from, uint64_t to, int hops, bool anyPiece) {
        const TessNode *b = t.N[(j + 1) % 3], *c = t.N[(j + 2) % 3];
        const TessVertex &p = NodeVertex(t.N[j]), &s = inset(t.N[j]);
        auto left = [&](const TessVertex& v) { return (s.x - p.x) * (v.y - p.y) - (s.y - p.y) * (v.x - p.x) > 0; };
        const uint64_t lo = anyPiece ? 0 : first, hi = anyPiece ? AATriangles.GetSize() : end;
        for (int hop = 0; hop < hops; ++hop) {
            if (!CountWork(4 * kReach)) return false;
            uint64_t next = hi;
            int q = 3;
            for (uint64_t step = 1; step <= 2 * kReach && next == hi; ++step)
                for (const uint64_t at : {to - 1 + step, from - step}) {
                    if (at < lo || at >= hi) continue;
                    const NodeTriangle& u = AATriangles[at];
                    for (q = 0; q < 3; ++q)
                        if (anyPiece ? SameVertex(u.N[q], c) && SameVertex(u.N[(q + 1) % 3], b)
                                     : u.N[q] == c && u.N[(q + 1) % 3] == b)
                            break;
                    if (q < 3) {
                        next = at;
                        break;
                    }
                }
            if (next == hi) return false;
            // The way leaves by the side between the far corner and the entry side's end on the
            // other side of the way.
            const NodeTriangle& u = AATriangles[next];
            const TessNode* d = u.N[(q + 2) % 3];
            const bool viaC = left(NodeVertex(d)) == left(NodeVertex(b));
            const TessNode *e0 = viaC ? d : b, *e1 = viaC ? c : d;
            const TessVertex &u0 = NodeVertex(e0), &u1 = NodeVertex(e1);
            if ((s.x - u0.x) * (u1.y - u0.y) - (s.y - u0.y) * (u1.x - u0.x) < 0) return true;
            if (FindFringe(e0, e1) || FindFringe(e1, e0)) return false;
            b = e0;
            c = e1;
            from = next;
            to = next + 1;
        }
        return false;
    };
    // Corner j of the triangle at index k keeps its inset where it lies in the fill, or goes back.
    auto settle = [&](const NodeTriangle& t, int j, uint64_t k) {
        // A level far side may be a cut between pieces or a chord of the piece's own (the top of
        // a circle): the walk in the piece follows where the cut's does not.
        const bool kept = (acrossCut(t, j) && insideBeyond(t, j, first, end, 1, true)) ||
                          (keepable(t, j, kGentle) && insideBeyond(t, j, k, k + 1, kHops, false));
        if (!CountWork(0)) return false; // a walk ran out of work
        if (!kept) pullBack(t, j);
        return true;
    };
    for (uint64_t k = first; k < end; ++k) {
        int flips = 0; // each strictly lessens the insets outside; a few bound it all the same
        for (int j = 0; j < 3; ++j) {
            NodeTriangle& t = AATriangles[k];
            if (!InsetOutside(t, j)) continue;
            if (!CountWork(2 * kReach)) return false;
            TessNode *a = t.N[j], *b = t.N[(j + 1) % 3], *c = t.N[(j + 2) % 3];
            // The nearest first, after then before.
            uint64_t m = end;
            int q = 3;
            for (uint64_t step = 1; step <= kReach && m == end; ++step)
                for (const uint64_t at : {k + step, k - step}) {
                    if (at < first || at >= end) continue;
                    const NodeTriangle& u = AATriangles[at];
                    for (q = 0; q < 3 && !(u.N[q] == c && u.N[(q + 1) % 3] == b); ++q) {}
                    if (q < 3) {
                        m = at;
                        break;
                    }
                }
            if (m != end && flips < 4) {
                NodeTriangle& u = AATriangles[m];
                TessNode* d = u.N[(q + 2) % 3];
                const NodeTriangle x{{a, b, d}}, y{{a, d, c}};
                if (fits(x) && fits(y) && outside(x) + outside(y) < outside(t) + outside(u)) {
                    t = x;
                    u = y;
                    ++flips;
                    // A neighbour settled before settles again, as it did; this triangle starts over.
                    if (m < k)
                        for (int i = 0; i < 3; ++i)
                            if (InsetOutside(u, i) && !settle(u, i, m)) return false;
                    j = -1;
                    continue;
                }
            }
            if (!settle(t, j, k)) return false;
        }
    }
    return true;
}

// Inner triangles turned over by the insets are mended: the corner opposite the longest side
// goes back along its inset to short of that side, or onto its outline vertex; a triangle still
// turned over gets all three corners back on the outline.
bool Tessellator::Untangle()
{
    const uint64_t count = AATriangles.GetSize();
    auto inner = [this](const TessNode* n) -> TessVertex& { return OutVertices[uint32_t(n->Aux) & kRefMask]; };
    auto turned = [&](const NodeTriangle& t) {
        const TessVertex &s0 = inner(t.N[0]), &s1 = inner(t.N[1]), &s2 = inner(t.N[2]);
        return (s2.x - s1.x) * (s1.y - s0.y) - (s1.x - s0.x) * (s2.y - s1.y) >= 0;
    };
    auto reset = [&](TessNode* n) {
        TessVertex& s = inner(n);
        const TessVertex& i = NodeVertex(n);
        const bool moved = s.x != i.x || s.y != i.y;
        s.x = i.x;
        s.y = i.y;
        return moved;
    };
    bool changed = true;
    for (int pass = 0; changed && pass < 8; ++pass) {
        changed = false;
        if (!CountWork(count)) return false;
        for (uint64_t k = 0; k < count; ++k) {
            NodeTriangle& t = AATriangles[k];
            if (!turned(t)) continue;
            changed = true;
            float len[3];
            for (int j = 0; j < 3; ++j) {
                const TessVertex &p = inner(t.N[(j + 1) % 3]), &q = inner(t.N[(j + 2) % 3]);
                len[j] = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
            }
            const int j = len[0] >= len[1] && len[0] >= len[2] ? 0 : len[1] >= len[2] ? 1 : 2;
            TessVertex& s = inner(t.N[j]);
            const TessVertex& i = NodeVertex(t.N[j]);
            const TessVertex &a = inner(t.N[(j + 1) % 3]), &b = inner(t.N[(j + 2) % 3]);
            const float eps = Epsilon * std::sqrt(len[0] + len[1] + len[2]);
            // Where the way from S back to I meets the longest side's line.
            const float dx = i.x - s.x, dy = i.y - s.y, ex = b.x - a.x, ey = b.y - a.y;
            const float d = dx * ey - dy * ex;
            bool placed = false;
            if (std::fabs(d) > eps) {
                const float u = ((a.x - s.x) * ey - (a.y - s.y) * ex) / d;
                if (u > 0 && u < 1) {
                    const float px = s.x + u * dx, py = s.y + u * dy;
                    s.x = px + (i.x - px) * 0.125f;
                    s.y = py + (i.y - py) * 0.125f;
                    placed = true;
                }
            }
            if (!placed) reset(t.N[j]);
            if (turned(t))
                for (TessNode* node : t.N) reset(node);
        }
    }
    // Moving shared corners can turn a neighbour over again: settle what is left on the outline.
    // Corners only ever go back onto the outline, so this ends.
    for (changed = true; changed;) {
        changed = false;
        if (!CountWork(count)) return false;
        for (uint64_t k = 0; k < count; ++k) {
            NodeTriangle& t = AATriangles[k];
            if (!turned(t)) continue;
            for (TessNode* node : t.N) changed |= reset(node);
        }
    }
    return true;
}

bool Tessellator::AppendTriangle(uint32_t mesh, uint32_t a, uint32_t b, uint32_t c, bool orient)
{
    if (a == kNone || b == kNone || c == kNone) return false;
    // Fringe, seam and junction triangles are built without regard to their turn: they are made
    // to wind as the interior does.
    if (orient && Cross(OutVertices[a], OutVertices[b], OutVertices[c]) < 0) std::swap(b, c);
    return TriangleLists[mesh].Push({{a, b, c}});
}

// A thin inset joined to the middle line of a point a pixel or two short of its tip takes the
// width of the thinner middle, and the inner triangles fanned from it can span the star as a
// placed one's can (24 points 0.45 out, 100 across: 0.33 light 3 pixels in). Where the line
// through the two middles (a, width wa; b, width wb) widens to the smoothing's span within a
// span's reach, that place goes in as the inset's opaque middle (kept in its normal, unused once
// joined) and takes its fan over, as a placed inset's does. Out of line: joins are few.
[[gnu::noinline]] void Tessellator::JoinSolidMiddle(PlacedInset& p, const TessVertex& a, float wa, const TessVertex& b,
                                                    float wb)
{
    const float span = 2 * AAWidth;
    if (p.Seamed) return;
    const TessVertex *from = &a, *to = &b;
    if (wa > wb) std::swap(from, to), std::swap(wa, wb);
    const float len = Length(to->x - from->x, to->y - from->y);
    if (!(len > 0) || !(wb < span)) return;
    const float rate = (wb - wa) / len, reach = (span - wb) / rate;
    if (!(rate > 1.0f / 64) || !(reach <= span)) return;
    p.Solid = true;
    p.Nx = to->x + (to->x - from->x) / len * reach;
    p.Ny = to->y + (to->y - from->y) / len * reach;
    SolidMiddles = true;
}

// A thin inset a pixel short of a star's tip gets a low alpha, and the inner triangles fanned
// from it can span the star: the low alpha spread along them and drew the point, or the core,
// light far from the tip, whichever of them the point's middle runs through. The middle where
// the point has widened to the smoothing's span goes in as an opaque vertex and takes the fan
// over: each triangle's far side joins it instead, and two triangles join the inset to it, so
// the low alpha ramps up over the few pixels between them. The fan's outline stays as it was,
// so no crack opens; a middle that does not see every far side leaves the fan alone.
bool Tessellator::HandFansToSolidMiddles()
{
    MiddleFans.Truncate(0);
    auto innerOf = [](const TessNode* n) { return uint32_t(n->Aux) & kRefMask; };
    if (!SolidMiddles) return true;
    auto solidAt = [&](const TessNode* n, float* x, float* y) {
        const uint32_t s = innerOf(n);
        if (s < FirstAdded || s - FirstAdded >= Insets.GetSize()) return false;
        const PlacedInset& p = Insets[s - FirstAdded];
        if (!p.Solid || p.Width != kInsetPlaced || p.Seamed || !(OutVertices[s].Flags & kThinAlphaMask)) return false;
        if (p.Joined) {
            *x = p.Nx;
            *y = p.Ny;
            return true;
        }
        const TessVertex& i = NodeVertex(n);
        const float dx = p.x - i.x, dy = p.y - i.y;
        float rate, ux, uy;
        SolidMiddleWay(dx, dy, p.Nx, p.Ny, &rate, &ux, &uy);
        // Where the feature is the smoothing's span wide (its width at the way is in Along), on
        // its middle.
        const float at = (2 * AAWidth - p.Along) / rate, way = Length(dx, dy);
        *x = i.x + ux * at + dx / way * AAWidth;
        *y = i.y + uy * at + dy / way * AAWidth;
        return true;
    };
    // The triangles with a placed inset are listed from the thin pass.
    FanCorners.Truncate(0);
    if (!CountWork(Mending.GetSize())) return false;
    for (uint64_t l = 0; l < Mending.GetSize(); ++l)
        for (uint32_t j = 0; j < 3; ++j)
            if (float x, y; solidAt(AATriangles[Mending[l]].N[j], &x, &y))
                if (!FanCorners.Push({innerOf(AATriangles[Mending[l]].N[j]), Mending[l], j, x, y})) return false;
    if (!FanCorners.GetSize()) return true;
    TessSort(FanCorners, 0, FanCorners.GetSize(), [](const FanCorner& a, const FanCorner& b) {
        return a.Inset != b.Inset ? a.Inset < b.Inset : a.Triangle < b.Triangle;
    });
    uint64_t kept = 0; // a triangle listed twice
    for (uint64_t f = 0; f < FanCorners.GetSize(); ++f)
        if (!kept || FanCorners[kept - 1].Inset != FanCorners[f].Inset || FanCorners[kept - 1].Triangle != FanCorners[f].Triangle)
            FanCorners[kept++] = FanCorners[f];
    FanCorners.Truncate(kept);
    constexpr uint64_t kLongestFan = 16;
    uint32_t order[kLongestFan];
    for (uint64_t g = 0, next = 0; g < FanCorners.GetSize(); g = next) {
        const uint32_t s = FanCorners[g].Inset;
        for (next = g + 1; next < FanCorners.GetSize() && FanCorners[next].Inset == s;) ++next;
        const uint64_t count = next - g;
        if (count > kLongestFan) continue;
        auto corner = [&](uint64_t f, uint32_t q) {
            return innerOf(AATriangles[FanCorners[f].Triangle].N[(FanCorners[f].Corner + q) % 3]);
        };
        // The fan's far sides chain from one side of the inset round to the other.
        uint64_t start = count;
        for (uint64_t f = 0; f < count; ++f) {
            bool follows = false;
            for (uint64_t e = 0; e < count; ++e) follows |= corner(g + e, 2) == corner(g + f, 1);
            if (!follows) start = start == count ? f : count + 1;
        }
        if (start >= count) continue;
        uint64_t chained = 0;
        for (uint64_t f = start; chained < count;) {
            order[chained++] = uint32_t(f);
            uint64_t e = count;
            for (uint64_t c = 0; c < count && e == count; ++c)
                if (corner(g + c, 1) == corner(g + f, 2)) e = c;
            if (e == count) break;
            f = e;
        }
        if (chained != count) continue;
        const TessVertex& t = OutVertices[s];
        TessVertex m = t;
        m.x = FanCorners[g].x;
        m.y = FanCorners[g].y;
        const double turn = Cross(t, OutVertices[corner(g + order[0], 1)], OutVertices[corner(g + order[0], 2)]);
        auto side = [&](uint64_t c, uint32_t q) -> const TessVertex& { return OutVertices[corner(g + order[c], q)]; };
        bool fanned = turn != 0;
        for (uint64_t c = 0; c < count && fanned; ++c) fanned = Cross(t, side(c, 1), side(c, 2)) * turn > 0;
        if (!fanned) continue;
        // The middle takes the run of far sides it sees that reaches farthest, less the ends
        // whose triangle to the inset and the middle would turn over; the rest stay with the
        // inset (a joined inset lies on its middle line with the middle, and its fan can turn
        // through more than half a circle). Only a run that reaches far: a short one spreads the
        // low alpha little, and the middle drew the pixels beside a small star's inner corners
        // heavy.
        auto reach = [&](uint64_t c) { return Length(side(c, 2).x - t.x, side(c, 2).y - t.y); };
        uint64_t first = 0, last = 0;
        float farthest = 0;
        for (uint64_t c = 0, e = 0; c < count; c = std::max(e, c + 1)) {
            float most = 0;
            for (e = c; e < count && Cross(m, side(e, 1), side(e, 2)) * turn > 0; ++e) most = std::max(most, reach(e));
            if (e > c && most > farthest) first = c, last = e, farthest = most;
        }
        while (first < last && !(Cross(t, side(first, 1), m) * turn > 0)) ++first;
        while (first < last && !(Cross(t, m, side(last - 1, 2)) * turn > 0)) --last;
        farthest = 0;
        for (uint64_t c = first; c < last; ++c) farthest = std::max(farthest, reach(c));
        if (!(farthest > 8 * Length(m.x - t.x, m.y - t.y))) continue;
        if (!MiddleFans.GetSize()) {
            if (!FanOf.Resize(AATriangles.GetSize())) return false;
            std::fill(FanOf.GetData(), FanOf.GetData() + AATriangles.GetSize(), kNone);
        }
        // A triangle between two thin insets goes to one middle only.
        bool taken = false;
        for (uint64_t c = first; c < last; ++c) taken |= FanOf[FanCorners[g + order[c]].Triangle] != kNone;
        if (taken) continue;
        const uint32_t v = NewAAVertex(m.x, m.y, t.Styles[0], 0);
        if (v == kNone) return false;
        for (uint64_t c = first; c < last; ++c) {
            const FanCorner& f = FanCorners[g + order[c]];
            FanOf[f.Triangle] = uint32_t(MiddleFans.GetSize());
            if (!MiddleFans.Push({v, f.Corner, uint32_t((c == first ? 1 : 0) | (c + 1 == last ? 2 : 0)), f.Triangle}))
                return false;
        }
    }
    return true;
}

// The fans handed over to opaque middles, after the rest of the interior.
bool Tessellator::AppendHandedFans()
{
    auto innerOf = [](const TessNode* n) { return uint32_t(n->Aux) & kRefMask; };
    for (uint64_t i = 0; i < MiddleFans.GetSize(); ++i) {
        const MiddleFan& fan = MiddleFans[i];
        const NodeTriangle& t = AATriangles[fan.Triangle];
        const uint32_t style = OutVertices[fan.Vertex].Styles[0], mesh = GetStyleMesh(style);
        if (mesh == kNone) return false;
        const uint32_t flags = Meshes[mesh].Style1 == style ? 10 : 2;
        const uint32_t m = VertexForMesh(mesh, fan.Vertex, style, flags);
        uint32_t v[3];
        for (uint32_t j = 0; j < 3; ++j) v[j] = VertexForMesh(mesh, innerOf(t.N[(fan.Corner + j) % 3]), style, flags);
        // They turn as the triangle did (the middle sees every far side). Pushed here rather than
        // through AppendTriangle: a second unoriented caller took it out of the interior's loop.
        if (m == kNone || v[0] == kNone || v[1] == kNone || v[2] == kNone) return false;
        TriangleList& list = TriangleLists[mesh];
        if (!list.Push({{m, v[1], v[2]}}) || ((fan.Ends & 1) && !list.Push({{v[0], v[1], m}})) ||
            ((fan.Ends & 2) && !list.Push({{v[0], m, v[2]}})))
            return false;
    }
    return true;
}

// The interior, then the fans handed over to opaque middles. Out of line: inside the assembly,
// grown by the hand-over, its appends no longer went in inline.
[[gnu::noinline]] bool Tessellator::AppendInterior()
{
    auto innerOf = [](const TessNode* n) { return uint32_t(n->Aux) & kRefMask; };
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i) {
        const TessPiece& piece = Pieces[i];
        if (piece.FirstTriangle == kNone) continue;
        const uint32_t flags = Meshes[piece.Mesh].Style1 == piece.Style ? 10 : 2;
        for (uint64_t k = piece.FirstTriangle; k < uint64_t(piece.FirstTriangle) + piece.TriangleCount; ++k) {
            const NodeTriangle& t = AATriangles[k];
            uint32_t v[3];
            for (int j = 0; j < 3; ++j) v[j] = VertexForMesh(piece.Mesh, innerOf(t.N[j]), piece.Style, flags);
            if (MiddleFans.GetSize() && FanOf[k] != kNone) continue; // drawn from its middle below
            if (!AppendTriangle(piece.Mesh, v[0], v[1], v[2], false)) return false;
        }
    }
    return !MiddleFans.GetSize() || AppendHandedFans();
}

// The fringe of an outline edge with an end at a split inner corner (see SplitInnerCorners):
// that end starts from the point beside the corner's outer vertex, the first side's just after
// it, the last side's the one after that. The sliver between it and the interior's side (none
// while the insets lie on one line) keeps the mesh whole. Out of line: such edges are few.
[[gnu::noinline]] bool Tessellator::SplitFringe(FringeEntry& entry, FringeEntry& partner, uint32_t mesh, uint32_t style)
{
    const EdgeRecord& r = EdgeSlots[entry.Record];
    const bool full = Meshes[mesh].Style1 == style;
    auto inner = [this](const FringeEntry& e, const TessNode* n) {
        const uint32_t outer = e.Outer & ~kFarEnd;
        return !(EdgeSlots[e.Record].Tag & kTagSplit) ? uint32_t(n->Aux) & kRefMask : outer + ((e.Outer & kFarEnd) ? 1 : 2);
    };
    auto opaque = [&](uint32_t v) { return VertexForMesh(mesh, v, style, full ? 10 : 2); };
    const uint32_t nearInset = uint32_t(r.Self->Aux) & kRefMask, farInset = uint32_t(r.Other->Aux) & kRefMask;
    const uint32_t nearStart = inner(entry, r.Self), farStart = inner(partner, r.Other);
    const uint32_t nearInner = opaque(nearStart), farInner = opaque(farStart);
    const uint32_t nearOuter = VertexForMesh(mesh, entry.Outer & ~kFarEnd, style, full ? 8 : 0);
    const uint32_t farOuter = VertexForMesh(mesh, partner.Outer & ~kFarEnd, style, full ? 8 : 0);
    if (nearOuter == kNone || farOuter == kNone) return false;
    entry.Outer = nearOuter | kFarEnd;
    partner.Outer = farOuter | kFarEnd;
    if (!AppendTriangle(mesh, nearInner, farInner, nearOuter) || !AppendTriangle(mesh, farOuter, nearOuter, farInner))
        return false;
    if (nearStart != nearInset && !AppendTriangle(mesh, opaque(nearInset), opaque(farInset), nearInner)) return false;
    return farStart == farInset || AppendTriangle(mesh, nearInner, opaque(farInset), farInner);
}

bool Tessellator::AssembleMeshes()
{
    auto innerOf = [](const TessNode* n) { return uint32_t(n->Aux) & kRefMask; };
    auto styleOf = [](const EdgeRecord& r) { return r.Tag & (kTagSide - 1); };
    if (!HandFansToSolidMiddles() || !AppendInterior()) return false;
    // The quads that join a split inner corner's two insets.
    for (uint64_t i = 0; i < Closures.GetSize(); ++i) {
        const Closure& c = Closures[i];
        const TessPiece& piece = Pieces[c.Piece];
        const uint32_t flags = Meshes[piece.Mesh].Style1 == piece.Style ? 10 : 2;
        const uint32_t farOther = innerOf(c.FarOther), farLevel = innerOf(c.FarLevel);
        const uint32_t a = VertexForMesh(piece.Mesh, innerOf(c.Other), piece.Style, flags);
        const uint32_t b = VertexForMesh(piece.Mesh, farOther, piece.Style, flags);
        const uint32_t d = VertexForMesh(piece.Mesh, innerOf(c.Level), piece.Style, flags);
        if (farOther != farLevel && !AppendTriangle(piece.Mesh, a, b, VertexForMesh(piece.Mesh, farLevel, piece.Style, flags)))
            return false;
        if (!AppendTriangle(piece.Mesh, a, VertexForMesh(piece.Mesh, farLevel, piece.Style, flags), d)) return false;
    }
    // A sharp inner corner's body beyond its fringes, while its inset keeps the mitre's place,
    // and a split one's square: a fan round the corner from its inset through the point beside
    // its last side, the gap's vertex and the point beside its first side.
    for (uint64_t i = 0; i < InnerCorners.GetSize(); ++i) {
        const InnerCorner& c = InnerCorners[i];
        if (c.Split) {
            if (!SplitSquare(c)) return false;
            continue;
        }
        const uint32_t k = c.Inset - FirstAdded;
        if (c.Deep[0] == kNone || c.Partner != kNone || InsetMoved(k) || (OutVertices[c.Inset].Flags & kThinAlphaMask))
            continue;
        const uint32_t style = OutVertices[c.Inset].Styles[0], mesh = GetStyleMesh(style);
        if (mesh == kNone) return false;
        const uint32_t flags = Meshes[mesh].Style1 == style ? 10 : 2;
        if (!AppendTriangle(mesh, VertexForMesh(mesh, c.Deep[0], style, flags), VertexForMesh(mesh, c.Inset, style, flags),
                            VertexForMesh(mesh, c.Deep[1], style, flags)))
            return false;
    }
    // Seams: a quad across an edge between two styles, the colour running from one to the other.
    for (uint64_t i = 0; i < Seams.GetSize(); ++i) {
        const EdgeRecord* r = &EdgeSlots[Seams[i].R];
        const EdgeRecord* s = &EdgeSlots[Seams[i].S];
        uint32_t g = styleOf(*r), f = styleOf(*s);
        const uint32_t mesh = GetEdgeMesh(g, f);
        if (mesh == kNone) return false;
        if (Meshes[mesh].Style1 != 0 && Meshes[mesh].Style1 != g) {
            std::swap(r, s);
            std::swap(g, f);
        }
        const bool both = (Meshes[mesh].Flags1 & 0x8000) == (Meshes[mesh].Flags2 & 0x8000);
        const uint32_t rs2 = both ? g : f, rf = both ? 10 : 42;
        const uint32_t rNear = VertexForMeshPair(mesh, innerOf(r->Self), g, rs2, rf, false);
        const uint32_t rFar = VertexForMeshPair(mesh, innerOf(r->Other), g, rs2, rf, false);
        const uint32_t sNear = VertexForMesh(mesh, innerOf(s->Self), f, 2);
        const uint32_t sFar = VertexForMesh(mesh, innerOf(s->Other), f, 2);
        if (!AppendTriangle(mesh, rNear, rFar, sNear) || !AppendTriangle(mesh, sFar, sNear, rFar)) return false;
    }
    // Fringe: each outline edge pairs the entries of its two ends.
    for (uint64_t i = 0; i < Fringe.GetSize(); ++i) {
        FringeEntry& entry = Fringe[i];
        if (entry.Outer & kFarEnd) continue;
        const EdgeRecord& r = EdgeSlots[entry.Record];
        const FringeEntry* found = FindFringe(r.Other, r.Self);
        if (!found) continue;
        FringeEntry& partner = Fringe[uint64_t(found - &Fringe[0])];
        const uint32_t h = styleOf(r);
        const uint32_t mesh = GetStyleMesh(h);
        if (mesh == kNone) return false;
        const bool full = Meshes[mesh].Style1 == h;
        if ((r.Tag | EdgeSlots[partner.Record].Tag) & kTagSplit) {
            if (!SplitFringe(entry, partner, mesh, h)) return false;
            continue;
        }
        const uint32_t nearInner = VertexForMesh(mesh, innerOf(r.Self), h, full ? 10 : 2);
        const uint32_t farInner = VertexForMesh(mesh, innerOf(r.Other), h, full ? 10 : 2);
        const uint32_t nearOuter = VertexForMesh(mesh, entry.Outer & ~kFarEnd, h, full ? 8 : 0);
        const uint32_t farOuter = VertexForMesh(mesh, partner.Outer & ~kFarEnd, h, full ? 8 : 0);
        if (nearOuter == kNone || farOuter == kNone) return false;
        entry.Outer = nearOuter | kFarEnd;
        partner.Outer = farOuter | kFarEnd;
        if (!AppendTriangle(mesh, nearInner, farInner, nearOuter) || !AppendTriangle(mesh, farOuter, nearOuter, farInner))
            return false;
    }
    // Junctions: the vertices added around one outline vertex close the gaps between its fringes.
    for (uint64_t g = 0; g < Junctions.GetSize();) {
        uint64_t end = g;
        while (end < Junctions.GetSize() && Junctions[end].Vertex == Junctions[g].Vertex) ++end;
        const uint64_t size = end - g;
        const uint32_t center = Junctions[g].Vertex;
        // Inlined by force: the assembly is long, and called they cost a large shape a few tenths
        // of a percent.
        auto added = [&](uint64_t k) __attribute__((always_inline)) { return Junctions[g + k % size].Added; };
        auto styleAt = [&](uint64_t k) __attribute__((always_inline)) { return uint32_t(OutVertices[added(k)].Styles[0]); };
        bool done = false;
        if (size == 3) {
            const uint32_t m0 = GetEdgeMesh(styleAt(0), styleAt(1)), m1 = GetEdgeMesh(styleAt(1), styleAt(2)),
                           m2 = GetEdgeMesh(styleAt(2), styleAt(0));
            if (m0 == kNone || m1 == kNone || m2 == kNone) return false;
            const uint32_t mesh = m0 == m1 || m0 == m2 ? m0 : m1 == m2 ? m1 : kNone;
            if (mesh != kNone) {
                const bool mixed = (Meshes[mesh].Flags1 & 0x8000) != (Meshes[mesh].Flags2 & 0x8000);
                uint32_t v[3];
                for (uint64_t k = 0; k < 3; ++k) {
                    const uint32_t s = styleAt(k), flags = OutVertices[added(k)].Flags;
                    if (mixed && IsComplex(s)) {
                        const uint32_t s2 = !IsComplex(styleAt(k + 1)) ? styleAt(k + 1) : styleAt(k + 2);
                        v[k] = VertexForMeshPair(mesh, added(k), s, s2, flags | 0x20, false);
                    } else {
                        v[k] = VertexForMesh(mesh, added(k), s, flags);
                    }
                }
                if (!AppendTriangle(mesh, v[0], v[1], v[2])) return false;
                done = true;
            }
        }
        for (uint64_t k = 0; !done && k < size; ++k) {
            uint32_t m = added(k), t = added(k + 1);
            uint32_t u = styleAt(k), v = styleAt(k + 1);
            const uint32_t mesh = GetEdgeMesh(u, v);
            if (mesh == kNone) return false;
            if (Meshes[mesh].Style1 == u && u != v) {
                std::swap(m, t);
                std::swap(u, v);
            }
            const uint32_t ma = OutVertices[m].Flags & 2, ta = OutVertices[t].Flags & 2;
            const bool complex = Meshes[mesh].Flags1 & 0x8000;
            const bool mixed = (Meshes[mesh].Flags1 & 0x8000) != (Meshes[mesh].Flags2 & 0x8000);
            const uint32_t ts2 = mixed ? u : v;
            const uint32_t tv = VertexForMeshPair(mesh, t, v, ts2, mixed ? (ta | 0x28) : (ta | 8), false);
            const uint32_t mv = VertexForMesh(mesh, m, u, ma);
            const bool opaque = ta && ma;
            const uint32_t flags = complex ? (opaque ? 38 : 37) : (opaque ? 18 : 17);
            // A split corner has one style: its apex is that style's own colour, lighter.
            const uint32_t apex = (Meshes[mesh].Style1 == u ? 10 : 2) | uint32_t(Junctions[g].Apex) << 8;
            const uint32_t cv = Junctions[g].Apex ? VertexForMeshPair(mesh, center, u, u, apex, true)
                                                  : VertexForMeshPair(mesh, center, v, complex ? ts2 : u, flags, true);
            if (!AppendTriangle(mesh, tv, mv, cv)) return false;
        }
        g = end;
    }
    return true;
}

// Offset vertices of the corner between the outline edges p0-p1 and p1-p2, 2 x aaWidth out of
// the stroke; returns how many were appended (the last ones of the result vertices), 0 on failure.
uint32_t Tessellator::CornerOffsets(uint32_t i0, uint32_t i1, uint32_t i2)
{
    const Vec p0{OutVertices[i0].x, OutVertices[i0].y}, p1{OutVertices[i1].x, OutVertices[i1].y},
        p2{OutVertices[i2].x, OutVertices[i2].y};
    const float d = 2 * AAWidth;
    auto add = [this](Vec p) {
        const uint32_t v = NewAAVertex(p.x, p.y, 1, 0);
        if (v != kNone) OutVertices[v].Mesh = 0;
        return v != kNone;
    };
    const float e = Length(p1.x - p0.x, p1.y - p0.y), u = Length(p2.x - p1.x, p2.y - p1.y);
    if (!(e > 0) || !(u > 0)) return add(p1) ? 1 : 0;
    const float v = TurnValue(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, e, u);
    const Vec o1{p1.x + d * (p1.y - p0.y) / e, p1.y + d * (p0.x - p1.x) / e};
    const Vec o2{p1.x + d * (p2.y - p1.y) / u, p1.y + d * (p1.x - p2.x) / u};
    if (std::fabs(v) < 0.125f) return add(e > u ? o1 : o2) ? 1 : 0;
    Vec x;
    if (IntersectLines(o1.x, o1.y, o1.x + (p1.x - p0.x), o1.y + (p1.y - p0.y), o2.x, o2.y, o2.x + (p2.x - p1.x),
                       o2.y + (p2.y - p1.y), Epsilon * (e + u), &x.x, &x.y)) {
        const float l = Length(x.x - p1.x, x.y - p1.y);
        if (v <= 0) {
            if (l <= 4 * d) return add(x) ? 1 : 0;
            // Past the miter limit the corner is cut: two points and a triangle between them.
            const Vec a{o1.x + 2 * d * (p1.x - p0.x) / e, o1.y + 2 * d * (p1.y - p0.y) / e};
            const Vec b{o2.x - 2 * d * (p2.x - p1.x) / u, o2.y - 2 * d * (p2.y - p1.y) / u};
            if (!add(a) || !add(b)) return 0;
            const uint32_t last = uint32_t(OutVertices.GetSize() - 1);
            return AppendTriangle(0, i1, last - 1, last) ? 2 : 0;
        }
        if (l <= std::min(e, u) / v) return add(x) ? 1 : 0;
    }
    return add(o1) && add(o2) ? 2 : 0;
}

// A transparent fringe outside the union of the stroke pieces: the outline edges of every piece
// run around it one way, edges two pieces share cancel, and the rest is walked loop by loop.
bool Tessellator::StrokeFringe()
{
    auto vertex = [](const TessNode* n) { return uint32_t(n->Ref) & kRefMask; };
    auto add = [this](uint32_t from, uint32_t to) { return from == to || OutlineEdges.Push({from, to}); };
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i) {
        const TessPiece& piece = Pieces[i];
        if (!piece.Head || !piece.Head->Next) continue;
        // Both sides start at the head: a piece that opens at a point lists that point once, and
        // one with a flat top lists its right end next, which gives the top edge.
        uint32_t a = vertex(piece.Head), b = a;
        for (const TessNode* n = piece.Head->Next; n; n = n->Next) {
            if (n->Ref < 0) {
                if (!add(vertex(n), a)) return false;
                a = vertex(n);
            } else {
                if (!add(b, vertex(n))) return false;
                b = vertex(n);
            }
        }
        if (!add(b, a)) return false;
    }
    const uint64_t count = OutlineEdges.GetSize();
    if (count < 2) return true;
    constexpr uint32_t kMask = 0x0FFFFFFF;
    auto less = [](const OutlineEdge& p, const OutlineEdge& q) {
        const uint32_t pf = p.From & kMask, qf = q.From & kMask;
        return pf < qf || (pf == qf && (p.To & kMask) < (q.To & kMask));
    };
    TessSort(OutlineEdges, 0, count, less);
    auto lowerBound = [&](uint32_t from, uint32_t to) {
        uint64_t lo = 0, hi = count;
        const OutlineEdge want{from, to};
        while (lo < hi) {
            const uint64_t mid = lo + (hi - lo) / 2;
            if (less(OutlineEdges[mid], want)) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    auto marked = [&](uint64_t k) { return (OutlineEdges[k].From & kFarEnd) != 0; };
    auto mark = [&](uint64_t k) { OutlineEdges[k].From |= kFarEnd; };
    if (!CountWork(count)) return false;
    for (uint64_t k = 0; k < count; ++k) {
        if (marked(k)) continue;
        const uint32_t from = OutlineEdges[k].From & kMask, to = OutlineEdges[k].To;
        const uint64_t j = lowerBound(to, from);
        if (j < count && !marked(j) && (OutlineEdges[j].From & kMask) == to && OutlineEdges[j].To == from) {
            mark(k);
            mark(j);
        }
    }
    auto quad = [&](uint64_t edge, uint32_t a, uint32_t b) {
        const uint32_t c = OutlineEdges[edge].From & kMask, m = OutlineEdges[edge].To;
        return AppendTriangle(0, c, a, b) && AppendTriangle(0, m, c, b);
    };
    for (uint64_t s = 0; s < count; ++s) {
        if (marked(s)) continue;
        uint64_t p = s;
        uint32_t firstOffset = kNone, lastOffset = kNone;
        for (;;) {
            if (!CountWork(1)) return false;
            const uint32_t to = OutlineEdges[p].To;
            uint64_t e = lowerBound(to, 0);
            while (e < count && marked(e) && (OutlineEdges[e].From & kMask) == to) ++e;
            if (e == count || (OutlineEdges[e].From & kMask) != to) break;
            const uint32_t added = CornerOffsets(OutlineEdges[p].From & kMask, to, OutlineEdges[e].To);
            if (!added) return false;
            const uint32_t last = uint32_t(OutVertices.GetSize() - 1), first = last + 1 - added;
            if (firstOffset == kNone) {
                firstOffset = first;
            } else {
                if (!quad(p, lastOffset, first)) return false;
                mark(p);
            }
            if (e == s) {
                if (!quad(s, last, firstOffset)) return false;
                mark(s);
                break;
            }
            lastOffset = last;
            p = e;
        }
    }
    return true;
}

} // namespace Vantorium::Render
