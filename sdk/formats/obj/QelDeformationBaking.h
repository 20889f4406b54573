// QelDeformationBaking: puts a mesh's control points where its blend shapes and its skin move them,
// for formats without deformers (OBJ, DXF) whose writers can only carry final positions. Only the
// scene's static values are read: blend-shape weights as stored, node transforms at the infinite
// time. Writers bake the shapes first, then the skin, on the same points.
// The points baked are the control points themselves, or other points that each belong to one
// control point (a control point plus one of its normals): controlPoints[i] then names the control
// point of point i, and points that name none (-1 or out of range) are left alone.
#pragma once

class QelAffineMatrix;
class QelMesh;
struct QelVector4;

namespace QelDeformationBaking {

// True when the mesh has a target shape or a skin deformer.
bool IsDeformed(const QelMesh& mesh);

// Adds every blend-shape channel's chosen target at its "DeformPercent" weight: target 0 for a
// weight in (0, s0], target j for one in (s(j-1), s(j)] (full weights s in percent), nothing for a
// weight of 0 or less or above the last full weight. Differences are taken against the points as
// they were on entry, so channels add up. Targets with fewer points than the mesh leave the
// points of the missing control points unchanged.
void BakeShapes(const QelMesh& mesh, QelVector4* points, int count, const int* controlPoints = nullptr);

// Skins the points with the mesh's first skin; global is the mesh node's global transform.
// Clusters without link are skipped; the first cluster's link mode holds for all. Points of
// control points no cluster weighs keep their place.
void BakeSkin(const QelMesh& mesh, const QelAffineMatrix& global, QelVector4* points, int count,
              const int* controlPoints = nullptr);

} // namespace QelDeformationBaking
