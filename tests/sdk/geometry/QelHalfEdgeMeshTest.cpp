#include "sdk/geometry/QelHalfEdgeMesh.h"

#include "sdk/geometry/QelHalfEdgeMeshQueries.h"
#include "sdk/geometry/QelOrderedTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Checks every invariant of the mesh: rings, twins, own half-edges, lists and counts.
void CheckMesh(const QelHalfEdgeMesh& mesh)
{
    int32_t halfEdges = 0;
    std::set<const QelMeshHalfEdge*> seen;
    for (const QelMeshHalfEdge* h = mesh.FirstHalfEdge(); h; h = h->listNext) {
        ++halfEdges;
        seen.insert(h);
        ASSERT_NE(h->next, nullptr);
        EXPECT_EQ(h->next->prev, h);
        EXPECT_EQ(h->next->face, h->face);
        if (h->twin) {
            EXPECT_EQ(h->twin->twin, h);
            EXPECT_EQ(h->twin->origin, h->next->origin);
        }
    }
    EXPECT_EQ(halfEdges, mesh.HalfEdgeCount());
    uint32_t faces = 0;
    for (const QelMeshFace* f = mesh.FirstFace(); f; f = f->next) {
        ++faces;
        ASSERT_NE(f->halfEdge, nullptr);
        EXPECT_EQ(f->halfEdge->face, f);
        EXPECT_TRUE(seen.count(f->halfEdge));
    }
    EXPECT_EQ(faces, mesh.FaceCount());
    int32_t vertices = 0;
    for (const QelMeshVertex* v = mesh.FirstVertex(); v; v = v->next) {
        ++vertices;
        if (v->halfEdge) {
            EXPECT_EQ(v->halfEdge->origin, v);
            EXPECT_TRUE(seen.count(v->halfEdge));
        }
    }
    EXPECT_EQ(vertices, mesh.VertexCount());
}

std::vector<QelMeshVertex*> Corners(const QelMeshFace* face)
{
    std::vector<QelMeshVertex*> corners;
    const QelMeshHalfEdge* h = face->halfEdge;
    do {
        corners.push_back(h->origin);
        h = h->next;
    } while (h != face->halfEdge);
    return corners;
}

class QelHalfEdgeMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handle = CreateMeshHandle();
        ASSERT_NE(handle, nullptr);
        mesh = handle->mesh;
    }
    void TearDown() override { DestroyMeshHandle(handle); }
    QelMeshVertex* V(double x, double y) { return mesh->CreateVertex({x, y, 0}); }

    QelMeshHandle* handle = nullptr;
    QelHalfEdgeMesh* mesh = nullptr;
};

} // namespace

TEST_F(QelHalfEdgeMeshTest, TrianglesTwinWithExistingOppositeEdges)
{
    QelMeshVertex* a = V(0, 0);
    QelMeshVertex* b = V(1, 0);
    QelMeshVertex* c = V(0, 1);
    QelMeshVertex* d = V(1, 1);
    QelMeshFace* f1 = mesh->CreateTriangle(a, b, c);
    ASSERT_NE(f1, nullptr);
    for (QelMeshHalfEdge* h = mesh->FirstHalfEdge(); h; h = h->listNext) EXPECT_EQ(h->twin, nullptr);
    EXPECT_EQ(f1->halfEdge->origin, a);
    EXPECT_EQ(a->halfEdge, f1->halfEdge);
    QelMeshFace* f2 = mesh->CreateTriangle(c, b, d);
    ASSERT_NE(f2, nullptr);
    QelMeshHalfEdge* bc = mesh->FindEdge(b, c);
    QelMeshHalfEdge* cb = mesh->FindEdge(c, b);
    ASSERT_NE(bc, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(bc->twin, cb);
    EXPECT_EQ(mesh->FindEdge(a, d), nullptr);
    EXPECT_EQ(QelHalfEdgeMesh::FaceCornerCount(f2), 3);
    EXPECT_EQ(QelHalfEdgeMesh::FaceHalfEdgeFrom(f2, d)->origin, d);
    EXPECT_EQ(QelHalfEdgeMesh::FaceHalfEdgeFrom(f2, a), nullptr);
    CheckMesh(*mesh);
}

TEST_F(QelHalfEdgeMeshTest, InsertVertexInFaceMakesAFan)
{
    QelMeshVertex* a = V(0, 0);
    QelMeshVertex* b = V(4, 0);
    QelMeshVertex* c = V(0, 4);
    QelMeshFace* f = mesh->CreateTriangle(a, b, c);
    QelMeshVertex* v = mesh->InsertVertexInFace(f, {1, 1, 0});
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(mesh->FaceCount(), 3u);
    EXPECT_EQ(mesh->HalfEdgeCount(), 9);
    // The given face keeps the triangle on its former own half-edge a->b; the new ones follow in ring order.
    EXPECT_EQ(Corners(f), (std::vector<QelMeshVertex*>{a, b, v}));
    EXPECT_EQ(Corners(f->next), (std::vector<QelMeshVertex*>{b, c, v}));
    EXPECT_EQ(Corners(f->next->next), (std::vector<QelMeshVertex*>{c, a, v}));
    EXPECT_EQ(v->halfEdge->Destination(), a);
    EXPECT_EQ(VertexValence(v), 3);
    EXPECT_FALSE(IsBoundaryVertex(v));
    EXPECT_TRUE(IsBoundaryVertex(a));
    CheckMesh(*mesh);
}

TEST_F(QelHalfEdgeMeshTest, FlipEdgeTurnsTheDiagonalOrRefuses)
{
    QelMeshVertex* s = V(0, 0);
    QelMeshVertex* d = V(2, 2);
    QelMeshVertex* x = V(0, 2);
    QelMeshVertex* y = V(2, 0);
    mesh->CreateTriangle(s, d, x);
    mesh->CreateTriangle(d, s, y);
    QelMeshHalfEdge* h = mesh->FindEdge(s, d);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(mesh->FlipEdge(h));
    EXPECT_EQ(h->origin, x);
    EXPECT_EQ(Corners(h->face), (std::vector<QelMeshVertex*>{x, y, d}));
    EXPECT_EQ(Corners(h->twin->face), (std::vector<QelMeshVertex*>{y, x, s}));
    EXPECT_EQ(mesh->FindEdge(s, d), nullptr);
    CheckMesh(*mesh);
    // X and Y already joined by another edge: refused, nothing changes.
    QelMeshVertex* e = V(5, 5);
    mesh->CreateTriangle(x, e, y);
    QelMeshHalfEdge* xy = mesh->FindEdge(x, y);
    ASSERT_NE(xy, nullptr);
    EXPECT_FALSE(mesh->FlipEdge(mesh->FindEdge(y, d)));
    // An open side never flips.
    EXPECT_FALSE(mesh->FlipEdge(mesh->FindEdge(d, x)));
    CheckMesh(*mesh);
}

TEST_F(QelHalfEdgeMeshTest, SplitDeleteEdgeAndDeleteFace)
{
    QelMeshVertex* a = V(0, 0);
    QelMeshVertex* b = V(1, 0);
    QelMeshVertex* c = V(1, 1);
    QelMeshVertex* d = V(0, 1);
    QelMeshFace* quad = mesh->CreateQuad(a, b, c, d);
    QelMeshHalfEdge* ac = mesh->SplitFace(quad, a, c);
    ASSERT_NE(ac, nullptr);
    EXPECT_EQ(ac->origin, a);
    EXPECT_EQ(Corners(quad), (std::vector<QelMeshVertex*>{a, c, d}));
    EXPECT_EQ(Corners(ac->twin->face), (std::vector<QelMeshVertex*>{c, a, b}));
    EXPECT_EQ(SharedHalfEdge(quad, ac->twin->face), ac);
    EXPECT_EQ(mesh->SplitFace(quad, a, b), nullptr); // b is not a corner of this face
    CheckMesh(*mesh);

    // Deleting the diagonal merges the faces back.
    EXPECT_FALSE(mesh->DeleteEdge(mesh->FindEdge(a, b))); // open side: refused
    ASSERT_TRUE(mesh->DeleteEdge(ac));
    EXPECT_EQ(mesh->FaceCount(), 1u);
    EXPECT_EQ(QelHalfEdgeMesh::FaceCornerCount(mesh->FirstFace()), 4);
    CheckMesh(*mesh);

    // The only face around its corners: they are left without half-edges.
    mesh->DeleteFace(mesh->FirstFace());
    EXPECT_EQ(mesh->FaceCount(), 0u);
    EXPECT_EQ(mesh->HalfEdgeCount(), 0);
    for (QelMeshVertex* v : {a, b, c, d}) EXPECT_EQ(v->halfEdge, nullptr);
    CheckMesh(*mesh);
}

TEST_F(QelHalfEdgeMeshTest, FurtherEditsKeepTheInvariants)
{
    // A fan of four triangles around a centre.
    QelMeshVertex* o = V(0, 0);
    QelMeshVertex* r[4] = {V(1, 0), V(0, 1), V(-1, 0), V(0, -1)};
    for (int i = 0; i < 4; ++i) mesh->CreateTriangle(o, r[i], r[(i + 1) % 4]);
    CheckMesh(*mesh);
    EXPECT_EQ(VertexValence(o), 4);

    QelMeshHalfEdge* spoke = mesh->FindEdge(o, r[0]);
    QelMeshVertex* m = mesh->SplitEdge(spoke, {0.5, 0, 0});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(VertexValence(m), 2);
    EXPECT_EQ(QelHalfEdgeMesh::FaceCornerCount(spoke->face), 4);
    EXPECT_EQ(QelHalfEdgeMesh::FaceCornerCount(spoke->twin->face), 4);
    CheckMesh(*mesh);
    // Between two quads the vertex can be joined away again.
    ASSERT_TRUE(mesh->JoinEdgesAtVertex(m));
    EXPECT_EQ(mesh->VertexCount(), 5);
    EXPECT_EQ(QelHalfEdgeMesh::FaceCornerCount(spoke->face), 3);
    CheckMesh(*mesh);
    EXPECT_FALSE(mesh->JoinEdgesAtVertex(o));
    // Collapsing the open side r0->r1 pulls r0 onto r1 and glues the fan shut.
    EXPECT_EQ(mesh->CollapseEdge(mesh->FindEdge(r[0], r[1])), r[1]);
    EXPECT_EQ(mesh->VertexCount(), 4);
    EXPECT_EQ(mesh->FaceCount(), 3u);
    ASSERT_NE(mesh->FindEdge(o, r[1]), nullptr);
    EXPECT_EQ(mesh->FindEdge(o, r[1])->twin, mesh->FindEdge(r[1], o));
    CheckMesh(*mesh);

    QelMeshFace* face = mesh->FirstFace();
    QelMeshHalfEdge* side = face->halfEdge;
    QelMeshVertex* t = mesh->AddTriangleOnEdge(face, side, {2, 2, 0});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QelHalfEdgeMesh::FaceCornerCount(side->face), 3);
    CheckMesh(*mesh);

    // Cutting an inner edge gives both ends a copy on the far side.
    QelMeshHalfEdge* inner = nullptr;
    for (QelMeshHalfEdge* h = mesh->FirstHalfEdge(); h; h = h->listNext)
        if (h->twin) inner = h;
    ASSERT_NE(inner, nullptr);
    const int32_t before = mesh->VertexCount();
    ASSERT_TRUE(mesh->CutEdge(inner));
    EXPECT_EQ(mesh->VertexCount(), before + 2);
    EXPECT_EQ(inner->twin, nullptr);
    CheckMesh(*mesh);
}

TEST_F(QelHalfEdgeMeshTest, RemoveValence3VertexRestoresTheOuterTriangle)
{
    QelMeshVertex* a = V(0, 0);
    QelMeshVertex* b = V(3, 0);
    QelMeshVertex* c = V(0, 3);
    QelMeshFace* f = mesh->CreateTriangle(a, b, c);
    QelMeshVertex* d = V(5, 5);
    mesh->CreateTriangle(c, b, d); // an outer neighbour across b-c
    QelMeshVertex* v = mesh->InsertVertexInFace(f, {1, 1, 0});
    ASSERT_TRUE(mesh->RemoveValence3Vertex(v));
    EXPECT_EQ(mesh->FaceCount(), 2u);
    EXPECT_EQ(mesh->VertexCount(), 4);
    QelMeshHalfEdge* bc = mesh->FindEdge(b, c);
    ASSERT_NE(bc, nullptr);
    ASSERT_NE(bc->twin, nullptr);
    EXPECT_EQ(bc->twin->origin, c);
    CheckMesh(*mesh);
    EXPECT_FALSE(mesh->RemoveValence3Vertex(b)); // two spokes are not allowed
}

TEST_F(QelHalfEdgeMeshTest, CopiesMapEveryRecord)
{
    QelMeshVertex* a = V(0, 0);
    QelMeshVertex* b = V(1, 0);
    QelMeshVertex* c = V(0, 1);
    QelMeshFace* f = mesh->CreateTriangle(a, b, c);
    mesh->InsertVertexInFace(f, {0.25, 0.25, 0});
    QelOrderedTree maps[3];
    for (auto& m : maps) m.Init(&QelReferenceToReferenceTraits);
    QelMeshHandle* copy = CreateMeshHandle();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(ReplaceWithCopy(copy, handle, &maps[0], &maps[1], &maps[2]));
    EXPECT_EQ(maps[0].count, 4);
    EXPECT_EQ(maps[1].count, 9);
    EXPECT_EQ(maps[2].count, 3);
    CheckMesh(*copy->mesh);
    EXPECT_EQ(copy->mesh->FaceCount(), 3u);
    // The copy's records are its own, with the same positions and structure.
    QelMeshVertex* ca;
    std::memcpy(&ca, maps[0].ValueOf(maps[0].Find(&a)), sizeof(ca));
    EXPECT_NE(ca, a);
    EXPECT_EQ(ca->x, 0);
    EXPECT_EQ(VertexValence(ca), VertexValence(a));
    for (auto& m : maps) m.Destroy();

    QelMeshHandle* other = CreateMeshHandle();
    ASSERT_TRUE(AssignMeshCopy(other, copy));
    EXPECT_EQ(other->mesh->HalfEdgeCount(), 9);
    SwapHandles(other, handle);
    EXPECT_EQ(VertexCount(handle), 4);
    EXPECT_EQ(FaceCount(other), 3u);
    DestroyMeshHandle(copy);
    DestroyMeshHandle(other);
    mesh = handle->mesh;
    CheckMesh(*mesh);
}

TEST_F(QelHalfEdgeMeshTest, QueriesOnAFan)
{
    // Six triangles around a centre.
    QelMeshVertex* o = V(0, 0);
    QelMeshVertex* r[6];
    for (int i = 0; i < 6; ++i) r[i] = V(std::cos(i * M_PI / 3), std::sin(i * M_PI / 3));
    for (int i = 0; i < 6; ++i) mesh->CreateTriangle(o, r[i], r[(i + 1) % 6]);
    EXPECT_EQ(VertexValence(o), 6);
    EXPECT_EQ(VertexValence(V(9, 9)), 0);
    EXPECT_FALSE(IsBoundaryVertex(o));
    EXPECT_TRUE(IsBoundaryVertex(r[0]));

    EXPECT_EQ(FaceWithVertices(o, o), o->halfEdge->face);
    QelMeshFace* f = FaceWithVertices(o, r[2]);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(QelHalfEdgeMesh::FaceHalfEdgeFrom(f, r[2]), nullptr);
    EXPECT_EQ(FaceWithVertices(r[0], r[3]), nullptr);

    QelMeshHalfEdge* h = mesh->FindEdge(o, r[1]);
    EXPECT_EQ(CommonVertex(h, h->twin), nullptr);
    EXPECT_EQ(CommonVertex(h, h), nullptr);
    EXPECT_EQ(CommonVertex(h, h->next), r[1]);
    EXPECT_EQ(CommonVertex(h, mesh->FindEdge(r[3], r[4])), nullptr);
    EXPECT_TRUE(EdgeHasVertex(h, r[1]));
    EXPECT_FALSE(EdgeHasVertex(h, r[2]));

    QelMeshFace* g = h->twin->face;
    EXPECT_EQ(SharedHalfEdge(h->face, g), h);
    EXPECT_EQ(SharedHalfEdge(mesh->FindEdge(r[0], r[1])->face, mesh->FindEdge(r[3], r[4])->face), nullptr);
}

TEST_F(QelHalfEdgeMeshTest, FaceCentroidAveragesTheCorners)
{
    QelMeshFace* f = mesh->CreateTriangle(mesh->CreateVertex({0, 0, 0}), mesh->CreateVertex({3, 0, 0}),
                                          mesh->CreateVertex({0, 3, 0}));
    const QelPoint3d c = FaceCentroid(f);
    EXPECT_DOUBLE_EQ(c.x, 1);
    EXPECT_DOUBLE_EQ(c.y, 1);
    EXPECT_DOUBLE_EQ(c.z, 0);
}
