// QelHalfEdgeMesh: the planar polygon mesh of the triangulation kit. Vertices carry a position,
// faces are bounded by rings of half-edges, and the two half-edges of an inner edge are twins.
// Records come from three QelChunkPool pools (blocks of 1 MiB) and live in three doubly linked
// lists, new records appended at the end. The mesh never looks at positions: face orientation is
// whatever the caller builds.
// Invariants: every half-edge h of a ring has h.next.prev = h, h.face = its face and h.next.origin
// is h's destination; twins are mutual (an open side has none); a vertex's own half-edge starts at
// it or is null; counts match the lists.
// Operations that create records answer null (or false) when a pool cannot supply a block and
// then leave the mesh as it was. The mesh is reached through a QelMeshHandle cell.
#pragma once

#include "sdk/geometry/QelPoint.h"

#include <cstdint>

struct QelChunkPool;
struct QelOrderedTree;
struct QelTypedArray;
struct QelMeshHalfEdge;
struct QelMeshFace;

struct QelMeshVertex {
    double x, y, z;
    QelMeshHalfEdge* halfEdge; // one outgoing half-edge, or null
    QelMeshVertex* next;
    QelMeshVertex* prev;
};

struct QelMeshHalfEdge {
    QelMeshVertex* origin;
    QelMeshHalfEdge* next; // face ring
    QelMeshHalfEdge* prev; // face ring
    QelMeshHalfEdge* twin; // null on an open side
    QelMeshFace* face;
    QelMeshHalfEdge* listNext;
    QelMeshHalfEdge* listPrev;

    QelMeshVertex* Destination() const { return next ? next->origin : nullptr; }
};

struct QelMeshFace {
    QelMeshHalfEdge* halfEdge; // one half-edge of the ring
    QelMeshFace* next;
    QelMeshFace* prev;
};

// The outgoing half-edges around a vertex: first by previous-then-twin steps (counter-clockwise for
// counter-clockwise faces); at an open side it turns back and continues the other way from the
// start. Every outgoing half-edge of a manifold vertex is visited once.
struct QelVertexRing {
    QelMeshVertex* vertex;
    QelMeshHalfEdge* current; // null once the iteration has ended
    bool forward;

    explicit QelVertexRing(QelMeshVertex* v);
    // Positioned on a given half-edge (which starts at the vertex).
    QelVertexRing(QelMeshVertex* v, QelMeshHalfEdge* start);
    QelMeshHalfEdge* Current() const { return current; }
    bool Done() const { return current == nullptr; }
    void Step();

private:
    QelMeshHalfEdge* mStart;
};

class QelHalfEdgeMesh
{
public:
    static constexpr uint64_t kChunkBytes = 0x100000;

    // Construct: the three pools and empty lists. Valid() is false when a pool could not be made.
    QelHalfEdgeMesh();
    ~QelHalfEdgeMesh();
    QelHalfEdgeMesh(const QelHalfEdgeMesh&) = delete;
    QelHalfEdgeMesh& operator=(const QelHalfEdgeMesh&) = delete;

    bool Valid() const { return mVertexPool && mHalfEdgePool && mFacePool; }
    // Destroys the three pools with every record and empties the mesh.
    void Release();
    // Empties the mesh but keeps the pools' memory for the next records (each record goes back to
    // its pool), so a reused mesh does not return and re-take its chunks from the allocator.
    void Clear();

    int32_t VertexCount() const { return mVertexCount; }
    uint32_t FaceCount() const { return mFaceCount; }
    int32_t HalfEdgeCount() const { return mHalfEdgeCount; }
    QelMeshVertex* FirstVertex() const { return mFirstVertex; }
    QelMeshFace* FirstFace() const { return mFirstFace; }
    QelMeshHalfEdge* FirstHalfEdge() const { return mFirstHalfEdge; }

    // --- Operations of the triangulator ---
    QelMeshVertex* CreateVertex(const QelPoint3d& position);
    QelMeshFace* CreateTriangle(QelMeshVertex* a, QelMeshVertex* b, QelMeshVertex* c);
    // Splits a face of k corners into k triangles around a new vertex; the given face keeps the
    // triangle on its former own half-edge, the others are appended in ring order.
    QelMeshVertex* InsertVertexInFace(QelMeshFace* face, const QelPoint3d& position);
    // Joins two corners of a face; answers the new half-edge v->w (null when either is not a corner).
    QelMeshHalfEdge* SplitFace(QelMeshFace* face, QelMeshVertex* v, QelMeshVertex* w);
    // Turns the edge S->D between triangles (S, D, X) and (D, S, Y) into X->Y; refused (false)
    // when X and Y are already joined, when either side is not a triangle, or on an open side.
    bool FlipEdge(QelMeshHalfEdge* h);
    bool DeleteEdge(QelMeshHalfEdge* h);
    void DeleteFace(QelMeshFace* face);
    QelMeshHalfEdge* FindEdge(QelMeshVertex* v, QelMeshVertex* w) const;
    static QelMeshHalfEdge* FaceHalfEdgeFrom(const QelMeshFace* face, const QelMeshVertex* v);
    static int32_t FaceCornerCount(const QelMeshFace* face);
    static void SetTwins(QelMeshHalfEdge* a, QelMeshHalfEdge* b);

    // --- Further operations ---
    QelMeshFace* CreateQuad(QelMeshVertex* a, QelMeshVertex* b, QelMeshVertex* c, QelMeshVertex* d);
    QelMeshFace* CreatePolygon(QelMeshVertex* const* vertices, int32_t count);
    QelMeshVertex* SplitEdge(QelMeshHalfEdge* h, const QelPoint3d& position);
    QelMeshHalfEdge* InsertHalfEdgeAfter(QelMeshHalfEdge* h, QelMeshVertex* vertex);
    QelMeshHalfEdge* SplitFaceBetween(QelMeshHalfEdge* p, QelMeshHalfEdge* q);
    QelMeshVertex* CollapseEdge(QelMeshHalfEdge* h);
    bool RemoveValence3Vertex(QelMeshVertex* v);
    bool JoinEdgesAtVertex(QelMeshVertex* v);
    QelMeshVertex* AddTriangleOnEdge(QelMeshFace* face, QelMeshHalfEdge* h, const QelPoint3d& position);
    bool InsertVertexChain(QelMeshFace* face, QelMeshVertex* v, QelMeshVertex* w, const QelPoint3d* points,
                           int32_t count);
    QelMeshVertex* CutAtVertex(QelMeshHalfEdge* h1, QelMeshHalfEdge* h2);
    QelMeshVertex* CutAtEdge(QelMeshVertex* v, QelMeshHalfEdge* q);
    bool CutEdge(QelMeshHalfEdge* h);
    bool GlueEdges(QelMeshHalfEdge* p, QelMeshHalfEdge* q);
    static void SetOriginAroundVertex(QelMeshVertex* v);
    static QelPoint3d VertexPosition(const QelMeshVertex* v);
    static QelVertexRing BoundaryRingStart(QelMeshVertex* v);
    static void BoundaryEdgesAtVertex(QelMeshVertex* v, QelMeshHalfEdge** incoming, QelMeshHalfEdge** outgoing);

    // --- Record level ---
    QelMeshVertex* NewVertex();
    QelMeshHalfEdge* NewHalfEdge();
    QelMeshFace* NewFace();
    void FreeVertex(QelMeshVertex* v);
    void FreeHalfEdge(QelMeshHalfEdge* h);
    void FreeFace(QelMeshFace* f);

    // Copy of another mesh into this empty one; the maps (reference to reference trees, may be
    // null) receive old -> new records. False (and this mesh emptied) when memory runs out.
    bool CopyFrom(const QelHalfEdgeMesh& source, QelOrderedTree* vertexMap, QelOrderedTree* halfEdgeMap,
                  QelOrderedTree* faceMap);

private:
    void ResetLists();
    bool CreatePools();
    // Twins a new half-edge a->b with an existing b->a.
    void TwinWithExisting(QelMeshHalfEdge* h);
    // The vertex's next outgoing half-edge other than h (null when none).
    static QelMeshHalfEdge* OtherOutgoing(QelMeshVertex* v, QelMeshHalfEdge* h);
    void LinkVertex(QelMeshVertex* v);
    void LinkHalfEdge(QelMeshHalfEdge* h);
    void LinkFace(QelMeshFace* f);
    void UnlinkVertex(QelMeshVertex* v);
    void UnlinkHalfEdge(QelMeshHalfEdge* h);
    void UnlinkFace(QelMeshFace* f);
    // Raw blocks not yet in any list (allocation steps that may need to be undone).
    void* RawVertex();
    void* RawHalfEdge();
    void* RawFace();

    QelChunkPool* mVertexPool = nullptr;
    QelChunkPool* mHalfEdgePool = nullptr;
    QelChunkPool* mFacePool = nullptr;
    QelMeshVertex* mFirstVertex = nullptr;
    QelMeshVertex* mLastVertex = nullptr;
    QelMeshFace* mFirstFace = nullptr;
    QelMeshFace* mLastFace = nullptr;
    QelMeshHalfEdge* mFirstHalfEdge = nullptr;
    QelMeshHalfEdge* mLastHalfEdge = nullptr;
    int32_t mVertexCount = 0;
    uint32_t mFaceCount = 0;
    int32_t mHalfEdgeCount = 0;
};

// The owning pointer cell through which a mesh is reached.
struct QelMeshHandle {
    QelHalfEdgeMesh* mesh;
};

// A new cell (QelMalloc) holding a new empty mesh; null when memory runs out.
QelMeshHandle* CreateMeshHandle();
// Releases the mesh (pools and record) and sets the cell to null; the cell stays.
void DeleteMesh(QelMeshHandle* handle);
// Frees the cell after deleting its mesh.
void DestroyMeshHandle(QelMeshHandle* handle);
int32_t VertexCount(const QelMeshHandle* handle);
uint32_t FaceCount(const QelMeshHandle* handle);
int32_t HalfEdgeCount(const QelMeshHandle* handle);
QelMeshVertex* FirstVertex(const QelMeshHandle* handle);
QelMeshFace* FirstFace(const QelMeshHandle* handle);
QelMeshHalfEdge* FirstHalfEdge(const QelMeshHandle* handle);
// Builds a copy of the source mesh (maps filled old -> new), puts it into the cell and deletes the
// old mesh; false, and the cell unchanged, when memory runs out.
bool ReplaceWithCopy(QelMeshHandle* handle, const QelMeshHandle* source, QelOrderedTree* vertexMap,
                     QelOrderedTree* halfEdgeMap, QelOrderedTree* faceMap);
void SwapHandles(QelMeshHandle* a, QelMeshHandle* b);
// A new mesh record (QelMalloc, constructed) or null.
QelHalfEdgeMesh* QelNewHalfEdgeMesh();
// Releases and frees a mesh made by QelNewHalfEdgeMesh.
void QelDeleteHalfEdgeMesh(QelHalfEdgeMesh* mesh);
