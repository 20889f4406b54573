// Hairliner: draws strokes thinner than about a pixel. All lines of a style are merged into one
// planar graph (every crossing and touching becomes a shared vertex) by a sweep down the sorted
// scanlines; the faces of that graph are traced and a fringe of transparent vertices of width
// Width is laid along the inside of each face. Each line gets an opaque centre and a soft fringe
// on both sides, and where lines meet the fringes do not overlap, so crossings are not darker.
//
// Input is movie data: NaN points are dropped, coordinates clamped, and a generation whose work
// passes a fixed budget (crossings, sweep steps, face tracing, or a heap that runs out) ends with
// an empty mesh, as the tessellator does. A width that is not a finite number draws nothing.
#pragma once

#include "ui/render/shapes/HeapArray.h"
#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/StrokerAA.h"
#include "ui/render/shapes/StrokerTypes.h"
#include "ui/render/shapes/TessBase.h"
#include "ui/render/shapes/ToleranceParams.h"

namespace Vantorium::Render {

struct HairlineVertex {
    float x, y;
    uint32_t opaque; // 1 graph vertex, 0 fringe vertex; a split corner's apex or solid point: its alpha (1-255) << 8
};

class Hairliner : public TessBase {
public:
    static constexpr uint64_t kMaxCrossings = uint64_t(1) << 20;
    // Edge visits of the sweep and of face tracing.
    static constexpr uint64_t kMaxWork = uint64_t(1) << 27;

    explicit Hairliner(LinearHeap* heap);

    void SetToleranceParams(const ToleranceParams& p);
    // Builds the mesh of every path added since Clear; called once per Clear.
    void Generate();
    // True when the last Generate passed its work budget and left an empty mesh.
    bool OverBudget() const { return BudgetExceeded; }

    void Clear() override;
    float GetLastX() const override;
    float GetLastY() const override;
    void AddVertex(float x, float y) override;
    void ClosePath() override;
    void FinalizePath(uint32_t, uint32_t, bool, bool) override;
    void Transform(const Matrix2x4& m) override;
    Matrix2x4 StretchTo(float x1, float y1, float x2, float y2) override;
    uint32_t GetVertexCount() const override { return uint32_t(OutVertices.GetSize()); }
    uint32_t GetMeshCount() const override { return Triangles.IsEmpty() ? 0 : 1; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return uint32_t(OutVertices.GetSize()); }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return uint32_t(Triangles.GetSize()); }
    void GetMesh(uint32_t mesh, TessMesh* out) const override;
    uint32_t GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit) override;
    void GetTrianglesI16(uint32_t mesh, uint16_t* out, uint32_t first, uint32_t count) const override;

    const HairlineVertex& GetOutVertex(uint32_t i) const { return OutVertices[i]; }
    const AATriangle& GetTriangle(uint32_t i) const { return Triangles[i]; }
    // Graph edges found by the last Generate (each edge once).
    uint32_t GetGraphEdgeCount() const { return uint32_t(HalfEdges.GetSize() / 2); }

    float VertexEpsilon = 0;
    float IntersectionEpsilon = 0.01f;
    float Width = 0.5f;
    // Outside a turn a round join or a bevel covers less than the mitre the fringe keeps.
    StrokerTypes::LineJoin LineJoin = StrokerTypes::Join_Miter;
    // A line's dead ends cover what their cap covers; a dead end at the first point of a path takes
    // the start cap.
    StrokerTypes::LineCap StartCap = StrokerTypes::Cap_Round;
    StrokerTypes::LineCap EndCap = StrokerTypes::Cap_Round;

private:
    struct InputPath {
        uint32_t Start, Last;
    };
    struct Segment {
        uint32_t From, To;
        float Slope;
        int32_t Next;
    };
    struct Chain {
        int32_t Seg;
        float TopY, TopX, Slope;
        float X, XNext;
        uint32_t Flags; // 1 finished, 2 a new segment starts at this scanline
        int32_t Last;
    };
    struct Horizontal {
        float X1, X2, Y;
        int32_t First, Last;
    };
    struct Crossing {
        uint32_t A, B;
        float Y;
    };
    struct HalfEdge {
        uint32_t From; // bit 31: traced
        uint32_t To;
        float Angle;
    };
    // A triangle side lying on the graph edge Lo-Hi (from A to B), or with Tri == kSolidPoint a
    // solid point A that an inside corner put on that edge.
    struct LineSide {
        uint32_t Lo, Hi, A, B, Tri;
    };
    static constexpr uint32_t kSolidPoint = 0xFFFFFFFFu;
    // A dead end's graph vertex moved to where its cap's ramp starts, once its face is fringed.
    struct EndMove {
        uint32_t V;
        float X, Y;
    };

    void Fail();
    bool Charge(uint64_t work);
    bool BuildGraph();
    bool BuildChains();
    bool SweepLevel(uint32_t level);
    float XAt(const Chain& c, float y) const;
    int32_t GraphVertex(float x, float y, bool exact);
    bool GraphEdge(int32_t a, int32_t b);
    int32_t EdgeOnHorizontals(const Chain& c, float y, int32_t v);
    bool TraceFace(uint32_t h);
    bool BuildFringe();
    uint32_t LowerBound(uint32_t from) const;
    int32_t FringeVertex(float x, float y, uint32_t opaque = 0);
    bool SplitCorner(int32_t graph, HairlineVertex p0, HairlineVertex p1, HairlineVertex p2, float len0, float len1,
                     StrokerAA::Pt mitre, int32_t* f1, int32_t* f2);
    bool InsideCorner(int32_t graph, HairlineVertex p0, HairlineVertex p1, HairlineVertex p2, float len0, float len1,
                      StrokerAA::Pt mitre, uint32_t from, uint32_t to, int32_t* f, int32_t* b, int32_t* a);
    StrokerTypes::LineCap CapAt(HairlineVertex p) const;
    void DeadEnd(int32_t graph, HairlineVertex p0, HairlineVertex p1, float len, int32_t* f1, int32_t* f2);
    void NoteLineSide(uint32_t u, uint32_t v, uint32_t a, uint32_t b, uint32_t tri);
    bool SplitAtSolidPoints();

    LinearHeap* pHeap;
    PagedArray<InputPath, 16, 4> Paths;
    PagedArray<TessPoint> InVertices;
    PagedArray<HairlineVertex> OutVertices;
    PagedArray<AATriangle> Triangles;
    uint32_t PathStart = 0;
    HeapArray<Segment> Segments;
    HeapArray<Chain> Chains;
    HeapArray<uint32_t> ChainOrder;
    HeapArray<uint32_t> Levels;
    HeapArray<Horizontal> Horizontals;
    HeapArray<uint32_t> LevelHorizontals;
    HeapArray<uint32_t> Active;
    HeapArray<uint32_t> ActiveCopy;
    HeapArray<uint32_t> Order;
    HeapArray<uint32_t> Incoming;
    HeapArray<Crossing> Crossings;
    HeapArray<uint32_t> Contour;
    HeapArray<HalfEdge> HalfEdges;
    HeapArray<LineSide> LineSides;
    HeapArray<LineSide> EdgeSides;
    HeapArray<EndMove> EndMoves;
    HeapArray<TessPoint> PathStarts; // sorted by y then x, kept only when the two caps differ
    uint64_t SolidPoints = 0;
    float LastX = -1e30f, LastY = -1e30f;
    int32_t LastVertex = -1;
    float Bounds[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    uint64_t Work = 0;
    uint64_t CrossingCount = 0;
    uint64_t NextChain = 0, NextHorizontal = 0;
    bool BudgetExceeded = false;
    bool Failed = false;
};

} // namespace Vantorium::Render
