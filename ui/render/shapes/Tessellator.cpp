#include "ui/render/shapes/Tessellator.h"

#include "ui/render/shapes/TessSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Vantorium::Render {

namespace {

constexpr uint32_t kFinished = 2;

} // namespace


Tessellator::Tessellator(LinearHeap* workHeap, LinearHeap* resultHeap)
    : pWorkHeap(workHeap), pResultHeap(resultHeap), Paths(resultHeap), Vertices(resultHeap), SpikeSidePoints(resultHeap),
      SpikeSideBits(workHeap), Chains(workHeap),
      ChainOrder(workHeap), Levels(workHeap), Active(workHeap), Merged(workHeap), BandTop(workHeap),
      Permutation(workHeap), CrossPositions(workHeap), Crossings(workHeap), Counters(workHeap), LiveStyles(workHeap),
      PrevBoundaries(workHeap), CurBoundaries(workHeap), Needed(workHeap), Stack(workHeap), Pieces(resultHeap), Nodes(resultHeap),
      OutVertices(resultHeap), Meshes(resultHeap), TriangleLists(workHeap), AATriangles(workHeap), EdgeSlots(workHeap),
      SlotStart(workHeap), SlotFill(workHeap), LeftList(workHeap), RightList(workHeap), SectorStarts(workHeap),
      Fringe(workHeap), Seams(workHeap), Junctions(workHeap), OutlineEdges(workHeap), Insets(workHeap),
      SeamEdges(workHeap), RoomMade(workHeap), MoveSlot(workHeap), Mending(workHeap), CutTipPoints(workHeap),
      FanCorners(workHeap), MiddleFans(workHeap), FanOf(workHeap), Flipping(workHeap),
      Sides(workHeap), SideStart(workHeap), Across(workHeap), FlipStack(workHeap), Unsettled(workHeap), Features(workHeap), Corners(workHeap),
      SplitInners(workHeap), InnerCorners(workHeap), SplitOf(workHeap), Touches(workHeap), Closures(workHeap),
      FeatureOf(workHeap)
{
}

void Tessellator::SetFillRule(uint32_t rule)
{
    StrokerMode = rule == 2;
    FillRule = StrokerMode ? 0 : rule;
}

void Tessellator::SetEdgeAAWidth(float w)
{
    AAWidth = w;
    AAOn = w > 0;
}

void Tessellator::SetToleranceParams(const ToleranceParams& p)
{
    SnapTolerance = p.VertexSnap;
    SnapOn = p.VertexSnap > 0;
    Epsilon = p.IntersectionEpsilon;
}

void Tessellator::Clear()
{
    Bounds[0] = Bounds[1] = 1e30f;
    Bounds[2] = Bounds[3] = -1e30f;
    PathStart = 0;
    HasComplexStyles = false;
    HighestStyle = 0;
    ComplexWords = nullptr;
    ComplexWordCount = 0;
    PathBroken = false;
    BudgetExceeded = false;
    StyleCells = nullptr;
    StyleDim = 0;
    Paths.Reset();
    Vertices.Reset();
    SpikeSidePoints.Reset();
    ResetWork();
    Pieces.Reset();
    Nodes.Reset();
    OutVertices.Reset();
    Meshes.Reset();
    TriangleLists.Reset();
    pWorkHeap->ClearAndRelease();
    pResultHeap->ClearAndRelease();
}

float Tessellator::GetLastX() const { return Vertices.GetSize() ? Vertices[Vertices.GetSize() - 1].x : 0; }
float Tessellator::GetLastY() const { return Vertices.GetSize() ? Vertices[Vertices.GetSize() - 1].y : 0; }

void Tessellator::AddVertex(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) {
        PathBroken = true;
        return;
    }
    x = std::clamp(x, -kMaxCoordinate, kMaxCoordinate);
    y = std::clamp(y, -kMaxCoordinate, kMaxCoordinate);
    if (Vertices.GetSize() >= kRefMask || !Vertices.Push({x, y})) PathBroken = true;
}

void Tessellator::ClosePath()
{
    const uint64_t size = Vertices.GetSize();
    if (size - PathStart < 3) return;
    const TessPoint first = Vertices[PathStart];
    const TessPoint last = Vertices[size - 1];
    if (first.x == last.x && first.y == last.y) return;
    AddVertex(first.x, first.y);
}

bool Tessellator::IsComplex(uint32_t s) const
{
    return s / 32 < ComplexWordCount && (ComplexWords[s / 32] >> (s % 32) & 1);
}

bool Tessellator::AddStyle(uint32_t s, bool complex)
{
    if (s == 0) return true;
    uint64_t count = ComplexWordCount;
    while (s >= 32 * count) count = count ? count * 2 : 8;
    if (count != ComplexWordCount) {
        auto* words = static_cast<uint32_t*>(pResultHeap->Alloc(count * sizeof(uint32_t)));
        if (!words) return false;
        std::fill(words, words + count, 0u);
        if (ComplexWordCount) std::copy(ComplexWords, ComplexWords + ComplexWordCount, words);
        ComplexWords = words;
        ComplexWordCount = count;
    }
    if (complex) {
        ComplexWords[s / 32] |= 1u << (s % 32);
        HasComplexStyles = true;
    }
    HighestStyle = std::max(HighestStyle, s);
    return true;
}

void Tessellator::FinalizePath(uint32_t leftStyle, uint32_t rightStyle, bool leftComplex, bool rightComplex)
{
    const uint64_t n = Vertices.GetSize() - PathStart;
    bool drop = n < 2 || leftStyle == rightStyle || PathBroken || leftStyle > kMaxStyle || rightStyle > kMaxStyle;
    if (!drop && StrokerMode) {
        if ((leftStyle == 0) == (rightStyle == 0)) drop = true;
        leftStyle = leftStyle ? 1 : 0;
        rightStyle = rightStyle ? 1 : 0;
        leftComplex = rightComplex = false;
    }
    if (!drop && AAOn && !StrokerMode) drop = !SplitSpikeSides();
    if (!drop) drop = !AddStyle(leftStyle, leftComplex) || !AddStyle(rightStyle, rightComplex) ||
                      !Paths.Push({PathStart, uint32_t(Vertices.GetSize() - 1), leftStyle, rightStyle});
    PathBroken = false;
    if (drop) {
        Vertices.Truncate(PathStart);
        while (SpikeSidePoints.GetSize() && SpikeSidePoints[SpikeSidePoints.GetSize() - 1] >= PathStart)
            SpikeSidePoints.PopBack();
        return;
    }
    PathStart = uint32_t(Vertices.GetSize());
}

// Out of line: SplitSpikeSides asks only at inner corners.
[[gnu::noinline]] float Tessellator::SharpInnerStep(float ux, float uy, float tx, float ty, float step) const
{
    const float lengths = std::sqrt((ux * ux + uy * uy) * (tx * tx + ty * ty));
    if (!(lengths > 0)) return step;
    const float sine = std::fabs(ux * ty - uy * tx) / lengths, cosine = (ux * tx + uy * ty) / lengths;
    if (!(cosine > 0.5f) || !(sine > 0.52f)) return step;
    return std::max(step, InnerSquareReach(sine, cosine, AAWidth) * (65.0f / 64));
}

float Tessellator::SpikeReach(float ux, float uy, float tx, float ty) const
{
    const float dot = ux * tx + uy * ty, cross = std::fabs(ux * ty - uy * tx);
    if (!(dot > 0)) return 0;
    // 2 d tan(angle / 2) = 2 x aaWidth. A wider corner (an arrow's head, a triangle's of 45
    // degrees) is no spike: its tip's inset would dim its triangles far into the fill.
    const float tanHalf = cross / (dot + std::sqrt((ux * ux + uy * uy) * (tx * tx + ty * ty)));
    if (!(tanHalf < 0.125f)) return 0;
    return tanHalf > 0 ? AAWidth / tanHalf : 1e30f;
}

// A spike narrower than the smoothing along much of its length has outline points only at its
// base and its tip: the insets that carry the opacity sat there alone, so the whole spike drew
// opaque down its middle with a full fringe each side, up to several times its area. Points on
// both sides of a sharp convex corner, paired across it, give the thin pass places where it
// sets the opacity to the spike's width there. (A notch's corner gets no such row: its inset
// lies deep in the fill, and fringes from there to points close by would cross the fill's own
// triangles.) An inner corner that the author drew gets one point on each side, a step away.
bool Tessellator::SplitSpikeSides()
{
    const uint64_t end = Vertices.GetSize(), n = end - PathStart;
    if (n < 3) return true;
    const bool closed = Vertices[PathStart].x == Vertices[end - 1].x && Vertices[PathStart].y == Vertices[end - 1].y;
    // The smoothing's width.
    const float step = 2 * AAWidth;
    int side = 0; // the way convex corners turn; 0 for both
    auto reach = [&](uint64_t i) -> float {
        if ((i == 0 || i == n - 1) && !closed) return 0;
        const uint64_t k = PathStart + i;
        const TessPoint& v = Vertices[k];
        const TessPoint& p = Vertices[i == 0 ? end - 2 : k - 1];
        const TessPoint& q = Vertices[i == n - 1 ? PathStart + 1 : k + 1];
        const float turn = (v.x - p.x) * (q.y - v.y) - (v.y - p.y) * (q.x - v.x);
        if (turn * float(side) < 0) return 0;
        return SpikeReach(p.x - v.x, p.y - v.y, q.x - v.x, q.y - v.y);
    };
    // A spike anywhere, or turns both ways (an outline that turns one way only has no inner
    // corner: most of them, which the rest need not look at).
    bool any = false, left = false, right = false;
    for (uint64_t i = 0; i < n && !any; ++i) {
        any = reach(i) > step;
        if (!closed) continue;
        const uint64_t k = PathStart + i;
        const TessPoint& v = Vertices[k];
        const TessPoint& p = Vertices[i == 0 ? end - 2 : k - 1];
        const TessPoint& q = Vertices[i == n - 1 ? PathStart + 1 : k + 1];
        const float turn = (v.x - p.x) * (q.y - v.y) - (v.y - p.y) * (q.x - v.x);
        left |= turn < 0;
        right |= turn > 0;
    }
    if (!any && !(left && right)) return true;
    // A closed outline is filled inside, whichever side its style is on: its corners are spikes
    // where it turns the way it runs round, and inner corners where it turns the other way.
    int winding = 0;
    if (closed) {
        double area = 0;
        for (uint64_t i = PathStart; i + 1 < end; ++i)
            area += double(Vertices[i].x) * Vertices[i + 1].y - double(Vertices[i + 1].x) * Vertices[i].y;
        winding = area > 0 ? 1 : area < 0 ? -1 : 0;
    }
    // An inner corner turning by 60 degrees or more (one the author drew).
    auto inner = [&](uint64_t i) {
        if (winding == 0) return false;
        const uint64_t k = PathStart + i;
        const TessPoint& v = Vertices[k];
        const TessPoint& p = Vertices[i == 0 ? end - 2 : k - 1];
        const TessPoint& q = Vertices[i == n - 1 ? PathStart + 1 : k + 1];
        const float ux = v.x - p.x, uy = v.y - p.y, tx = q.x - v.x, ty = q.y - v.y;
        if (!((ux * ty - uy * tx) * float(winding) < 0)) return false;
        const float dot = ux * tx + uy * ty;
        return dot <= 0 || 4 * dot * dot <= (ux * ux + uy * uy) * (tx * tx + ty * ty);
    };
    for (uint64_t i = 0; i < n && !any; ++i) any = inner(i);
    if (!any) return true;
    // How far along its sides an inner corner's points lie: a step, or just past the smoothing
    // square of one opening by 31 to 60 degrees, which reaches further (2.56 x aaWidth at 45),
    // when both sides end in corners of 60 degrees or more, as a notch's do. (Between a star's
    // sharp points the moved points' levels cut the fill short of other points' tips, and those
    // drew heavier.)
    auto innerStep = [&](uint64_t i) {
        auto before = [&](uint64_t j) { return j == 0 ? n - 2 : j - 1; };
        auto after = [&](uint64_t j) { return j == n - 1 ? 1 : j + 1; };
        auto at = [&](uint64_t j) { return Vertices[PathStart + j]; };
        auto blunt = [&](uint64_t j, uint64_t from, uint64_t to) {
            const TessPoint f = at(from), c = at(j), t = at(to);
            const float ux = f.x - c.x, uy = f.y - c.y, tx = t.x - c.x, ty = t.y - c.y, dot = ux * tx + uy * ty;
            return dot <= 0 || 4 * dot * dot <= (ux * ux + uy * uy) * (tx * tx + ty * ty);
        };
        const uint64_t p = before(i), q = after(i);
        const TessPoint v = at(i);
        const float d = SharpInnerStep(at(p).x - v.x, at(p).y - v.y, at(q).x - v.x, at(q).y - v.y, step);
        return d > step && blunt(p, i, before(p)) && blunt(q, i, after(q)) ? d : step;
    };
    side = winding;
    // Points a step apart from the tip, out to where the spike grows as wide as the smoothing,
    // or to a step before the side's other end when it is thinner all along, or half way when
    // that end is a spike's tip too. A side thin for longer than kMaxPerSide steps keeps its
    // outline (only its tip is drawn thin): the points would cost more than the whole shape.
    constexpr int kMaxPerSide = 24;
    float from = reach(0);
    bool innerFrom = inner(0);
    for (uint64_t i = 0; i + 1 < n; ++i) {
        const TessPoint a = Vertices[PathStart + i], b = Vertices[PathStart + i + 1];
        const float to = reach(i + 1);
        const bool innerTo = inner(i + 1);
        if (!Vertices.Push(a)) return false;
        const float len = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
        if (len > 0 && !(from > step || to > step) && (innerFrom || innerTo)) {
            // A side leaving an inner corner gets a point a smoothing's width along it. The
            // corner's inset is mitred into the fill round the corner, off the side: a bar
            // thinner than the smoothing between two such corners (an H's) drew opaque down its
            // middle, its triangles spanning from one stem's inset to the other's, and the
            // crossed insets dragged the stems' fringes out. The point's inset lies straight
            // across the side, where the thin pass finds the bar's far side. (The sweep keeps
            // no point inside a level side. One within its slack of level keeps them: without
            // them a bar turned a degree drew opaque from stem to stem.)
            const float along[2] = {innerFrom ? innerStep(i) : 0, innerTo ? innerStep(i + 1) : 0};
            const bool level = b.y == a.y;
            for (int k = 0; k < 2 && !level && len >= along[0] + along[1] + step; ++k) {
                if (!(k ? innerTo : innerFrom)) continue;
                const float t = k ? 1 - along[1] / len : along[0] / len;
                if (!Vertices.Push({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t})) return false;
            }
        } else if (len > 0 && (from > step || to > step)) {
            const float fromEnd = std::min(from, to > step ? len / 2 : len - step / 2);
            const float toEnd = std::min(to, from > step ? len / 2 : len - step / 2);
            float ts[2 * kMaxPerSide + 2];
            int count = 0;
            const float most = (kMaxPerSide + 1) * step;
            // A spike still thinner than the smoothing where it leaves an inner corner (its base
            // on a wider body) gets a point a little short of where the body's fringe ends, 0.4
            // steps from each of its two inner corners, when the nearest ones lie further than
            // 0.75 steps: the spike drew the corners' opacity out to them, across the base pixel.
            // (Further out, at 0.75 steps, the base drew as heavy again.)
            auto base = [&](uint64_t corner, uint64_t tip) {
                if (!inner(corner) || reach(corner) > step) return false;
                const TessPoint &c = Vertices[PathStart + corner], &t = Vertices[PathStart + tip];
                const float side = std::sqrt((t.x - c.x) * (t.x - c.x) + (t.y - c.y) * (t.y - c.y));
                const float r = reach(tip), end = std::min(r, side - step / 2);
                if (!(r > step) || !(r >= side) || !(end <= most)) return false;
                const float k = std::min(float(kMaxPerSide), std::ceil(end / step) - 1);
                return k >= 1 && side - k * step > 0.75f * step;
            };
            // The neighbours round the outline (only a closed one has inner corners; its last
            // point repeats its first).
            auto next = [&](uint64_t j) { return closed ? (j % (n - 1) + 1) % (n - 1) : std::min(j + 1, n - 1); };
            auto prev = [&](uint64_t j) { return closed ? (j % (n - 1) + n - 2) % (n - 1) : j ? j - 1 : 0; };
            const bool baseFrom = base(i, i + 1) && base(next(i + 1), i + 1);
            const bool baseTo = base(i + 1, i) && base(prev(i), i);
            if (baseFrom) ts[count++] = 0.4f * step / len;
            for (int k = 1; k <= kMaxPerSide && k * step < fromEnd && fromEnd <= most; ++k) ts[count++] = k * step / len;
            const int mid = count;
            if (baseTo) ts[count++] = 1 - 0.4f * step / len;
            for (int k = 1; k <= kMaxPerSide && k * step < toEnd && toEnd <= most; ++k) ts[count++] = 1 - k * step / len;
            std::reverse(ts + mid, ts + count);
            // A side that rises less than the sweep's slack from point to point lies nearly level.
            const bool level = std::fabs(b.y - a.y) * step < SmoothingSlack() * len;
            for (int k = 0; k < count; ++k)
                if ((level && !SpikeSidePoints.Push(uint32_t(PathStart + Vertices.GetSize() - end))) ||
                    !Vertices.Push({a.x + (b.x - a.x) * ts[k], a.y + (b.y - a.y) * ts[k]}))
                    return false;
        }
        from = to;
        innerFrom = innerTo;
    }
    const TessPoint last = Vertices[end - 1];
    if (!Vertices.Push(last)) return false;
    // The new outline replaces the old one.
    const uint64_t count = Vertices.GetSize() - end;
    if (count + PathStart >= kRefMask) return false;
    for (uint64_t i = 0; i < count; ++i) Vertices[PathStart + i] = Vertices[end + i];
    Vertices.Truncate(PathStart + count);
    return true;
}

void Tessellator::ResetResults()
{
    Pieces.Truncate(0);
    Nodes.Truncate(0);
    OutVertices.Truncate(0);
    Meshes.Truncate(0);
    TriangleLists.Reset();
    StyleCells = nullptr;
    StyleDim = 0;
    Bounds[0] = Bounds[1] = 1e30f;
    Bounds[2] = Bounds[3] = -1e30f;
}

void Tessellator::Fail()
{
    BudgetExceeded = true;
    ResetResults();
    ResetWork();
    pWorkHeap->Rewind();
    TriangleList empty(pWorkHeap);
    if (Meshes.Push(TessMesh())) TriangleLists.Push(empty);
}

bool Tessellator::CountWork(uint64_t n)
{
    Work += n;
    return Work <= kMaxSweepWork;
}

bool Tessellator::NewResultVertex(float x, float y)
{
    if (OutVertices.GetSize() >= kMaxResultVertices) return false;
    TessVertex v;
    v.x = x;
    v.y = y;
    v.Flags = 2;
    v.Mesh = 0;
    if (!OutVertices.Push(v)) return false;
    Bounds[0] = std::min(Bounds[0], x);
    Bounds[1] = std::min(Bounds[1], y);
    Bounds[2] = std::max(Bounds[2], x);
    Bounds[3] = std::max(Bounds[3], y);
    return true;
}

uint32_t Tessellator::NewPiece(uint32_t style)
{
    TessPiece* piece = Pieces.PushDefault();
    if (!piece) return kNoPiece;
    *piece = {nullptr, nullptr, style, kNone, 0, 0};
    return uint32_t(Pieces.GetSize() - 1);
}

bool Tessellator::AddNode(uint32_t pieceIndex, int32_t ref)
{
    TessPiece& piece = Pieces[pieceIndex];
    if (piece.Tail && piece.Tail->Ref == ref) return true;
    TessNode* node = Nodes.PushDefault();
    if (!node) return false;
    node->Ref = ref;
    node->Aux = ref;
    node->Next = nullptr;
    if (piece.Tail) piece.Tail->Next = node;
    else piece.Head = node;
    piece.Tail = node;
    return true;
}

// x of the chain's current edge at y; exact at the edge's ends. Interpolated without a slope,
// which overflows for nearly horizontal edges.
float Tessellator::ChainX(const Chain& c, float y) const
{
    const TessPoint& u = Vertices[c.Cur];
    const TessPoint& w = Vertices[c.Cur + uint32_t(c.Dir)];
    if (y <= u.y) return u.x;
    if (y >= w.y) return w.x;
    return u.x + (y - u.y) / (w.y - u.y) * (w.x - u.x);
}

bool Tessellator::BuildChains()
{
    for (uint64_t pi = 0; pi < Paths.GetSize(); ++pi) {
        const TessPath& path = Paths[pi];
        uint32_t a = path.Start;
        while (a < path.Last) {
            const float dy = Vertices[a + 1].y - Vertices[a].y;
            if (dy == 0) {
                ++a;
                continue;
            }
            uint32_t b = a + 1;
            while (b < path.Last && (Vertices[b + 1].y - Vertices[b].y > 0) == (dy > 0) &&
                   Vertices[b + 1].y != Vertices[b].y)
                ++b;
            Chain chain;
            std::memset(static_cast<void*>(&chain), 0, sizeof(Chain));
            chain.Stamp = chain.MatchDone = chain.MatchStamp = kNone;
            chain.NIndex = -1;
            if (!Chains.Push(chain) || !ChainOrder.Push(uint32_t(Chains.GetSize() - 1))) return false;
            Chain* c = &Chains[Chains.GetSize() - 1];
            c->Dir = dy > 0 ? 1 : -1;
            c->First = dy > 0 ? a : b;
            c->Last = dy > 0 ? b : a;
            const TessPoint& p = Vertices[c->First];
            const TessPoint& q = Vertices[c->First + uint32_t(c->Dir)];
            c->TopY = p.y;
            c->TopX = p.x;
            c->Slope = (q.x - p.x) / (q.y - p.y);
            c->NaturalY = c->CrossY = NAN;
            c->LeftStyle = path.LeftStyle;
            c->RightStyle = path.RightStyle;
            c->Match = kNone;
            a = b;
        }
    }
    TessSort(ChainOrder, 0, ChainOrder.GetSize(), [this](uint32_t a, uint32_t b) {
        const Chain &p = Chains[a], &q = Chains[b];
        if (p.TopY != q.TopY) return p.TopY < q.TopY;
        if (p.TopX != q.TopX) return p.TopX < q.TopX;
        return p.Slope < q.Slope;
    });
    return true;
}

bool Tessellator::Decompose()
{
    const uint64_t pointCount = Vertices.GetSize();
    if (pointCount == 0) return true;
    if (!Counters.Resize(uint64_t(HighestStyle) + 1) || !Levels.Resize(pointCount)) return false;
    std::fill(Counters.GetData(), Counters.GetData() + Counters.GetSize(), 0);

    // Scanlines: one point per distinct y level; points within the snap tolerance of a level join it.
    // A point along a nearly level spike side keeps its own y, and no other point joins its level:
    // such a side rises less than the slack from point to point, and snapped, its points made
    // steps as high as the spike is wide that the thin pass could not follow (a level spike 0.15
    // pixels wide drew about 0.8 opaque down its length).
    const bool sides = SpikeSidePoints.GetSize() > 0;
    if (sides) {
        if (!SpikeSideBits.Resize((pointCount + 31) / 32)) return false;
        std::fill(SpikeSideBits.GetData(), SpikeSideBits.GetData() + SpikeSideBits.GetSize(), 0u);
        for (uint64_t i = 0; i < SpikeSidePoints.GetSize(); ++i)
            SpikeSideBits[SpikeSidePoints[i] / 32] |= 1u << (SpikeSidePoints[i] % 32);
    }
    for (uint64_t i = 0; i < pointCount; ++i) Levels[i] = uint32_t(i);
    TessSort(Levels, 0, pointCount, [this](uint32_t a, uint32_t b) { return Vertices[a].y < Vertices[b].y; });
    uint64_t levelCount = 0;
    float level = -1e30f;
    bool levelOnSide = false;
    for (uint64_t i = 0; i < pointCount; ++i) {
        TessPoint& p = Vertices[Levels[i]];
        const bool onSide = sides && (SpikeSideBits[Levels[i] / 32] >> (Levels[i] % 32) & 1);
        const float slack = onSide || levelOnSide ? 0 : Slack;
        if (p.y - level > std::max(std::fabs(p.y) * SnapTolerance, slack)) {
            levelOnSide = onSide;
            level = p.y;
            Levels[levelCount++] = Levels[i];
        } else {
            p.y = level;
        }
    }
    Levels.Truncate(levelCount);
    if (!BuildChains()) return false;

    uint64_t cursor = 0;
    for (uint64_t k = 0; k < levelCount; ++k) {
        const float top = Vertices[Levels[k]].y;
        const float bottom = k + 1 < levelCount ? Vertices[Levels[k + 1]].y : top;
        if (!SweepLevel(top, bottom, cursor)) return false;
    }
    return true;
}

bool Tessellator::Advance(float top, float bottom, uint64_t& cursor)
{
    if (!CountWork(Active.GetSize() + 1)) return false;
    AnyFinished = false;
    for (uint64_t i = 0; i < Active.GetSize(); ++i) {
        Chain& c = Chains[Active[i]];
        const uint32_t w = c.Cur + uint32_t(c.Dir);
        if (Vertices[w].y != top) {
            c.x0 = c.x1;
            c.x1 = ChainX(c, bottom);
        } else if (w != c.Last) {
            c.Cur = w;
            c.x0 = Vertices[w].x;
            c.x1 = ChainX(c, bottom);
            c.NaturalY = top;
        } else {
            c.x0 = c.x1 = Vertices[w].x;
            c.Flags |= kFinished;
            AnyFinished = true;
            c.NaturalY = top;
        }
    }
    // New chains merge into the x order at the band top; one level with an active chain goes first.
    const uint64_t firstNew = cursor;
    while (cursor < ChainOrder.GetSize() && Chains[ChainOrder[cursor]].TopY <= top) {
        Chain& c = Chains[ChainOrder[cursor++]];
        c.Cur = c.First;
        c.x0 = Vertices[c.First].x;
        c.x1 = ChainX(c, bottom);
        c.NaturalY = top;
    }
    if (cursor == firstNew) return true;
    Merged.Truncate(0);
    uint64_t a = 0, n = firstNew;
    while (a < Active.GetSize() || n < cursor) {
        bool takeNew = a == Active.GetSize();
        if (!takeNew && n < cursor) {
            const Chain &p = Chains[Active[a]], &q = Chains[ChainOrder[n]];
            takeNew = q.x0 < p.x0 || (q.x0 == p.x0 && q.x1 <= p.x1);
        }
        if (!Merged.Push(takeNew ? ChainOrder[n++] : Active[a++])) return false;
    }
    std::swap(Active, Merged);
    return true;
}

bool Tessellator::FindCrossings(float top, float bottom)
{
    Crossings.Truncate(0);
    // The unfinished chains take part; when none finished, all of them in place.
    CrossPositions.Truncate(0);
    if (AnyFinished)
        for (uint64_t i = 0; i < Active.GetSize(); ++i)
            if (!(Chains[Active[i]].Flags & kFinished) && !CrossPositions.Push(uint32_t(i))) return false;
    const uint64_t n = AnyFinished ? CrossPositions.GetSize() : Active.GetSize();
    auto at = [&](uint64_t k) -> uint32_t& { return Active[AnyFinished ? CrossPositions[k] : k]; };
    // Ordering by the x at the band bottom swaps exactly the pairs that cross inside the band.
    for (uint64_t i = 1; i < n; ++i) {
        for (uint64_t j = i; j > 0; --j) {
            uint32_t& pa = at(j - 1);
            uint32_t& pb = at(j);
            Chain &a = Chains[pa], &b = Chains[pb];
            if (!(b.x1 < a.x1)) break;
            if (Crossings.GetSize() == 0) {
                BandTop.Truncate(0);
                Permutation.Truncate(0);
                for (uint64_t k = 0; k < Active.GetSize(); ++k) {
                    Chains[Active[k]].Id = uint32_t(k);
                    if (!BandTop.Push(Active[k]) || !Permutation.Push(uint32_t(k))) return false;
                }
            }
            const float d = (b.x1 - b.x0) - (a.x1 - a.x0);
            float y = d != 0 ? top + (a.x0 - b.x0) * (bottom - top) / d : top;
            if (!(y >= top)) y = top;
            if (y > bottom) y = bottom;
            const float x = bottom > top ? a.x0 + (a.x1 - a.x0) * ((y - top) / (bottom - top)) : a.x0;
            if (++CrossingCount > kMaxCrossings || !Crossings.Push({pa, pb, y, x})) return false;
            std::swap(pa, pb);
        }
    }
    if (Crossings.GetSize() < 2) return true;
    TessSort(Crossings, 0, Crossings.GetSize(), [](const Crossing& p, const Crossing& q) { return p.y < q.y; });
    if (SnapOn || Slack > 0) {
        float prev = top;
        for (uint64_t i = 0; i < Crossings.GetSize(); ++i) {
            if (Crossings[i].y - prev < std::max(SnapOn ? std::fabs(prev) * SnapTolerance : 0, Slack)) Crossings[i].y = prev;
            prev = Crossings[i].y;
        }
    }
    return true;
}

bool Tessellator::SweepLevel(float top, float bottom, uint64_t& cursor)
{
    if (!Advance(top, bottom, cursor) || !FindCrossings(top, bottom)) return false;
    const uint64_t count = Crossings.GetSize();
    if (count == 0) {
        if (!EmitLevel(top, Active)) return false;
    } else {
        // The band is cut at every crossing level; the order between two levels is the band top's
        // with the crossings above applied.
        auto apply = [this](const Crossing& cr) {
            Chain &a = Chains[cr.A], &b = Chains[cr.B];
            std::swap(BandTop[Permutation[a.Id]], BandTop[Permutation[b.Id]]);
            std::swap(Permutation[a.Id], Permutation[b.Id]);
            a.CrossY = b.CrossY = cr.y;
            a.CrossX = b.CrossX = cr.x;
        };
        uint64_t k = 0;
        while (k < count && Crossings[k].y <= top) apply(Crossings[k++]);
        if (!EmitLevel(top, BandTop)) return false;
        while (k < count && Crossings[k].y < bottom) {
            const float y = Crossings[k].y;
            while (k < count && Crossings[k].y == y) apply(Crossings[k++]);
            // The band's top was counted with its advance; each crossing level walks it again.
            if (!CountWork(BandTop.GetSize() + 1) || !EmitLevel(y, BandTop)) return false;
        }
        // Crossings at the bottom meet again at the next level.
        while (k < count) apply(Crossings[k++]);
    }
    if (!AnyFinished) return true;
    uint64_t kept = 0;
    for (uint64_t i = 0; i < Active.GetSize(); ++i)
        if (!(Chains[Active[i]].Flags & kFinished)) Active[kept++] = Active[i];
    Active.Truncate(kept);
    return true;
}

// Counters of the styles left of each chain in turn; where styles overlap the highest index
// wins. Fills CurBoundaries with the chains whose two sides differ.
bool Tessellator::ResolveStyles(HeapArray<uint32_t>& list)
{
    CurBoundaries.Truncate(0);
    uint32_t style = 0;
    const bool evenOdd = FillRule == 1;
    auto bump = [&](uint32_t s, int32_t delta) -> bool {
        if (s == 0) return true;
        const int32_t before = Counters[s];
        const int32_t after = evenOdd ? (before ^ 1) : before + delta;
        Counters[s] = after;
        if (before == 0 && after != 0) return LiveStyles.Push(s);
        if (before != 0 && after == 0)
            for (uint64_t i = 0; i < LiveStyles.GetSize(); ++i)
                if (LiveStyles[i] == s) {
                    LiveStyles[i] = LiveStyles[LiveStyles.GetSize() - 1];
                    LiveStyles.Truncate(LiveStyles.GetSize() - 1);
                    break;
                }
        return true;
    };
    bool ok = true;
    const uint32_t stamp = LevelStamp;
    Chain* last = nullptr; // the chain of the last boundary
    const float slack = Slack;
    for (uint64_t i = 0; ok && i < list.GetSize(); ++i) {
        Chain& c = Chains[list[i]];
        c.Pos = uint32_t(i);
        // Its entry among the boundaries above is the one it had below the last level.
        c.OIndex = c.Stamp + 1 == stamp ? c.NIndex : -1;
        c.Stamp = stamp;
        c.NIndex = -1;
        c.Vertex = -1;
        c.Match = kNone;
        if (c.Flags & kFinished) continue;
        ok = bump(c.LeftStyle, c.Dir) && bump(c.RightStyle, -c.Dir) &&
             CountWork(LiveStyles.GetSize() > 1 ? LiveStyles.GetSize() : 0);
        uint32_t right = 0;
        for (uint64_t k = 0; k < LiveStyles.GetSize(); ++k) right = std::max(right, LiveStyles[k]);
        if (ok && right != style) {
            // A chain lying on the last boundary's chain through the band encloses nothing with
            // it: that boundary takes the new style (or goes, when the style left of it comes
            // back), so no region of no width is left between outlines that coincide. With
            // smoothing, one within the slack of it holds a sliver: between two other styles it
            // goes the same way; a thin spike of one style keeps its outlines.
            bool merge = last && last->x0 == c.x0 && last->x1 == c.x1;
            if (!merge && slack > 0 && last && std::fabs(last->x0 - c.x0) <= slack && std::fabs(last->x1 - c.x1) <= slack)
                [[unlikely]] {
                const uint64_t n = CurBoundaries.GetSize();
                merge = right != (n > 1 ? CurBoundaries[n - 2].Style : 0);
            }
            if (merge) {
                const uint64_t n = CurBoundaries.GetSize();
                const uint32_t before = n > 1 ? CurBoundaries[n - 2].Style : 0;
                if (right == before) {
                    last->NIndex = -1;
                    CurBoundaries.Truncate(n - 1);
                    last = n > 1 ? &Chains[CurBoundaries[n - 2].ChainIndex] : nullptr;
                } else {
                    CurBoundaries[n - 1].Style = right;
                }
            } else {
                c.NIndex = int32_t(CurBoundaries.GetSize());
                ok = CurBoundaries.Push({list[i], kNoPiece, right, -1, -1});
                last = &c;
            }
            style = right;
        }
    }
    // Only the styles still live have counters left.
    for (uint64_t i = 0; i < LiveStyles.GetSize(); ++i) Counters[LiveStyles[i]] = 0;
    LiveStyles.Truncate(0);
    return ok;
}

// One level of the sweep. The boundaries above the level (PrevBoundaries, with the open piece of
// the region right of each) meet the boundaries below it (CurBoundaries). A region keeps its
// piece when the same two boundaries (or boundaries going on from the same points) and the same
// style enclose it on both sides of the level; every other piece ends on the level and every
// other region starts a piece there. Pieces take every vertex the level has between their two
// boundaries, so neighbours share their vertices exactly along every edge.
bool Tessellator::EmitLevel(float y, HeapArray<uint32_t>& list)
{
    const uint32_t stamp = ++LevelStamp;
    if (!ResolveStyles(list)) return false;
    HeapArray<Boundary>& prev = PrevBoundaries;
    HeapArray<Boundary>& cur = CurBoundaries;
    // A boundary that ends where another starts at the same point goes on as that one; looked
    // for once per level, when a region first asks.
    auto matchOf = [&](Chain& c) -> uint32_t {
        if (c.MatchDone == stamp) return c.Match;
        c.MatchDone = stamp;
        if (!(c.Flags & kFinished) || c.NaturalY != y) return kNone;
        const TessPoint end = Vertices[c.Last];
        for (int64_t step = 1; step <= 8 && c.Match == kNone; ++step)
            for (int64_t at : {int64_t(c.Pos) - step, int64_t(c.Pos) + step}) {
                if (c.Match != kNone || at < 0 || at >= int64_t(list.GetSize())) continue;
                Chain& s = Chains[list[uint64_t(at)]];
                // Only a chain that starts on this level, so none of the boundaries above.
                if (s.NIndex < 0 || s.MatchStamp == stamp || s.Cur != s.First || s.NaturalY != y) continue;
                const TessPoint start = Vertices[s.First];
                if (start.x != end.x || start.y != end.y) continue;
                c.Match = list[uint64_t(at)];
                s.MatchStamp = stamp;
            }
        return c.Match;
    };
    auto newIndex = [&](Chain& c) -> int32_t {
        if (c.Stamp != stamp) return -1;
        if (c.NIndex >= 0) return c.NIndex;
        const uint32_t match = matchOf(c);
        return match != kNone ? Chains[match].NIndex : -1;
    };
    // Regions that go on, and the vertices the level needs: for boundaries with a point of their
    // own, for those that start or stop being boundaries, and for both sides of every region
    // that ends or starts here. The vertices are made left to right, so one that is not right of
    // the last one is that one.
    Needed.Truncate(0);
    auto need = [&](Chain& c, bool forced) {
        if (c.Stamp != stamp || c.Vertex == -2) return true;
        if (!forced && c.NaturalY != y && c.CrossY != y) return true;
        c.Vertex = -2;
        return Needed.Push(c.Pos);
    };
    bool openLeft = false;
    for (uint64_t i = 0; i < prev.GetSize(); ++i) {
        Chain& c = Chains[prev[i].ChainIndex];
        prev[i].Link = -1;
        prev[i].Vertex = -1;
        bool open = false;
        if (i + 1 < prev.GetSize()) {
            const int32_t j = newIndex(c);
            if (j >= 0 && uint64_t(j) + 1 < cur.GetSize() && newIndex(Chains[prev[i + 1].ChainIndex]) == j + 1 &&
                cur[uint64_t(j)].Style == prev[i].Style && cur[uint64_t(j)].Link < 0) {
                prev[i].Link = j;
                cur[uint64_t(j)].Link = int32_t(i);
            }
            open = prev[i].Style && prev[i].Link < 0;
        }
        if (!need(c, c.NIndex < 0 || open || openLeft)) return false;
        openLeft = open;
    }
    openLeft = false;
    for (uint64_t j = 0; j < cur.GetSize(); ++j) {
        Chain& c = Chains[cur[j].ChainIndex];
        const bool open = j + 1 < cur.GetSize() && cur[j].Style && cur[j].Link < 0;
        if (!need(c, c.OIndex < 0 || open || openLeft)) return false;
        openLeft = open;
    }
    if (Needed.GetSize() > 1) TessSort(Needed, 0, Needed.GetSize(), [](uint32_t a, uint32_t b) { return a < b; });
    LastX = -1e30f;
    int32_t last = -1;
    for (uint64_t i = 0; i < Needed.GetSize(); ++i) {
        Chain& c = Chains[list[Needed[i]]];
        if (c.Vertex >= 0) continue; // a chain that goes on from another takes that one's vertex
        const float x = c.CrossY == y ? c.CrossX : ChainX(c, y);
        float tol = SnapOn ? std::fabs(y) * SnapTolerance : 0;
        if (last >= 0) tol = std::max(tol, 2.4e-7f * std::max(std::fabs(x), std::fabs(LastX)));
        if (last < 0 || x - LastX > tol) {
            if (!NewResultVertex(x, y)) return false;
            last = int32_t(OutVertices.GetSize() - 1);
            LastX = x;
        }
        // The boundary entries keep it, so the pieces are made without looking at the chains.
        c.Vertex = last;
        if (c.OIndex >= 0) prev[uint64_t(c.OIndex)].Vertex = last;
        if (c.NIndex >= 0) cur[uint64_t(c.NIndex)].Vertex = last;
        if (c.Match != kNone) {
            Chain& m = Chains[c.Match];
            m.Vertex = last;
            if (m.NIndex >= 0) cur[uint64_t(m.NIndex)].Vertex = last;
        }
    }
    auto vertexOf = [](const Boundary& b) { return b.Vertex; };
    // Pieces above the level go on or end (a region pinched to one point on the level ends there
    // and starts again); regions below it that go on nothing start pieces.
    for (uint64_t i = 0; i + 1 < prev.GetSize(); ++i) {
        Boundary& b = prev[i];
        const int32_t va = vertexOf(b), vb = vertexOf(prev[i + 1]);
        if (b.Link >= 0) {
            const uint64_t j = uint64_t(b.Link);
            const int32_t vc = vertexOf(cur[j]), vd = vertexOf(cur[j + 1]);
            if ((va >= 0 && va == vb) || (vc >= 0 && vc == vd) || (va < 0) != (vc < 0) || (vb < 0) != (vd < 0)) {
                cur[j].Link = -1;
                b.Link = -1;
            }
        }
        if (b.Piece == kNoPiece) continue;
        if (b.Link >= 0) {
            cur[uint64_t(b.Link)].Piece = b.Piece;
            if (va >= 0 && !AddNode(b.Piece, int32_t(uint32_t(va) | kSideLeft))) return false;
            if (vb >= 0 && !AddNode(b.Piece, vb)) return false;
            continue;
        }
        if (va < 0 || vb < 0) continue;
        if (!CountWork(vb > va ? uint64_t(vb - va) : 1)) return false;
        for (int32_t v = va; v < vb || v == va; ++v)
            if (!AddNode(b.Piece, int32_t(uint32_t(v) | kSideLeft))) return false;
        if (vb != va && !AddNode(b.Piece, vb)) return false;
    }
    for (uint64_t j = 0; j + 1 < cur.GetSize(); ++j) {
        Boundary& b = cur[j];
        if (b.Style == 0 || b.Link >= 0) continue;
        const int32_t va = vertexOf(b), vb = vertexOf(cur[j + 1]);
        if (va < 0 || vb < 0) continue;
        b.Piece = NewPiece(b.Style);
        if (b.Piece == kNoPiece || !AddNode(b.Piece, int32_t(uint32_t(va) | kSideLeft))) return false;
        if (!CountWork(vb > va ? uint64_t(vb - va) : 1)) return false;
        for (int32_t v = va + 1; v <= vb; ++v)
            if (!AddNode(b.Piece, v)) return false;
        if (vb < va && !AddNode(b.Piece, vb)) return false;
    }
    std::swap(PrevBoundaries, CurBoundaries);
    return true;
}


bool Tessellator::AppendMesh(const TessMesh& m)
{
    if (Meshes.GetSize() >= 0xFFFF || !Meshes.Push(m)) return false;
    // Once the triangle lists exist, a mesh that appears takes its list at once.
    return !ListsOpen || TriangleLists.Push(TriangleList(pWorkHeap));
}

uint32_t Tessellator::GetStyleMesh(uint32_t s)
{
    if (!HasComplexStyles || !StyleCells) return 0;
    uint16_t& cell = StyleCell(s, s);
    if (cell == 0xFFFF) {
        if (IsComplex(s)) {
            const uint32_t index = uint32_t(Meshes.GetSize());
            if (!AppendMesh({index, s, s, 0x8000, 0x8000, 0, 0})) return 0xFFFFFFFF;
            cell = uint16_t(index);
        } else {
            cell = 0;
        }
    }
    return cell;
}

uint32_t Tessellator::GetEdgeMesh(uint32_t a, uint32_t b)
{
    if (!HasComplexStyles || !StyleCells) return 0;
    if (StyleCell(a, b) == 0xFFFF) {
        bool ca = IsComplex(a), cb = IsComplex(b);
        if (!ca && !cb) {
            StyleCell(a, a) = StyleCell(b, b) = StyleCell(a, b) = StyleCell(b, a) = 0;
        } else {
            if (!ca) {
                std::swap(a, b);
                std::swap(ca, cb);
            }
            const uint32_t fa = 0x8000, fb = cb ? 0x8000 : 0;
            const uint16_t own = StyleCell(a, a);
            uint32_t mesh;
            if (cb || own == 0xFFFF || (Meshes[own].Flags2 & 0x8000)) {
                mesh = uint32_t(Meshes.GetSize());
                if (!AppendMesh({mesh, a, cb ? b : 0, fa, fb, 0, 0})) return 0xFFFFFFFF;
            } else {
                mesh = own;
            }
            StyleCell(a, b) = StyleCell(b, a) = uint16_t(mesh);
            if (ShareStyleMeshes) {
                if (StyleCell(a, a) == 0xFFFF) StyleCell(a, a) = uint16_t(mesh);
                if (StyleCell(b, b) == 0xFFFF) StyleCell(b, b) = uint16_t(mesh);
            } else if (!cb && StyleCell(a, a) == 0xFFFF) {
                StyleCell(a, a) = uint16_t(mesh);
            }
        }
    }
    return StyleCell(a, b);
}

uint32_t Tessellator::VertexForMesh(uint32_t mesh, uint32_t v, uint32_t style, uint32_t flags)
{
    TessVertex& first = OutVertices[v];
    flags |= first.Flags & kThinAlphaMask; // the copies of a thin feature's inset stay as light
    if (first.Idx == kNone) {
        first.Idx = v;
        first.Styles[0] = first.Styles[1] = uint16_t(style);
        first.Flags = uint16_t(flags);
        first.Mesh = uint16_t(mesh);
        return v;
    }
    uint32_t at = v;
    for (;;) {
        const TessVertex& c = OutVertices[at];
        if (c.Mesh == mesh && c.Styles[0] == style) return at;
        if (c.Idx == at || !CountWork(1)) break;
        at = c.Idx;
    }
    return AppendVertexCopy(at, first.x, first.y, style, style, flags, mesh);
}

uint32_t Tessellator::VertexForMeshPair(uint32_t mesh, uint32_t v, uint32_t s1, uint32_t s2, uint32_t flags,
                                        bool matchFlags)
{
    TessVertex& first = OutVertices[v];
    flags |= first.Flags & kThinAlphaMask;
    if (first.Idx == kNone) {
        first.Idx = v;
        first.Styles[0] = uint16_t(s1);
        first.Styles[1] = uint16_t(s2);
        first.Flags = uint16_t(flags);
        first.Mesh = uint16_t(mesh);
        return v;
    }
    uint32_t at = v;
    for (;;) {
        const TessVertex& c = OutVertices[at];
        if (c.Mesh == mesh && c.Styles[0] == s1 && c.Styles[1] == s2 && (!matchFlags || c.Flags == flags)) return at;
        if (c.Idx == at || !CountWork(1)) break;
        at = c.Idx;
    }
    return AppendVertexCopy(at, first.x, first.y, s1, s2, flags, mesh);
}

// A new copy of a position at the end of its copy chain (whose last element is at).
uint32_t Tessellator::AppendVertexCopy(uint32_t at, float x, float y, uint32_t s1, uint32_t s2, uint32_t flags,
                                       uint32_t mesh)
{
    if (Work > kMaxSweepWork) return kNone;
    const uint32_t index = uint32_t(OutVertices.GetSize());
    TessVertex copy;
    copy.x = x;
    copy.y = y;
    copy.Idx = index;
    copy.Styles[0] = uint16_t(s1);
    copy.Styles[1] = uint16_t(s2);
    copy.Flags = uint16_t(flags);
    copy.Mesh = uint16_t(mesh);
    if (index >= kMaxResultVertices || !OutVertices.Push(copy)) return kNone;
    OutVertices[at].Idx = index;
    return index;
}


bool Tessellator::TriangulatePiece(TessPiece& piece)
{
    CurStyle = piece.Style;
    CurMesh = GetStyleMesh(CurStyle);
    if (CurMesh == kNone) return false;
    CurFlags = 2;
    if (Meshes[CurMesh].Style1 == CurStyle) {
        CurFlags = 10;
        Meshes[CurMesh].Flags1 |= 8;
    }
    piece.FirstTriangle = kNone;
    piece.TriangleCount = 0;
    piece.Mesh = CurMesh;
    if (!piece.Head || !piece.Head->Next || !piece.Head->Next->Next) return true;
    const uint64_t first = AAOn ? AATriangles.GetSize() : TriangleLists[CurMesh].GetSize();
    Stack.Truncate(0);
    if (!Stack.Push(piece.Head) || !Stack.Push(piece.Head->Next)) return false;
    // Each change of side closes the region between the run on one side, the vertex before it
    // on the other and the new vertex; the new vertex and the end of the run start the next.
    for (TessNode* n = piece.Head->Next->Next; n; n = n->Next) {
        TessNode* t = Stack[Stack.GetSize() - 1];
        if (!Stack.Push(n)) return false;
        if ((t->Ref < 0) == (n->Ref < 0)) continue;
        if (!ClipStack()) return false;
        Stack.Truncate(0);
        if (!Stack.Push(t) || !Stack.Push(n)) return false;
    }
    if (!ClipStack()) return false;
    const uint64_t size = AAOn ? AATriangles.GetSize() : TriangleLists[CurMesh].GetSize();
    if (size > first) {
        piece.FirstTriangle = uint32_t(first);
        piece.TriangleCount = uint32_t(size - first);
    }
    return true;
}

// Ear clipping of the polyline on the stack, closed from its last point back to its first; the
// deepest of the four ears at its two ends goes first, so thin slivers are avoided.
bool Tessellator::ClipStack()
{
    uint64_t end = Stack.GetSize();
    if (end < 3) return true;
    TessNode** p = Stack.GetData();
    auto pos = [&](uint64_t k) -> const TessVertex& { return NodeVertex(p[k]); };
    const TessVertex &f = pos(0), &l = pos(end - 1);
    double sum = 0;
    for (uint64_t k = 1; k + 1 < end; ++k) {
        const TessVertex& q = pos(k);
        sum += double(q.x - l.x) * double(l.y - f.y) - double(q.y - l.y) * double(l.x - f.x);
    }
    const int s = sum > 0 ? 1 : -1;
    // Depth of p[k] from the line p[k + 1] to p[k - 1]; convex ears lie on the side of s.
    auto depth = [&](uint64_t k) {
        const TessVertex &a = pos(k + 1), &b = pos(k - 1), &q = pos(k);
        return PointLineDistance(a.x, a.y, b.x, b.y, q.x, q.y);
    };
    auto convex = [s](float d) { return s > 0 ? d < 0 : d > 0; };
    auto deeper = [s](float d, float best) { return s > 0 ? d < best : d > best; };
    auto emit = [&](uint64_t k) {
        return s > 0 ? AddTriangle(p[k - 1], p[k], p[k + 1]) : AddTriangle(p[k + 1], p[k], p[k - 1]);
    };
    uint64_t i = 1;
    while (i + 2 < end) {
        if (!CountWork(1)) return false;
        const float h = depth(i), o = depth(i + 1), hb = depth(end - 2), mb = depth(end - 3);
        float best = s > 0 ? -AAWidth : AAWidth;
        uint64_t n = 0;
        if (convex(h) && convex(o)) {
            if (deeper(h, best)) best = h, n = i;
            if (deeper(o, best)) best = o, n = i + 1;
        }
        if (convex(hb) && convex(mb)) {
            if (deeper(hb, best)) best = hb, n = end - 2;
            if (deeper(mb, best)) best = mb, n = end - 3;
        }
        if (n == 0) {
            // No deep ear at the ends: the deepest convex one anywhere, else the rest stays open.
            best = 0;
            if (!CountWork(end - i)) return false;
            for (uint64_t j = i; j + 1 < end; ++j) {
                const float d = depth(j);
                if (convex(d) && deeper(d, best)) best = d, n = j;
            }
            if (n == 0) return true;
            if (!emit(n)) return false;
            for (uint64_t k = n; k + 1 < end; ++k) p[k] = p[k + 1];
            --end;
            continue;
        }
        if (!emit(n)) return false;
        if (n == i) {
            p[i] = p[i - 1];
            ++i;
        } else if (n == i + 1) {
            p[i + 1] = p[i];
            p[i] = p[i - 1];
            ++i;
        } else if (n == end - 2) {
            p[end - 2] = p[end - 1];
            --end;
        } else {
            p[end - 3] = p[end - 2];
            p[end - 2] = p[end - 1];
            --end;
        }
    }
    return emit(i);
}

bool Tessellator::AddTriangle(TessNode* a, TessNode* b, TessNode* c)
{
    const TessVertex &p = NodeVertex(a), &q = NodeVertex(b), &r = NodeVertex(c);
    // Flat and (from rounding) inverted triangles cover nothing.
    if (!(double(q.x - p.x) * double(r.y - p.y) - double(q.y - p.y) * double(r.x - p.x) > 0)) return true;
    if (AAOn) return AddTriangleAA(a, b, c);
    TessTriangle t;
    const TessNode* nodes[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        t.V[k] = VertexForMesh(CurMesh, uint32_t(nodes[k]->Ref) & kRefMask, CurStyle, CurFlags);
        if (t.V[k] == kNone) return false;
    }
    return TriangleLists[CurMesh].Push(t);
}


void Tessellator::NumberVertices()
{
    for (uint64_t m = 0; m < Meshes.GetSize(); ++m) Meshes[m].VertexCount = 0;
    for (uint64_t i = 0; i < OutVertices.GetSize(); ++i) {
        TessVertex& v = OutVertices[i];
        if (v.Mesh == 0xFFFF || v.Mesh >= Meshes.GetSize()) continue;
        v.Idx = Meshes[v.Mesh].VertexCount++;
    }
}

void Tessellator::ResetWork()
{
    ListsOpen = false;
    Chains.Reset();
    ChainOrder.Reset();
    Levels.Reset();
    SpikeSideBits.Reset();
    Active.Reset();
    Merged.Reset();
    BandTop.Reset();
    Permutation.Reset();
    CrossPositions.Reset();
    Crossings.Reset();
    Counters.Reset();
    LiveStyles.Reset();
    PrevBoundaries.Reset();
    CurBoundaries.Reset();
    Needed.Reset();
    Stack.Reset();
    TriangleLists.Reset();
    AATriangles.Reset();
    EdgeSlots.Reset();
    SlotStart.Reset();
    SlotFill.Reset();
    LeftList.Reset();
    RightList.Reset();
    SectorStarts.Reset();
    Fringe.Reset();
    Seams.Reset();
    Junctions.Reset();
    OutlineEdges.Reset();
    Insets.Reset();
    SeamEdges.Reset();
    RoomMade.Reset();
    MoveSlot.Reset();
    Mending.Reset();
    CutTipPoints.Reset();
    FanCorners.Reset();
    MiddleFans.Reset();
    FanOf.Reset();
    Flipping.Reset();
    Sides.Reset();
    SideStart.Reset();
    Across.Reset();
    FlipStack.Reset();
    Unsettled.Reset();
    Features.Reset();
    Corners.Reset();
    SplitInners.Reset();
    InnerCorners.Reset();
    SplitOf.Reset();
    Touches.Reset();
    Closures.Reset();
    FeatureOf.Reset();
}

void Tessellator::Tessellate(bool splitMeshes)
{
    ResetResults();
    BudgetExceeded = false;
    CrossingCount = 0;
    Work = 0;
    LevelStamp = 0;
    // Smoothing spreads every outline over about a pixel: a region thinner than a sixteenth of
    // it between two outlines would be drawn as wide as the smoothing, its colour in place of
    // the fringe, so levels and outlines that near are taken as one.
    Slack = AAOn && !StrokerMode ? SmoothingSlack() : 0;
    bool ok = Decompose() && Meshes.Push(TessMesh());
    if (ok && HasComplexStyles) {
        StyleDim = uint64_t(HighestStyle) + 1;
        ok = StyleDim * StyleDim <= kMaxStyleCells;
        if (ok) {
            StyleCells = static_cast<uint16_t*>(pResultHeap->Alloc(StyleDim * StyleDim * sizeof(uint16_t)));
            ok = StyleCells != nullptr;
        }
        if (ok) {
            std::fill(StyleCells, StyleCells + StyleDim * StyleDim, uint16_t(0xFFFF));
            for (uint64_t i = 0; ok && i < Paths.GetSize(); ++i)
                if (Paths[i].LeftStyle && Paths[i].RightStyle)
                    ok = GetEdgeMesh(Paths[i].LeftStyle, Paths[i].RightStyle) != kNone;
            for (uint64_t i = 0; ok && i < Paths.GetSize(); ++i) {
                if (Paths[i].LeftStyle) ok = GetStyleMesh(Paths[i].LeftStyle) != kNone;
                if (ok && Paths[i].RightStyle) ok = GetStyleMesh(Paths[i].RightStyle) != kNone;
            }
        }
    }
    // The sweep's work is done: rewind the work heap for the triangulation.
    ResetWork();
    pWorkHeap->Rewind();
    if (!ok) return Fail();
    for (uint64_t m = 0; m < Meshes.GetSize(); ++m)
        if (!TriangleLists.Push(TriangleList(pWorkHeap))) return Fail();
    ListsOpen = true;
    if (AAOn && !StrokerMode) {
        ok = FillAntiAlias();
    } else {
        // Stroke outlines keep their exact outline, opaque, and get a fringe outside their union.
        const bool aa = AAOn;
        ok = !aa || GetStyleMesh(1) != kNone;
        AAOn = false;
        for (uint64_t i = 0; ok && i < Pieces.GetSize(); ++i) ok = TriangulatePiece(Pieces[i]);
        AAOn = aa;
        if (ok && aa) ok = StrokeFringe();
    }
    if (!ok) return Fail();
    ListsOpen = false;
    NumberVertices();
    if (splitMeshes && MeshVertexLimit && MeshVertexLimit < OutVertices.GetSize() && !SplitMeshes()) return Fail();
}

uint32_t Tessellator::GetMeshVertexCount(uint32_t mesh) const
{
    return mesh < Meshes.GetSize() ? Meshes[mesh].VertexCount : 0;
}

uint32_t Tessellator::GetMeshTriangleCount(uint32_t mesh) const
{
    return mesh < TriangleLists.GetSize() ? uint32_t(TriangleLists[mesh].GetSize()) : 0;
}

void Tessellator::GetMesh(uint32_t mesh, TessMesh* out) const
{
    if (mesh >= Meshes.GetSize()) return;
    *out = Meshes[mesh];
    out->VertexScan = 0;
}

uint32_t Tessellator::GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit)
{
    uint32_t written = 0;
    const uint64_t count = OutVertices.GetSize();
    while (written < limit && cursor->VertexScan < count) {
        const TessVertex& v = OutVertices[cursor->VertexScan++];
        if (v.Mesh == cursor->MeshIdx) out[written++] = v;
    }
    return written;
}

void Tessellator::GetTrianglesI16(uint32_t mesh, uint16_t* out, uint32_t first, uint32_t count) const
{
    if (mesh >= TriangleLists.GetSize()) return;
    const TriangleList& list = TriangleLists[mesh];
    for (uint64_t i = first; i < uint64_t(first) + count && i < list.GetSize(); ++i)
        for (int k = 0; k < 3; ++k) *out++ = uint16_t(OutVertices[list[i].V[k]].Idx);
}

void Tessellator::Transform(const Matrix2x4& m)
{
    Bounds[0] = Bounds[1] = 1e30f;
    Bounds[2] = Bounds[3] = -1e30f;
    for (uint64_t i = 0; i < OutVertices.GetSize(); ++i) {
        TessVertex& v = OutVertices[i];
        m.TransformPoint(v.x, v.y, &v.x, &v.y);
        Bounds[0] = std::min(Bounds[0], v.x);
        Bounds[1] = std::min(Bounds[1], v.y);
        Bounds[2] = std::max(Bounds[2], v.x);
        Bounds[3] = std::max(Bounds[3], v.y);
    }
}

Matrix2x4 Tessellator::StretchTo(float x1, float y1, float x2, float y2)
{
    Matrix2x4 result;
    const auto empty = [this] { return !(Bounds[0] < Bounds[2]) || !(Bounds[1] < Bounds[3]); };
    if (empty()) Transform(Matrix2x4());
    if (empty()) return result;
    const float p0[2] = {Bounds[0], Bounds[1]}, p1[2] = {Bounds[2], Bounds[1]}, p2[2] = {Bounds[2], Bounds[3]};
    const float q0[2] = {x1, y1}, q1[2] = {x2, y1}, q2[2] = {x2, y2};
    Matrix2x4 m;
    SetParallelogramMap(&m, p0, p1, p2, q0, q1, q2);
    for (uint64_t i = 0; i < OutVertices.GetSize(); ++i) {
        TessVertex& v = OutVertices[i];
        m.TransformPoint(v.x, v.y, &v.x, &v.y);
    }
    result.SetInverse(m);
    return result;
}

bool Tessellator::SplitMeshes()
{
    // A few passes always suffice: each cut leaves parts of three quarters of the limit.
    bool splitSome = true;
    for (int pass = 0; splitSome && pass < 8; ++pass) {
        splitSome = false;
        const uint64_t meshCount = Meshes.GetSize();
        for (uint64_t b = 0; b < meshCount; ++b) {
            const uint32_t n = Meshes[b].VertexCount;
            if (n <= MeshVertexLimit) continue;
            const uint32_t per = MeshVertexLimit - MeshVertexLimit / 4;
            const uint32_t parts = uint32_t((uint64_t(n) + per - 1) / per);
            const uint64_t t = TriangleLists[b].GetSize();
            const uint64_t chunk = t / parts;
            if (chunk == 0) continue;
            TessSort(TriangleLists[b], 0, t, [this](const TessTriangle& p, const TessTriangle& q) {
                const TessVertex &a = OutVertices[p.V[0]], &c = OutVertices[q.V[0]];
                return a.y < c.y || (a.y == c.y && a.x < c.x);
            });
            for (uint64_t i = 0; i < t; ++i)
                for (int k = 0; k < 3; ++k) OutVertices[TriangleLists[b][i].V[k]].Mesh = 0xFFFF;
            // The triangles past the first chunk move, chunk by chunk, to copies of the mesh.
            const uint64_t firstNew = Meshes.GetSize();
            for (uint32_t part = 1; part < parts; ++part) {
                const uint64_t from = part * chunk, to = part + 1 == parts ? t : from + chunk;
                TessMesh copy = Meshes[b];
                copy.MeshIdx = uint32_t(Meshes.GetSize());
                if (!AppendMesh(copy) || !TriangleLists.Push(TriangleList(pWorkHeap))) return false;
                TriangleList& dst = TriangleLists[TriangleLists.GetSize() - 1];
                for (uint64_t i = from; i < to; ++i)
                    if (!dst.Push(TriangleLists[b][i])) return false;
            }
            TriangleLists[b].Truncate(chunk);
            // A vertex joins the first part that uses it; the others get copies of their own.
            for (uint64_t m = b; m < Meshes.GetSize(); m = m == b ? firstNew : m + 1) {
                TriangleList& l = TriangleLists[m];
                for (uint64_t i = 0; i < l.GetSize(); ++i) {
                    for (int k = 0; k < 3; ++k) {
                        TessVertex& v = OutVertices[l[i].V[k]];
                        if (v.Mesh == 0xFFFF) {
                            v.Mesh = uint16_t(m);
                        } else if (v.Mesh != m) {
                            TessVertex copy = v;
                            copy.Mesh = uint16_t(m);
                            if (OutVertices.GetSize() >= kMaxResultVertices || !OutVertices.Push(copy)) return false;
                            l[i].V[k] = uint32_t(OutVertices.GetSize() - 1);
                        }
                    }
                }
            }
            splitSome = true;
        }
        if (splitSome) NumberVertices();
    }
    return true;
}

} // namespace Vantorium::Render
