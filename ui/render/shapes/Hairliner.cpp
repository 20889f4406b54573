#include "ui/render/shapes/Hairliner.h"

#include "ui/kernel/LinearHeap.h"
#include "ui/render/shapes/MeshVertexOps.h"
#include "ui/render/shapes/TessSort.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

namespace {

constexpr uint32_t kTraced = 0x80000000u;

float HalfEdgeAngle(float dx, float dy)
{
    const float d = 2 * (dx * dx + dy * dy);
    if (d == 0) return 0;
    const float s = (dx > 0 ? 1.0f : dx < 0 ? -1.0f : 0.0f) * dx * dx / d;
    return (dy > 0 ? 1 - s : s) - 0.5f;
}

} // namespace

Hairliner::Hairliner(LinearHeap* heap)
    : pHeap(heap), Paths(heap), InVertices(heap), OutVertices(heap), Triangles(heap), Segments(heap), Chains(heap),
      ChainOrder(heap), Levels(heap), Horizontals(heap), LevelHorizontals(heap), Active(heap), ActiveCopy(heap),
      Order(heap), Incoming(heap), Crossings(heap), Contour(heap), HalfEdges(heap), LineSides(heap), EdgeSides(heap),
      EndMoves(heap), PathStarts(heap)
{
}

void Hairliner::SetToleranceParams(const ToleranceParams& p)
{
    VertexEpsilon = p.VertexSnap;
    IntersectionEpsilon = p.IntersectionEpsilon;
}

void Hairliner::Clear()
{
    Paths.Reset();
    InVertices.Reset();
    OutVertices.Reset();
    Triangles.Reset();
    for (auto* a : {&ChainOrder, &Levels, &LevelHorizontals, &Active, &ActiveCopy, &Order, &Incoming, &Contour})
        a->Reset();
    Segments.Reset();
    Chains.Reset();
    Horizontals.Reset();
    Crossings.Reset();
    HalfEdges.Reset();
    LineSides.Reset();
    EdgeSides.Reset();
    EndMoves.Reset();
    PathStarts.Reset();
    PathStart = 0;
    Bounds[0] = Bounds[1] = 1e30f;
    Bounds[2] = Bounds[3] = -1e30f;
    BudgetExceeded = false;
    if (pHeap) pHeap->ClearAndRelease();
}

float Hairliner::GetLastX() const { return InVertices.IsEmpty() ? 0.0f : InVertices[InVertices.GetSize() - 1].x; }
float Hairliner::GetLastY() const { return InVertices.IsEmpty() ? 0.0f : InVertices[InVertices.GetSize() - 1].y; }

void Hairliner::AddVertex(float x, float y)
{
    if (!ClampCoordinate(x) || !ClampCoordinate(y)) return;
    InVertices.Push({x, y});
}

void Hairliner::ClosePath()
{
    if (InVertices.GetSize() > PathStart) InVertices.Push(InVertices[PathStart]);
}

void Hairliner::FinalizePath(uint32_t, uint32_t, bool, bool)
{
    const uint64_t size = InVertices.GetSize();
    if (size - PathStart >= 2 && size < 0x7FFFFFFF && Paths.Push({PathStart, uint32_t(size - 1)})) {
        PathStart = uint32_t(size);
        return;
    }
    InVertices.Truncate(PathStart);
}

void Hairliner::Fail()
{
    BudgetExceeded = true;
    OutVertices.Truncate(0);
    Triangles.Truncate(0);
    HalfEdges.Truncate(0);
    LineSides.Truncate(0);
}

bool Hairliner::Charge(uint64_t work)
{
    Work += work;
    return Work <= kMaxWork;
}

void Hairliner::Generate()
{
    Bounds[0] = Bounds[1] = 1e30f;
    Bounds[2] = Bounds[3] = -1e30f;
    // A second call starts over instead of stacking a second graph on the first.
    OutVertices.Truncate(0);
    Triangles.Truncate(0);
    HalfEdges.Truncate(0);
    LineSides.Truncate(0);
    SolidPoints = 0;
    BudgetExceeded = false;
    Work = CrossingCount = 0;
    // A fringe width that is no number draws nothing.
    if (!std::isfinite(Width)) return;
    if (!BuildGraph()) return Fail();
    PathStarts.Truncate(0);
    if (StartCap != EndCap) {
        // The sweep has put every point onto its scanline: starts are looked up where the graph is.
        for (uint64_t p = 0; p < Paths.GetSize(); ++p)
            if (!PathStarts.Push(InVertices[Paths[p].Start])) return Fail();
        TessSort(PathStarts, 0, PathStarts.GetSize(),
                 [](const TessPoint& a, const TessPoint& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    }
    const uint64_t n = HalfEdges.GetSize();
    if (n < 2) return;
    TessSort(HalfEdges, 0, n, [](const HalfEdge& a, const HalfEdge& b) {
        if (a.From != b.From) return a.From < b.From;
        if (a.Angle != b.Angle) return a.Angle < b.Angle;
        return a.To < b.To;
    });
    uint64_t kept = 0;
    for (uint64_t i = 0; i < n; ++i)
        if (kept == 0 || HalfEdges[i].From != HalfEdges[kept - 1].From || HalfEdges[i].To != HalfEdges[kept - 1].To)
            HalfEdges[kept++] = HalfEdges[i];
    HalfEdges.Truncate(kept);
    for (uint64_t h = 0; h < kept; ++h) {
        if (HalfEdges[h].From & kTraced) continue;
        if (!TraceFace(uint32_t(h)) || !BuildFringe()) return Fail();
    }
    if (!SplitAtSolidPoints()) return Fail();
    TransformMeshVertices(OutVertices, Matrix2x4(), Bounds);
}

bool Hairliner::BuildGraph()
{
    LastX = LastY = -1e30f;
    LastVertex = -1;
    for (auto* a : {&ChainOrder, &Levels, &LevelHorizontals, &Active, &ActiveCopy, &Order, &Incoming, &Contour})
        a->Truncate(0);
    Segments.Truncate(0);
    Chains.Truncate(0);
    Horizontals.Truncate(0);
    Crossings.Truncate(0);

    // 1. Scanlines: vertices closer in y than the tolerance fall onto one.
    if (!Levels.Resize(PathStart)) return false;
    for (uint32_t i = 0; i < PathStart; ++i) Levels[i] = i;
    TessSort(Levels, 0, PathStart, [this](uint32_t a, uint32_t b) { return InVertices[a].y < InVertices[b].y; });
    uint64_t levelCount = 0;
    for (uint32_t i = 0; i < PathStart; ++i) {
        TessPoint& v = InVertices[Levels[i]];
        if (levelCount) {
            const float top = InVertices[Levels[levelCount - 1]].y;
            if (!(v.y > top + std::fabs(v.y) * VertexEpsilon)) {
                v.y = top;
                continue;
            }
        }
        Levels[levelCount++] = Levels[i];
    }
    Levels.Truncate(levelCount);

    // 2-3. Monotone chains and horizontal segments, in sweep order.
    if (!BuildChains()) return false;
    if (!ChainOrder.Resize(Chains.GetSize())) return false;
    for (uint64_t i = 0; i < Chains.GetSize(); ++i) ChainOrder[i] = uint32_t(i);
    TessSort(ChainOrder, 0, ChainOrder.GetSize(), [this](uint32_t a, uint32_t b) {
        const Chain &ca = Chains[a], &cb = Chains[b];
        if (ca.TopY != cb.TopY) return ca.TopY < cb.TopY;
        if (ca.TopX != cb.TopX) return ca.TopX < cb.TopX;
        return ca.Slope < cb.Slope;
    });
    TessSort(Horizontals, 0, Horizontals.GetSize(), [](const Horizontal& a, const Horizontal& b) { return a.Y < b.Y; });

    // 4. The sweep.
    NextChain = NextHorizontal = 0;
    for (uint32_t l = 0; l < levelCount; ++l)
        if (!SweepLevel(l)) return false;
    return true;
}

bool Hairliner::BuildChains()
{
    for (uint64_t p = 0; p < Paths.GetSize(); ++p) {
        const InputPath path = Paths[p];
        for (uint32_t i = path.Start; i < path.Last;) {
            const TessPoint a = InVertices[i], b = InVertices[i + 1];
            if (a.y == b.y) {
                if (a.x != b.x && !Horizontals.Push({std::fmin(a.x, b.x), std::fmax(a.x, b.x), a.y, -1, -1}))
                    return false;
                ++i;
                continue;
            }
            const bool down = b.y > a.y;
            uint32_t j = i + 1;
            while (j < path.Last && (down ? InVertices[j + 1].y > InVertices[j].y : InVertices[j + 1].y < InVertices[j].y))
                ++j;
            // Vertices i..j run one way; the chain always runs downwards.
            const uint32_t top = down ? i : j;
            const uint64_t first = Segments.GetSize();
            for (uint32_t k = 0; k < j - i; ++k) {
                const uint32_t from = down ? i + k : j - k, to = down ? from + 1 : from - 1;
                const TessPoint f = InVertices[from], t = InVertices[to];
                const int32_t next = k + 1 < j - i ? int32_t(Segments.GetSize() + 1) : -1;
                if (!Segments.Push({from, to, (t.x - f.x) / (t.y - f.y), next})) return false;
            }
            if (Segments.GetSize() > 0x7FFFFFFF) return false;
            Chain c{};
            c.Seg = int32_t(first);
            c.TopY = InVertices[top].y;
            c.TopX = InVertices[top].x;
            c.Slope = Segments[first].Slope;
            c.Last = -1;
            if (!Chains.Push(c)) return false;
            i = j;
        }
    }
    return true;
}

float Hairliner::XAt(const Chain& c, float y) const
{
    const Segment& s = Segments[c.Seg];
    const TessPoint f = InVertices[s.From], t = InVertices[s.To];
    if (y == t.y) return t.x;
    if (y == f.y) return f.x;
    return f.x + (y - f.y) * s.Slope;
}

int32_t Hairliner::GraphVertex(float x, float y, bool exact)
{
    if (LastVertex >= 0 && y == LastY && (exact ? x == LastX : std::fabs(x - LastX) <= VertexEpsilon))
        return LastVertex;
    const uint64_t index = OutVertices.GetSize();
    if (index >= 0x7FFFFFFF || !OutVertices.Push({x, y, 1})) {
        Failed = true;
        return LastVertex;
    }
    LastX = x;
    LastY = y;
    LastVertex = int32_t(index);
    return LastVertex;
}

bool Hairliner::GraphEdge(int32_t a, int32_t b)
{
    if (a < 0 || b < 0 || a == b) return true;
    const HairlineVertex &va = OutVertices[uint32_t(a)], &vb = OutVertices[uint32_t(b)];
    const float angle = HalfEdgeAngle(vb.x - va.x, vb.y - va.y);
    const float back = angle - 1 < -1 ? angle + 1 : angle - 1;
    return HalfEdges.Push({uint32_t(a), uint32_t(b), angle}) && HalfEdges.Push({uint32_t(b), uint32_t(a), back});
}

int32_t Hairliner::EdgeOnHorizontals(const Chain& c, float y, int32_t v)
{
    bool computed = false;
    float x = 0;
    for (uint64_t k = 0; k < LevelHorizontals.GetSize(); ++k) {
        Horizontal& h = Horizontals[LevelHorizontals[k]];
        if (v >= 0 && h.Last < 0 && h.X1 == OutVertices[uint32_t(v)].x) {
            h.First = h.Last = v;
            continue;
        }
        if (!(v >= 0 && OutVertices[uint32_t(v)].x == h.X2)) {
            if (!computed) {
                x = v >= 0 ? OutVertices[uint32_t(v)].x : c.X;
                computed = true;
            }
            if (x == h.X1) {
                if (v < 0) v = GraphVertex(x, y, false);
                h.Last = v;
                continue;
            }
            if (x < h.X1 || x > h.X2) continue;
        }
        if (v < 0) v = GraphVertex(x, y, false);
        if (h.Last >= 0 && h.Last != v && !GraphEdge(h.Last, v)) Failed = true;
        h.Last = v;
        if (h.First < 0) h.First = v;
    }
    return v;
}

bool Hairliner::SweepLevel(uint32_t level)
{
    const float y0 = InVertices[Levels[level]].y;
    const float y1 = level + 1 < Levels.GetSize() ? InVertices[Levels[level + 1]].y : y0;

    // a. Chains and horizontals that begin here.
    Incoming.Truncate(0);
    while (NextChain < ChainOrder.GetSize() && Chains[ChainOrder[NextChain]].TopY <= y0)
        if (!Incoming.Push(ChainOrder[NextChain++])) return false;
    LevelHorizontals.Truncate(0);
    while (NextHorizontal < Horizontals.GetSize() && Horizontals[NextHorizontal].Y <= y0)
        if (!LevelHorizontals.Push(uint32_t(NextHorizontal++))) return false;
    if (!Charge(Active.GetSize() + Incoming.GetSize() + LevelHorizontals.GetSize() + 1)) return false;

    // b. Advance the beam.
    for (uint64_t k = 0; k < Active.GetSize(); ++k) {
        Chain& c = Chains[Active[k]];
        const Segment& s = Segments[c.Seg];
        c.Flags &= ~2u;
        if (InVertices[s.To].y != y0) {
            c.X = c.XNext;
            c.XNext = XAt(c, y1);
        } else if (s.Next >= 0) {
            c.Seg = s.Next;
            c.X = InVertices[Segments[c.Seg].From].x;
            c.XNext = XAt(c, y1);
            c.Flags |= 2;
        } else {
            c.X = InVertices[s.To].x;
            c.Flags |= 3;
        }
    }
    if (Incoming.GetSize()) {
        for (uint64_t k = 0; k < Incoming.GetSize(); ++k) {
            Chain& c = Chains[Incoming[k]];
            c.Flags = 2;
            c.X = c.TopX;
            c.XNext = XAt(c, y1);
            c.Last = -1;
        }
        // Merge by x at y0, then at y1; a new chain goes before an equal active edge.
        Order.Truncate(0);
        uint64_t a = 0, n = 0;
        while (a < Active.GetSize() || n < Incoming.GetSize()) {
            bool takeNew = n < Incoming.GetSize();
            if (takeNew && a < Active.GetSize()) {
                const Chain &ca = Chains[Active[a]], &cn = Chains[Incoming[n]];
                takeNew = cn.X < ca.X || (cn.X == ca.X && cn.XNext <= ca.XNext);
            }
            if (!Order.Push(takeNew ? Incoming[n++] : Active[a++])) return false;
        }
        if (!Active.Resize(Order.GetSize())) return false;
        for (uint64_t k = 0; k < Order.GetSize(); ++k) Active[k] = Order[k];
    }
    // Order the unfinished edges by x at y1; every exchange is a crossing inside the beam.
    Order.Truncate(0);
    for (uint64_t k = 0; k < Active.GetSize(); ++k)
        if (!(Chains[Active[k]].Flags & 1) && !Order.Push(Active[k])) return false;
    Crossings.Truncate(0);
    bool crossed = false;
    for (uint64_t k = 1; k < Order.GetSize(); ++k)
        for (uint64_t j = k; j > 0 && Chains[Order[j]].XNext < Chains[Order[j - 1]].XNext; --j) {
            if (!crossed) {
                if (!ActiveCopy.Resize(Active.GetSize())) return false;
                for (uint64_t m = 0; m < Active.GetSize(); ++m) ActiveCopy[m] = Active[m];
                crossed = true;
            }
            if (++CrossingCount > kMaxCrossings || !Charge(1)) return false;
            const Chain &ca = Chains[Order[j - 1]], &cb = Chains[Order[j]];
            const float den = (cb.XNext - cb.X) - (ca.XNext - ca.X);
            float y = den != 0 ? y0 + (ca.X - cb.X) * (y1 - y0) / den : y0;
            if (!(y >= y0)) y = y0;
            if (y > y1) y = y1;
            if (!Crossings.Push({Order[j - 1], Order[j], y})) return false;
            std::swap(Order[j - 1], Order[j]);
        }
    if (crossed)
        for (uint64_t k = 0, m = 0; k < Active.GetSize(); ++k)
            if (!(Chains[Active[k]].Flags & 1)) Active[k] = Order[m++];

    // c. The scanline: each edge's vertex here, joined along the horizontals and to the edge.
    Failed = false;
    const HeapArray<uint32_t>& line = crossed ? ActiveCopy : Active;
    for (uint64_t k = 0; k < line.GetSize(); ++k) {
        Chain& c = Chains[line[k]];
        int32_t v = -1;
        if (c.Flags & 3) {
            const uint32_t input = (c.Flags & 1) ? Segments[c.Seg].To : Segments[c.Seg].From;
            v = GraphVertex(InVertices[input].x, y0, true);
        }
        if (LevelHorizontals.GetSize()) v = EdgeOnHorizontals(c, y0, v);
        if (v >= 0 && v != c.Last) {
            if (!GraphEdge(c.Last, v)) return false;
            c.Last = v;
        }
    }
    for (uint64_t k = 0; k < LevelHorizontals.GetSize(); ++k) {
        Horizontal& h = Horizontals[LevelHorizontals[k]];
        if (h.First >= 0 && h.X1 != OutVertices[uint32_t(h.First)].x && !GraphEdge(GraphVertex(h.X1, y0, false), h.First))
            return false;
        if (h.Last >= 0 && h.X2 != OutVertices[uint32_t(h.Last)].x && !GraphEdge(h.Last, GraphVertex(h.X2, y0, false)))
            return false;
        if (h.First < 0 && h.Last < 0) {
            const int32_t right = GraphVertex(h.X2, y0, false);
            if (!GraphEdge(right, GraphVertex(h.X1, y0, false))) return false;
        }
    }

    // d. Crossings below the scanline, in the order found.
    for (uint64_t k = 0; k < Crossings.GetSize(); ++k) {
        const Crossing cr = Crossings[k];
        if (!(cr.Y > y0)) continue;
        for (uint32_t id : {cr.A, cr.B}) {
            Chain& c = Chains[id];
            const int32_t v = GraphVertex(XAt(c, cr.Y), cr.Y, false);
            if (v != c.Last) {
                if (!GraphEdge(c.Last, v)) return false;
                c.Last = v;
            }
        }
    }

    // e. Finished edges leave.
    uint64_t kept = 0;
    for (uint64_t k = 0; k < Active.GetSize(); ++k)
        if (!(Chains[Active[k]].Flags & 1)) Active[kept++] = Active[k];
    Active.Truncate(kept);
    return !Failed;
}

uint32_t Hairliner::LowerBound(uint32_t from) const
{
    uint64_t lo = 0, hi = HalfEdges.GetSize();
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if ((HalfEdges[mid].From & ~kTraced) < from) lo = mid + 1;
        else hi = mid;
    }
    return uint32_t(lo);
}

bool Hairliner::TraceFace(uint32_t h)
{
    Contour.Truncate(0);
    uint32_t q = h;
    for (;;) {
        HalfEdge& e = HalfEdges[q];
        if (e.From & kTraced) break;
        const uint32_t from = e.From;
        if (Contour.GetSize() == 0 || OutVertices[Contour[Contour.GetSize() - 1]].x != OutVertices[from].x ||
            OutVertices[Contour[Contour.GetSize() - 1]].y != OutVertices[from].y)
            if (!Contour.Push(from)) return false;
        e.From |= kTraced;
        const uint32_t lo = LowerBound(e.To), hi = LowerBound(e.To + 1);
        const uint32_t count = hi - lo;
        if (count == 0) break;
        if (!Charge(count)) return false;
        auto traced = [this](uint32_t i) { return (HalfEdges[i].From & kTraced) != 0; };
        uint32_t next = lo;
        if (count == 2) {
            if (HalfEdges[lo].To == HalfEdges[lo + 1].To) next = traced(lo) ? lo + 1 : lo;
            else next = HalfEdges[lo].To == from ? lo + 1 : lo;
        } else if (count > 2) {
            uint32_t back = hi;
            for (uint32_t i = lo; i < hi; ++i)
                if (HalfEdges[i].To == from) {
                    back = i;
                    break;
                }
            if (back == hi) break;
            next = back;
            for (uint32_t tries = 0; tries < count; ++tries) {
                next = lo + (next - lo + 1) % count;
                if (next == h || !traced(next)) break;
            }
        }
        q = next;
        if (q == h) break;
    }
    const uint64_t n = Contour.GetSize();
    if (n >= 2) {
        const HairlineVertex &a = OutVertices[Contour[0]], &b = OutVertices[Contour[n - 1]];
        if (a.x == b.x && a.y == b.y) Contour.Truncate(n - 1);
    }
    return true;
}

int32_t Hairliner::FringeVertex(float x, float y, uint32_t opaque)
{
    const uint64_t index = OutVertices.GetSize();
    if (index >= 0x7FFFFFFF || !OutVertices.Push({x, y, opaque})) {
        Failed = true;
        return 0;
    }
    return int32_t(index);
}

// Round the outside of a turn one mitred fringe gives the corner pixel one side's share; it is
// split as a soft-edged stroke's corner is, the line itself being the solid part. f1 ends the
// incoming side's fringe and f2 starts the outgoing one's.
bool Hairliner::SplitCorner(int32_t graph, HairlineVertex p0, HairlineVertex p1, HairlineVertex p2, float len0,
                            float len1, StrokerAA::Pt mitre, int32_t* f1, int32_t* f2)
{
    StrokerAA::Corner c;
    c.solid = {p1.x, p1.y};
    c.edge = mitre;
    c.in = {(p1.x - p0.x) / len0, (p1.y - p0.y) / len0};
    c.out = {(p2.x - p1.x) / len1, (p2.y - p1.y) / len1};
    c.rampIn = c.rampOut = c.total = Width;
    c.side = std::fmin(len0, len1);
    StrokerAA::CornerSplit s;
    if (!StrokerAA::SplitCorner(c, &s)) return false;
    if (LineJoin == StrokerTypes::Join_Round || LineJoin == StrokerTypes::Join_Bevel) {
        // The apex lies on the mitre's tip; a round join or a bevel leaves out of its pixel what
        // the mitre covers beyond the arc or the cut, all of it up to a right angle.
        const float turn = std::acos(std::clamp(c.in.x * c.out.x + c.in.y * c.out.y, -1.0f, 1.0f));
        const float h = Width / 2, half = std::cos(turn / 2);
        const float kept = LineJoin == StrokerTypes::Join_Round ? turn / 2 : std::sin(turn) / 2;
        const float less = h * h * (std::tan(turn / 2) - kept) * std::fmin(1.0f, 2 * half * half);
        s.alpha = uint16_t(std::clamp(int((s.alpha >> 8) - less * 255 + 0.5f), 1, 255) << 8);
    }
    *f1 = FringeVertex(s.first.x, s.first.y);
    const int32_t m = FringeVertex(mitre.x, mitre.y), l = FringeVertex(s.last.x, s.last.y);
    const int32_t apex = FringeVertex(s.apex.x, s.apex.y, s.alpha);
    for (const AATriangle t : {AATriangle{{uint32_t(graph), uint32_t(*f1), uint32_t(apex)}},
                               AATriangle{{uint32_t(*f1), uint32_t(m), uint32_t(apex)}},
                               AATriangle{{uint32_t(m), uint32_t(l), uint32_t(apex)}},
                               AATriangle{{uint32_t(l), uint32_t(graph), uint32_t(apex)}}})
        if (!Triangles.Push(t)) Failed = true;
    *f2 = l;
    return true;
}

// Inside a turn each side's fringe fades towards the other side's line, where the stroke is still
// solid: one mitred fringe gives the corner pixel one side's share. Where both fringes overlap
// (the rhombus between the line corner g, the fringe mitre and the points a and b where one side
// leaves the other's fringe) the pixel takes what both sides leave uncovered, drawn from an apex
// at the rhombus's centre. The incoming side's fringe ends at b and the outgoing one's starts at a.
bool Hairliner::InsideCorner(int32_t graph, HairlineVertex p0, HairlineVertex p1, HairlineVertex p2, float len0,
                             float len1, StrokerAA::Pt mitre, uint32_t from, uint32_t to, int32_t* f, int32_t* b,
                             int32_t* a)
{
    const float ix = (p1.x - p0.x) / len0, iy = (p1.y - p0.y) / len0;
    const float ox = (p2.x - p1.x) / len1, oy = (p2.y - p1.y) / len1;
    const float sine = std::fabs(ix * oy - iy * ox), cosine = -(ix * ox + iy * oy);
    if (!(sine > 0.5f) || !(std::fmin(len0, len1) * sine >= 2 * Width)) return false;
    const float t = Width / sine;
    const float angle = std::acos(std::fmin(1.0f, std::fmax(-1.0f, cosine)));
    const uint32_t alpha = uint32_t(std::clamp(int((1 - angle / (2 * 3.14159265f)) * 255 + 0.5f), 1, 255)) << 8;
    *f = FringeVertex(mitre.x, mitre.y);
    *b = FringeVertex(p1.x - ix * t, p1.y - iy * t, 255u << 8);
    *a = FringeVertex(p1.x + ox * t, p1.y + oy * t, 255u << 8);
    const int32_t apex = FringeVertex((p1.x + mitre.x) / 2, (p1.y + mitre.y) / 2, alpha);
    const uint32_t first = uint32_t(Triangles.GetSize());
    for (const AATriangle tri : {AATriangle{{uint32_t(graph), uint32_t(*b), uint32_t(apex)}},
                                 AATriangle{{uint32_t(*b), uint32_t(*f), uint32_t(apex)}},
                                 AATriangle{{uint32_t(*f), uint32_t(*a), uint32_t(apex)}},
                                 AATriangle{{uint32_t(*a), uint32_t(graph), uint32_t(apex)}}})
        if (!Triangles.Push(tri)) Failed = true;
    NoteLineSide(from, uint32_t(graph), uint32_t(graph), uint32_t(*b), first);
    NoteLineSide(uint32_t(graph), to, uint32_t(*a), uint32_t(graph), first + 3);
    NoteLineSide(from, uint32_t(graph), uint32_t(*b), uint32_t(*b), kSolidPoint);
    NoteLineSide(uint32_t(graph), to, uint32_t(*a), uint32_t(*a), kSolidPoint);
    SolidPoints += 2;
    return true;
}

bool Hairliner::BuildFringe()
{
    const uint32_t n = uint32_t(Contour.GetSize());
    if (n < 2) return true;
    if (!Charge(n)) return false;
    Failed = false;
    EndMoves.Truncate(0);
    const float w = -Width;
    int32_t firstGraph = -1, firstFringe = -1, prevGraph = -1, prevFringe = -1;
    auto tri = [this](int32_t a, int32_t b, int32_t c) {
        if (!Triangles.Push({{uint32_t(a), uint32_t(b), uint32_t(c)}})) Failed = true;
    };
    for (uint32_t idx = 0; idx < n; ++idx) {
        const uint32_t k = (idx + n - 1) % n;
        const int32_t graph = int32_t(Contour[k]);
        const HairlineVertex p0 = OutVertices[Contour[(k + n - 1) % n]], p1 = OutVertices[Contour[k]],
                             p2 = OutVertices[Contour[(k + 1) % n]];
        const float len0 = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y));
        const float len1 = std::sqrt((p2.x - p1.x) * (p2.x - p1.x) + (p2.y - p1.y) * (p2.y - p1.y));
        int32_t f1, f2, g1 = graph, g2 = graph;
        if (!(len0 > 0) || !(len1 > 0)) {
            f1 = f2 = FringeVertex(p1.x, p1.y);
        } else {
            const float e = TurnValue(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, len0, len1);
            const float o0x = -w * (p1.y - p0.y) / len0, o0y = w * (p1.x - p0.x) / len0;
            const float o1x = -w * (p2.y - p1.y) / len1, o1y = w * (p2.x - p1.x) / len1;
            const float ax = p1.x + o0x, ay = p1.y + o0y, bx = p1.x + o1x, by = p1.y + o1y;
            float x, y;
            if (std::fabs(e) < 0.125f) {
                f1 = f2 = len0 <= len1 ? FringeVertex(bx, by) : FringeVertex(ax, ay);
            } else if (!IntersectLines(p0.x + o0x, p0.y + o0y, ax, ay, bx, by, p2.x + o1x, p2.y + o1y,
                                       (len0 + len1) * IntersectionEpsilon, &x, &y)) {
                if (Contour[(k + n - 1) % n] == Contour[(k + 1) % n]) {
                    DeadEnd(graph, p0, p1, len0, &f1, &f2);
                } else {
                    // Parallel: a square end pushed out by the width.
                    f1 = FringeVertex(ax - o0y, ay + o0x);
                    f2 = FringeVertex(bx + o1y, by - o1x);
                    tri(graph, f1, f2);
                }
            } else {
                const float l = std::sqrt((x - p1.x) * (x - p1.x) + (y - p1.y) * (y - p1.y));
                if (e > 0 && l > std::fmin(len0, len1) / e) {
                    f1 = FringeVertex(ax, ay);
                    f2 = FringeVertex(bx, by);
                } else if (e <= 0 && l > 4 * Width) {
                    f1 = FringeVertex(ax - 2 * o0y, ay + 2 * o0x);
                    f2 = FringeVertex(bx + 2 * o1y, by - 2 * o1x);
                    tri(graph, f1, f2);
                } else if (e > 0 ? InsideCorner(graph, p0, p1, p2, len0, len1, {x, y}, Contour[(k + n - 1) % n],
                                                Contour[(k + 1) % n], &f1, &g1, &g2)
                                 : SplitCorner(graph, p0, p1, p2, len0, len1, {x, y}, &f1, &f2)) {
                    if (e > 0) f2 = f1;
                } else {
                    f1 = f2 = FringeVertex(x, y);
                }
            }
        }
        if (idx == 0) {
            firstGraph = g1;
            firstFringe = f1;
        } else {
            tri(prevGraph, prevFringe, f1);
            tri(prevGraph, f1, g1);
            NoteLineSide(Contour[(k + n - 1) % n], uint32_t(graph), uint32_t(prevGraph), uint32_t(g1),
                         uint32_t(Triangles.GetSize() - 1));
        }
        prevGraph = g2;
        prevFringe = f2;
    }
    tri(prevGraph, prevFringe, firstFringe);
    tri(prevGraph, firstFringe, firstGraph);
    NoteLineSide(Contour[n - 2], Contour[n - 1], uint32_t(prevGraph), uint32_t(firstGraph),
                 uint32_t(Triangles.GetSize() - 1));
    // Only this face meets a dead end, and the rest of it has been laid out from where it was.
    for (uint64_t i = 0; i < EndMoves.GetSize(); ++i) {
        OutVertices[EndMoves[i].V].x = EndMoves[i].X;
        OutVertices[EndMoves[i].V].y = EndMoves[i].Y;
    }
    return !Failed;
}

StrokerTypes::LineCap Hairliner::CapAt(HairlineVertex p) const
{
    if (StartCap == EndCap) return EndCap;
    uint64_t lo = 0, hi = PathStarts.GetSize();
    while (lo < hi) {
        const uint64_t mid = (lo + hi) / 2;
        const TessPoint q = PathStarts[mid];
        if (q.y < p.y || (q.y == p.y && q.x < p.x - VertexEpsilon)) lo = mid + 1;
        else hi = mid;
    }
    const bool start = lo < PathStarts.GetSize() && PathStarts[lo].y == p.y && PathStarts[lo].x <= p.x + VertexEpsilon;
    return start ? StartCap : EndCap;
}

// The line's alpha times the ramp along it, which falls from the line's alpha to none over Width
// centred where the cap ends, as a soft-edged stroke's flat end ramps. A round cap's half disc
// covers as much as a flat end a quarter pi of its radius out. Each side of the end is one square
// of the product of two ramps, drawn from an apex at its centre that holds the product there, so
// that the end covers its share in all.
void Hairliner::DeadEnd(int32_t graph, HairlineVertex p0, HairlineVertex p1, float len, int32_t* f1, int32_t* f2)
{
    const float dx = (p1.x - p0.x) / len, dy = (p1.y - p0.y) / len, half = Width / 2;
    const StrokerTypes::LineCap cap = CapAt(p1);
    // The line is the solid part; a round end comes in as an end without a cap whose ramp were
    // shorter by the half disc's share.
    const bool round = cap == StrokerTypes::Cap_Round;
    const float reach = round ? FlatCapReach(StrokerTypes::Cap_None, 0, half * (1 - StrokerTypes::kPi / 4), len)
                              : FlatCapReach(cap, 0, half, len);
    const float sx = p1.x + dx * reach, sy = p1.y + dy * reach;
    const float ox = Width * dy, oy = -Width * dx, ex = Width * dx, ey = Width * dy;
    if (reach != 0 && !EndMoves.Push({uint32_t(graph), sx, sy})) Failed = true;
    *f1 = FringeVertex(sx + ox, sy + oy);
    const int32_t c1 = FringeVertex(sx + ox + ex, sy + oy + ey), tip = FringeVertex(sx + ex, sy + ey);
    const int32_t c2 = FringeVertex(sx - ox + ex, sy - oy + ey);
    *f2 = FringeVertex(sx - ox, sy - oy);
    const int32_t m1 = FringeVertex(sx + (ox + ex) / 2, sy + (oy + ey) / 2, 64u << 8);
    const int32_t m2 = FringeVertex(sx + (ex - ox) / 2, sy + (ey - oy) / 2, 64u << 8);
    const int32_t ring[2][5] = {{graph, *f1, c1, tip, m1}, {graph, tip, c2, *f2, m2}};
    for (const auto& r : ring)
        for (int i = 0; i < 4; ++i)
            if (!Triangles.Push({{uint32_t(r[i]), uint32_t(r[(i + 1) % 4]), uint32_t(r[4])}})) Failed = true;
}

void Hairliner::NoteLineSide(uint32_t u, uint32_t v, uint32_t a, uint32_t b, uint32_t tri)
{
    if (Failed || (a == b && tri != kSolidPoint)) return;
    if (!LineSides.Push({std::min(u, v), std::max(u, v), a, b, tri})) Failed = true;
}

// An inside corner's solid points lie on the line between two graph vertices; the faces on the
// other side, and the same face's neighbouring triangles, must be split at them too, or the mesh
// has T-junctions where a pixel centre can be drawn twice or missed.
bool Hairliner::SplitAtSolidPoints()
{
    if (SolidPoints == 0) return true;
    const uint64_t n = LineSides.GetSize();
    if (!Charge(n)) return false;
    TessSort(LineSides, 0, n, [](const LineSide& a, const LineSide& b) {
        if (a.Lo != b.Lo) return a.Lo < b.Lo;
        if (a.Hi != b.Hi) return a.Hi < b.Hi;
        return a.Tri < b.Tri;
    });
    for (uint64_t i = 0, j; i < n; i = j) {
        uint64_t m = i;
        for (j = i; j < n && LineSides[j].Lo == LineSides[i].Lo && LineSides[j].Hi == LineSides[i].Hi; ++j)
            if (LineSides[j].Tri != kSolidPoint) m = j + 1;
        if (m == j) continue;
        EdgeSides.Truncate(0);
        for (uint64_t k = i; k < m; ++k)
            if (!EdgeSides.Push(LineSides[k])) return false;
        const HairlineVertex &lo = OutVertices[LineSides[i].Lo], &hi = OutVertices[LineSides[i].Hi];
        const float dx = hi.x - lo.x, dy = hi.y - lo.y;
        auto along = [&](uint32_t v) { return (OutVertices[v].x - lo.x) * dx + (OutVertices[v].y - lo.y) * dy; };
        for (uint64_t k = m; k < j; ++k) {
            const uint32_t p = LineSides[k].A;
            const float t = along(p);
            for (uint64_t r = 0; r < EdgeSides.GetSize(); ++r) {
                if (!Charge(1)) return false;
                const LineSide side = EdgeSides[r];
                if (side.A == p || side.B == p) continue;
                const float ta = along(side.A), tb = along(side.B);
                if (!(std::fmin(ta, tb) < t && t < std::fmax(ta, tb))) continue;
                // A-B-C becomes A-p-C and p-B-C, keeping its winding.
                AATriangle first = Triangles[side.Tri], second = first;
                for (uint32_t& v : first.V)
                    if (v == side.B) v = p;
                for (uint32_t& v : second.V)
                    if (v == side.A) v = p;
                const uint64_t added = Triangles.GetSize();
                if (added >= 0x7FFFFFFF || !Triangles.Push(second)) return false;
                Triangles[side.Tri] = first;
                EdgeSides[r].B = p;
                if (!EdgeSides.Push({side.Lo, side.Hi, p, side.B, uint32_t(added)})) return false;
            }
        }
    }
    return true;
}

void Hairliner::Transform(const Matrix2x4& m) { TransformMeshVertices(OutVertices, m, Bounds); }

Matrix2x4 Hairliner::StretchTo(float x1, float y1, float x2, float y2)
{
    return StretchMeshVertices(OutVertices, Bounds, x1, y1, x2, y2);
}

void Hairliner::GetMesh(uint32_t, TessMesh* out) const
{
    *out = TessMesh();
    out->Style1 = 1;
    out->VertexCount = uint32_t(OutVertices.GetSize());
}

uint32_t Hairliner::GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit)
{
    uint32_t n = 0;
    for (; n < limit && cursor->VertexScan < OutVertices.GetSize(); ++n, ++cursor->VertexScan) {
        const HairlineVertex& v = OutVertices[cursor->VertexScan];
        out[n].x = v.x;
        out[n].y = v.y;
        out[n].Idx = 0;
        out[n].Styles[0] = 1;
        out[n].Styles[1] = 0;
        out[n].Flags = v.opaque ? uint16_t(2 | (v.opaque & kThinAlphaMask)) : 0;
    }
    return n;
}

void Hairliner::GetTrianglesI16(uint32_t, uint16_t* out, uint32_t first, uint32_t count) const
{
    const uint64_t size = Triangles.GetSize();
    for (uint64_t t = first; t < uint64_t(first) + count && t < size; ++t)
        for (int k = 0; k < 3; ++k) *out++ = uint16_t(Triangles[t].V[k]);
}

} // namespace Vantorium::Render
