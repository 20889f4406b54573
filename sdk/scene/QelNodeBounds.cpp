// A node's geometry at a time: the box of its meshes, picking against their triangles and the key
// range of its animation. Deformed points come from the skinned-geometry evaluator; everything
// else goes through the node's evaluated global transform and its geometric transform.
#include "sdk/scene/QelNode.h"

#include "sdk/animation/QelAnimCurveNode.h"
#include "sdk/animation/QelAnimLayer.h"
#include "sdk/animation/QelAnimStack.h"
#include "sdk/core/QelAffineMatrix.h"
#include "sdk/core/QelArray.h"
#include "sdk/core/QelDouble4.h"
#include "sdk/core/QelMemory.h"
#include "sdk/core/QelTimeSpan.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelDeformationEvaluator.h"
#include "sdk/rigging/QelDeformer.h"
#include "sdk/scene/QelScene.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kRayEpsilon = 1e-6;

bool IsInfinite(QelTime time) { return time.Get() == QelTime::kInfinite; }

// A mesh attribute that takes part: mesh type and class, and not a loaded mesh without points.
QelMesh* CountedMesh(const QelNode* node, int index)
{
    QelNodeAttribute* attribute = node->GetNodeAttributeByIndex(index);
    if (!attribute || attribute->GetAttributeType() != QelAttributeType::Mesh || !QelMesh::ClassId.IsValid() ||
        !attribute->GetClassId().Is(QelMesh::ClassId))
        return nullptr;
    auto* mesh = static_cast<QelMesh*>(attribute);
    if (mesh->IsContentLoaded() && mesh->GetControlPointsCount() == 0) return nullptr;
    return mesh;
}

// Global transform at the time times the source set's geometric transform.
QelAffineMatrix SceneMatrix(QelNode* node, QelTime time)
{
    const QelAffineMatrix geometric(node->GetGeometricTranslation(0), node->GetGeometricRotation(0),
                                    node->GetGeometricScaling(0));
    return node->EvaluateGlobalTransform(time, 0, false, false) * geometric;
}

struct Box {
    double low[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double high[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};

    void Add(const QelVector4& p)
    {
        const double v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
    }
    QelVector4 Lower() const { return QelVector4(low[0], low[1], low[2], 0.0); }
    QelVector4 Upper() const { return QelVector4(high[0], high[1], high[2], 0.0); }
};

// Kinds of deformation a mesh has (the result bits of EvaluateDeformedBounds).
constexpr int kDeformedBySkin = 1;
constexpr int kDeformedByShapes = 2;

int DeformationKinds(const QelMesh* mesh)
{
    int kinds = 0;
    if (mesh->GetDeformerCount(kQelDeformerSkin) > 0) kinds |= kDeformedBySkin;
    if (mesh->GetShapeCount() > 0) kinds |= kDeformedByShapes;
    return kinds;
}

// The mesh's control points in a new array; null without points or memory.
QelVector4* CopyControlPoints(const QelMesh* mesh)
{
    const int count = mesh->GetControlPointsCount();
    const QelVector4* source = mesh->GetControlPoints();
    if (count <= 0 || !source) return nullptr;
    QelVector4* copy = QelNewArray<QelVector4>(count);
    if (copy) std::copy_n(source, count, copy);
    return copy;
}

} // namespace

void QelNode::EvaluateGlobalVertices(QelVector4* vertices, QelNode* node, QelMesh* mesh, QelTime time)
{
    if (!vertices || !node || !mesh) return;
    const int count = mesh->GetControlPointsCount();
    if (count <= 0) return;
    const int kinds = DeformationKinds(mesh);
    // A vertex cache is not read here: its mesh is placed undeformed, like a static one.
    if (kinds && !IsInfinite(time) && mesh->GetDeformerCount(kQelDeformerVertexCache) == 0) {
        QelDeformationEvaluator evaluator;
        if (evaluator.Initialize(node, mesh) && evaluator.GetControlPointCount() <= count) {
            if (kinds & kDeformedByShapes) evaluator.ApplyShapes(vertices, time);
            // Skinned points come out in scene space; shape-deformed ones are still local.
            if ((kinds & kDeformedBySkin) && evaluator.ApplySkin(vertices, time)) return;
        }
    }
    const QelAffineMatrix toScene = SceneMatrix(node, time);
    for (int i = 0; i < count; ++i) vertices[i] = toScene.TransformPoint(vertices[i]);
}

int QelNode::EvaluateDeformedBounds(QelVector4& lower, QelVector4& upper, QelTime time, QelNode* node, QelMesh* mesh)
{
    Box box;
    lower = box.Lower();
    upper = box.Upper();
    if (!node || !mesh || mesh->GetControlPointsCount() <= 0) return 0;
    const int kinds = DeformationKinds(mesh);
    if (!kinds) return 0;
    QelVector4* points = CopyControlPoints(mesh);
    if (!points) return 0;
    const int count = mesh->GetControlPointsCount();
    EvaluateGlobalVertices(points, node, mesh, time);
    for (int i = 0; i < count; ++i) box.Add(points[i]);
    QelDeleteArray(points);
    // An axis no point reached reads 0 rather than an extreme.
    for (int k = 0; k < 3; ++k) {
        if (box.high[k] == -DBL_MAX) box.high[k] = 0.0;
        if (box.low[k] == DBL_MAX) box.low[k] = 0.0;
    }
    lower = box.Lower();
    upper = box.Upper();
    return kinds;
}

bool QelNode::EvaluateBoundingBox(QelVector4& lower, QelVector4& upper, QelVector4& center, QelTime time)
{
    Box box;
    bool counted = false;
    bool haveMatrix = false;
    QelAffineMatrix toScene;
    const int count = GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        QelMesh* mesh = CountedMesh(this, i);
        if (!mesh) continue;
        counted = true;
        if (!IsInfinite(time)) {
            QelVector4 a, b;
            if (EvaluateDeformedBounds(a, b, time, this, mesh)) {
                box.Add(a);
                box.Add(b);
                continue;
            }
        }
        mesh->ComputeBBox();
        if (!haveMatrix) {
            toScene = SceneMatrix(this, time);
            haveMatrix = true;
        }
        // Every corner: a rotated box is not bounded by its two transformed extremes.
        const QelDouble3 a = mesh->BBoxMin.Get<QelDouble3>();
        const QelDouble3 b = mesh->BBoxMax.Get<QelDouble3>();
        for (int corner = 0; corner < 8; ++corner) {
            const QelVector4 p((corner & 1) ? b[0] : a[0], (corner & 2) ? b[1] : a[1], (corner & 4) ? b[2] : a[2], 1.0);
            box.Add(toScene.TransformPoint(p));
        }
    }
    lower = box.Lower();
    upper = box.Upper();
    center = counted ? (lower + upper) / 2.0 : QelVector4(0.0, 0.0, 0.0, 0.0);
    return counted;
}

bool QelRayTriangleIntersect(double& t, const QelVector4& origin, const QelVector4& direction, const QelVector4& a,
                             const QelVector4& b, const QelVector4& e, bool cullBackFaces)
{
    const QelVector4 e1 = b - a;
    const QelVector4 e2 = e - a;
    const QelVector4 p = direction.CrossProduct(e2);
    const double det = e1.DotProduct(p);
    if (cullBackFaces ? det < kRayEpsilon : std::fabs(det) <= kRayEpsilon) return false;
    const QelVector4 s = origin - a;
    const double u = s.DotProduct(p) / det;
    if (u < 0.0 || u > 1.0) return false;
    const QelVector4 q = s.CrossProduct(e1);
    const double w = direction.DotProduct(q) / det;
    if (w < 0.0 || u + w > 1.0) return false;
    const double distance = e2.DotProduct(q) / det;
    if (!(distance > kRayEpsilon)) return false;
    t = distance;
    return true;
}

bool QelNode::EvaluateRayIntersection(QelVector4& hit, const QelVector4& origin, const QelVector4& direction,
                                      bool cullBackFaces, QelTime time)
{
    bool any = false;
    double nearest = 0.0;
    const int count = GetNodeAttributeCount();
    for (int i = 0; i < count; ++i) {
        QelMesh* mesh = CountedMesh(this, i);
        if (!mesh) continue;
        const int polygons = mesh->GetPolygonCount();
        bool triangles = true;
        for (int p = 0; p < polygons && triangles; ++p) triangles = mesh->GetPolygonSize(p) == 3;
        if (!triangles || polygons == 0) continue;
        QelVector4* points = CopyControlPoints(mesh);
        if (!points) continue;
        const int pointCount = mesh->GetControlPointsCount();
        EvaluateGlobalVertices(points, this, mesh, time);
        for (int p = 0; p < polygons; ++p) {
            int corner[3];
            bool valid = true;
            for (int v = 0; v < 3; ++v) {
                corner[v] = mesh->GetPolygonVertex(p, v);
                // Indices come from files: one outside the points leaves the triangle out.
                valid = valid && corner[v] >= 0 && corner[v] < pointCount;
            }
            double t = 0.0;
            if (valid &&
                QelRayTriangleIntersect(t, origin, direction, points[corner[0]], points[corner[1]], points[corner[2]],
                                        cullBackFaces) &&
                (!any || t < nearest)) {
                nearest = t;
                any = true;
            }
        }
        QelDeleteArray(points);
    }
    if (!any) return false;
    hit = origin + direction * nearest;
    hit.w = 1.0;
    return true;
}

// ---- Animation interval ---------------------------------------------------------------------------

namespace {

// The curve nodes of the layer that animate a property of the object.
bool AccumulateObjectInterval(const QelObject* object, QelTimeSpan& span, const QelAnimLayer* layer)
{
    bool found = false;
    const QelProperty& layerRoot = layer->GetRootProperty();
    for (QelProperty property = object->GetFirstProperty(); property.IsValid();
         property = object->GetNextProperty(property)) {
        const int sources = property.GetSourceObjectCount(QelAnimCurveNode::ClassId);
        for (int i = 0; i < sources; ++i) {
            auto* curveNode = static_cast<QelAnimCurveNode*>(property.GetSourceObject(QelAnimCurveNode::ClassId, i));
            if (curveNode && layerRoot.IsConnectedSourceObject(curveNode) && curveNode->GetAnimationInterval(span))
                found = true;
        }
    }
    return found;
}

} // namespace

bool QelNode::AccumulateAnimationInterval(QelNode* node, QelTimeSpan& span, QelAnimLayer* layer)
{
    if (!node || !layer) return false;
    bool found = false;
    // The subtree is walked without recursion: hierarchies from files can be very deep.
    QelArray<QelNode*> pending;
    if (pending.Add(node) < 0) return false;
    while (pending.GetCount() > 0) {
        QelNode* current = pending.RemoveLast();
        if (AccumulateObjectInterval(current, span, layer)) found = true;
        const int attributeIndex = current->GetDefaultNodeAttributeIndex();
        if (attributeIndex >= 0 && attributeIndex < current->GetNodeAttributeCount()) {
            if (QelNodeAttribute* attribute = current->GetNodeAttributeByIndex(attributeIndex))
                if (AccumulateObjectInterval(attribute, span, layer)) found = true;
        }
        for (int c = current->GetChildCount() - 1; c >= 0; --c) {
            if (QelNode* child = current->GetChild(c)) pending.Add(child);
        }
    }
    return found;
}

bool QelNode::GetAnimationInterval(QelTimeSpan& span, QelAnimStack* stack, int layerIndex)
{
    span.Set(QelTime(QelTime::kInfinite), QelTime(QelTime::kMinusInfinite + 1));
    if (!stack) {
        QelScene* scene = GetScene();
        stack = scene ? scene->GetSourceObject<QelAnimStack>(0) : nullptr;
    }
    if (!stack) return false;
    QelAnimLayer* layer = stack->GetLayer(layerIndex);
    if (!layer) return false;
    return AccumulateAnimationInterval(this, span, layer);
}
