#include "sdk/geometry/QelPolygonTriangulator.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelBox.h"
#include "sdk/geometry/QelGeomKernels.h"
#include "sdk/geometry/QelHalfEdgeMesh.h"
#include "sdk/geometry/QelHalfEdgeMeshQueries.h"
#include "sdk/geometry/QelLine3d.h"
#include "sdk/geometry/QelPlane3d.h"
#include "sdk/geometry/QelUnitVector3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kCollinearTolerance = 1e-12;
constexpr double kSegmentTolerance = 1e-6;
constexpr double kSqrt3 = 1.732050807568;

QelPoint2d Position(const QelMeshVertex* v)
{
    return {v->x, v->y};
}

double Cross(const QelPoint2d& a, const QelPoint2d& b)
{
    return a.x * b.y - a.y * b.x;
}

QelMeshHalfEdge* ReferenceAt(const QelTypedArray& a, int32_t i)
{
    return static_cast<QelMeshHalfEdge*>(a.ReferenceAt(i));
}

// The insertion order for n points and spread s: s .. n-1, then the multiples of 5 below s, then
// the other indices below s. Every index once.
struct InsertionOrder {
    int32_t n, s;
    int phase = 0;
    int32_t next = 0;

    InsertionOrder(int32_t count, int32_t spread) : n(count), s(spread), next(spread) {}

    bool Next(int32_t& index)
    {
        for (;;) {
            if (phase == 0) {
                if (next < n) {
                    index = next++;
                    return true;
                }
                phase = 1;
                next = 0;
            }
            if (phase == 1) {
                if (next < s) {
                    index = next;
                    next += 5;
                    return true;
                }
                phase = 2;
                next = 0;
            }
            while (next < s && next % 5 == 0) ++next;
            if (next >= s) return false;
            index = next++;
            return true;
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

QelPolygonTriangulator::QelPolygonTriangulator()
{
    mVertexToIndex.Init(&QelReferenceToIntTraits);
    mIndexToVertex.Init(&QelReferenceTraits);
    mScratchEdges.Init(&QelReferenceTraits);
    mWork.Init(&QelReferenceTraits);
    mPointSet.Init(&QelPoint2dSetTraits);
    mFaceMarks.Init(&QelReferenceToByteTraits);
    mWinding.Init(&QelReferenceToIntTraits);
}

QelPolygonTriangulator::~QelPolygonTriangulator()
{
    DestroyMeshHandle(mMesh);
    mVertexToIndex.Destroy();
    mIndexToVertex.Free();
    mScratchEdges.Free();
    mWork.Free();
    mPointSet.Destroy();
    mFaceMarks.Destroy();
    mWinding.Destroy();
}

QelHalfEdgeMesh* QelPolygonTriangulator::WorkMesh() const
{
    return mMesh ? mMesh->mesh : nullptr;
}

const QelHalfEdgeMesh* QelPolygonTriangulator::Mesh() const
{
    return WorkMesh();
}

QelMeshVertex* QelPolygonTriangulator::VertexOfIndex(int32_t index) const
{
    return static_cast<QelMeshVertex*>(mIndexToVertex.ReferenceAt(index));
}

int32_t QelPolygonTriangulator::IndexOfVertex(const QelMeshVertex* vertex) const
{
    QelOrderedTreeNode* node = mVertexToIndex.Find(&vertex);
    if (node == mVertexToIndex.End()) return -1;
    int32_t index;
    std::memcpy(&index, mVertexToIndex.ValueOf(node), sizeof(index));
    return index;
}

bool QelPolygonTriangulator::Spend(int64_t steps) const
{
    mWorkLeft -= steps;
    return mWorkLeft >= 0;
}

bool QelPolygonTriangulator::RecordVertex(QelMeshVertex* vertex, int32_t index)
{
    void* slot = mIndexToVertex.At(index);
    if (!slot) return false;
    std::memcpy(slot, &vertex, sizeof(vertex));
    return mVertexToIndex.Insert(&vertex, &index) != nullptr;
}

int QelPolygonTriangulator::Orientation(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& p)
{
    // Formed from the lexicographically larger end so that b->a gives exactly the opposite answer.
    const bool aLarger = a.x > b.x || (a.x == b.x && a.y > b.y);
    if (aLarger) {
        const double d = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        return d > 0 ? 1 : d < 0 ? 2 : 0;
    }
    const double d = (a.x - b.x) * (p.y - b.y) - (a.y - b.y) * (p.x - b.x);
    return d < 0 ? 1 : d > 0 ? 2 : 0;
}

// ---------------------------------------------------------------------------------------------
// Triangulate

bool QelPolygonTriangulator::Triangulate(const QelTypedArrayView& points, int32_t spread, const uint32_t* contourIndices,
                                         const int32_t* contourLengths, int32_t contourCount, bool counterClockwise,
                                         QelTypedArray& result)
{
    if (!result.traits || result.traits->elementSize != sizeof(int32_t)) return false;
    result.Clear();
    const int32_t n = points.count;
    mPointCount = n;
    mCounterClockwise = counterClockwise;
    if (n < 0 || (n > 0 && !points.data)) return false;
    const QelPoint2d* p = points.As<QelPoint2d>();

    if (n == 3) {
        if (!Reset() || !mIndexToVertex.Resize(3, &QelNullReferences)) return false;
        QelMeshVertex* v[3];
        for (int32_t i = 0; i < 3; ++i) {
            v[i] = WorkMesh()->CreateVertex(QelPoint3d(p[i]));
            if (!v[i] || !RecordVertex(v[i], i)) return false;
        }
        if (!WorkMesh()->CreateTriangle(v[0], v[1], v[2])) return false;
        // Taken as given, without any geometric test (a turned-over or flat triple included).
        for (int32_t i = 0; i < 3; ++i)
            if (!result.Append(&i)) {
                result.Clear();
                return false;
            }
        return true;
    }
    if (n < 3) return true;

    // Non-finite coordinates would make every geometric test meaningless.
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;

    // Fewer than three distinct points, or all of them on one line: nothing to triangulate.
    {
        QelOrderedTree& set = mPointSet;
        set.Clear();
        bool ok = true;
        for (int32_t i = 0; i < n && ok; ++i) ok = set.Insert(&p[i], nullptr) != nullptr;
        bool degenerate = true;
        if (ok && set.count >= 3) {
            QelOrderedTreeNode* first = set.Begin();
            QelOrderedTreeNode* second = QelOrderedTree::Next(first);
            QelPoint2d a, b;
            std::memcpy(&a, set.KeyOf(first), sizeof(a));
            std::memcpy(&b, set.KeyOf(second), sizeof(b));
            const QelLine3d line{QelPoint3d(a), QelPoint3d(b)};
            for (QelOrderedTreeNode* node = QelOrderedTree::Next(second); node != set.End();
                 node = QelOrderedTree::Next(node)) {
                QelPoint2d c;
                std::memcpy(&c, set.KeyOf(node), sizeof(c));
                if (line.Distance(QelPoint3d(c)) > kCollinearTolerance) {
                    degenerate = false;
                    break;
                }
            }
        }
        set.Clear();
        if (!ok) return false;
        if (degenerate) return true;
    }

    // Counts and indices come from the caller's data: check them before they address anything.
    if (spread < 0 || spread > n || n > INT32_MAX - 3 || contourCount < 0) return false;
    if (contourCount > 0 && !contourLengths) return false;
    int64_t total = 0;
    for (int32_t c = 0; c < contourCount; ++c) {
        if (contourLengths[c] < 0) return false;
        total += contourLengths[c];
    }
    if (total > INT32_MAX || (total > 0 && !contourIndices)) return false;
    for (int64_t i = 0; i < total; ++i)
        if (contourIndices[i] >= uint32_t(n)) return false;

    bool ok = MergeCoincidentPoints(p) && BuildEnclosingTriangle(p) && InsertPoints(p, spread) &&
              InsertConstraints(contourIndices, contourLengths, contourCount) &&
              RemoveExterior(contourIndices, contourLengths, contourCount);
    if (!ok) return false;
    return CollectTriangles(result);
}

bool QelPolygonTriangulator::MergeCoincidentPoints(const QelPoint2d* points)
{
    const int32_t n = mPointCount;
    mMerged = false;
    if (n < 0 || !mRepresentative.Resize(n) || !mOrder.Resize(n)) return false;
    int32_t* order = mOrder.GetArray();
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order, order + n, [points](int32_t a, int32_t b) {
        if (points[a].x != points[b].x) return points[a].x < points[b].x;
        if (points[a].y != points[b].y) return points[a].y < points[b].y;
        return a < b;
    });
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = order[k];
        const bool same = k > 0 && points[order[k - 1]].x == points[i].x && points[order[k - 1]].y == points[i].y;
        mRepresentative[i] = same ? mRepresentative[order[k - 1]] : i;
        mMerged = mMerged || same;
    }
    return true;
}

bool QelPolygonTriangulator::Reset()
{
    if (!mMesh) {
        mMesh = CreateMeshHandle();
        if (!mMesh) return false;
    } else if (mMesh->mesh) {
        // An empty mesh in place of the old one; its pools keep their chunks for this run.
        mMesh->mesh->Clear();
    } else {
        mMesh->mesh = QelNewHalfEdgeMesh();
    }
    mVertexToIndex.Clear();
    mIndexToVertex.Clear();
    return mMesh->mesh != nullptr;
}

bool QelPolygonTriangulator::BuildEnclosingTriangle(const QelPoint2d* points)
{
    if (!Reset() || mPointCount < 1 || !points) return false;
    const int32_t n = mPointCount;
    mWorkLeft = kWorkPerPoint * int64_t(n) + kWorkBase;
    QelBox2d box(points[0]);
    for (int32_t i = 1; i < n; ++i) box.Extend(points[i]);
    const QelPoint2d m = box.Center();
    const double d = m.Distance(box.max);
    const double r = 2.0 * d;
    const QelPoint2d top(m.x, m.y + 2.0 * r);
    const QelPoint2d left(m.x - kSqrt3 * r, m.y - r);
    const QelPoint2d right(m.x + kSqrt3 * r, m.y - r);
    for (const QelPoint2d& c : {top, left, right})
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    const QelPoint2d corners[3] = {top, mCounterClockwise ? left : right, mCounterClockwise ? right : left};

    if (!mIndexToVertex.Resize(n + 3, &QelNullReferences)) return false;
    QelMeshVertex* v[3];
    for (int32_t i = 0; i < 3; ++i) {
        v[i] = WorkMesh()->CreateVertex(QelPoint3d(corners[i]));
        if (!v[i] || !RecordVertex(v[i], n + i)) return false;
    }
    return WorkMesh()->CreateTriangle(v[0], v[1], v[2]) != nullptr;
}

QelMeshFace* QelPolygonTriangulator::Locate(const QelPoint2d& p, QelMeshFace* start) const
{
    const QelHalfEdgeMesh* mesh = WorkMesh();
    const int outside = mCounterClockwise ? 2 : 1;
    const uint32_t limit = mesh->FaceCount();
    uint32_t visited = 0;
    QelMeshFace* face = start;
    while (face && visited++ <= limit) {
        if (!Spend(1)) return nullptr;
        if (QelHalfEdgeMesh::FaceCornerCount(face) != 3) break;
        QelMeshHalfEdge* h0 = face->halfEdge;
        QelMeshHalfEdge* h1 = h0->next;
        QelMeshHalfEdge* h2 = h1->next;
        const QelPoint2d w0 = Position(h0->origin), w1 = Position(h1->origin), w2 = Position(h2->origin);
        const int o0 = Orientation(w0, w1, p);
        const int o1 = Orientation(w1, w2, p);
        const int o2 = Orientation(w2, w0, p);
        QelMeshHalfEdge* across = o0 == outside ? h0 : o1 == outside ? h1 : o2 == outside ? h2 : nullptr;
        if (!across) {
            if (o0 == 0 && o1 == 0 && o2 == 0) break; // a flat face: search them all
            return face;
        }
        face = across->twin ? across->twin->face : nullptr;
    }
    for (QelMeshFace* f = mesh->FirstFace(); f; f = f->next) {
        if (!Spend(1)) return nullptr;
        if (QelHalfEdgeMesh::FaceCornerCount(f) != 3) continue;
        QelMeshHalfEdge* h0 = f->halfEdge;
        const QelPoint2d w0 = Position(h0->origin), w1 = Position(h0->next->origin), w2 = Position(h0->prev->origin);
        const int o0 = Orientation(w0, w1, p);
        const int o1 = Orientation(w1, w2, p);
        const int o2 = Orientation(w2, w0, p);
        if (o0 != outside && o1 != outside && o2 != outside && !(o0 == 0 && o1 == 0 && o2 == 0)) return f;
    }
    return nullptr;
}

bool QelPolygonTriangulator::InsertPoints(const QelPoint2d* points, int32_t spread)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    if (!mesh || mesh->FaceCount() != 1 || spread < 0 || spread > mPointCount) return false;
    InsertionOrder order(mPointCount, spread);
    int32_t index;
    QelMeshFace* start = mesh->FirstFace();
    bool first = true;
    const bool merging = mRepresentative.GetCount() == mPointCount;
    while (order.Next(index)) {
        if (merging && mRepresentative[index] != index) continue;
        QelMeshFace* face = first ? mesh->FirstFace() : Locate(points[index], start);
        if (!face) return false;
        QelMeshVertex* v = mesh->InsertVertexInFace(face, QelPoint3d(points[index]));
        if (!v || !RecordVertex(v, index)) return false;
        start = v->halfEdge->face;
        if (!first && !Legalize(v)) return false;
        first = false;
    }
    // A coincident point answers with the vertex of its representative.
    if (merging && mMerged)
        for (int32_t i = 0; i < mPointCount; ++i) {
            if (mRepresentative[i] == i) continue;
            QelMeshVertex* v = VertexOfIndex(mRepresentative[i]);
            void* slot = mIndexToVertex.At(i);
            if (!v || !slot) return false;
            std::memcpy(slot, &v, sizeof(v));
        }
    return true;
}

bool QelPolygonTriangulator::NeedsFlip(const QelMeshHalfEdge* edge) const
{
    if (!edge || !edge->twin || !edge->face || !edge->twin->face) return false;
    if (QelHalfEdgeMesh::FaceCornerCount(edge->face) != 3 || QelHalfEdgeMesh::FaceCornerCount(edge->twin->face) != 3)
        return false;
    const QelPoint2d s = Position(edge->origin);
    const QelPoint2d d = Position(edge->next->origin);
    QelPoint2d x = Position(edge->prev->origin);
    QelPoint2d y = Position(edge->twin->prev->origin);
    if (!mCounterClockwise) {
        const QelPoint2d t = x;
        x = y;
        y = t;
    }
    return SwapTest(s, d, x, y);
}

bool QelPolygonTriangulator::SwapTest(const QelPoint2d& s, const QelPoint2d& d, const QelPoint2d& x, const QelPoint2d& y)
{
    const double cosX = (d - x).Dot(s - x);
    const double cosY = (d - y).Dot(s - y);
    if (cosX >= 0 && cosY >= 0) return false;
    if (cosX < 0 && cosY < 0) return true;
    const double sinY = Cross(d - y, s - y);
    const double sinX = Cross(s - x, d - x);
    return sinY * cosX + sinX * cosY < 0;
}

bool QelPolygonTriangulator::CollectSpokes(QelMeshVertex* vertex, QelTypedArray& spokes) const
{
    spokes.Clear();
    int32_t guard = WorkMesh()->HalfEdgeCount() + 1;
    for (QelVertexRing ring(vertex); !ring.Done(); ring.Step()) {
        if (guard-- <= 0 || !Spend(1) || !spokes.AppendReference(ring.Current())) return false;
    }
    return true;
}

// Lawson legalisation of the edges opposite a new vertex, on an explicit work list. A refused flip
// (the two third corners already joined) keeps its edge; any refusal makes the insertion fail, after
// every spoke has been handled so that the mesh stays whole.
bool QelPolygonTriangulator::Legalize(QelMeshVertex* vertex)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    if (!CollectSpokes(vertex, mScratchEdges)) return false;
    bool refused = false;
    // Each flip adds a spoke at the vertex and the mesh refuses a second edge to the same corner,
    // so flips are bounded by the vertex count; the guard only backs that up.
    int64_t budget = 4 * int64_t(mesh->HalfEdgeCount()) + 16;
    for (int32_t i = 0; i < mScratchEdges.count; ++i) {
        mWork.Clear();
        if (!mWork.AppendReference(ReferenceAt(mScratchEdges, i)->next)) return false;
        while (mWork.count > 0) {
            if (--budget < 0 || !Spend(1)) return false;
            QelMeshHalfEdge* e = ReferenceAt(mWork, mWork.count - 1);
            mWork.PopBack();
            if (!NeedsFlip(e)) continue;
            if (!mesh->FlipEdge(e)) {
                refused = true;
                continue;
            }
            QelMeshHalfEdge* a = QelHalfEdgeMesh::FaceHalfEdgeFrom(e->face, vertex);
            QelMeshHalfEdge* b = QelHalfEdgeMesh::FaceHalfEdgeFrom(e->twin->face, vertex);
            // The first new opposite edge is handled first: pushed last.
            if (b && !mWork.AppendReference(b->next)) return false;
            if (a && !mWork.AppendReference(a->next)) return false;
        }
    }
    return !refused;
}

// ---------------------------------------------------------------------------------------------
// Constraints

bool QelPolygonTriangulator::InsertConstraints(const uint32_t* contourIndices, const int32_t* contourLengths,
                                               int32_t contourCount)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    if (!mesh) return false;
    int64_t offset = 0;
    for (int32_t c = 0; c < contourCount; ++c) {
        const int32_t length = contourLengths[c];
        for (int32_t j = 0; j + 1 < length; ++j) {
            const uint32_t a = contourIndices[offset + j];
            const uint32_t b = contourIndices[offset + j + 1];
            if (a == b) continue;
            QelMeshVertex* va = VertexOfIndex(int32_t(a));
            QelMeshVertex* vb = VertexOfIndex(int32_t(b));
            if (!va || !vb) return false;
            if (va == vb || mesh->FindEdge(va, vb)) continue;
            if (!InsertConstraintEdge(va, vb)) {
                if (length == 2) break;
                return false;
            }
        }
        offset += length;
    }
    return true;
}

bool QelPolygonTriangulator::Crosses(const QelMeshHalfEdge* edge, const QelPoint2d& p, const QelPoint2d& q) const
{
    const QelPoint2d a = Position(edge->origin);
    const QelPoint2d b = Position(edge->next->origin);
    if (QelBox2d::FromPoints(a, b).ClassifySegment(p, q) == 0) return false;
    double parameter;
    QelPoint2d point;
    bool isPoint = false;
    return QelIntersectSegments2d(a, b, p, q, parameter, point, isPoint, kSegmentTolerance) && isPoint;
}

bool QelPolygonTriangulator::InsertConstraintEdge(QelMeshVertex* p, QelMeshVertex* q)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    if (!mesh || !p || !q || p == q) return false;
    const QelPoint2d pp = Position(p);
    const QelPoint2d qq = Position(q);

    // 1. Spokes of P in ring order; a fan that is not closed by triangles gives none.
    mScratchEdges.Clear();
    if (QelMeshHalfEdge* first = p->halfEdge) {
        QelMeshHalfEdge* s = first;
        int32_t guard = mesh->HalfEdgeCount() + 1;
        bool closed = false;
        while (guard-- > 0) {
            if (!s->face || QelHalfEdgeMesh::FaceCornerCount(s->face) != 3) break;
            if (!Spend(1) || !mScratchEdges.AppendReference(s)) return false;
            s = s->prev->twin;
            if (!s) break;
            if (s == first) {
                closed = true;
                break;
            }
        }
        if (!closed) mScratchEdges.Clear();
    }

    // 2. The wedge between two consecutive spokes that holds Q strictly inside.
    const int leftSide = mCounterClockwise ? 1 : 2;
    const int rightSide = mCounterClockwise ? 2 : 1;
    QelMeshHalfEdge* crossed = nullptr;
    for (int32_t i = 0; i < mScratchEdges.count && !crossed; ++i) {
        QelMeshHalfEdge* a = ReferenceAt(mScratchEdges, i);
        QelMeshHalfEdge* t = ReferenceAt(mScratchEdges, (i + 1) % mScratchEdges.count);
        if (Orientation(pp, Position(a->next->origin), qq) == leftSide &&
            Orientation(pp, Position(t->next->origin), qq) == rightSide)
            crossed = a->next;
    }
    // 3. Q on the line of a spoke (or no closed fan): the constraint is left out.
    if (!crossed) return true;
    // 4.
    if (!QelHalfEdgeMesh::FaceHalfEdgeFrom(crossed->face, p) || QelHalfEdgeMesh::FaceHalfEdgeFrom(crossed->face, q))
        return false;

    // 5. Walk along P->Q collecting the crossed edges.
    mScratchEdges.Clear();
    QelMeshHalfEdge* e = crossed;
    for (;;) {
        if (!Spend(1) || !mScratchEdges.AppendReference(e)) return false;
        if (mScratchEdges.count > mesh->HalfEdgeCount()) return false;
        QelMeshHalfEdge* twin = e->twin;
        if (!twin || !twin->face || QelHalfEdgeMesh::FaceCornerCount(twin->face) != 3) return false;
        if (QelHalfEdgeMesh::FaceHalfEdgeFrom(twin->face, q)) break;
        if (Crosses(twin->next, pp, qq))
            e = twin->next;
        else if (Crosses(twin->prev, pp, qq))
            e = twin->prev;
        else
            return false;
    }

    // 6. One crossed edge: a flip makes P->Q.
    if (mScratchEdges.count == 1) {
        mesh->FlipEdge(ReferenceAt(mScratchEdges, 0));
        return mesh->FindEdge(p, q) != nullptr;
    }

    // 7. Open the channel, join P and Q, and retriangulate both sides.
    QelMeshFace* channel = ReferenceAt(mScratchEdges, 0)->face;
    for (int32_t i = 0; i < mScratchEdges.count; ++i)
        if (!mesh->DeleteEdge(ReferenceAt(mScratchEdges, i))) return false;
    QelMeshHalfEdge* pq = mesh->SplitFace(channel, p, q);
    if (!pq) return false;
    const bool near = RetriangulateFrom(pq);
    const bool far = RetriangulateFrom(pq->twin);
    return near && far && mesh->FindEdge(p, q) != nullptr;
}

double QelPolygonTriangulator::InCircle(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& c, const QelPoint2d& l)
{
    const QelPoint2d a1 = a - l, b1 = b - l, c1 = c - l;
    return a1.SquaredLength() * Cross(b1, c1) - b1.SquaredLength() * Cross(a1, c1) + c1.SquaredLength() * Cross(a1, b1);
}

int QelPolygonTriangulator::InCircleClass(const QelPoint2d& a, const QelPoint2d& b, const QelPoint2d& c,
                                          const QelPoint2d& l, double tolerance)
{
    const double det = InCircle(a, b, c, l);
    if (std::fabs(det) < tolerance) return 12;
    return det < tolerance ? 11 : 1;
}

// Retriangulates the pseudo-polygon face of a base edge A->B: the corner C whose circle over A, B
// holds no other corner is joined to both ends; the parts beyond B-C and C-A follow on the work
// list (B-C first).
bool QelPolygonTriangulator::RetriangulateFrom(QelMeshHalfEdge* base)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    mWork.Clear();
    if (!mWork.AppendReference(base)) return false;
    int64_t budget = 4 * int64_t(mesh->HalfEdgeCount()) + 16;
    while (mWork.count > 0) {
        if (--budget < 0 || !Spend(1)) return false;
        QelMeshHalfEdge* h = ReferenceAt(mWork, mWork.count - 1);
        mWork.PopBack();
        QelMeshFace* face = h->face;
        const int32_t corners = QelHalfEdgeMesh::FaceCornerCount(face);
        if (corners == 3) continue;
        if (corners < 3) return false;
        QelMeshVertex* a = h->origin;
        QelMeshVertex* b = h->next->origin;
        const QelPoint2d pa = Position(a), pb = Position(b);
        QelMeshHalfEdge* candidate = h->next->next;
        QelMeshVertex* c = candidate->origin;
        for (candidate = candidate->next; candidate != h; candidate = candidate->next) {
            if (!Spend(1)) return false;
            double det = InCircle(pa, pb, Position(c), Position(candidate->origin));
            if (!mCounterClockwise) det = -det; // clockwise corners turn the sign round
            if (det >= 0) c = candidate->origin;
        }
        QelMeshHalfEdge* bcPart = nullptr;
        QelMeshHalfEdge* caPart = nullptr;
        if (!mesh->FindEdge(b, c)) {
            QelMeshHalfEdge* bc = mesh->SplitFace(face, b, c);
            if (!bc) return false;
            bcPart = bc->twin;
        }
        if (!mesh->FindEdge(c, a)) {
            QelMeshHalfEdge* ca = mesh->SplitFace(face, c, a);
            if (!ca) return false;
            caPart = ca->twin;
        }
        if (QelHalfEdgeMesh::FaceCornerCount(face) != 3) return false;
        if (caPart && !mWork.AppendReference(caPart)) return false;
        if (bcPart && !mWork.AppendReference(bcPart)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Exterior and result

bool QelPolygonTriangulator::RemoveExterior(const uint32_t* contourIndices, const int32_t* contourLengths,
                                            int32_t contourCount)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    if (!mesh) return false;
    if (mMerged) return RemoveByWinding(contourIndices, contourLengths, contourCount);
    QelOrderedTree& marks = mFaceMarks;
    marks.Clear();
    bool ok = true;
    int64_t offset = 0;
    for (int32_t c = 0; c < contourCount && ok; ++c) {
        const int32_t length = contourLengths[c];
        const uint32_t* contour = contourIndices + offset;
        offset += length;
        if (length < 4 || contour[0] != contour[length - 1]) continue;
        const int32_t m = length - 1;
        for (int32_t j = 0; j < m && ok; ++j) {
            QelMeshVertex* v = VertexOfIndex(int32_t(contour[j]));
            QelMeshVertex* previous = VertexOfIndex(int32_t(contour[(j + m - 1) % m]));
            QelMeshVertex* next = VertexOfIndex(int32_t(contour[(j + 1) % m]));
            if (!mesh->FindEdge(previous, v)) continue;
            QelMeshHalfEdge* from = mesh->FindEdge(v, previous);
            QelMeshHalfEdge* until = mesh->FindEdge(v, next);
            if (!from || !until) continue;
            ok = MarkFacesAround(from, until, marks);
        }
    }
    if (ok) {
        for (QelOrderedTreeNode* node = marks.Begin(); node != marks.End(); node = QelOrderedTree::Next(node)) {
            QelMeshFace* face;
            std::memcpy(&face, marks.KeyOf(node), sizeof(face));
            mesh->DeleteFace(face);
        }
    }
    marks.Clear();
    return ok;
}

bool QelPolygonTriangulator::RemoveByWinding(const uint32_t* contourIndices, const int32_t* contourLengths,
                                             int32_t contourCount)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    // The directed edges of the closed contours, sorted so that each one's count is a search.
    mContourEdges.Clear();
    int64_t offset = 0;
    bool closed = false;
    for (int32_t c = 0; c < contourCount; ++c) {
        const int32_t length = contourLengths[c];
        const uint32_t* contour = contourIndices + offset;
        offset += length;
        if (length < 4 || contour[0] != contour[length - 1]) continue;
        closed = true;
        for (int32_t j = 0; j + 1 < length; ++j) {
            const DirectedEdge edge{VertexOfIndex(int32_t(contour[j])), VertexOfIndex(int32_t(contour[j + 1]))};
            if (edge.from != edge.to && mContourEdges.Add(edge) < 0) return false;
        }
    }
    // Open contours only: nothing is outside.
    if (!closed) return true;
    auto before = [](const DirectedEdge& a, const DirectedEdge& b) {
        const auto af = uintptr_t(a.from), bf = uintptr_t(b.from);
        return af != bf ? af < bf : uintptr_t(a.to) < uintptr_t(b.to);
    };
    DirectedEdge* edges = mContourEdges.GetArray();
    const int32_t edgeCount = mContourEdges.GetCount();
    std::sort(edges, edges + edgeCount, before);
    auto count = [&](const QelMeshVertex* from, const QelMeshVertex* to) {
        const DirectedEdge key{from, to};
        const auto range = std::equal_range(edges, edges + edgeCount, key, before);
        return int32_t(range.second - range.first);
    };

    // Faces at the enclosing triangle lie outside every contour: winding 0. Crossing a half-edge
    // from its face to its twin's leaves the contours running along it and enters those running
    // against it.
    mWinding.Clear();
    QelMeshVertex* corner = VertexOfIndex(mPointCount);
    QelMeshFace* start = corner && corner->halfEdge ? corner->halfEdge->face : nullptr;
    if (!start) return false;
    mWork.Clear();
    const int32_t zero = 0;
    if (!mWinding.Insert(&start, &zero) || !mWork.AppendReference(start)) return false;
    bool consistent = true;
    while (mWork.count > 0 && consistent) {
        auto* face = static_cast<QelMeshFace*>(mWork.ReferenceAt(mWork.count - 1));
        mWork.PopBack();
        int32_t winding;
        std::memcpy(&winding, mWinding.ValueOf(mWinding.Find(&face)), sizeof(winding));
        const QelMeshHalfEdge* h = face->halfEdge;
        do {
            if (!Spend(1)) return false;
            QelMeshFace* other = h->twin ? h->twin->face : nullptr;
            if (other) {
                const int32_t next = winding - count(h->origin, h->next->origin) + count(h->next->origin, h->origin);
                QelOrderedTreeNode* node = mWinding.Find(&other);
                if (node == mWinding.End()) {
                    if (!mWinding.Insert(&other, &next) || !mWork.AppendReference(other)) return false;
                } else {
                    int32_t known;
                    std::memcpy(&known, mWinding.ValueOf(node), sizeof(known));
                    consistent = known == next;
                }
            }
            h = h->next;
        } while (h != face->halfEdge && consistent);
    }
    mWork.Clear();
    if (!consistent) {
        mWinding.Clear();
        return false;
    }
    // Faces outside every contour, or not reached, go.
    for (QelMeshFace* f = mesh->FirstFace(); f; f = f->next) {
        QelOrderedTreeNode* node = mWinding.Find(&f);
        int32_t winding = 0;
        if (node != mWinding.End()) std::memcpy(&winding, mWinding.ValueOf(node), sizeof(winding));
        if (winding <= 0 && !mWork.AppendReference(f)) return false;
    }
    for (int32_t i = 0; i < mWork.count; ++i) mesh->DeleteFace(static_cast<QelMeshFace*>(mWork.ReferenceAt(i)));
    mWork.Clear();
    mWinding.Clear();
    return true;
}

bool QelPolygonTriangulator::CollectTriangles(QelTypedArray& result)
{
    QelHalfEdgeMesh* mesh = WorkMesh();
    if (!mesh || !result.traits || result.traits->elementSize != sizeof(int32_t)) return false;
    result.Clear();
    if (!result.Reserve(int32_t(std::min<uint64_t>(uint64_t(mesh->FaceCount()) * 3, INT32_MAX)))) return false;
    const int wrongTurn = mCounterClockwise ? 2 : 1;
    for (QelMeshFace* f = mesh->FirstFace(); f; f = f->next) {
        if (QelHalfEdgeMesh::FaceCornerCount(f) != 3) continue;
        const QelMeshHalfEdge* h = f->halfEdge;
        int32_t corner[3] = {IndexOfVertex(h->origin), IndexOfVertex(h->next->origin), IndexOfVertex(h->prev->origin)};
        bool inside = true;
        for (int32_t i : corner) inside = inside && i >= 0 && i < mPointCount;
        if (!inside) continue;
        // Near-degenerate input (stacks of duplicate or collinear corners crossed by a contour) can
        // leave a triangle turned over; such a result is wrong, so the run fails instead.
        if (Orientation(Position(h->origin), Position(h->next->origin), Position(h->prev->origin)) == wrongTurn) {
            result.Clear();
            return false;
        }
        for (int32_t i : corner) {
            if (!result.Append(&i)) {
                result.Clear();
                return false;
            }
        }
    }
    return result.count > 0;
}

// ---------------------------------------------------------------------------------------------
// Points in space

bool QelPolygonTriangulator::TriangulatePlanar(const QelTypedArrayView& points, const uint32_t* contourIndices,
                                               const int32_t* contourLengths, int32_t contourCount, QelTypedArray& result)
{
    if (!result.traits || result.traits->elementSize != sizeof(int32_t)) return false;
    result.Clear();
    const int32_t n = points.count;
    if (n < 3 || !points.data || contourCount < 1 || !contourLengths || !contourIndices) return false;
    const QelPoint3d* p = points.As<QelPoint3d>();
    const int32_t firstLength = contourLengths[0];
    if (firstLength < 1) return false;
    for (int32_t k = 0; k < firstLength; ++k)
        if (contourIndices[k] >= uint32_t(n)) return false;

    QelPoint3d sum;
    for (int32_t k = 0; k < firstLength; ++k) {
        const QelPoint3d& a = p[contourIndices[k]];
        const QelPoint3d& b = p[contourIndices[(k + 1) % firstLength]];
        sum.x += (b.z + a.z) * (b.y - a.y);
        sum.y += (b.z - a.z) * (b.x + a.x);
        sum.z += (b.y + a.y) * (b.x - a.x);
    }
    const QelUnitVector3d normal(sum);
    if (!normal.valid) return false;
    const QelPoint3d nv(normal.x, normal.y, normal.z);
    const QelPoint3d u = nv.Perpendicular();
    const QelPlaneFrame3d frame(QelPoint3d(), nv, u, nv.Cross(u), false);

    auto* projected = static_cast<QelPoint2d*>(QelMalloc(sizeof(QelPoint2d) * size_t(n)));
    if (!projected) return false;
    for (int32_t i = 0; i < n; ++i) projected[i] = frame.PlaneCoordinates(p[i]);
    double area = 0;
    for (int32_t k = 0; k < firstLength; ++k) {
        const QelPoint2d& a = projected[contourIndices[k]];
        const QelPoint2d& b = projected[contourIndices[(k + 1) % firstLength]];
        area += a.x * b.y - b.x * a.y;
    }
    QelTypedArrayView view;
    view.InitView(projected, n);
    bool ok = false;
    if (auto* triangulator = QelNew<QelPolygonTriangulator>()) {
        ok = triangulator->Triangulate(view, 0, contourIndices, contourLengths, contourCount, 0.5 * area > 0, result);
        QelDelete(triangulator);
    }
    QelFree(projected);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Further operations

bool QelPolygonTriangulator::FanTriangulate(const int32_t* indices, int32_t count, QelTypedArray& result)
{
    if (!result.traits || result.traits->elementSize != sizeof(int32_t)) return false;
    result.Clear();
    if (count < 3 || !indices) return false;
    for (int32_t j = 2; j < count; ++j) {
        const int32_t triple[3] = {indices[0], indices[j - 1], indices[j]};
        for (int32_t i : triple)
            if (!result.Append(&i)) {
                result.Clear();
                return false;
            }
    }
    return true;
}

int64_t QelPolygonTriangulator::SumOfCounts(const QelTypedArray& counts)
{
    int64_t sum = 0;
    if (!counts.traits || counts.traits->elementSize != sizeof(int32_t)) return 0;
    for (int32_t i = 0; i < counts.count; ++i) sum += counts.Items<int32_t>()[i];
    return sum;
}

bool QelPolygonTriangulator::FindIndex(const QelTypedArray& values, int32_t value, int32_t start, int32_t end,
                                       int32_t* position)
{
    if (position) *position = -1;
    if (!values.traits || values.traits->elementSize != sizeof(int32_t)) return false;
    if (start < 0) start = 0;
    if (end > values.count) end = values.count;
    for (int32_t i = start; i < end; ++i)
        if (values.Items<int32_t>()[i] == value) {
            if (position) *position = i;
            return true;
        }
    return false;
}

bool QelPolygonTriangulator::IsConstraintEdge(const QelMeshHalfEdge* edge, const uint32_t* contourIndices,
                                              const int32_t* contourLengths, int32_t contourCount) const
{
    if (!edge || !edge->next || !contourIndices || !contourLengths) return false;
    const int32_t a = IndexOfVertex(edge->origin);
    const int32_t b = IndexOfVertex(edge->next->origin);
    if (a < 0 || b < 0 || a > mPointCount + 2 || b > mPointCount + 2 || a == b) return false;
    int64_t offset = 0;
    for (int32_t c = 0; c < contourCount; ++c) {
        const int32_t length = contourLengths[c];
        if (length < 0) return false;
        int64_t pa = -1, pb = -1;
        for (int32_t j = 0; j < length; ++j) {
            const uint32_t value = contourIndices[offset + j];
            if (pa < 0 && value == uint32_t(a)) pa = j;
            if (pb < 0 && value == uint32_t(b)) pb = j;
        }
        if (pa >= 0 && pb >= 0 && (pa - pb == 1 || pb - pa == 1)) return true;
        offset += length;
    }
    return false;
}

bool QelPolygonTriangulator::IsConvexPair(const QelMeshHalfEdge* edge)
{
    if (!edge || !edge->twin || !edge->face || !edge->twin->face) return false;
    if (QelHalfEdgeMesh::FaceCornerCount(edge->face) != 3 || QelHalfEdgeMesh::FaceCornerCount(edge->twin->face) != 3)
        return false;
    const QelPoint2d s = Position(edge->origin), d = Position(edge->next->origin);
    const QelPoint2d x = Position(edge->prev->origin), y = Position(edge->twin->prev->origin);
    auto separates = [](int o1, int o2) { return !(o1 == 0 && o2 == 0) && (o1 == 0 || o2 == 0 || o1 != o2); };
    return separates(Orientation(s, d, x), Orientation(s, d, y)) && separates(Orientation(x, y, s), Orientation(x, y, d));
}

bool QelPolygonTriangulator::FaceCorners2D(const QelMeshFace* face, QelTypedArray& halfEdges, QelTypedArray& positions)
{
    halfEdges.Clear();
    positions.Clear();
    if (!face || !face->halfEdge || !positions.traits || positions.traits->elementSize != sizeof(QelPoint2d)) return false;
    const QelMeshHalfEdge* h = face->halfEdge;
    do {
        const QelPoint2d p = Position(h->origin);
        if (!halfEdges.AppendReference(h) || !positions.Append(&p)) return false;
        h = h->next;
    } while (h != face->halfEdge);
    return true;
}

bool QelPolygonTriangulator::FaceCorners3D(const QelMeshFace* face, QelPoint3d corners[3])
{
    if (QelHalfEdgeMesh::FaceCornerCount(face) != 3) return false;
    const QelMeshHalfEdge* h = face->halfEdge;
    for (int i = 0; i < 3; ++i, h = h->next) corners[i] = QelHalfEdgeMesh::VertexPosition(h->origin);
    return true;
}

int32_t QelPolygonTriangulator::VertexValence(QelMeshVertex* vertex)
{
    return ::VertexValence(vertex);
}

bool QelPolygonTriangulator::VertexSpokes(QelMeshVertex* vertex, QelTypedArray& spokes)
{
    spokes.Clear();
    for (QelVertexRing ring(vertex); !ring.Done(); ring.Step())
        if (!spokes.AppendReference(ring.Current())) return false;
    return true;
}

bool QelPolygonTriangulator::CollectNeighbourFaces(const QelMeshFace* face, QelOrderedTree& faceMap)
{
    if (!face || !face->halfEdge) return false;
    const QelMeshHalfEdge* h = face->halfEdge;
    const uint8_t zero = 0;
    do {
        for (QelVertexRing ring(h->origin); !ring.Done(); ring.Step()) {
            QelMeshFace* f = ring.Current()->face;
            if (f && !faceMap.Insert(&f, &zero)) return false;
        }
        h = h->next;
    } while (h != face->halfEdge);
    return true;
}

bool QelPolygonTriangulator::MarkFacesAround(QelMeshHalfEdge* from, const QelMeshHalfEdge* until, QelOrderedTree& faceMap)
{
    const uint8_t one = 1;
    QelMeshHalfEdge* h = from;
    // A manifold fan comes back to its start; the guard covers one that does not.
    int64_t guard = 1 << 30;
    while (h && h != until && guard-- > 0) {
        if (h->face && !faceMap.Insert(&h->face, &one)) return false;
        h = h->prev ? h->prev->twin : nullptr;
        if (h == from) break;
    }
    return true;
}

QelMeshVertex* QelPolygonTriangulator::SplitEdgeAndConnect(QelHalfEdgeMesh& mesh, QelMeshHalfEdge* edge,
                                                           const QelPoint3d& position)
{
    if (!edge) return nullptr;
    QelMeshFace* faces[2] = {edge->face, edge->twin ? edge->twin->face : nullptr};
    QelMeshVertex* v = mesh.SplitEdge(edge, position);
    if (!v) return nullptr;
    for (QelMeshFace* face : faces) {
        if (!face || QelHalfEdgeMesh::FaceCornerCount(face) != 4) continue;
        QelMeshHalfEdge* g = QelHalfEdgeMesh::FaceHalfEdgeFrom(face, v);
        if (g) mesh.SplitFace(face, v, g->next->next->origin);
    }
    return v;
}

bool QelPolygonTriangulator::ContainsVertex(const QelHalfEdgeMesh& mesh, const QelMeshVertex* vertex)
{
    for (const QelMeshVertex* v = mesh.FirstVertex(); v; v = v->next)
        if (v == vertex) return true;
    return false;
}

bool QelPolygonTriangulator::AllTriangles(const QelHalfEdgeMesh& mesh)
{
    for (const QelMeshFace* f = mesh.FirstFace(); f; f = f->next)
        if (QelHalfEdgeMesh::FaceCornerCount(f) != 3) return false;
    return true;
}
