// Read-only queries on a QelHalfEdgeMesh written against its records and QelVertexRing: valence
// and boundary status of a vertex, the face shared by two vertices or two faces, the vertex shared
// by two edges, a face's centroid, and filling a mesh handle with a copy of another mesh.
#pragma once

#include "sdk/geometry/QelHalfEdgeMesh.h"

#include <cstdint>

int32_t VertexValence(QelMeshVertex* vertex);
bool IsBoundaryVertex(QelMeshVertex* vertex);
// The first face around v (ring order) whose ring has a half-edge starting at w; null when none.
QelMeshFace* FaceWithVertices(QelMeshVertex* v, QelMeshVertex* w);
// The vertex the two edges share; null when none, or when g is h or h's twin.
QelMeshVertex* CommonVertex(const QelMeshHalfEdge* h, const QelMeshHalfEdge* g);
bool EdgeHasVertex(const QelMeshHalfEdge* h, const QelMeshVertex* v);
// The first half-edge of f's ring (from its own half-edge) whose twin lies in g; null when none.
QelMeshHalfEdge* SharedHalfEdge(const QelMeshFace* f, const QelMeshFace* g);
// The average of the ring's origin positions.
QelPoint3d FaceCentroid(const QelMeshFace* face);
// The cell receives a new copy of the source mesh (null when memory runs out; the cell's previous
// mesh is not touched).
bool CopyMeshHandle(QelMeshHandle* cell, const QelMeshHandle* source);
// As CopyMeshHandle; the mesh the cell held before is released and freed once the copy exists.
bool AssignMeshCopy(QelMeshHandle* cell, const QelMeshHandle* source);
