#include "sdk/geometry/QelHalfEdgeMesh.h"

#include "sdk/core/QelMemory.h"
#include "sdk/geometry/QelChunkPool.h"
#include "sdk/geometry/QelOrderedTree.h"

#include <cstring>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Vertex ring

QelVertexRing::QelVertexRing(QelMeshVertex* v) : vertex(v), current(v ? v->halfEdge : nullptr), forward(true)
{
    mStart = current;
}

QelVertexRing::QelVertexRing(QelMeshVertex* v, QelMeshHalfEdge* start) : vertex(v), current(start), forward(true)
{
    mStart = start;
}

void QelVertexRing::Step()
{
    if (!current) return;
    if (forward) {
        QelMeshHalfEdge* next = current->prev ? current->prev->twin : nullptr;
        if (next == mStart) {
            current = nullptr;
        } else if (next) {
            current = next;
        } else {
            // Open side: go back to the start and turn the other way.
            forward = false;
            current = mStart->twin ? mStart->twin->next : nullptr;
        }
    } else {
        current = current->twin ? current->twin->next : nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Construction and lists

QelHalfEdgeMesh::QelHalfEdgeMesh()
{
    CreatePools();
}

QelHalfEdgeMesh::~QelHalfEdgeMesh()
{
    Release();
}

bool QelHalfEdgeMesh::CreatePools()
{
    mVertexPool = QelChunkPool::Create(sizeof(QelMeshVertex), kChunkBytes);
    mHalfEdgePool = QelChunkPool::Create(sizeof(QelMeshHalfEdge), kChunkBytes);
    mFacePool = QelChunkPool::Create(sizeof(QelMeshFace), kChunkBytes);
    ResetLists();
    return Valid();
}

void QelHalfEdgeMesh::ResetLists()
{
    mFirstVertex = mLastVertex = nullptr;
    mFirstFace = mLastFace = nullptr;
    mFirstHalfEdge = mLastHalfEdge = nullptr;
    mVertexCount = 0;
    mFaceCount = 0;
    mHalfEdgeCount = 0;
}

void QelHalfEdgeMesh::Release()
{
    QelChunkPool::Destroy(mVertexPool);
    QelChunkPool::Destroy(mHalfEdgePool);
    QelChunkPool::Destroy(mFacePool);
    ResetLists();
}

void QelHalfEdgeMesh::Clear()
{
    while (mFirstHalfEdge) FreeHalfEdge(mFirstHalfEdge);
    while (mFirstFace) FreeFace(mFirstFace);
    while (mFirstVertex) FreeVertex(mFirstVertex);
    ResetLists();
}

void* QelHalfEdgeMesh::RawVertex()
{
    return mVertexPool ? mVertexPool->Allocate() : nullptr;
}

void* QelHalfEdgeMesh::RawHalfEdge()
{
    return mHalfEdgePool ? mHalfEdgePool->Allocate() : nullptr;
}

void* QelHalfEdgeMesh::RawFace()
{
    return mFacePool ? mFacePool->Allocate() : nullptr;
}

namespace {

// The mesh keeps its vertices, half-edges and faces in three intrusive lists of the same shape.
template <typename T, T* T::*Next, T* T::*Prev, typename Count>
void AppendToList(T* item, T*& first, T*& last, Count& count)
{
    item->*Next = nullptr;
    item->*Prev = last;
    (last ? last->*Next : first) = item;
    last = item;
    ++count;
}

template <typename T, T* T::*Next, T* T::*Prev, typename Count>
void RemoveFromList(T* item, T*& first, T*& last, Count& count)
{
    (item->*Prev ? item->*Prev->*Next : first) = item->*Next;
    (item->*Next ? item->*Next->*Prev : last) = item->*Prev;
    --count;
}

} // namespace

void QelHalfEdgeMesh::LinkVertex(QelMeshVertex* v)
{
    AppendToList<QelMeshVertex, &QelMeshVertex::next, &QelMeshVertex::prev>(v, mFirstVertex, mLastVertex, mVertexCount);
}

void QelHalfEdgeMesh::LinkHalfEdge(QelMeshHalfEdge* h)
{
    AppendToList<QelMeshHalfEdge, &QelMeshHalfEdge::listNext, &QelMeshHalfEdge::listPrev>(h, mFirstHalfEdge, mLastHalfEdge,
                                                                                       mHalfEdgeCount);
}

void QelHalfEdgeMesh::LinkFace(QelMeshFace* f)
{
    AppendToList<QelMeshFace, &QelMeshFace::next, &QelMeshFace::prev>(f, mFirstFace, mLastFace, mFaceCount);
}

void QelHalfEdgeMesh::UnlinkVertex(QelMeshVertex* v)
{
    RemoveFromList<QelMeshVertex, &QelMeshVertex::next, &QelMeshVertex::prev>(v, mFirstVertex, mLastVertex, mVertexCount);
}

void QelHalfEdgeMesh::UnlinkHalfEdge(QelMeshHalfEdge* h)
{
    RemoveFromList<QelMeshHalfEdge, &QelMeshHalfEdge::listNext, &QelMeshHalfEdge::listPrev>(h, mFirstHalfEdge,
                                                                                         mLastHalfEdge, mHalfEdgeCount);
}

void QelHalfEdgeMesh::UnlinkFace(QelMeshFace* f)
{
    RemoveFromList<QelMeshFace, &QelMeshFace::next, &QelMeshFace::prev>(f, mFirstFace, mLastFace, mFaceCount);
}

namespace {

// A pool block as a zeroed record; null stays null.
template <typename T> T* ZeroedRecord(void* block)
{
    if (block) std::memset(block, 0, sizeof(T));
    return static_cast<T*>(block);
}

} // namespace

QelMeshVertex* QelHalfEdgeMesh::NewVertex()
{
    auto* v = ZeroedRecord<QelMeshVertex>(RawVertex());
    if (v) LinkVertex(v);
    return v;
}

QelMeshHalfEdge* QelHalfEdgeMesh::NewHalfEdge()
{
    auto* h = ZeroedRecord<QelMeshHalfEdge>(RawHalfEdge());
    if (h) LinkHalfEdge(h);
    return h;
}

QelMeshFace* QelHalfEdgeMesh::NewFace()
{
    auto* f = ZeroedRecord<QelMeshFace>(RawFace());
    if (f) LinkFace(f);
    return f;
}

void QelHalfEdgeMesh::FreeVertex(QelMeshVertex* v)
{
    if (!v) return;
    UnlinkVertex(v);
    mVertexPool->Free(v);
}

void QelHalfEdgeMesh::FreeHalfEdge(QelMeshHalfEdge* h)
{
    if (!h) return;
    UnlinkHalfEdge(h);
    mHalfEdgePool->Free(h);
}

void QelHalfEdgeMesh::FreeFace(QelMeshFace* f)
{
    if (!f) return;
    UnlinkFace(f);
    mFacePool->Free(f);
}

namespace {

// Blocks taken for one edit before anything is linked, so that a failed allocation can be undone
// and leave the mesh untouched.
class RecordBatch
{
public:
    RecordBatch(QelChunkPool* vertices, QelChunkPool* halfEdges, QelChunkPool* faces)
        : mPools{vertices, halfEdges, faces}
    {
    }
    // Takes n blocks of the pool kind (0 vertex, 1 half-edge, 2 face); false when one is missing.
    bool Take(int kind, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            void* block = mPools[kind] ? mPools[kind]->Allocate() : nullptr;
            if (!block) return false;
            // Chain through the first 8 bytes until the block is used.
            std::memcpy(block, &mHeads[kind], sizeof(void*));
            mHeads[kind] = block;
        }
        return true;
    }
    void* Pop(int kind)
    {
        void* block = mHeads[kind];
        if (block) std::memcpy(&mHeads[kind], block, sizeof(void*));
        return block;
    }
    ~RecordBatch()
    {
        for (int kind = 0; kind < 3; ++kind)
            while (void* block = Pop(kind)) mPools[kind]->Free(block);
    }

private:
    QelChunkPool* mPools[3];
    void* mHeads[3] = {nullptr, nullptr, nullptr};
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Queries

QelMeshHalfEdge* QelHalfEdgeMesh::FindEdge(QelMeshVertex* v, QelMeshVertex* w) const
{
    if (!v || !w) return nullptr;
    int32_t guard = mHalfEdgeCount + 1;
    for (QelVertexRing ring(v); !ring.Done() && guard-- > 0; ring.Step()) {
        QelMeshHalfEdge* s = ring.Current();
        if (s->next && s->next->origin == w) return s;
    }
    return nullptr;
}

QelMeshHalfEdge* QelHalfEdgeMesh::FaceHalfEdgeFrom(const QelMeshFace* face, const QelMeshVertex* v)
{
    if (!face || !face->halfEdge) return nullptr;
    QelMeshHalfEdge* h = face->halfEdge;
    do {
        if (h->origin == v) return h;
        h = h->next;
    } while (h && h != face->halfEdge);
    return nullptr;
}

int32_t QelHalfEdgeMesh::FaceCornerCount(const QelMeshFace* face)
{
    if (!face || !face->halfEdge) return 0;
    int32_t n = 0;
    const QelMeshHalfEdge* h = face->halfEdge;
    do {
        ++n;
        h = h->next;
    } while (h && h != face->halfEdge && n < INT32_MAX);
    return n;
}

void QelHalfEdgeMesh::SetTwins(QelMeshHalfEdge* a, QelMeshHalfEdge* b)
{
    a->twin = b;
    b->twin = a;
}

QelMeshHalfEdge* QelHalfEdgeMesh::OtherOutgoing(QelMeshVertex* v, QelMeshHalfEdge* h)
{
    int32_t guard = 1 << 30;
    for (QelVertexRing ring(v, h); !ring.Done() && guard-- > 0; ring.Step())
        if (ring.Current() != h) return ring.Current();
    return nullptr;
}

void QelHalfEdgeMesh::TwinWithExisting(QelMeshHalfEdge* h)
{
    QelMeshVertex* destination = h->Destination();
    QelMeshHalfEdge* existing = nullptr;
    int32_t guard = mHalfEdgeCount + 1;
    for (QelVertexRing ring(destination); !ring.Done() && guard-- > 0; ring.Step()) {
        QelMeshHalfEdge* s = ring.Current();
        if (s != h && s->next && s->next->origin == h->origin && !s->twin) {
            existing = s;
            break;
        }
    }
    // An edge already paired stays as it is: twins must stay mutual.
    if (existing) SetTwins(h, existing);
}

// ---------------------------------------------------------------------------------------------
// Creation

QelMeshVertex* QelHalfEdgeMesh::CreateVertex(const QelPoint3d& position)
{
    QelMeshVertex* v = NewVertex();
    if (!v) return nullptr;
    v->x = position.x;
    v->y = position.y;
    v->z = position.z;
    return v;
}

QelMeshFace* QelHalfEdgeMesh::CreatePolygon(QelMeshVertex* const* vertices, int32_t count)
{
    if (!vertices || count < 1) return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (!vertices[i]) return nullptr;
    RecordBatch batch(mVertexPool, mHalfEdgePool, mFacePool);
    if (!batch.Take(2, 1) || !batch.Take(1, count)) return nullptr;
    auto* face = static_cast<QelMeshFace*>(batch.Pop(2));
    std::memset(face, 0, sizeof(*face));
    LinkFace(face);
    QelMeshHalfEdge* first = nullptr;
    QelMeshHalfEdge* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto* h = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
        std::memset(h, 0, sizeof(*h));
        LinkHalfEdge(h);
        h->origin = vertices[i];
        h->face = face;
        if (last) {
            last->next = h;
            h->prev = last;
        } else {
            first = h;
        }
        last = h;
    }
    last->next = first;
    first->prev = last;
    face->halfEdge = first;
    QelMeshHalfEdge* h = first;
    do {
        if (!h->origin->halfEdge) h->origin->halfEdge = h;
        h = h->next;
    } while (h != first);
    h = first;
    do {
        TwinWithExisting(h);
        h = h->next;
    } while (h != first);
    return face;
}

QelMeshFace* QelHalfEdgeMesh::CreateTriangle(QelMeshVertex* a, QelMeshVertex* b, QelMeshVertex* c)
{
    QelMeshVertex* corners[3] = {a, b, c};
    return CreatePolygon(corners, 3);
}

QelMeshFace* QelHalfEdgeMesh::CreateQuad(QelMeshVertex* a, QelMeshVertex* b, QelMeshVertex* c, QelMeshVertex* d)
{
    QelMeshVertex* corners[4] = {a, b, c, d};
    return CreatePolygon(corners, 4);
}

// ---------------------------------------------------------------------------------------------
// Editing

QelMeshVertex* QelHalfEdgeMesh::InsertVertexInFace(QelMeshFace* face, const QelPoint3d& position)
{
    const int32_t k = FaceCornerCount(face);
    if (k < 1) return nullptr;
    RecordBatch batch(mVertexPool, mHalfEdgePool, mFacePool);
    if (k > INT32_MAX / 2) return nullptr;
    if (!batch.Take(0, 1) || !batch.Take(2, k - 1) || !batch.Take(1, 2 * k)) return nullptr;
    auto* v = static_cast<QelMeshVertex*>(batch.Pop(0));
    std::memset(v, 0, sizeof(*v));
    v->x = position.x;
    v->y = position.y;
    v->z = position.z;
    LinkVertex(v);

    QelMeshHalfEdge* const h0 = face->halfEdge;
    QelMeshHalfEdge* q = h0;
    QelMeshHalfEdge* firstToA = nullptr;    // V->A of h0
    QelMeshHalfEdge* previousToV = nullptr; // B->V of the previous ring half-edge
    for (int32_t i = 0; i < k; ++i) {
        QelMeshHalfEdge* const nextQ = q->next; // read before the ring changes
        QelMeshFace* f = face;
        if (i > 0) {
            f = static_cast<QelMeshFace*>(batch.Pop(2));
            std::memset(f, 0, sizeof(*f));
            LinkFace(f);
        }
        auto* toV = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
        auto* fromV = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
        std::memset(toV, 0, sizeof(*toV));
        std::memset(fromV, 0, sizeof(*fromV));
        LinkHalfEdge(toV);
        LinkHalfEdge(fromV);
        toV->origin = nextQ->origin; // B
        fromV->origin = v;
        q->next = toV;
        toV->prev = q;
        toV->next = fromV;
        fromV->prev = toV;
        fromV->next = q;
        q->prev = fromV;
        q->face = toV->face = fromV->face = f;
        f->halfEdge = q;
        if (previousToV) SetTwins(fromV, previousToV);
        if (i == 0) firstToA = fromV;
        previousToV = toV;
        q = nextQ;
    }
    SetTwins(firstToA, previousToV);
    v->halfEdge = firstToA;
    (void)h0;
    return v;
}

QelMeshHalfEdge* QelHalfEdgeMesh::SplitFace(QelMeshFace* face, QelMeshVertex* v, QelMeshVertex* w)
{
    QelMeshHalfEdge* s = FaceHalfEdgeFrom(face, v);
    QelMeshHalfEdge* p2 = FaceHalfEdgeFrom(face, w);
    if (!s || !p2 || s == p2) return nullptr;
    RecordBatch batch(mVertexPool, mHalfEdgePool, mFacePool);
    if (!batch.Take(1, 2) || !batch.Take(2, 1)) return nullptr;
    auto* vw = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
    auto* wv = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
    auto* other = static_cast<QelMeshFace*>(batch.Pop(2));
    std::memset(vw, 0, sizeof(*vw));
    std::memset(wv, 0, sizeof(*wv));
    std::memset(other, 0, sizeof(*other));
    LinkHalfEdge(vw);
    LinkHalfEdge(wv);
    LinkFace(other);

    QelMeshHalfEdge* const intoV = s->prev;
    QelMeshHalfEdge* const intoW = p2->prev;
    vw->origin = v;
    wv->origin = w;
    // This face: v->w, then from w round to v.
    vw->next = p2;
    p2->prev = vw;
    vw->prev = intoV;
    intoV->next = vw;
    vw->face = face;
    // The new face: w->v, then from v round to w.
    wv->next = s;
    s->prev = wv;
    wv->prev = intoW;
    intoW->next = wv;
    QelMeshHalfEdge* h = wv;
    do {
        h->face = other;
        h = h->next;
    } while (h != wv);
    face->halfEdge = vw;
    other->halfEdge = wv;
    SetTwins(vw, wv);
    return vw;
}

bool QelHalfEdgeMesh::FlipEdge(QelMeshHalfEdge* h)
{
    if (!h || !h->twin || !h->face || !h->twin->face || h->face == h->twin->face) return false;
    if (FaceCornerCount(h->face) != 3 || FaceCornerCount(h->twin->face) != 3) return false;
    QelMeshHalfEdge* const t = h->twin;
    QelMeshHalfEdge* const h1 = h->next; // D->X
    QelMeshHalfEdge* const h2 = h->prev; // X->S
    QelMeshHalfEdge* const t1 = t->next; // S->Y
    QelMeshHalfEdge* const t2 = t->prev; // Y->D
    QelMeshVertex* const s = h->origin;
    QelMeshVertex* const d = t->origin;
    QelMeshVertex* const x = h2->origin;
    QelMeshVertex* const y = t2->origin;
    if (x == y || FindEdge(x, y) || FindEdge(y, x)) return false;
    QelMeshFace* const f1 = h->face;
    QelMeshFace* const f2 = t->face;

    h->origin = x;
    t->origin = y;
    // f1: X->Y, Y->D, D->X
    h->next = t2;
    t2->next = h1;
    h1->next = h;
    h->prev = h1;
    t2->prev = h;
    h1->prev = t2;
    t2->face = f1;
    // f2: Y->X, X->S, S->Y
    t->next = h2;
    h2->next = t1;
    t1->next = t;
    t->prev = t1;
    h2->prev = t;
    t1->prev = h2;
    h2->face = f2;
    f1->halfEdge = h;
    f2->halfEdge = t;
    d->halfEdge = h1;
    s->halfEdge = t1;
    x->halfEdge = h;
    y->halfEdge = t;
    return true;
}

bool QelHalfEdgeMesh::DeleteEdge(QelMeshHalfEdge* h)
{
    if (!h || !h->twin) return false;
    QelMeshHalfEdge* const t = h->twin;
    QelMeshFace* const keep = h->face;
    QelMeshFace* const gone = t->face;
    // Merging a face with itself would split its ring and free the face still in use.
    if (!keep || !gone || keep == gone) return false;

    QelMeshHalfEdge* q = t;
    do {
        q->face = keep;
        q = q->next;
    } while (q != t);
    for (QelMeshHalfEdge* e : {h, t}) {
        if (e->origin->halfEdge != e) continue;
        QelMeshHalfEdge* other = nullptr;
        int32_t guard = mHalfEdgeCount + 1;
        for (QelVertexRing ring(e->origin, e); !ring.Done() && guard-- > 0; ring.Step())
            if (ring.Current() != h && ring.Current() != t) {
                other = ring.Current();
                break;
            }
        e->origin->halfEdge = other;
    }
    QelMeshHalfEdge* const hp = h->prev;
    QelMeshHalfEdge* const hn = h->next;
    QelMeshHalfEdge* const tp = t->prev;
    QelMeshHalfEdge* const tn = t->next;
    hp->next = tn;
    tn->prev = hp;
    tp->next = hn;
    hn->prev = tp;
    if (keep->halfEdge == h || keep->halfEdge == t) {
        QelMeshHalfEdge* candidates[4] = {hn, tn, hp, tp};
        keep->halfEdge = nullptr;
        for (QelMeshHalfEdge* c : candidates)
            if (c != h && c != t) {
                keep->halfEdge = c;
                break;
            }
    }
    FreeHalfEdge(h);
    FreeHalfEdge(t);
    FreeFace(gone);
    return true;
}

void QelHalfEdgeMesh::DeleteFace(QelMeshFace* face)
{
    if (!face) return;
    QelMeshHalfEdge* const first = face->halfEdge;
    if (first) {
        QelMeshHalfEdge* q = first;
        do {
            if (q->origin && q->origin->halfEdge == q) {
                // The next outgoing half-edge that does not belong to this face.
                QelMeshHalfEdge* other = nullptr;
                int32_t guard = mHalfEdgeCount + 1;
                for (QelVertexRing ring(q->origin, q); !ring.Done() && guard-- > 0; ring.Step())
                    if (ring.Current()->face != face) {
                        other = ring.Current();
                        break;
                    }
                q->origin->halfEdge = other;
            }
            q = q->next;
        } while (q != first);
        q = first;
        do {
            QelMeshHalfEdge* next = q->next;
            if (q->twin) q->twin->twin = nullptr;
            FreeHalfEdge(q);
            q = next;
        } while (q != first);
    }
    FreeFace(face);
}

// ---------------------------------------------------------------------------------------------
// Copying

bool QelHalfEdgeMesh::CopyFrom(const QelHalfEdgeMesh& source, QelOrderedTree* vertexMap, QelOrderedTree* halfEdgeMap,
                               QelOrderedTree* faceMap)
{
    if (&source == this || !Valid()) return false;
    QelOrderedTree localMaps[3];
    QelOrderedTree* maps[3] = {vertexMap, halfEdgeMap, faceMap};
    for (int i = 0; i < 3; ++i) {
        if (!maps[i]) {
            localMaps[i].Init(&QelReferenceToReferenceTraits);
            maps[i] = &localMaps[i];
        }
    }
    auto map = [&](int kind, const void* old) -> void* {
        if (!old) return nullptr;
        QelOrderedTreeNode* node = maps[kind]->Find(&old);
        if (node == maps[kind]->End()) return nullptr;
        void* mapped;
        std::memcpy(&mapped, maps[kind]->ValueOf(node), sizeof(mapped));
        return mapped;
    };
    auto record = [&](int kind, const void* old, const void* fresh) {
        return maps[kind]->Insert(&old, &fresh) != nullptr;
    };
    bool ok = true;
    for (const QelMeshHalfEdge* h = source.mFirstHalfEdge; ok && h; h = h->listNext) {
        QelMeshHalfEdge* n = NewHalfEdge();
        ok = n && record(1, h, n);
    }
    for (const QelMeshVertex* v = source.mFirstVertex; ok && v; v = v->next) {
        QelMeshVertex* n = NewVertex();
        ok = n && record(0, v, n);
        if (ok) {
            n->x = v->x;
            n->y = v->y;
            n->z = v->z;
            n->halfEdge = static_cast<QelMeshHalfEdge*>(map(1, v->halfEdge));
        }
    }
    for (const QelMeshFace* f = source.mFirstFace; ok && f; f = f->next) {
        QelMeshFace* n = NewFace();
        ok = n && record(2, f, n);
        if (ok) n->halfEdge = static_cast<QelMeshHalfEdge*>(map(1, f->halfEdge));
    }
    if (ok) {
        QelMeshHalfEdge* n = mFirstHalfEdge;
        for (const QelMeshHalfEdge* h = source.mFirstHalfEdge; h && n; h = h->listNext, n = n->listNext) {
            n->origin = static_cast<QelMeshVertex*>(map(0, h->origin));
            n->next = static_cast<QelMeshHalfEdge*>(map(1, h->next));
            n->prev = static_cast<QelMeshHalfEdge*>(map(1, h->prev));
            n->twin = static_cast<QelMeshHalfEdge*>(map(1, h->twin));
            n->face = static_cast<QelMeshFace*>(map(2, h->face));
        }
    }
    for (int i = 0; i < 3; ++i)
        if (maps[i] == &localMaps[i]) localMaps[i].Destroy();
    if (!ok) {
        mVertexPool->Reset();
        mHalfEdgePool->Reset();
        mFacePool->Reset();
        ResetLists();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Handles

QelHalfEdgeMesh* QelNewHalfEdgeMesh()
{
    QelHalfEdgeMesh* mesh = QelNew<QelHalfEdgeMesh>();
    if (mesh && !mesh->Valid()) {
        QelDelete(mesh);
        return nullptr;
    }
    return mesh;
}

void QelDeleteHalfEdgeMesh(QelHalfEdgeMesh* mesh)
{
    QelDelete(mesh);
}

QelMeshHandle* CreateMeshHandle()
{
    auto* handle = static_cast<QelMeshHandle*>(QelMalloc(sizeof(QelMeshHandle)));
    if (!handle) return nullptr;
    handle->mesh = QelNewHalfEdgeMesh();
    if (!handle->mesh) {
        QelFree(handle);
        return nullptr;
    }
    return handle;
}

void DeleteMesh(QelMeshHandle* handle)
{
    if (!handle) return;
    QelDeleteHalfEdgeMesh(handle->mesh);
    handle->mesh = nullptr;
}

void DestroyMeshHandle(QelMeshHandle* handle)
{
    if (!handle) return;
    DeleteMesh(handle);
    QelFree(handle);
}

int32_t VertexCount(const QelMeshHandle* handle)
{
    return handle && handle->mesh ? handle->mesh->VertexCount() : 0;
}

uint32_t FaceCount(const QelMeshHandle* handle)
{
    return handle && handle->mesh ? handle->mesh->FaceCount() : 0;
}

int32_t HalfEdgeCount(const QelMeshHandle* handle)
{
    return handle && handle->mesh ? handle->mesh->HalfEdgeCount() : 0;
}

QelMeshVertex* FirstVertex(const QelMeshHandle* handle)
{
    return handle && handle->mesh ? handle->mesh->FirstVertex() : nullptr;
}

QelMeshFace* FirstFace(const QelMeshHandle* handle)
{
    return handle && handle->mesh ? handle->mesh->FirstFace() : nullptr;
}

QelMeshHalfEdge* FirstHalfEdge(const QelMeshHandle* handle)
{
    return handle && handle->mesh ? handle->mesh->FirstHalfEdge() : nullptr;
}

bool ReplaceWithCopy(QelMeshHandle* handle, const QelMeshHandle* source, QelOrderedTree* vertexMap,
                     QelOrderedTree* halfEdgeMap, QelOrderedTree* faceMap)
{
    if (!handle || !source || !source->mesh) return false;
    QelHalfEdgeMesh* copy = QelNewHalfEdgeMesh();
    if (!copy) return false;
    if (!copy->CopyFrom(*source->mesh, vertexMap, halfEdgeMap, faceMap)) {
        QelDeleteHalfEdgeMesh(copy);
        return false;
    }
    QelDeleteHalfEdgeMesh(handle->mesh);
    handle->mesh = copy;
    return true;
}

void SwapHandles(QelMeshHandle* a, QelMeshHandle* b)
{
    if (!a || !b) return;
    QelHalfEdgeMesh* m = a->mesh;
    a->mesh = b->mesh;
    b->mesh = m;
}

// ---------------------------------------------------------------------------------------------
// Further editing operations

QelPoint3d QelHalfEdgeMesh::VertexPosition(const QelMeshVertex* v)
{
    return v ? QelPoint3d(v->x, v->y, v->z) : QelPoint3d();
}

void QelHalfEdgeMesh::SetOriginAroundVertex(QelMeshVertex* v)
{
    if (!v) return;
    int64_t guard = 1 << 30;
    for (QelVertexRing ring(v); !ring.Done() && guard-- > 0; ring.Step()) ring.Current()->origin = v;
}

QelVertexRing QelHalfEdgeMesh::BoundaryRingStart(QelMeshVertex* v)
{
    int64_t guard = 1 << 30;
    for (QelVertexRing ring(v); !ring.Done() && guard-- > 0; ring.Step())
        if (!ring.Current()->twin) return QelVertexRing(v, ring.Current());
    return QelVertexRing(v, nullptr);
}

void QelHalfEdgeMesh::BoundaryEdgesAtVertex(QelMeshVertex* v, QelMeshHalfEdge** incoming, QelMeshHalfEdge** outgoing)
{
    QelMeshHalfEdge* in = nullptr;
    QelMeshHalfEdge* out = nullptr;
    int64_t guard = 1 << 30;
    for (QelVertexRing ring(v); !ring.Done() && guard-- > 0; ring.Step()) {
        QelMeshHalfEdge* s = ring.Current();
        if (!out && !s->twin) out = s;
        if (!in && s->prev && !s->prev->twin) in = s->prev;
    }
    if (incoming) *incoming = in;
    if (outgoing) *outgoing = out;
}

QelMeshVertex* QelHalfEdgeMesh::SplitEdge(QelMeshHalfEdge* h, const QelPoint3d& position)
{
    if (!h || !h->next) return nullptr;
    QelMeshHalfEdge* const t = h->twin;
    RecordBatch batch(mVertexPool, mHalfEdgePool, mFacePool);
    if (!batch.Take(0, 1) || !batch.Take(1, t ? 2 : 1)) return nullptr;
    auto* v = static_cast<QelMeshVertex*>(batch.Pop(0));
    std::memset(v, 0, sizeof(*v));
    v->x = position.x;
    v->y = position.y;
    v->z = position.z;
    LinkVertex(v);
    auto insertAfter = [&](QelMeshHalfEdge* e) {
        auto* n = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
        std::memset(n, 0, sizeof(*n));
        LinkHalfEdge(n);
        n->origin = v;
        n->face = e->face;
        n->next = e->next;
        n->prev = e;
        e->next->prev = n;
        e->next = n;
        return n;
    };
    QelMeshHalfEdge* vb = insertAfter(h); // A->V, V->B
    v->halfEdge = vb;
    if (t) {
        QelMeshHalfEdge* va = insertAfter(t); // B->V, V->A
        SetTwins(h, va);
        SetTwins(vb, t);
    }
    return v;
}

QelMeshHalfEdge* QelHalfEdgeMesh::InsertHalfEdgeAfter(QelMeshHalfEdge* h, QelMeshVertex* vertex)
{
    if (!h || !vertex || !h->next) return nullptr;
    QelMeshHalfEdge* n = NewHalfEdge();
    if (!n) return nullptr;
    n->origin = vertex;
    n->face = h->face;
    n->next = h->next;
    n->prev = h;
    h->next->prev = n;
    h->next = n;
    if (h->twin) h->twin->twin = nullptr;
    h->twin = nullptr;
    if (!vertex->halfEdge) vertex->halfEdge = n;
    return n;
}

QelMeshHalfEdge* QelHalfEdgeMesh::SplitFaceBetween(QelMeshHalfEdge* p, QelMeshHalfEdge* q)
{
    if (!p || !q || p == q || !p->face || p->face != q->face) return nullptr;
    QelMeshHalfEdge* pq = SplitFace(p->face, p->origin, q->origin);
    return pq ? pq->twin : nullptr;
}

QelMeshVertex* QelHalfEdgeMesh::CollapseEdge(QelMeshHalfEdge* h)
{
    if (!h || !h->face || !h->next) return nullptr;
    QelMeshVertex* const s = h->origin;
    QelMeshVertex* const d = h->next->origin;
    if (s == d) return nullptr;
    QelMeshHalfEdge* const a = h->next->twin; // X->D outside the face
    QelMeshHalfEdge* const b = h->prev->twin; // S->X outside the face
    DeleteFace(h->face);
    for (QelMeshHalfEdge* e = mFirstHalfEdge; e; e = e->listNext)
        if (e->origin == s) e->origin = d;
    if (a && b) SetTwins(a, b);
    if (!d->halfEdge) d->halfEdge = s->halfEdge;
    if (!d->halfEdge && b) d->halfEdge = b;
    FreeVertex(s);
    return d;
}

bool QelHalfEdgeMesh::RemoveValence3Vertex(QelMeshVertex* v)
{
    if (!v) return false;
    QelMeshHalfEdge* spokes[4];
    int32_t n = 0;
    for (QelVertexRing ring(v); !ring.Done() && n < 4; ring.Step()) spokes[n++] = ring.Current();
    if (n == 1) {
        DeleteFace(spokes[0]->face);
        FreeVertex(v);
        return true;
    }
    if (n != 3) return false;
    // The outer edges, opposite v in the three faces, and their outer twins.
    QelMeshHalfEdge* outer[3];
    QelMeshHalfEdge* outerTwin[3];
    for (int i = 0; i < 3; ++i) {
        if (!spokes[i]->face || FaceCornerCount(spokes[i]->face) != 3) return false;
        outer[i] = spokes[i]->next;
        outerTwin[i] = outer[i]->twin;
    }
    QelMeshVertex* corner[3];
    corner[0] = outer[0]->origin;
    corner[1] = outer[0]->next->origin;
    corner[2] = nullptr;
    QelMeshHalfEdge* twins[3] = {outerTwin[0], nullptr, nullptr};
    for (int i = 1; i < 3; ++i)
        if (outer[i]->origin == corner[1]) {
            corner[2] = outer[i]->next->origin;
            twins[1] = outerTwin[i];
            twins[2] = outerTwin[3 - i];
        }
    if (!corner[2]) return false;
    for (int i = 0; i < 3; ++i) DeleteFace(spokes[i]->face);
    FreeVertex(v);
    // The records just released serve the new triangle, so this cannot run out of memory.
    QelMeshFace* face = CreateTriangle(corner[0], corner[1], corner[2]);
    if (!face) return false;
    QelMeshHalfEdge* e = face->halfEdge;
    for (int i = 0; i < 3; ++i, e = e->next) {
        if (e->twin) e->twin->twin = nullptr;
        e->twin = nullptr;
        if (twins[i]) SetTwins(e, twins[i]);
    }
    return true;
}

bool QelHalfEdgeMesh::JoinEdgesAtVertex(QelMeshVertex* v)
{
    if (!v || !v->halfEdge) return false;
    int32_t n = 0;
    for (QelVertexRing ring(v); !ring.Done() && n < 3; ring.Step()) ++n;
    QelMeshHalfEdge* const b = v->halfEdge; // v->W
    QelMeshHalfEdge* const a = b->prev;     // U->v
    if (!a || a->next != b) return false;
    if (n == 1) {
        if (b->twin || a->twin) return false;
    } else if (n == 2) {
        if (!a->twin || !b->twin || b->twin->next != a->twin) return false;
    } else {
        return false;
    }
    if (FaceCornerCount(b->face) <= 3) return false;
    if (n == 2 && FaceCornerCount(a->twin->face) <= 3) return false;
    QelMeshVertex* const u = a->origin;
    QelMeshVertex* const w = b->next->origin;
    if (u == w) return false;
    // a becomes U->W.
    a->next = b->next;
    b->next->prev = a;
    if (b->face->halfEdge == b) b->face->halfEdge = a;
    if (n == 2) {
        QelMeshHalfEdge* const bt = b->twin; // W->v
        QelMeshHalfEdge* const at = a->twin; // v->U
        bt->next = at->next;
        at->next->prev = bt;
        if (at->face->halfEdge == at) at->face->halfEdge = bt;
        if (u->halfEdge == at) u->halfEdge = a;
        SetTwins(a, bt);
        FreeHalfEdge(at);
    }
    FreeHalfEdge(b);
    FreeVertex(v);
    return true;
}

QelMeshVertex* QelHalfEdgeMesh::AddTriangleOnEdge(QelMeshFace* face, QelMeshHalfEdge* h, const QelPoint3d& position)
{
    if (!face || !h || h->face != face) return nullptr;
    RecordBatch batch(mVertexPool, mHalfEdgePool, mFacePool);
    if (!batch.Take(0, 1) || !batch.Take(1, 4) || !batch.Take(2, 1)) return nullptr;
    auto* v = static_cast<QelMeshVertex*>(batch.Pop(0));
    std::memset(v, 0, sizeof(*v));
    v->x = position.x;
    v->y = position.y;
    v->z = position.z;
    LinkVertex(v);
    auto* triangle = static_cast<QelMeshFace*>(batch.Pop(2));
    std::memset(triangle, 0, sizeof(*triangle));
    LinkFace(triangle);
    QelMeshHalfEdge* e[4];
    for (auto& x : e) {
        x = static_cast<QelMeshHalfEdge*>(batch.Pop(1));
        std::memset(x, 0, sizeof(*x));
        LinkHalfEdge(x);
    }
    QelMeshHalfEdge* av = e[0];
    QelMeshHalfEdge* vb = e[1];
    QelMeshHalfEdge* bv = e[2];
    QelMeshHalfEdge* va = e[3];
    QelMeshVertex* const a = h->origin;
    QelMeshVertex* const b = h->next->origin;
    av->origin = a;
    vb->origin = v;
    bv->origin = b;
    va->origin = v;
    // The face: ... -> A->V -> V->B -> ...
    av->face = vb->face = face;
    av->prev = h->prev;
    h->prev->next = av;
    av->next = vb;
    vb->prev = av;
    vb->next = h->next;
    h->next->prev = vb;
    if (face->halfEdge == h) face->halfEdge = av;
    // The triangle A->B, B->V, V->A.
    h->face = bv->face = va->face = triangle;
    h->next = bv;
    bv->prev = h;
    bv->next = va;
    va->prev = bv;
    va->next = h;
    h->prev = va;
    triangle->halfEdge = h;
    SetTwins(av, va);
    SetTwins(vb, bv);
    v->halfEdge = vb;
    return v;
}

bool QelHalfEdgeMesh::InsertVertexChain(QelMeshFace* face, QelMeshVertex* v, QelMeshVertex* w, const QelPoint3d* points,
                                        int32_t count)
{
    if (!face || !v || !w || v == w || count < 0 || (count > 0 && !points)) return false;
    QelMeshHalfEdge* side = FaceHalfEdgeFrom(face, v);
    if (side && side->next->origin == w) {
        // v->w already bounds the face: the first point takes a triangle on it.
        if (count == 0) return true;
        QelMeshVertex* m = AddTriangleOnEdge(face, side, points[0]);
        if (!m) return false;
        QelMeshHalfEdge* join = m->halfEdge; // m->w
        for (int32_t i = 1; i < count; ++i) {
            QelMeshVertex* x = SplitEdge(join, points[i]);
            if (!x) return false;
            join = x->halfEdge;
        }
        return true;
    }
    side = FaceHalfEdgeFrom(face, w);
    if (side && side->next->origin == v) {
        // w->v bounds the face: the last point takes the triangle, the others run back to v.
        if (count == 0) return true;
        QelMeshVertex* m = AddTriangleOnEdge(face, side, points[count - 1]);
        if (!m) return false;
        QelMeshHalfEdge* join = m->halfEdge; // m->v
        for (int32_t i = count - 2; i >= 0; --i) {
            QelMeshVertex* x = SplitEdge(join, points[i]);
            if (!x) return false;
            join = x->halfEdge;
        }
        return true;
    }
    QelMeshHalfEdge* join = SplitFace(face, v, w);
    if (!join) return false;
    for (int32_t i = 0; i < count; ++i) {
        QelMeshVertex* x = SplitEdge(join, points[i]);
        if (!x) return false;
        join = x->halfEdge; // x->w, the rest of the chain
    }
    return true;
}

QelMeshVertex* QelHalfEdgeMesh::CutAtVertex(QelMeshHalfEdge* h1, QelMeshHalfEdge* h2)
{
    if (!h1 || !h2 || !h1->twin) return nullptr;
    QelMeshHalfEdge* const t1 = h1->twin;
    QelMeshVertex* const keep = h2->origin;
    QelMeshVertex* v = CreateVertex(VertexPosition(keep));
    if (!v) return nullptr;
    t1->twin = nullptr;
    h1->twin = nullptr;
    if (h2->twin) h2->twin->twin = nullptr;
    h2->twin = nullptr;
    QelMeshHalfEdge* g = t1;
    int64_t guard = int64_t(mHalfEdgeCount) + 1;
    while (g && guard-- > 0) {
        g->origin = v;
        g = g->prev ? g->prev->twin : nullptr;
        if (g == t1) break;
    }
    v->halfEdge = t1;
    keep->halfEdge = h2;
    return v;
}

QelMeshVertex* QelHalfEdgeMesh::CutAtEdge(QelMeshVertex* v, QelMeshHalfEdge* q)
{
    if (!v || !q || !q->twin) return nullptr;
    QelMeshHalfEdge* const t = q->twin;
    QelMeshVertex* n = CreateVertex(VertexPosition(v));
    if (!n) return nullptr;
    q->twin = nullptr;
    t->twin = nullptr;
    n->halfEdge = t->next;
    SetOriginAroundVertex(n);
    v->halfEdge = q;
    return n;
}

bool QelHalfEdgeMesh::CutEdge(QelMeshHalfEdge* h)
{
    if (!h || !h->twin) return false;
    QelMeshHalfEdge* const t = h->twin;
    RecordBatch batch(mVertexPool, mHalfEdgePool, mFacePool);
    if (!batch.Take(0, 2)) return false;
    QelMeshVertex* const a = h->origin;
    QelMeshVertex* const b = t->origin;
    h->twin = nullptr;
    t->twin = nullptr;
    QelMeshVertex* copies[2];
    for (int i = 0; i < 2; ++i) {
        copies[i] = static_cast<QelMeshVertex*>(batch.Pop(0));
        std::memset(copies[i], 0, sizeof(QelMeshVertex));
        LinkVertex(copies[i]);
    }
    const QelPoint3d pb = VertexPosition(b), pa = VertexPosition(a);
    copies[0]->x = pb.x, copies[0]->y = pb.y, copies[0]->z = pb.z;
    copies[0]->halfEdge = t;
    SetOriginAroundVertex(copies[0]);
    copies[1]->x = pa.x, copies[1]->y = pa.y, copies[1]->z = pa.z;
    copies[1]->halfEdge = t->next;
    SetOriginAroundVertex(copies[1]);
    // An end whose whole fan went to its copy (an inner vertex cut once) keeps no half-edge.
    for (auto [v, candidate] : {std::pair{a, h}, std::pair{b, h->next}}) {
        if (v->halfEdge && v->halfEdge->origin == v) continue;
        v->halfEdge = candidate->origin == v ? candidate : nullptr;
    }
    return true;
}

bool QelHalfEdgeMesh::GlueEdges(QelMeshHalfEdge* p, QelMeshHalfEdge* q)
{
    if (!p || !q || p == q || p->twin || q->twin || !p->next || !q->next) return false;
    QelMeshVertex* const pa = p->origin;
    QelMeshVertex* const pb = p->next->origin;
    QelMeshVertex* const qa = q->origin;       // meets p's destination
    QelMeshVertex* const qb = q->next->origin; // meets p's origin
    SetTwins(p, q);
    for (auto [gone, keep] : {std::pair{qa, pb}, std::pair{qb, pa}}) {
        if (gone == keep) continue;
        for (QelMeshHalfEdge* e = mFirstHalfEdge; e; e = e->listNext)
            if (e->origin == gone) e->origin = keep;
        if (!keep->halfEdge) keep->halfEdge = gone->halfEdge;
        FreeVertex(gone);
    }
    return true;
}
