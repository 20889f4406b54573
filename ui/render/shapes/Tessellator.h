// Tessellator: turns filled vector shapes into triangle meshes. Paths are polylines that separate
// two fill styles (0 = empty); a sweep down the paths resolves, between every two neighbouring
// edges, which style covers the gap under the fill rule (where styles overlap the highest index
// wins), cuts each style's area into y-monotone pieces that share their vertices exactly along
// every edge, and triangulates them by ear clipping. Solid styles share mesh 0, whose vertices
// carry their style; complex styles get meshes of their own.
//
// Paths come from movie data, so input is bounded: a path with a non-finite point is dropped,
// coordinates are clamped to +-kMaxCoordinate, styles above kMaxStyle drop their path, and a
// tessellation whose work passes a fixed budget (crossings, sweep steps, result vertices, the
// style matrix, or a linear heap that runs out) ends with an empty result: mesh 0 without
// triangles. With an anti-aliasing width, fills get a fringe from opaque to transparent along
// every outline edge and seams that blend neighbouring styles; stroke outlines (rule 2) keep
// their exact outline and get a transparent fringe outside their union.
#pragma once

#include "ui/render/shapes/HeapArray.h"
#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/TessBase.h"
#include "ui/render/shapes/ToleranceParams.h"

#include <utility>

namespace Vantorium::Render {

struct TessPath {
    uint32_t Start;
    uint32_t Last;
    uint32_t LeftStyle;
    uint32_t RightStyle;
};

// A vertex of a piece: Ref's low 28 bits are a result vertex, bit 31 marks the left side.
struct TessNode {
    int32_t Ref;
    int32_t Aux;
    TessNode* Next;
};

// A y-monotone piece of one style. Its nodes run down (by y, then by x along a level), each
// marked left or right; the left ones from the top down, then the right ones from the bottom up,
// are its outline. Triangulated, it names its triangles in its mesh.
struct TessPiece {
    TessNode* Head;
    TessNode* Tail;
    uint32_t Style;
    uint32_t FirstTriangle;
    uint32_t TriangleCount;
    uint32_t Mesh;
};

struct TessTriangle {
    uint32_t V[3];
};

class Tessellator : public TessBase {
public:
    static constexpr float kMaxCoordinate = 67108864.0f; // 2^26
    static constexpr uint32_t kMaxStyle = 0xFFFE;
    static constexpr uint64_t kMaxCrossings = uint64_t(1) << 20;
    static constexpr uint64_t kMaxResultVertices = uint64_t(1) << 22;
    static constexpr uint64_t kMaxStyleCells = uint64_t(1) << 22;
    // Steps of the sweep (levels and crossing levels times active chains), of the ear clipping
    // and of the anti-aliasing (fans, untangling passes, vertex copy chains).
    static constexpr uint64_t kMaxSweepWork = uint64_t(1) << 27;

    Tessellator(LinearHeap* workHeap, LinearHeap* resultHeap);

    // 0 non-zero winding per style, 1 even-odd per style, 2 stroke outlines (non-zero, styles
    // reduced to empty and filled).
    void SetFillRule(uint32_t rule);
    void SetEdgeAAWidth(float w);
    void SetToleranceParams(const ToleranceParams& p);
    void Tessellate(bool splitMeshes);
    // True when the last Tessellate passed its work budget and left an empty result.
    bool OverBudget() const { return BudgetExceeded; }

    void Clear() override;
    float GetLastX() const override;
    float GetLastY() const override;
    void AddVertex(float x, float y) override;
    void ClosePath() override;
    void FinalizePath(uint32_t leftStyle, uint32_t rightStyle, bool leftComplex, bool rightComplex) override;
    void Transform(const Matrix2x4& m) override;
    Matrix2x4 StretchTo(float x1, float y1, float x2, float y2) override;
    uint32_t GetVertexCount() const override { return uint32_t(OutVertices.GetSize()); }
    uint32_t GetMeshCount() const override { return uint32_t(Meshes.GetSize()); }
    uint32_t GetMeshVertexCount(uint32_t mesh) const override;
    uint32_t GetMeshTriangleCount(uint32_t mesh) const override;
    void GetMesh(uint32_t mesh, TessMesh* out) const override;
    uint32_t GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit) override;
    void GetTrianglesI16(uint32_t mesh, uint16_t* out, uint32_t first, uint32_t count) const override;

    // Read access for tests and the mesh provider.
    uint32_t GetPieceCount() const { return uint32_t(Pieces.GetSize()); }
    const TessPiece& GetPiece(uint32_t i) const { return Pieces[i]; }
    const TessVertex& GetResultVertex(uint32_t i) const { return OutVertices[i]; }
    const TessTriangle& GetTriangle(uint32_t mesh, uint32_t i) const { return TriangleLists[mesh][i]; }
    uint32_t GetFillRule() const { return FillRule; }
    bool IsStrokerMode() const { return StrokerMode; }
    bool IsAAOn() const { return AAOn; }
    float GetAAWidth() const { return AAWidth; }
    float GetSnapTolerance() const { return SnapTolerance; }
    float GetEpsilon() const { return Epsilon; }
    void SetMeshVertexLimit(uint32_t limit) { MeshVertexLimit = limit; }

private:
    // A longest run of consecutive path edges along which y strictly increases.
    struct Chain {
        uint32_t First, Last; // top and bottom point
        uint32_t Cur;         // upper point of the current edge
        int32_t Dir;          // +1 when the chain follows its path's point order
        float TopY, TopX, Slope;
        float x0, x1;         // x at the band top and at the band bottom
        float NaturalY;       // level at which the chain has a path point of its own
        float CrossY, CrossX; // its last crossing
        uint32_t Flags;
        uint32_t LeftStyle, RightStyle;
        uint32_t Id, Pos, Stamp, MatchStamp, MatchDone;
        int32_t OIndex, NIndex;
        int32_t Vertex;
        uint32_t Match; // the chain that goes on from its end point at this level
    };

    struct Boundary {
        uint32_t ChainIndex;
        uint32_t Piece; // piece of the region right of the boundary, or kNoPiece
        uint32_t Style; // style of that region
        int32_t Link;   // the matching entry of the other list when the region continues, else -1
        int32_t Vertex; // the boundary's vertex on the level, or -1
    };
    struct Crossing {
        uint32_t A, B; // ids of the chains (left one first)
        float y, x;
    };
    using TriangleList = PagedArray<TessTriangle>;
    static constexpr uint32_t kNoPiece = 0xFFFFFFFF;
    static constexpr uint32_t kNone = 0xFFFFFFFF;
    static constexpr uint32_t kSideLeft = 0x80000000u; // node refs: the vertex is on the left side
    static constexpr uint32_t kRefMask = 0x0FFFFFFFu;
    static constexpr uint32_t kTagSide = 0x10000u;     // edge records: the edge starts a covered sector
    static constexpr uint32_t kTagSplit = 0x20000u;    // edge records: a side of a split inner corner
    static constexpr uint32_t kFarEnd = 0x40000000u;


    void ResetResults();
    void ResetWork();
    void Fail();
    bool AddStyle(uint32_t s, bool complex);
    bool SplitSpikeSides();
    // How far from a spike's tip between the directions u and t its sides lie closer than the
    // smoothing's width (2 x aaWidth); 0 for a corner of more than about 14 degrees.
    float SpikeReach(float ux, float uy, float tx, float ty) const;
    // How far along its sides from an inner corner between the directions u and t its points
    // go: step, or just past the smoothing square of a corner sharper than 60 degrees.
    float SharpInnerStep(float ux, float uy, float tx, float ty, float step) const;
    // How near, with smoothing, levels and outlines count as one.
    float SmoothingSlack() const { return AAWidth * (1.0f / 16); }
    bool IsComplex(uint32_t s) const;
    bool Decompose();
    bool BuildChains();
    bool Advance(float top, float bottom, uint64_t& cursor);
    bool FindCrossings(float top, float bottom);
    bool SweepLevel(float top, float bottom, uint64_t& cursor);
    bool EmitLevel(float y, HeapArray<uint32_t>& list);
    bool ResolveStyles(HeapArray<uint32_t>& list);
    float ChainX(const Chain& c, float y) const;
    bool AddNode(uint32_t piece, int32_t ref);
    uint32_t NewPiece(uint32_t style);
    uint32_t GetStyleMesh(uint32_t s);
    uint32_t GetEdgeMesh(uint32_t a, uint32_t b);
    bool AppendMesh(const TessMesh& m);
    uint32_t VertexForMesh(uint32_t mesh, uint32_t v, uint32_t style, uint32_t flags);
    uint32_t VertexForMeshPair(uint32_t mesh, uint32_t v, uint32_t s1, uint32_t s2, uint32_t flags, bool matchFlags);
    uint32_t AppendVertexCopy(uint32_t at, float x, float y, uint32_t s1, uint32_t s2, uint32_t flags, uint32_t mesh);
    bool NewResultVertex(float x, float y);
    bool TriangulatePiece(TessPiece& piece);
    bool ClipStack();
    bool AddTriangle(TessNode* a, TessNode* b, TessNode* c);
    bool CountWork(uint64_t n);
    void NumberVertices();
    bool SplitMeshes();
    uint16_t& StyleCell(uint32_t a, uint32_t b) { return StyleCells[uint64_t(a) * StyleDim + b]; }

    // Anti-aliasing (TessellatorAA.cpp).
    struct EdgeRecord {
        TessNode* Self;  // the node at the fan's vertex
        TessNode* Other; // its neighbour along the piece outline
        uint32_t Tag;    // style, kTagSide for the edge that starts a covered sector
        uint32_t Rank;
        float Angle;
    };
    // Its record's two nodes ride along: sorting and searching by them reads no record.
    struct FringeEntry {
        const TessNode* Self;
        const TessNode* Other;
        uint32_t Record;
        uint32_t Outer; // bit 30: the entry of the edge's far end
    };
    struct SeamEntry {
        uint32_t R, S;
    };
    struct JunctionEntry {
        uint32_t Vertex, Added;
        uint8_t Apex = 0; // alpha of the outline vertex at a split corner (a thin alpha), else 0
    };
    struct OutlineEdge {
        uint32_t From, To; // bit 30 of From: used or shared
    };
    bool FillAntiAlias();
    bool PreparePiece(uint64_t index, uint64_t* total);
    bool WriteRecords(const TessPiece& piece);
    bool PlaceFan(uint32_t vertex);
    bool InsetPastLevelCuts(uint32_t v, uint32_t first, uint32_t last, uint32_t inset);
    bool ShareTipMitres();
    uint32_t NewAAVertex(float x, float y, uint32_t style, uint32_t flags);
    bool AddTriangleAA(TessNode* a, TessNode* b, TessNode* c);
    struct NodeTriangle;
    bool SettleInsets(uint64_t first, uint64_t end);
    bool ShareCrossedInsets();
    bool FlipSlivers();
    // Whether corner k's inset lies on or beyond the line of the triangle's opposite side.
    bool InsetOutside(const NodeTriangle& t, int k) const
    {
        const TessNode* n = t.N[k];
        const uint32_t aux = uint32_t(n->Aux) & kRefMask;
        if (aux == (uint32_t(n->Ref) & kRefMask)) return false;
        const TessVertex &s = OutVertices[aux], &p = NodeVertex(t.N[(k + 1) % 3]), &q = NodeVertex(t.N[(k + 2) % 3]);
        return (s.x - q.x) * (q.y - p.y) - (s.y - q.y) * (q.x - p.x) >= 0;
    }
    // Whether two nodes (of different pieces, maybe) stand on one vertex.
    static bool SameVertex(const TessNode* p, const TessNode* q)
    {
        return (uint32_t(p->Ref) & kRefMask) == (uint32_t(q->Ref) & kRefMask);
    }
    void PullBack(const TessVertex& i, TessVertex& s, const TessVertex& a, const TessVertex& b) const;
    bool Untangle();
    bool ThinInsets();
    bool GroupFeatures();
    bool MatchFeatureInk();
    bool InsetMoved(uint64_t k) const;
    struct Feature;
    bool ThinCandidate(const Feature& f) const;
    bool Speck(const Feature& f) const;
    static std::pair<uintptr_t, uintptr_t> FringeKey(const FringeEntry& e)
    {
        return {reinterpret_cast<uintptr_t>(e.Self), reinterpret_cast<uintptr_t>(e.Other)};
    }
    const FringeEntry* FindFringe(const TessNode* a, const TessNode* b) const;
    static const FringeEntry* FindEdge(const HeapArray<FringeEntry>& list, const TessNode* a, const TessNode* b);
    bool MakeRoomForMiddles();
    bool HandFansToSolidMiddles();
    bool AppendHandedFans();
    bool AppendInterior();
    bool AssembleMeshes();
    bool AppendTriangle(uint32_t mesh, uint32_t a, uint32_t b, uint32_t c, bool orient = true);
    bool StrokeFringe();
    uint32_t CornerOffsets(uint32_t p0, uint32_t p1, uint32_t p2);
    const TessVertex& NodeVertex(const TessNode* n) const { return OutVertices[uint32_t(n->Ref) & kRefMask]; }

    LinearHeap* pWorkHeap;
    LinearHeap* pResultHeap;
    uint32_t FillRule = 0;
    float SnapTolerance = 0;
    bool SnapOn = false;
    bool StrokerMode = false;
    bool ShareStyleMeshes = true;
    bool HasComplexStyles = false;
    bool PathBroken = false;
    bool BudgetExceeded = false;
    uint32_t MeshVertexLimit = 0xFFFE;
    uint32_t* ComplexWords = nullptr;
    uint64_t ComplexWordCount = 0;
    uint32_t HighestStyle = 0;
    PagedArray<TessPath, 16, 4> Paths;
    PagedArray<TessPoint> Vertices;
    // The points SplitSpikeSides set along spike sides, in rising order, and as bits per point
    // for the sweep's levels.
    PagedArray<uint32_t> SpikeSidePoints;
    HeapArray<uint32_t> SpikeSideBits;
    uint32_t PathStart = 0;
    float Bounds[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    float AAWidth = 0.5f;
    // With smoothed fills: how near two levels or two outlines of a band may lie and still count
    // as one (0 without).
    float Slack = 0;
    bool AAOn = true;
    float Epsilon = 0.01f;

    // Sweep state (work heap).
    HeapArray<Chain> Chains; // filled once before the sweep: one block, indexed directly
    HeapArray<uint32_t> ChainOrder;
    HeapArray<uint32_t> Levels;
    HeapArray<uint32_t> Active;
    HeapArray<uint32_t> Merged;
    HeapArray<uint32_t> BandTop;
    HeapArray<uint32_t> Permutation;
    HeapArray<uint32_t> CrossPositions;
    HeapArray<Crossing> Crossings;
    HeapArray<int32_t> Counters;
    HeapArray<uint32_t> LiveStyles;
    HeapArray<Boundary> PrevBoundaries;
    HeapArray<Boundary> CurBoundaries;
    HeapArray<uint32_t> Needed;
    uint64_t CrossingCount = 0;
    uint64_t Work = 0;
    uint32_t LevelStamp = 0;
    bool AnyFinished = false; // a chain ended at the band top
    float LastX = -1e30f;

    // Triangulation state (work heap after the rewind).
    HeapArray<TessNode*> Stack;
    uint32_t CurStyle = 0;
    uint32_t CurMesh = 0xFFFFFFFF;
    uint32_t CurFlags = 0;
    bool ListsOpen = false;

    // Results (result heap; triangle lists on the rewound work heap).
    PagedArray<TessPiece> Pieces;
    PagedArray<TessNode> Nodes;
    PagedArray<TessVertex> OutVertices;
    PagedArray<TessMesh, 16, 4> Meshes;
    HeapArray<TriangleList> TriangleLists;
    // Anti-aliasing work (work heap): triangles of node pointers, the edge records of every
    // vertex (SlotStart[v] .. SlotStart[v + 1]), and the fringe, seam and junction lists.
    struct NodeTriangle {
        TessNode* N[3];
    };
    PagedArray<NodeTriangle> AATriangles;
    HeapArray<EdgeRecord> EdgeSlots;
    HeapArray<uint32_t> SlotStart;
    HeapArray<uint32_t> SlotFill;
    HeapArray<TessNode*> LeftList;
    HeapArray<TessNode*> RightList;
    HeapArray<uint32_t> SectorStarts;
    HeapArray<FringeEntry> Fringe;
    HeapArray<SeamEntry> Seams;
    HeapArray<JunctionEntry> Junctions;
    HeapArray<OutlineEdge> OutlineEdges;
    // Fills: where each vertex added by the smoothing was placed (from FirstAdded on) and, for an
    // inset of a feature thinner than the smoothing, the feature's width and how far along the
    // inset its middle lies (once placed there: the width in Along). Seamed: the feature meets
    // another style there, so its middle stays opaque and its neighbours come close instead.
    // Joined: moved once onto the middle line of a triangle it turned over.
    struct PlacedInset {
        float x, y, Along, Width;
        bool Seamed, Joined, Tip; // Tip: of a spike, placed on the tip itself
        // The thin pass's way: across a side from a convex tip beside it (Tipped), or from a
        // point one to four pixels from such a tip where the feature soon widens, or one joined
        // to such a feature's middle line (Solid). One byte for both keeps the record at 28
        // bytes.
        bool Tipped : 1 = false, Solid : 1 = false;
        // A convex corner's mitre past the sweep's cuts (see InsetPastLevelCuts), or a point's
        // on its side that shares it (Shared: the way from the point runs to the mitre, no
        // feature's width).
        bool PastCut : 1 = false, Shared : 1 = false;
        // Towards the far side, across it (kept once placed); a joined Solid inset's: its
        // feature's opaque middle.
        float Nx = 0, Ny = 0;
    };
    // Width of an inset that the thin pass placed in its feature's middle, or took back.
    static constexpr float kInsetPlaced = -1, kInsetTakenBack = -2;
    HeapArray<PlacedInset> Insets;
    void JoinSolidMiddle(PlacedInset& p, const TessVertex& a, float wa, const TessVertex& b, float wb);
    bool SpikeTips = false; // an inset was placed on the tip of a spike
    // The edges of the seams, by their records' two nodes, for the thin pass; and where the
    // insets and outer vertices that made room for a thin feature's middle were before.
    HeapArray<FringeEntry> SeamEdges;
    struct MovedVertex {
        uint32_t Vertex;
        float x, y;
    };
    HeapArray<MovedVertex> RoomMade;
    HeapArray<uint32_t> MoveSlot; // of every vertex from FirstAdded on: its entry in RoomMade
    HeapArray<uint32_t> Mending;  // inner triangles with a placed inset
    struct CutTipPoint {
        uint32_t Point, Corner, Inset; // a point the sweep left on a corner's side, the corner, its mitre
    };
    HeapArray<CutTipPoint> CutTipPoints;
    // A thin inset's fan handed over to its feature's opaque middle: per inner triangle of the
    // fan, the middle's vertex, the inset's corner, which of the two triangles that join the
    // inset to the middle it also draws (1: before its first side, 2: after its last), and the
    // triangle.
    struct MiddleFan {
        uint32_t Vertex, Corner, Ends, Triangle;
    };
    struct FanCorner {
        uint32_t Inset, Triangle, Corner;
        float x, y; // the middle
    };
    bool SolidMiddles = false; // a thin inset was placed
    HeapArray<FanCorner> FanCorners;
    HeapArray<MiddleFan> MiddleFans;
    HeapArray<uint32_t> FanOf; // of every inner triangle: its entry in MiddleFans
    // The triangles whose slivers flip, with their pieces' style; their sides (style and the
    // two vertices) and, for each side, the side across it (3 x the triangle's place in
    // Flipping + the corner opposite the side).
    struct FlipTriangle {
        uint32_t Triangle, Style;
    };
    struct Side {
        uint32_t Style, From, To, Code;
    };
    HeapArray<FlipTriangle> Flipping;
    HeapArray<Side> Sides;
    HeapArray<uint32_t> SideStart; // of every outline vertex: where its sides start in Sides
    HeapArray<uint32_t> Across;
    HeapArray<uint32_t> FlipStack;
    HeapArray<uint32_t> Unsettled; // the pieces with an inset outside their triangles
    // Fills: the features the smoothing drew (insets joined by the triangles of one style), each
    // with its outline's area, length and bounds, and the opacity its mesh draws.
    struct Feature {
        uint32_t Parent;        // a lower index, its root once grouped
        uint32_t Flags;         // kFeatureMixed: it meets another style; kFeatureSpiky
        uint32_t Insets, Moved; // its insets, and those that had to move from where they were placed
        double Area, Length, Corners;
        double Fixed, Scaled; // opacity drawn at outline vertices and at insets
        float Box[4];         // of its outline
    };
    // kFeatureSpiky: it has spikes, whose insets the thin pass placed along their sides: a wide
    // body under them keeps its opacity however many those are.
    static constexpr uint32_t kFeatureMixed = 1, kFeatureSpiky = 2;
    HeapArray<Feature> Features;
    // The opacity the mitre of a drawn corner adds to (or, turning in, takes from) its fill,
    // with the corner's inset.
    struct CornerInk {
        uint32_t Inset;
        float Ink;
    };
    HeapArray<CornerInk> Corners;
    // An inner corner whose covered side a level cut of the sweep carries on: the node between
    // the cut and the corner's side (Level) gets its own inset across that side, the others the
    // mitred one. Its triangles on the far side of the corner's other side take Other instead,
    // and a quad (Closure) joins the two insets across the side that divides them.
    struct SplitInner {
        TessNode *Level, *Other;
        const TessNode* Far; // Level's neighbour along the side
        float x, y, dx, dy; // the corner and the way along its other side
        float Side;         // the sign of Level's side of that line
    };
    HeapArray<SplitInner> SplitInners;
    // An inner corner: its vertex and inset, the corner whose inset it shares (or none), and
    // where its inset lay before (settled, and as placed). A sharp one (its mitre deeper than
    // twice the smoothing) has two opaque points aaWidth in from its sides, level with it (Deep),
    // else none.
    // One whose square of smoothing fits its sides is split as a convex corner is (SplitCorner):
    // Outer is its gap's vertex, followed by the opaque points aaWidth in from the side to its
    // first (Records[0]) and its last (Records[1]) outline neighbour, and at a sharp one (with
    // deep points, drawn if it keeps its mitre) the opaque point behind it, Apex the corner's alpha,
    // Ink what its mitre takes (see MitreInk), kept for it if it keeps the mitre. Split marks one
    // whose inset stayed put, so its square is drawn, Reach how far that square spreads from the
    // corner. Blunt marks one turning by less than 60 degrees, an inner corner only for its
    // square.
    struct InnerCorner {
        uint32_t Vertex, Inset, Partner;
        float x, y, PlacedX, PlacedY;
        uint32_t Deep[2];
        uint32_t Outer = kNone, Records[2] = {kNone, kNone};
        float Ink = 0, Reach = 0;
        uint8_t Apex = 0;
        bool Split = false, Blunt = false;
    };
    HeapArray<InnerCorner> InnerCorners;
    HeapArray<uint32_t> SplitOf; // of every inset, its SplitInner (later its InnerCorner), or none
    HeapArray<uint32_t> Touches;
    struct Closure {
        const TessNode *Other, *FarOther, *FarLevel, *Level;
        uint32_t Piece;
    };
    HeapArray<Closure> Closures;
    bool SplitLevelCorners();
    bool SplitInnerCorners();
    bool SplitFringe(FringeEntry& entry, FringeEntry& partner, uint32_t mesh, uint32_t style);
    bool SplitSquare(const InnerCorner& c);
    bool AddSharpBack(const InnerCorner& c);
    bool AddBluntCorner(uint32_t vertex, uint32_t inset, uint32_t from, uint32_t to, uint32_t* corner);
    HeapArray<uint32_t> FeatureOf; // of every vertex from FirstAdded on
    uint32_t FirstAdded = 0;
    uint16_t* StyleCells = nullptr;
    uint64_t StyleDim = 0;
};

} // namespace Vantorium::Render
