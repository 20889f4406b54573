// QelPolygonTriangulator: constrained Delaunay triangulation of a planar polygon given as 2D
// points and contours of point indices. All points go into an enclosing triangle and are kept
// Delaunay by edge flips; the contour edges are then forced in, the faces outside closed contours
// are deleted and the triangles over input points only are returned as index triples.
// Output triples keep the working orientation: counter-clockwise when the flag is set. No index of
// the enclosing triangle (n and above) is ever returned. Every loop is bounded by the mesh's
// record counts; legalisation and retriangulation use explicit work lists. A run also has a work
// budget proportional to its point count (point location steps, flips, crossed edges, corners
// looked at): input that would need more (stacks of coincident corners, for one) fails the run
// instead of taking quadratic time. Coincident points become one vertex (the one of the smallest
// index, which the result then names); when there are such, the faces kept are those the closed
// contours wind around (a hole bridged to its outline by a zero-width cut has winding 0), and a
// run whose windings disagree (a contour edge that could not be made) fails. One object serves one caller at a time and can be reused;
// every run rebuilds the mesh and the tables.
#pragma once

#include "sdk/core/QelArray.h"
#include "sdk/geometry/QelOrderedTree.h"
#include "sdk/geometry/QelPoint.h"
#include "sdk/geometry/QelTypedArray.h"

#include <cstdint>

struct QelMeshHandle;
struct QelMeshVertex;
struct QelMeshHalfEdge;
struct QelMeshFace;
class QelHalfEdgeMesh;

class QelPolygonTriangulator
{
public:
    QelPolygonTriangulator();
    ~QelPolygonTriangulator();
    QelPolygonTriangulator(const QelPolygonTriangulator&) = delete;
    QelPolygonTriangulator& operator=(const QelPolygonTriangulator&) = delete;

    // points: QelPoint2d elements; spread 0 <= s <= n picks the insertion order; contourIndices
    // holds every contour one after the other (a contour is closed when its first and last entries
    // are equal), contourLengths the entry count of each. result (4-byte ints) is cleared and
    // receives three point indices per triangle. True: result holds the triangulation, which is
    // empty for degenerate input (fewer than three distinct points, or all on one line). False:
    // nothing was triangulated and result is empty (also for indices or counts out of range).
    bool Triangulate(const QelTypedArrayView& points, int32_t spread, const uint32_t* contourIndices,
                     const int32_t* contourLengths, int32_t contourCount, bool counterClockwise, QelTypedArray& result);
    // Points in space (QelPoint3d elements) on a common plane: projected into the plane of the first
    // contour's normal and triangulated with the orientation that contour has there.
    static bool TriangulatePlanar(const QelTypedArrayView& points, const uint32_t* contourIndices,
                                  const int32_t* contourLengths, int32_t contourCount, QelTypedArray& result);

    // The working mesh of the last run (null before the first) and its vertex of an index.
    const QelHalfEdgeMesh* Mesh() const;
    QelMeshVertex* VertexOfIndex(int32_t index) const;
    // The index of a vertex of the working mesh; -1 when it is not there.
    int32_t IndexOfVertex(const QelMeshVertex* vertex) const;
    int32_t PointCount() const { return mPointCount; }
    // Work steps a run of n points may take: kWorkPerPoint x n + kWorkBase.
    static constexpr int64_t kWorkPerPoint = 256;
    static constexpr int64_t kWorkBase = 4096;
    // The steps the last run had left: negative when it stopped at its budget.
    int64_t WorkLeft() const { return mWorkLeft; }
    bool CounterClockwise() const { return mCounterClockwise; }

    // --- Steps of Triangulate, in order ---
    bool Reset();
    bool BuildEnclosingTriangle(const QelPoint2d* points);
    bool InsertPoints(const QelPoint2d* points, int32_t spread);
    bool InsertConstraints(const uint32_t* contourIndices, const int32_t* contourLengths, int32_t contourCount);
    bool RemoveExterior(const uint32_t* contourIndices, const int32_t* contourLengths, int32_t contourCount);
    bool CollectTriangles(QelTypedArray& result);

    // Inserts the constraint edge P->Q (see Triangulate); false when it cannot be made.
    bool InsertConstraintEdge(QelMeshVertex* p, QelMeshVertex* q);
    // Flip test of the edge S->D against its twin; an edge without twin never flips.
    bool NeedsFlip(const QelMeshHalfEdge* edge) const;

    // --- Further operations of the kit ---
    // Orientation of p against a->b: 1 left, 2 right, 0 on the line; exactly opposite for b->a.
    static int Orientation(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& p);
    static bool FanTriangulate(const int32_t* indices, int32_t count, QelTypedArray& result);
    static int64_t SumOfCounts(const QelTypedArray& counts);
    static bool FindIndex(const QelTypedArray& values, int32_t value, int32_t start, int32_t end, int32_t* position);
    bool IsConstraintEdge(const QelMeshHalfEdge* edge, const uint32_t* contourIndices, const int32_t* contourLengths,
                          int32_t contourCount) const;
    // s, d the edge's ends, x and y the third corners of its face and of its twin's face.
    static bool SwapTest(const QelPoint2d& s, const QelPoint2d& d, const QelPoint2d& x, const QelPoint2d& y);
    static bool IsConvexPair(const QelMeshHalfEdge* edge);
    static double InCircle(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& c, const QelPoint2d& l);
    static int InCircleClass(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& c, const QelPoint2d& l,
                             double tolerance);
    // Ring half-edges (references) and origin positions (QelPoint2d) of a face.
    static bool FaceCorners2D(const QelMeshFace* face, QelTypedArray& halfEdges, QelTypedArray& positions);
    static bool FaceCorners3D(const QelMeshFace* face, QelPoint3d corners[3]);
    static int32_t VertexValence(QelMeshVertex* vertex);
    static bool VertexSpokes(QelMeshVertex* vertex, QelTypedArray& spokes);
    static bool CollectNeighbourFaces(const QelMeshFace* face, QelOrderedTree& faceMap);
    static bool MarkFacesAround(QelMeshHalfEdge* from, const QelMeshHalfEdge* until, QelOrderedTree& faceMap);
    static QelMeshVertex* SplitEdgeAndConnect(QelHalfEdgeMesh& mesh, QelMeshHalfEdge* edge, const QelPoint3d& position);
    static bool ContainsVertex(const QelHalfEdgeMesh& mesh, const QelMeshVertex* vertex);
    static bool AllTriangles(const QelHalfEdgeMesh& mesh);

private:
    QelHalfEdgeMesh* WorkMesh() const;
    QelMeshFace* Locate(const QelPoint2d& p, QelMeshFace* start) const;
    bool Legalize(QelMeshVertex* vertex);
    bool Crosses(const QelMeshHalfEdge* edge, const QelPoint2d& p, const QelPoint2d& q) const;
    bool RetriangulateFrom(QelMeshHalfEdge* base);
    bool CollectSpokes(QelMeshVertex* vertex, QelTypedArray& spokes) const;
    bool RecordVertex(QelMeshVertex* vertex, int32_t index);
    bool MergeCoincidentPoints(const QelPoint2d* points);
    bool RemoveByWinding(const uint32_t* contourIndices, const int32_t* contourLengths, int32_t contourCount);
    // Takes steps from the run's budget; false once it is spent.
    bool Spend(int64_t steps) const;

    int32_t mPointCount = 0;
    bool mCounterClockwise = true;
    QelMeshHandle* mMesh = nullptr;
    QelOrderedTree mVertexToIndex;
    QelTypedArray mIndexToVertex;
    QelTypedArray mScratchEdges;
    QelTypedArray mWork; // legalisation and retriangulation work list
    mutable int64_t mWorkLeft = 0;
    // Per point, the smallest index at its position; mMerged when any two points coincide.
    QelArray<int32_t> mRepresentative, mOrder;
    bool mMerged = false;
    struct DirectedEdge {
        const QelMeshVertex* from;
        const QelMeshVertex* to;
    };
    QelArray<DirectedEdge> mContourEdges;
    QelOrderedTree mWinding; // face -> winding number of the contours around it
    // Kept between runs so that their nodes are reused rather than allocated per polygon.
    QelOrderedTree mPointSet;  // the degeneracy test
    QelOrderedTree mFaceMarks; // the faces outside the contours
};
