#include "sdk/geometry/QelHalfEdgeMeshQueries.h"

#include "sdk/geometry/QelTypedArray.h"

namespace {

// A manifold ring visits each outgoing half-edge once; the guard stops a broken one.
constexpr int64_t kRingGuard = int64_t(1) << 30;

} // namespace

int32_t VertexValence(QelMeshVertex* vertex)
{
    int32_t n = 0;
    int64_t guard = kRingGuard;
    for (QelVertexRing ring(vertex); !ring.Done() && guard-- > 0; ring.Step()) ++n;
    return n;
}

bool IsBoundaryVertex(QelMeshVertex* vertex)
{
    int64_t guard = kRingGuard;
    for (QelVertexRing ring(vertex); !ring.Done() && guard-- > 0; ring.Step())
        if (!ring.Current()->twin) return true;
    return false;
}

QelMeshFace* FaceWithVertices(QelMeshVertex* v, QelMeshVertex* w)
{
    int64_t guard = kRingGuard;
    for (QelVertexRing ring(v); !ring.Done() && guard-- > 0; ring.Step()) {
        QelMeshFace* face = ring.Current()->face;
        if (face && QelHalfEdgeMesh::FaceHalfEdgeFrom(face, w)) return face;
    }
    return nullptr;
}

QelMeshVertex* CommonVertex(const QelMeshHalfEdge* h, const QelMeshHalfEdge* g)
{
    if (!h || !g || g == h || g == h->twin) return nullptr;
    QelMeshVertex* const go = g->origin;
    QelMeshVertex* const gd = g->Destination();
    if (h->origin == go || h->origin == gd) return h->origin;
    QelMeshVertex* const hd = h->Destination();
    if (hd && (hd == go || hd == gd)) return hd;
    return nullptr;
}

bool EdgeHasVertex(const QelMeshHalfEdge* h, const QelMeshVertex* v)
{
    return h && v && (h->origin == v || h->Destination() == v);
}

QelMeshHalfEdge* SharedHalfEdge(const QelMeshFace* f, const QelMeshFace* g)
{
    if (!f || !f->halfEdge || !g) return nullptr;
    QelMeshHalfEdge* h = f->halfEdge;
    do {
        if (h->twin && h->twin->face == g) return h;
        h = h->next;
    } while (h && h != f->halfEdge);
    return nullptr;
}

QelPoint3d FaceCentroid(const QelMeshFace* face)
{
    const int32_t n = QelHalfEdgeMesh::FaceCornerCount(face);
    if (n < 1) return QelPoint3d();
    QelTypedArray corners;
    if (!corners.InitWithCount(n, nullptr, &QelPoint3dTraits)) {
        // Out of memory: the same average without the scratch array.
        QelPoint3d sum;
        const QelMeshHalfEdge* h = face->halfEdge;
        for (int32_t i = 0; i < n; ++i, h = h->next) sum += QelHalfEdgeMesh::VertexPosition(h->origin);
        return sum * (1.0 / n);
    }
    const QelMeshHalfEdge* h = face->halfEdge;
    for (int32_t i = 0; i < n; ++i, h = h->next) corners.Items<QelPoint3d>()[i] = QelHalfEdgeMesh::VertexPosition(h->origin);
    const QelPoint3d centroid = QelCentroid(corners.Items<QelPoint3d>(), n);
    corners.Free();
    return centroid;
}

bool CopyMeshHandle(QelMeshHandle* cell, const QelMeshHandle* source)
{
    if (!cell || !source || !source->mesh) return false;
    QelHalfEdgeMesh* copy = QelNewHalfEdgeMesh();
    if (copy && !copy->CopyFrom(*source->mesh, nullptr, nullptr, nullptr)) {
        QelDeleteHalfEdgeMesh(copy);
        copy = nullptr;
    }
    cell->mesh = copy;
    return copy != nullptr;
}

bool AssignMeshCopy(QelMeshHandle* cell, const QelMeshHandle* source)
{
    if (!cell) return false;
    QelMeshHandle fresh{nullptr};
    if (!CopyMeshHandle(&fresh, source)) return false;
    QelDeleteHalfEdgeMesh(cell->mesh);
    cell->mesh = fresh.mesh;
    return true;
}
