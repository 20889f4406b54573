#include "ui/render/shapes/Tessellator.h"

#include "ui/render/shapes/TessSort.h"

#include <algorithm>
#include <cmath>

namespace Vantorium::Render {

namespace {

constexpr uint32_t kSideLeft = 0x80000000u;
constexpr uint32_t kRefMask = 0x0FFFFFFFu;

} // namespace

struct Tessellator::Edge {
    float xu, yu, xl, yl;
    uint32_t pu, pl;      // input points at the upper and lower end
    int32_t dir;          // +1 when the path runs downwards along it
    uint32_t leftStyle, rightStyle;
    float x0, x1, mid;    // x at the band top and bottom, and the sub-band's middle
    uint32_t styleRight;  // resolved style on its right in the sub-band in hand
    float cacheY;
    int32_t cacheVertex;
    uint32_t regRight, regStyle, regPiece, regStamp, regKeep;

    // Interpolated without a slope, which overflows for nearly horizontal edges.
    float XAt(float y) const
    {
        if (y <= yu) return xu;
        if (y >= yl) return xl;
        const float t = (y - yu) / (yl - yu);
        return xu + t * (xl - xu);
    }
};

Tessellator::Tessellator(LinearHeap* workHeap, LinearHeap* resultHeap)
    : pWorkHeap(workHeap), pResultHeap(resultHeap), Paths(resultHeap), Vertices(resultHeap), Edges(workHeap),
      EdgeOrder(workHeap), Levels(workHeap), Active(workHeap), BandOrder(workHeap), CrossingYs(workHeap),
      Counters(workHeap), LiveStyles(workHeap), Boundaries(workHeap), PointVertex(workHeap), CurRegions(workHeap),
      PrevRegions(workHeap), Pieces(resultHeap), Nodes(resultHeap), OutVertices(resultHeap), Meshes(resultHeap),
      TriangleLists(workHeap)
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
    Edges.Reset();
    EdgeOrder.Reset();
    Levels.Reset();
    Active.Reset();
    BandOrder.Reset();
    CrossingYs.Reset();
    Counters.Reset();
    LiveStyles.Reset();
    Boundaries.Reset();
    PointVertex.Reset();
    CurRegions.Reset();
    PrevRegions.Reset();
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
    if (!drop) drop = !AddStyle(leftStyle, leftComplex) || !AddStyle(rightStyle, rightComplex) ||
                      !Paths.Push({PathStart, uint32_t(Vertices.GetSize() - 1), leftStyle, rightStyle});
    PathBroken = false;
    if (drop) {
        Vertices.Truncate(PathStart);
        return;
    }
    PathStart = uint32_t(Vertices.GetSize());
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
    pWorkHeap->Rewind();
    TriangleList empty(pWorkHeap);
    if (Meshes.Push(TessMesh())) TriangleLists.Push(empty);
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

void Tessellator::BeginLevel(float y)
{
    LevelY = y;
    LevelLastX = -1e30f;
    LevelLastVertex = -1;
}

int32_t Tessellator::VertexAt(Edge& e, float y)
{
    // A path point keeps one result vertex for every edge that meets it.
    int32_t* point = y == e.yu ? &PointVertex[e.pu] : y == e.yl ? &PointVertex[e.pl] : nullptr;
    int32_t v = point ? *point : (e.cacheY == y ? e.cacheVertex : -1);
    const float x = e.XAt(y);
    if (v < 0) {
        const float tol = SnapOn ? std::fabs(y) * SnapTolerance : 0;
        if (LevelLastVertex >= 0 && LevelY == y && std::fabs(x - LevelLastX) <= tol) {
            v = LevelLastVertex;
        } else {
            if (!NewResultVertex(x, y)) return -1;
            v = int32_t(OutVertices.GetSize() - 1);
        }
        if (point) *point = v;
        e.cacheY = y;
        e.cacheVertex = v;
    }
    LevelLastX = x;
    LevelLastVertex = v;
    return v;
}

bool Tessellator::AddNode(uint32_t pieceIndex, int32_t ref)
{
    TessNode* node = Nodes.PushDefault();
    if (!node) return false;
    node->Ref = ref;
    node->Aux = ref;
    node->Next = nullptr;
    TessPiece& piece = Pieces[pieceIndex];
    if (piece.Tail) piece.Tail->Next = node;
    else piece.Head = node;
    piece.Tail = node;
    return true;
}

bool Tessellator::Decompose()
{
    const uint64_t pointCount = Vertices.GetSize();
    if (pointCount == 0) return true;
    if (!Counters.Resize(uint64_t(HighestStyle) + 1) || !PointVertex.Resize(pointCount) || !Levels.Resize(pointCount))
        return false;
    std::fill(Counters.GetData(), Counters.GetData() + Counters.GetSize(), 0);
    std::fill(PointVertex.GetData(), PointVertex.GetData() + pointCount, -1);

    // Scanlines: one point per distinct y level; points within the snap tolerance of a level join it.
    for (uint64_t i = 0; i < pointCount; ++i) Levels[i] = uint32_t(i);
    TessSort(Levels, 0, pointCount, [this](uint32_t a, uint32_t b) { return Vertices[a].y < Vertices[b].y; });
    uint64_t levelCount = 0;
    float level = -1e30f;
    for (uint64_t i = 0; i < pointCount; ++i) {
        TessPoint& p = Vertices[Levels[i]];
        if (p.y - level > std::fabs(p.y) * SnapTolerance) {
            level = p.y;
            Levels[levelCount++] = Levels[i];
        } else {
            p.y = level;
        }
    }
    Levels.Truncate(levelCount);

    // Edges; horizontal ones bound nothing.
    for (uint64_t pi = 0; pi < Paths.GetSize(); ++pi) {
        const TessPath& path = Paths[pi];
        for (uint32_t i = path.Start; i < path.Last; ++i) {
            const TessPoint a = Vertices[i], b = Vertices[i + 1];
            if (a.y == b.y) continue;
            Edge e{};
            const bool down = b.y > a.y;
            const TessPoint& u = down ? a : b;
            const TessPoint& l = down ? b : a;
            e.xu = u.x;
            e.yu = u.y;
            e.xl = l.x;
            e.yl = l.y;
            e.pu = down ? i : i + 1;
            e.pl = down ? i + 1 : i;
            e.dir = down ? 1 : -1;
            e.leftStyle = path.LeftStyle;
            e.rightStyle = path.RightStyle;
            e.cacheY = -1e30f;
            e.cacheVertex = -1;
            e.regStamp = e.regKeep = 0xFFFFFFFF;
            if (!Edges.Push(e) || !EdgeOrder.Push(uint32_t(Edges.GetSize() - 1))) return false;
        }
    }
    TessSort(EdgeOrder, 0, EdgeOrder.GetSize(), [this](uint32_t a, uint32_t b) { return Edges[a].yu < Edges[b].yu; });

    uint64_t cursor = 0;
    for (uint64_t k = 0; k < levelCount; ++k) {
        const float top = Vertices[Levels[k]].y;
        const float bottom = k + 1 < levelCount ? Vertices[Levels[k + 1]].y : top;
        uint64_t kept = 0;
        for (uint64_t i = 0; i < Active.GetSize(); ++i)
            if (Edges[Active[i]].yl > top) Active[kept++] = Active[i];
        Active.Truncate(kept);
        while (cursor < EdgeOrder.GetSize() && Edges[EdgeOrder[cursor]].yu <= top)
            if (!Active.Push(EdgeOrder[cursor++])) return false;
        if (bottom <= top) break;
        for (uint64_t i = 0; i < Active.GetSize(); ++i) {
            Edge& e = Edges[Active[i]];
            e.x0 = e.XAt(top);
            e.x1 = e.XAt(bottom);
        }
        InsertionSort(Active, 0, Active.GetSize(), [this](uint32_t a, uint32_t b) {
            const Edge &ea = Edges[a], &eb = Edges[b];
            return ea.x0 < eb.x0 || (ea.x0 == eb.x0 && ea.x1 < eb.x1);
        });
        if (!SweepBand(top, bottom)) return false;
    }
    // Close what is still open at the last level.
    ++SubBandSerial;
    return CloseRegions(LevelY, SubBandSerial);
}

bool Tessellator::SweepBand(float top, float bottom)
{
    // Crossings: ordering the band-top order by the x at the bottom swaps exactly the pairs that cross.
    BandOrder.Truncate(0);
    for (uint64_t i = 0; i < Active.GetSize(); ++i)
        if (!BandOrder.Push(Active[i])) return false;
    CrossingYs.Truncate(0);
    for (uint64_t i = 1; i < BandOrder.GetSize(); ++i) {
        for (uint64_t j = i; j > 0; --j) {
            const Edge& a = Edges[BandOrder[j - 1]];
            const Edge& b = Edges[BandOrder[j]];
            if (!(b.x1 < a.x1)) break;
            const float d = (b.x1 - b.x0) - (a.x1 - a.x0);
            float y = d != 0 ? top + (a.x0 - b.x0) * (bottom - top) / d : top;
            if (!(y >= top)) y = top;
            if (y > bottom) y = bottom;
            if (++CrossingCount > kMaxCrossings || !CrossingYs.Push(y)) return false;
            std::swap(BandOrder[j - 1], BandOrder[j]);
        }
    }
    float ya = top;
    if (CrossingYs.GetSize()) {
        TessSort(CrossingYs, 0, CrossingYs.GetSize(), [](float a, float b) { return a < b; });
        for (uint64_t i = 0; i < CrossingYs.GetSize(); ++i) {
            const float y = CrossingYs[i];
            if (y <= ya || y >= bottom || y - ya < std::fabs(ya) * SnapTolerance) continue;
            if (!EmitSubBand(ya, y)) return false;
            ya = y;
        }
    }
    if (!EmitSubBand(ya, bottom)) return false;
    for (uint64_t i = 0; i < BandOrder.GetSize(); ++i) Active[i] = BandOrder[i];
    return true;
}

bool Tessellator::CloseRegions(float y, uint32_t serial)
{
    BeginLevel(y);
    for (uint64_t i = 0; i < PrevRegions.GetSize(); ++i) {
        Edge& left = Edges[PrevRegions[i]];
        if (left.regKeep == serial) continue;
        const int32_t l = VertexAt(left, y);
        const int32_t r = l < 0 ? -1 : VertexAt(Edges[left.regRight], y);
        if (r < 0 || !AddNode(left.regPiece, int32_t(uint32_t(l) | kSideLeft)) || !AddNode(left.regPiece, r))
            return false;
    }
    PrevRegions.Truncate(0);
    return true;
}

bool Tessellator::EmitSubBand(float ya, float yb)
{
    if (!(yb > ya)) return true;
    SweepWork += Active.GetSize() + 1;
    if (SweepWork > kMaxSweepWork) return false;
    const uint32_t serial = ++SubBandSerial;
    for (uint64_t i = 0; i < Active.GetSize(); ++i) {
        Edge& e = Edges[Active[i]];
        e.mid = (e.XAt(ya) + e.XAt(yb)) * 0.5f;
    }
    InsertionSort(Active, 0, Active.GetSize(), [this](uint32_t a, uint32_t b) { return Edges[a].mid < Edges[b].mid; });

    // Resolve styles left to right; where styles overlap the highest index wins.
    Boundaries.Truncate(0);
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
    for (uint64_t i = 0; i < Active.GetSize(); ++i) {
        Edge& e = Edges[Active[i]];
        if (!bump(e.leftStyle, e.dir) || !bump(e.rightStyle, -e.dir)) return false;
        uint32_t right = 0;
        for (uint64_t k = 0; k < LiveStyles.GetSize(); ++k) right = std::max(right, LiveStyles[k]);
        if (right != style) {
            e.styleRight = right;
            if (!Boundaries.Push(Active[i])) return false;
            style = right;
        }
    }
    for (uint64_t i = 0; i < Active.GetSize(); ++i) {
        const Edge& e = Edges[Active[i]];
        Counters[e.leftStyle] = 0;
        Counters[e.rightStyle] = 0;
    }
    LiveStyles.Truncate(0);

    // Regions between neighbouring boundaries; one that keeps both boundaries and its style
    // continues the piece above it without new vertices.
    CurRegions.Truncate(0);
    for (uint64_t i = 0; i + 1 < Boundaries.GetSize(); ++i) {
        Edge& left = Edges[Boundaries[i]];
        if (left.styleRight == 0) continue;
        Region r{Boundaries[i], Boundaries[i + 1], left.styleRight, 0, false};
        if (left.regStamp == serial - 1 && left.regRight == r.Right && left.regStyle == r.Style) {
            r.Continued = true;
            r.Piece = left.regPiece;
            left.regKeep = serial;
        }
        if (!CurRegions.Push(r)) return false;
    }
    if (!CloseRegions(ya, serial)) return false;
    BeginLevel(ya);
    for (uint64_t i = 0; i < CurRegions.GetSize(); ++i) {
        Region& r = CurRegions[i];
        Edge& left = Edges[r.Left];
        if (!r.Continued) {
            TessPiece* piece = Pieces.PushDefault();
            if (!piece) return false;
            *piece = {nullptr, nullptr, r.Style, 0xFFFFFFFF, 0, 0};
            r.Piece = uint32_t(Pieces.GetSize() - 1);
            const int32_t l = VertexAt(left, ya);
            const int32_t v = l < 0 ? -1 : VertexAt(Edges[r.Right], ya);
            if (v < 0 || !AddNode(r.Piece, int32_t(uint32_t(l) | kSideLeft)) || !AddNode(r.Piece, v)) return false;
        }
        left.regRight = r.Right;
        left.regStyle = r.Style;
        left.regPiece = r.Piece;
        left.regStamp = serial;
        if (!PrevRegions.Push(r.Left)) return false;
    }
    LevelY = yb;
    return true;
}

bool Tessellator::AppendMesh(const TessMesh& m)
{
    if (Meshes.GetSize() >= 0xFFFF) return false;
    return Meshes.Push(m);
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
    if (first.Idx == 0xFFFFFFFF) {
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
        if (c.Idx == at) break;
        at = c.Idx;
    }
    TessVertex copy = first;
    copy.Styles[0] = copy.Styles[1] = uint16_t(style);
    copy.Flags = uint16_t(flags);
    copy.Mesh = uint16_t(mesh);
    const uint32_t index = uint32_t(OutVertices.GetSize());
    copy.Idx = index;
    if (index >= kMaxResultVertices || !OutVertices.Push(copy)) return 0xFFFFFFFF;
    OutVertices[at].Idx = index;
    return index;
}

bool Tessellator::AddTriangle(uint32_t mesh, uint32_t style, uint32_t flags, const int32_t refs[3])
{
    TessTriangle t;
    for (int k = 0; k < 3; ++k) {
        t.V[k] = VertexForMesh(mesh, uint32_t(refs[k]) & kRefMask, style, flags);
        if (t.V[k] == 0xFFFFFFFF) return false;
    }
    return TriangleLists[mesh].Push(t);
}

bool Tessellator::TriangulatePiece(TessPiece& piece)
{
    const uint32_t mesh = GetStyleMesh(piece.Style);
    if (mesh == 0xFFFFFFFF) return false;
    uint32_t flags = 2;
    if (Meshes[mesh].Style1 == piece.Style && piece.Style != 0 && HasComplexStyles) {
        flags = 10;
        Meshes[mesh].Flags1 |= 8;
    }
    TriangleList& list = TriangleLists[mesh];
    piece.FirstTriangle = 0xFFFFFFFF;
    piece.TriangleCount = 0;
    piece.Mesh = mesh;
    const uint64_t first = list.GetSize();
    // Nodes come in (left, right) pairs level by level: each band between two pairs is a
    // trapezoid, cut along one diagonal; corners that collapse give no triangle.
    auto pos = [this](int32_t ref) -> const TessVertex& { return OutVertices[uint32_t(ref) & kRefMask]; };
    auto area2 = [&](int32_t a, int32_t b, int32_t c) {
        const TessVertex &p = pos(a), &q = pos(b), &r = pos(c);
        return double(q.x - p.x) * double(r.y - p.y) - double(q.y - p.y) * double(r.x - p.x);
    };
    for (TessNode* n = piece.Head; n && n->Next && n->Next->Next && n->Next->Next->Next; n = n->Next->Next) {
        const int32_t l0 = n->Ref, r0 = n->Next->Ref, l1 = n->Next->Next->Ref, r1 = n->Next->Next->Next->Ref;
        const int32_t t1[3] = {l0, r0, r1}, t2[3] = {l0, r1, l1};
        if (area2(l0, r0, r1) > 0 && !AddTriangle(mesh, piece.Style, flags, t1)) return false;
        if (area2(l0, r1, l1) > 0 && !AddTriangle(mesh, piece.Style, flags, t2)) return false;
    }
    if (list.GetSize() > first) {
        piece.FirstTriangle = uint32_t(first);
        piece.TriangleCount = uint32_t(list.GetSize() - first);
    }
    return true;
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

void Tessellator::Tessellate(bool splitMeshes)
{
    ResetResults();
    BudgetExceeded = false;
    CrossingCount = 0;
    SweepWork = 0;
    SubBandSerial = 0;
    BeginLevel(0);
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
                    ok = GetEdgeMesh(Paths[i].LeftStyle, Paths[i].RightStyle) != 0xFFFFFFFF;
            for (uint64_t i = 0; ok && i < Paths.GetSize(); ++i) {
                if (Paths[i].LeftStyle) ok = GetStyleMesh(Paths[i].LeftStyle) != 0xFFFFFFFF;
                if (ok && Paths[i].RightStyle) ok = GetStyleMesh(Paths[i].RightStyle) != 0xFFFFFFFF;
            }
        }
    }
    // The sweep's work is done: rewind the work heap for the triangle lists.
    Edges.Reset();
    EdgeOrder.Reset();
    Levels.Reset();
    Active.Reset();
    BandOrder.Reset();
    CrossingYs.Reset();
    Counters.Reset();
    LiveStyles.Reset();
    Boundaries.Reset();
    PointVertex.Reset();
    CurRegions.Reset();
    PrevRegions.Reset();
    TriangleLists.Reset();
    pWorkHeap->Rewind();
    if (!ok) return Fail();
    // Meshes appear while pieces are triangulated too, so every possible list is made up front.
    for (uint64_t m = 0; m < Meshes.GetSize(); ++m)
        if (!TriangleLists.Push(TriangleList(pWorkHeap))) return Fail();
    for (uint64_t i = 0; i < Pieces.GetSize(); ++i)
        if (!TriangulatePiece(Pieces[i])) return Fail();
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
