// StrokerAA: strokes polylines straight into one triangle mesh whose borders fade out. Each half
// of the stroke (left and right along the path) has an opaque solid part and beyond it a fringe
// of transparent vertices, so the renderer's alpha interpolation draws a soft edge without a
// separate pass. Joins and caps are built with one join of look-ahead; the rails (the four vertex
// indices of the current cross-section) carry the band from one join to the next.
//
// Widths that are not finite numbers draw nothing; NaN points are dropped and coordinates
// clamped; arcs are bounded like the plain stroker's. A path whose vertices or triangles cannot
// be stored is dropped whole, so every triangle index names a stored vertex.
#pragma once

#include "ui/render/shapes/PagedArray.h"
#include "ui/render/shapes/StrokerTypes.h"
#include "ui/render/shapes/TessBase.h"
#include "ui/render/shapes/ToleranceParams.h"

namespace Vantorium::Render {

struct AAVertex {
    float x, y;
    uint16_t style;
    uint16_t opaque; // 1 opaque, 0 transparent; a split corner's apex: its alpha (1-255) << 8
};

struct AATriangle {
    uint32_t V[3];
};

class StrokerAA : public TessBase, public StrokerTypes {
public:
    explicit StrokerAA(LinearHeap* heap);

    void SetToleranceParams(const ToleranceParams& p);

    void Clear() override;
    float GetLastX() const override;
    float GetLastY() const override;
    void AddVertex(float x, float y) override;
    void ClosePath() override;
    // Strokes the path into the mesh; the arguments are not used.
    void FinalizePath(uint32_t, uint32_t, bool, bool) override;
    void Transform(const Matrix2x4& m) override;
    Matrix2x4 StretchTo(float x1, float y1, float x2, float y2) override;
    uint32_t GetVertexCount() const override { return uint32_t(Vertices.GetSize()); }
    uint32_t GetMeshCount() const override { return Triangles.IsEmpty() ? 0 : 1; }
    uint32_t GetMeshVertexCount(uint32_t) const override { return uint32_t(Vertices.GetSize()); }
    uint32_t GetMeshTriangleCount(uint32_t) const override { return uint32_t(Triangles.GetSize()); }
    void GetMesh(uint32_t mesh, TessMesh* out) const override;
    uint32_t GetVertices(TessMesh* cursor, TessVertex* out, uint32_t limit) override;
    void GetTrianglesI16(uint32_t mesh, uint16_t* out, uint32_t first, uint32_t count) const override;

    const AAVertex& GetOutVertex(uint32_t i) const { return Vertices[i]; }
    const AATriangle& GetTriangle(uint32_t i) const { return Triangles[i]; }
    const float* GetBounds() const { return Bounds; }

    StrokerTypes::LineJoin LineJoin = Join_Round;
    StrokerTypes::LineCap StartCap = Cap_Round;
    StrokerTypes::LineCap EndCap = Cap_Round;
    float MiterLimit = 3.0f;
    int32_t LeftStyle = 1;
    int32_t RightStyle = 1;
    float SolidWidthLeft = 0;
    float SolidWidthRight = 0;
    float EdgeWidthLeft = 0.5f;
    float EdgeWidthRight = 0.5f;
    float CurveTolerance = 1.0f;
    float IntersectionEpsilon = 0.01f;
    bool Closed = false;

    struct Pt {
        float x, y;
    };
    struct Widths;
    struct Geom;
    // A convex corner of a soft edge: the corner of its solid part and of its fringe's outer edge
    // (each side's ramp further out), the unit directions along its incoming and outgoing sides,
    // the shorter side's length, and how far from the edge corner the split may run along each
    // side (a bevel's two corners share its short side).
    struct Corner {
        Pt solid, edge, in, out;
        float rampIn, rampOut, total, side;
        float reachIn = 1e30f, reachOut = 1e30f;
        // A mitre's tip, split however sharp: one mitred ramp along a tip sharper than 30
        // degrees reached past it by several times the smoothing.
        bool pointed = false;
    };
    struct CornerSplit {
        Pt first, apex, last;
        uint16_t alpha; // the apex's, (1-255) << 8
    };
    static bool SplitCorner(const Corner& c, CornerSplit* s);

private:
    bool ClosingTest();
    void StrokePath(bool closed);
    void ComputeGeom(Geom& g, Pt pm, Pt p, Pt pp, float lenIn, float lenOut, float lenAfter) const;
    void PlainGeom(Geom& g, Pt p, Pt pp, float lenOut) const;
    bool Twisted(const Geom& g, const Geom& next) const;
    void EmitJoin(const Geom& g, bool untwisted, const Geom& next);
    void MiterJoin(const Geom& g, bool untwisted, StrokerTypes::LineJoin type);
    bool SplitMitre(const Geom& g, bool left, CornerSplit* s) const;
    bool CutTip(const Geom& g, bool left);
    void SplitFan(bool left, Pt mitre, const CornerSplit& s);
    bool SplitBevel(const Geom& g, bool left, Pt solidA, Pt edgeA, Pt solidB, Pt edgeB, CornerSplit* a, CornerSplit* b) const;
    struct BevelPoints {
        Pt solidA, solidB, edgeA, edgeB;
        bool bevelled = false, split = false;
        CornerSplit a, b;
        // Where both sides run on to the joint (CutBevel): the inner solid points step back off
        // it, the incoming side's by innerBack, the outgoing side's to start across from innerAhead.
        Pt innerBack, innerAhead;
    };
    BevelPoints BevelSide(const Geom& g, bool left, bool untwisted, StrokerTypes::LineJoin type) const;
    bool CutShort(const Geom& g, bool left, const BevelPoints& cut);
    void CutBevel(const Geom& g, BevelPoints* p) const;
    void BevelJoin(const Geom& g, bool untwisted, StrokerTypes::LineJoin type);
    template <bool Cut> void Bevel(const Geom& g, bool untwisted, StrokerTypes::LineJoin type);
    void RoundJoin(const Geom& g, bool untwisted);
    // The inner rails of the outgoing side, across from the joint or from p on past it.
    void ReplaceInnerRails(const Geom& g);
    void ReplaceInnerRailsAt(const Geom& g, Pt p);
    Pt InnerEdge(const Geom& g, Pt inner) const;
    Pt JointInnerEdge(const Geom& g, Pt inner, bool untwisted) const;
    float InnerFringeCover(const Geom& g, const Geom& next) const;
    bool RailsBehind(Pt p, Pt d, float along) const;
    void InnerFringeStep(Pt p, Pt d, Pt n, float along, bool innerRight, bool starting);
    int32_t InnerRailStep(Pt sp, Pt ep, bool innerRight, bool starting);
    bool InnerCornerIn(const Geom& g);
    void InnerCornerOut(const Geom& g);
    void JoinShape(const Geom& g, bool untwisted);
    void CutJoin(const Geom& g, float cover);
    void StartInnerEdge(const Geom& g);
    void Section(Pt f, Pt l, Pt m, Pt o);
    void FlatCap(Pt p, Pt u, Pt n, bool start);
    void RoundCap(Pt p, Pt u, Pt n, bool start);
    int32_t V(Pt p, int32_t style, bool opaque);
    // A solid vertex drawn with alpha ((1-255) << 8): the middle of a split corner.
    int32_t Apex(Pt p, int32_t style, uint16_t alpha);
    static uint16_t ApexAlpha(float angle);
    void T(int32_t a, int32_t b, int32_t c);

    PagedArray<StrokeVertex> Path;
    // Long pages: the mesh is read and mapped whole, a page at a time.
    PagedArray<AAVertex, 256> Vertices;
    PagedArray<AATriangle, 256> Triangles;
    int32_t LeftSolidIndex = -4, RightSolidIndex = -3, LeftEdgeIndex = -2, RightEdgeIndex = -1;
    float Bounds[4] = {1e30f, 1e30f, -1e30f, -1e30f};
    const Widths* W = nullptr;
    bool Failed = false;
    // The join being emitted ends the incoming side's inner fringe before its joint and starts the
    // outgoing one's after it: the inner edge points at the joint lie on the solid ones.
    bool InnerFringeCut = false;
    float InnerFringeCutAt = 0; // how far from the joint they step
    // The rhombus where the inner fringes of the join being emitted cross (InnerCornerIn): its
    // corner on the incoming solid line, its edge corner and its apex, and its corner on the
    // outgoing solid line.
    int32_t CornerBack = 0, CornerEdge = 0, CornerApex = 0;
    Pt CornerAhead = {0, 0};
    float CapWidth = -1, CapTolerance = -1;
    uint32_t CapSteps = 1;
    Pt CapTurns[StrokerTypes::kMaxArcSteps + 1] = {}; // by step, scaled as the arc's points
};

} // namespace Vantorium::Render
