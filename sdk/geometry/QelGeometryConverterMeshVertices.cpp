// Mesh vertex and smoothing utilities: one control point per polygon vertex so that corner normals
// become point normals (targets and skin following), and edge smoothing flags read off the normals.
#include "sdk/geometry/QelGeometryConverter.h"

#include "sdk/core/QelVector4.h"
#include "sdk/geometry/QelGeometryTargets.h"
#include "sdk/geometry/QelLayer.h"
#include "sdk/geometry/QelLayerElement.h"
#include "sdk/geometry/QelMesh.h"
#include "sdk/rigging/QelBlendShape.h"
#include "sdk/rigging/QelCluster.h"
#include "sdk/rigging/QelShape.h"
#include "sdk/rigging/QelSkin.h"
#include "sdk/rigging/QelWeightedMapping.h"

#include <algorithm>
#include <cstdint>

namespace {

// Entries per component: the index array's for an indexed element, else the values'.
int NormalCount(QelLayerElementNormal* normals)
{
    QelLayerElementArray* array =
        normals->GetReferenceMode() == QelReferenceMode::Direct ? normals->GetDirectArray() : normals->GetIndexArray();
    return array ? array->GetCount() : 0;
}

struct EdgeKey {
    int from, to, edge;
    bool operator<(const EdgeKey& other) const
    {
        return from != other.from ? from < other.from : to != other.to ? to < other.to : edge < other.edge;
    }
};

} // namespace

int QelFindIntIndex(int value, int start, const int* values, int end)
{
    if (!values || start < 0) return -1;
    for (int i = start; i < end; ++i)
        if (values[i] == value) return i;
    return -1;
}

bool QelRayTriangleWeights(const QelVector4& origin, const QelVector4& direction, const QelVector4& a,
                           const QelVector4& b, const QelVector4& c, double& first, double& second, double& third)
{
    double t, u, v;
    if (!QelRayTriangleIntersect(origin, direction, a, b, c, t, u, v)) return false;
    first = 1 - u - v;
    second = v;
    third = u;
    return true;
}

void QelGeometryConverter::ExpandControlPoints(QelGeometryBase* geometry, const QelMesh* mesh)
{
    const int corners = mesh->GetPolygonVertexCount();
    const int* vertices = mesh->GetPolygonVertices();
    QelArray<QelVector4> expanded;
    if (corners > 0 && !expanded.Resize(corners)) return;
    for (int i = 0; i < corners; ++i) expanded[i] = geometry->GetControlPointAt(vertices[i]);
    if (!geometry->InitControlPoints(corners)) return;
    for (int i = 0; i < corners; ++i) geometry->GetControlPoints()[i] = expanded[i];
}

bool QelGeometryConverter::UnshareVerticesForNormals(QelMesh* mesh)
{
    if (!mesh || !mesh->ValidatePolygonVertices()) return false;
    const int corners = mesh->GetPolygonVertexCount();
    const int points = mesh->GetControlPointsCount();
    QelLayerElementNormal* normals = QelFirstLayerNormals(mesh);
    if (!normals || NormalCount(normals) != corners) return false;
    bool targetsFit = true;
    QelForEachTargetShape(*mesh, [&](QelShape* shape) {
        QelLayerElementNormal* n = QelFirstLayerNormals(shape);
        targetsFit = targetsFit && shape->GetControlPointsCount() == points && n && NormalCount(n) == corners;
    });
    if (!targetsFit) return false;

    normals->SetMappingMode(QelMappingMode::ByControlPoint);
    QelForEachTargetShape(*mesh, [&](QelShape* shape) {
        QelFirstLayerNormals(shape)->SetMappingMode(QelMappingMode::ByControlPoint);
        ExpandControlPoints(shape, mesh);
    });
    if (auto* skin = static_cast<QelSkin*>(mesh->GetDeformer(0, kQelDeformerSkin))) {
        QelArray<QelCluster*> old;
        while (QelCluster* cluster = skin->GetCluster(0)) {
            skin->RemoveCluster(cluster);
            old.Add(cluster);
        }
        QelWeightedMapping mapping(points, corners);
        const int* vertices = mesh->GetPolygonVertices();
        for (int i = 0; i < corners; ++i) mapping.Add(vertices[i], i, 1.0);
        QelArray<QelCluster*> made;
        MapClusters(old, points, corners, &mapping, made);
        for (int c = 0; c < made.GetCount(); ++c) skin->AddCluster(made[c]);
        for (int c = 0; c < old.GetCount(); ++c) old[c]->Destroy();
    }
    ExpandControlPoints(mesh, mesh);
    int* vertices = mesh->GetPolygonVertices();
    for (int i = 0; i < corners; ++i) vertices[i] = i;
    return true;
}

bool QelGeometryConverter::NormalsToEdgeSmoothing(QelMesh* mesh)
{
    if (!mesh) return false;
    QelLayerElementNormal* normals = QelFirstLayerNormals(mesh);
    if (!normals) return false;
    const QelMappingMode mapping = normals->GetMappingMode();
    if ((mapping != QelMappingMode::ByPolygonVertex && mapping != QelMappingMode::ByControlPoint) ||
        normals->GetReferenceMode() == QelReferenceMode::Index)
        return false;
    if (mesh->GetEdgeCount() == 0) mesh->BuildEdges();
    const int edges = mesh->GetEdgeCount();

    QelLayerElementSmoothing* smoothing = QelLayerElementSmoothing::Create(mesh, "");
    if (!smoothing) return false;
    smoothing->SetMappingMode(QelMappingMode::ByEdge);
    QelLayerElementArray* flags = smoothing->GetDirectArray();
    flags->Resize(edges);
    QelLayer* holder = mesh->GetLayerOfType(0, int(QelLayerElementType::Smoothing));
    if (holder) {
        // The element in place is emptied and gives way.
        QelLayerElementSmoothing* old = holder->GetSmoothing();
        old->Clear();
        holder->SetSmoothing(smoothing);
        old->Destroy();
    } else {
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        mesh->GetLayer(0)->SetSmoothing(smoothing);
    }
    if (edges == 0) return flags->GetStatus() == kQelArraySuccess;
    int* values = flags->GetLocked<int>(kQelArrayLockReadWrite);
    if (!values) return false;
    if (mapping == QelMappingMode::ByControlPoint) {
        for (int e = 0; e < edges; ++e) values[e] = 1;
        flags->Release(&values);
        return true;
    }

    // Each edge's pair of control points, sorted for lookup (the first edge of a pair wins).
    QelArray<EdgeKey> keys;
    mesh->BeginEdgeEndpointCache();
    for (int e = 0; e < edges; ++e) {
        int from = -1, to = -1;
        mesh->GetEdgeEndpoints(e, from, to);
        if (from >= 0 && to >= 0) keys.Add(EdgeKey{from, to, e});
    }
    mesh->EndEdgeEndpointCache();
    std::sort(keys.GetArray(), keys.GetArray() + keys.GetCount());
    auto find = [&](int from, int to) {
        const EdgeKey probe{from, to, -1};
        const EdgeKey* end = keys.GetArray() + keys.GetCount();
        const EdgeKey* at = std::lower_bound(static_cast<const EdgeKey*>(keys.GetArray()), end, probe);
        return at != end && at->from == from && at->to == to ? at->edge : -1;
    };

    // Per edge two sides, each (polygon vertex at the edge's first point, at its second point).
    struct Side {
        int first, second;
    };
    constexpr int kFree = -2, kCrowded = -1;
    QelArray<Side> slots;
    if (!slots.Resize(2 * edges)) {
        flags->Release(&values);
        return false;
    }
    for (int i = 0; i < 2 * edges; ++i) slots[i] = Side{kFree, kFree};
    const int* vertices = mesh->GetPolygonVertices();
    for (int p = 0; p < mesh->GetPolygonCount(); ++p) {
        const int start = mesh->GetPolygonStart(p), size = mesh->GetPolygonSize(p);
        for (int j = 0; j < size; ++j) {
            const int here = start + j, next = start + (j + 1 == size ? 0 : j + 1);
            const int a = vertices[here], b = vertices[next];
            int e = find(a, b);
            Side side{here, next};
            if (e < 0) {
                e = find(b, a);
                side = Side{next, here};
            }
            if (e < 0) continue;
            Side* pair = &slots[2 * e];
            if (pair[0].first == kCrowded) continue;
            if (pair[0].first == kFree)
                pair[0] = side;
            else if (pair[1].first == kFree)
                pair[1] = side;
            else
                pair[0].first = kCrowded;
        }
    }

    QelLayerElementArray* direct = normals->GetDirectArray();
    QelLayerElementArray* index =
        normals->GetReferenceMode() == QelReferenceMode::IndexToDirect ? normals->GetIndexArray() : nullptr;
    auto normalAt = [&](int corner) {
        const int at = index ? index->GetAt<int>(corner) : corner;
        return direct ? direct->GetAt<QelVector4>(at) : QelVector4();
    };
    for (int e = 0; e < edges; ++e) {
        const Side* pair = &slots[2 * e];
        values[e] = 0;
        if (pair[0].first == kCrowded || pair[1].first == kFree) continue;
        if (normalAt(pair[0].first) == normalAt(pair[1].first) && normalAt(pair[0].second) == normalAt(pair[1].second))
            values[e] = 1;
    }
    flags->Release(&values);
    return direct != nullptr;
}
